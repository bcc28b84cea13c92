// The error tone.
#pragma once
#include <functional>

namespace os {

// KIOCSOUND on the console where allowed, else the terminal bell (BEL to /dev/tty when it
// opens, else stdout, or the handler set below); either way the call lasts `milliseconds`.
void Tone(int hz, int milliseconds);

// Lets the screen framework ring the bell through its own output; empty -> the default.
void SetBellHandler(std::function<void()> handler);

}  // namespace os
