// The error tone on Windows: Beep sounds the tone (on the speaker or the sound card) and lasts
// as long as the tone; a bell handler set by the screen framework takes its place when set.
#include <windows.h>

#include <utility>

#include "platform/os/tone.h"
#include "platform/os/win32/host.h"

namespace os {
namespace {

std::function<void()>& BellHandler() {
    static std::function<void()> handler;
    return handler;
}

}  // namespace

void SetBellHandler(std::function<void()> handler) { BellHandler() = std::move(handler); }

void Tone(int hz, int milliseconds) {
    // Beep returns at once where no sound device answers (services, some virtual machines):
    // the call still lasts its time, as the program's pauses count on it.
    const DWORD start = ::GetTickCount();
    const bool sounded =
        hz >= 37 && hz <= 32767 && ::Beep(static_cast<DWORD>(hz), static_cast<DWORD>(milliseconds));
    if (!sounded && BellHandler()) BellHandler()();
    const int spent = static_cast<int>(::GetTickCount() - start);
    win32::SleepMilliseconds(milliseconds - spent);
}

}  // namespace os
