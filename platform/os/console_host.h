// What the plain console (console.cpp) asks of the host: the terminal's size, its output, raw
// keyboard input byte by byte (as a terminal sends it: UTF-8 text, Esc sequences for the cursor
// and function keys), and sleeping. console_host.cpp serves it on POSIX, win32/console_host.cpp
// on Windows.
#pragma once
#include <string_view>

namespace os::console::host {

int TerminalSize(bool wantColumns);  // columns or rows; 0 when unknown
// True when the output wraps a line by itself at the character after the last column, as a
// terminal (or a file, which never wraps) does; false when console.cpp must end the line there
// itself: the Windows console, whose own wrap moves the cursor at once and is off while we write.
bool WrapsByItself();
void WriteOut(std::string_view utf8);
void FlushOut();
// Between Hold(true) and Hold(false) WriteOut may keep what it is given for a short while
// (console::HeldOutput); Hold(false) writes everything kept.
void Hold(bool held);
void SleepMilliseconds(int milliseconds);

// Raw keyboard (no echo, no line editing) between Begin and End; false when the input is not
// a keyboard (a file or a pipe), which is then read as it is.
bool BeginRawInput();
void EndRawInput();

// One byte; -1 at the end of the input; with a timeout >= 0, -2 when nothing came in time.
int ReadByte(int timeoutMs);

}  // namespace os::console::host
