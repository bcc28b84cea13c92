/*
 * Collects cairo's output in a string and prepares text for drawing.
 */
#include "printing/cairo_pdf_text.h"

#include "platform/os/cp437.h"

namespace pdf {

cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string Drawable(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        const auto byte = static_cast<unsigned char>(c);
        // Blanked before the conversion, which would let control bytes through; bytes from 0x80 up
        // are left for it.
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    return os::Cp437ToUtf8KeepControls(line);
}

}  // namespace pdf
