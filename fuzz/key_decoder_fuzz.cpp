// The key decoder on any bytes, arriving in pieces at any pace: it must never crash, and once the
// Esc timeout has passed after the last byte nothing is left pending.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/tv/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte sets the size of the pieces, the second the milliseconds between them.
    const std::size_t piece = 1 + data[0] % 16;
    const int gapMs = data[1] % 40;
    data += 2;
    size -= 2;

    tv::TKeyDecoder decoder;
    // Sequences a terminfo entry could add, so the known ones are matched before the general forms.
    decoder.addSequence("\x1b[11~", tv::kbF1, 0);
    decoder.addSequence("\x1bOw", tv::kbEnd, 0);
    std::int64_t now = 0;
    tv::TEvent ev;
    for (std::size_t at = 0; at < size; at += piece) {
        const std::size_t n = size - at < piece ? size - at : piece;
        decoder.feed(data + at, n, now);
        while (decoder.next(ev, now)) {
        }
        now += gapMs;
    }
    now += tv::TKeyDecoder::kDefaultEscTimeoutMs + 1;
    while (decoder.next(ev, now)) {
    }
    if (decoder.pendingDeadline() != -1) std::abort();
    decoder.takeRefused();
    return 0;
}
