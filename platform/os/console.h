// The plain text console of the start-up messages and the installer: ANSI sequences on
// stdout, CP437 texts converted to UTF-8 on the way out.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace os::console {

void ClearScreen();  // ESC[H ESC[2J in the current colours
void SetColour(int foreground,
               int background = 0);  // 16-colour PC numbers (7 grey, 10 light green, 12 light red...)
void GotoXY(int column, int row);    // 1-based
int WhereX();                        // tracked by our own output, 1-based
int WhereY();                        // wraps at the terminal width like the PC console
void Write(std::string_view cp437);  // "\r\n" or "\n" end a line
void WriteLine(std::string_view cp437 = {});
// Cooked line input of at most maxLen (<= 126) characters: Backspace removes, Esc clears, Enter
// ends; echoed. Returns CP437 (a typed "£" is 0x9C; characters without a CP437 form are refused).
// Reads a plain line when stdin is not a terminal.
std::string ReadLine(std::size_t maxLen = 126);
// One key, no echo. Extended keys (arrows, F-keys) give 0 first and the scan code at the next
// call, as on DOS. A typed "£" is 0x9C. -1 at end of input.
int ReadKey();
// How many lines the screen has moved up at its bottom so far: what stood on row r before now
// stands on row r - (the growth of this count).
long ScrollCount();
void Delay(int milliseconds);
void Flush();

// While one lives, output that redraws one place over and over (a progress bar drawn after
// every block) may be held back briefly and written in fewer, larger pieces where each write
// is costly (the Windows console: a call each for the cursor, the text and the mode). What
// the screen shows at the end is the same; it is all written when the scope ends.
class HeldOutput {
public:
    HeldOutput();
    ~HeldOutput();
    HeldOutput(const HeldOutput&) = delete;
    HeldOutput& operator=(const HeldOutput&) = delete;
};

// Tests: output goes to *sink instead of stdout (nullptr restores stdout), and the tracked
// cursor and the width can be set.
void SetOutputForTesting(std::string* sink);
void SetWidthForTesting(int columns);  // 0 -> ask the terminal again
void SetCursorForTesting(int column, int row);
// Tests: input comes from this text instead of stdin (nullptr restores stdin).
void SetInputForTesting(std::string* source);

}  // namespace os::console
