// The plain console's host part on Windows. Output: the three kinds of sequence console.cpp
// writes (cursor position, clear screen, colours) become the console's own calls, and the text
// between them goes by WriteConsoleW. The console's virtual terminal processing is not used:
// Windows before 10 has none, and wine's counts each sequence's characters as columns, so that
// the next text lands that much to the right and wraps early (copy bars drawn a line wrong). Input: key
// events of ReadConsoleInputW become the bytes a terminal would send (UTF-8 text, Esc sequences for cursor
// and function keys), so console.cpp reads one kind of input on every host. Input that is not a console (a
// file, a pipe) is read as it is.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/os/console_host.h"
#include "platform/os/cp437.h"
#include "platform/os/fatal.h"
#include "platform/os/win32/host.h"

namespace os::console::host {
namespace {

HANDLE In() { return ::GetStdHandle(STD_INPUT_HANDLE); }
HANDLE Out() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

// The output mode of one write: CR, LF, backspace and bell processed, and no wrap of the
// console's own: console.cpp ends a full line itself, at the character after the last column,
// as a terminal wraps (the console's wrap would move the cursor at once, and a line of exactly
// the width would count twice). The console's mode comes back after each write, so the programs it
// starts and the shell it returns to find the console as they left it.
class WriteMode {
public:
    WriteMode() : saved_(::GetConsoleMode(Out(), &mode_) != 0) {
        if (saved_) {
            ::SetConsoleMode(Out(), (mode_ | ENABLE_PROCESSED_OUTPUT) &
                                        ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT |
                                                            ENABLE_VIRTUAL_TERMINAL_PROCESSING));
        }
    }
    ~WriteMode() {
        if (saved_) ::SetConsoleMode(Out(), mode_);
    }
    WriteMode(const WriteMode&) = delete;
    WriteMode& operator=(const WriteMode&) = delete;

private:
    DWORD mode_ = 0;
    bool saved_;
};

DWORD savedInputMode = 0;
std::deque<unsigned char> pending;  // bytes of a key event not yet read

const char* SequenceOf(WORD key) {
    switch (key) {
        case VK_UP: return "\x1b[A";
        case VK_DOWN: return "\x1b[B";
        case VK_RIGHT: return "\x1b[C";
        case VK_LEFT: return "\x1b[D";
        case VK_HOME: return "\x1b[H";
        case VK_END: return "\x1b[F";
        case VK_INSERT: return "\x1b[2~";
        case VK_DELETE: return "\x1b[3~";
        case VK_PRIOR: return "\x1b[5~";
        case VK_NEXT: return "\x1b[6~";
        case VK_F1: return "\x1bOP";
        case VK_F2: return "\x1bOQ";
        case VK_F3: return "\x1bOR";
        case VK_F4: return "\x1bOS";
        case VK_F5: return "\x1b[15~";
        case VK_F6: return "\x1b[17~";
        case VK_F7: return "\x1b[18~";
        case VK_F8: return "\x1b[19~";
        case VK_F9: return "\x1b[20~";
        case VK_F10: return "\x1b[21~";
        case VK_F11: return "\x1b[23~";
        case VK_F12: return "\x1b[24~";
        default: return nullptr;
    }
}

// Queues the bytes of one console input record; false when it gives none.
bool Translate(const INPUT_RECORD& record) {
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    std::string bytes;
    if (const char* sequence = SequenceOf(key.wVirtualKeyCode)) {
        bytes = sequence;
    } else if (key.uChar.UnicodeChar != 0) {
        AppendUtf8(bytes, static_cast<char32_t>(key.uChar.UnicodeChar));
    }
    for (WORD i = 0; i < (key.wRepeatCount ? key.wRepeatCount : 1); ++i) {
        for (char c : bytes) pending.push_back(static_cast<unsigned char>(c));
    }
    return !bytes.empty();
}

}  // namespace

namespace {

// Whether the output is a console: it stays what it was at start for the whole run, and each
// question is a call to the console, which is slow where writes are many (a copy bar).
bool OutIsConsole() {
    static const bool console = IsConsole(Out());
    return console;
}

// The visible window's size, asked afresh unless output is held: then the size of the last
// write of what was held stands (it changes only when the operator drags the window).
struct WindowSize {
    int columns = 0;
    int rows = 0;
};
WindowSize& KnownSize() {
    static WindowSize size;
    return size;
}
bool& SizeIsHeld() {
    static bool held = false;
    return held;
}

void LearnSize() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    KnownSize() = ::GetConsoleScreenBufferInfo(Out(), &info)
                      ? WindowSize{info.srWindow.Right - info.srWindow.Left + 1,
                                   info.srWindow.Bottom - info.srWindow.Top + 1}
                      : WindowSize{};
}

}  // namespace

int TerminalSize(bool wantColumns) {
    if (!SizeIsHeld()) LearnSize();
    return wantColumns ? KnownSize().columns : KnownSize().rows;
}

// The console's own wrap is off while we write (WriteMode); a file or a pipe never wraps.
bool WrapsByItself() { return !OutIsConsole(); }

namespace {

void WriteText(std::string_view utf8) {
    if (utf8.empty()) return;
    const std::wstring wide = win32::Wide(utf8);
    DWORD written = 0;
    ::WriteConsoleW(Out(), wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

// The numbers of a sequence's parameters ("5;1" gives 5 and 1); a missing one is 0.
std::vector<int> Parameters(std::string_view text) {
    std::vector<int> numbers{0};
    for (char c : text) {
        if (c == ';') {
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9') {
            numbers.back() = numbers.back() * 10 + (c - '0');
        }
    }
    return numbers;
}

// The PC colour of an ANSI colour number (0 black, 1 red, 2 green ... 7 white).
WORD PcColour(int ansi) {
    static constexpr WORD kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kMap[ansi & 7];
}

// "ESC [ row ; column H" (1-based, in the visible window), "ESC [ 2 J", "ESC [ ... m".
void Perform(char final, std::string_view parameters) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(Out(), &info)) return;
    const std::vector<int> numbers = Parameters(parameters);
    if (final == 'H') {
        const int row = std::max(1, numbers[0]);
        const int column = std::max(1, numbers.size() > 1 ? numbers[1] : 1);
        ::SetConsoleCursorPosition(Out(), COORD{static_cast<SHORT>(info.srWindow.Left + column - 1),
                                                static_cast<SHORT>(info.srWindow.Top + row - 1)});
    } else if (final == 'J') {
        const DWORD cells = static_cast<DWORD>(info.dwSize.X) *
                            static_cast<DWORD>(info.srWindow.Bottom - info.srWindow.Top + 1);
        const COORD top{0, info.srWindow.Top};
        DWORD done = 0;
        ::FillConsoleOutputCharacterW(Out(), L' ', cells, top, &done);
        ::FillConsoleOutputAttribute(Out(), info.wAttributes, cells, top, &done);
    } else if (final == 'm') {
        WORD attributes = info.wAttributes;
        for (int n : numbers) {
            if (n == 0) attributes = 7;
            if (n >= 30 && n <= 37) attributes = static_cast<WORD>((attributes & 0xF0) | PcColour(n - 30));
            if (n >= 90 && n <= 97)
                attributes = static_cast<WORD>((attributes & 0xF0) | 8 | PcColour(n - 90));
            if (n >= 40 && n <= 47)
                attributes = static_cast<WORD>((attributes & 0x0F) | PcColour(n - 40) << 4);
            if (n >= 100 && n <= 107)
                attributes = static_cast<WORD>((attributes & 0x0F) | (8 | PcColour(n - 100)) << 4);
        }
        ::SetConsoleTextAttribute(Out(), attributes);
    }
}

}  // namespace

namespace {

// One piece of output: a sequence (its final character and parameters) or text.
struct Piece {
    char final = 0;  // 0 for text
    std::string text;
};

std::vector<Piece> Pieces(std::string_view utf8) {
    std::vector<Piece> pieces;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t escape = utf8.find("\x1b[", at);
        if (escape != at) {
            const std::size_t end = escape == std::string_view::npos ? utf8.size() : escape;
            pieces.push_back({0, std::string(utf8.substr(at, end - at))});
            if (escape == std::string_view::npos) break;
        }
        std::size_t end = escape + 2;
        while (end < utf8.size() && !(utf8[end] >= '@' && utf8[end] <= '~')) ++end;
        if (end == utf8.size()) break;  // a cut sequence is dropped, never shown
        pieces.push_back({utf8[end], std::string(utf8.substr(escape + 2, end - escape - 2))});
        at = end + 1;
    }
    return pieces;
}

// A bar redrawn from the same place: "cursor to P, text" followed at once by "cursor to P, a
// text that starts with the first" leaves the screen as the second pair alone does.
void AddPiece(std::vector<Piece>& kept, Piece piece) {
    const std::size_t n = kept.size();
    if (piece.final == 0 && n >= 3 && kept[n - 1].final == 'H' && kept[n - 2].final == 0 &&
        kept[n - 3].final == 'H' && kept[n - 1].text == kept[n - 3].text &&
        piece.text.compare(0, kept[n - 2].text.size(), kept[n - 2].text) == 0) {
        kept.pop_back();
        kept.back() = std::move(piece);
        return;
    }
    kept.push_back(std::move(piece));
}

void WriteToConsole(const std::vector<Piece>& pieces) {
    const WriteMode mode;
    for (const Piece& piece : pieces) {
        if (piece.final == 0) {
            WriteText(piece.text);
        } else {
            Perform(piece.final, piece.text);
        }
    }
}

// Held output (console::HeldOutput): the pieces kept, and when they were last written.
struct Held {
    bool on = false;
    std::vector<Piece> pieces;
    ULONGLONG writtenAt = 0;
};
Held& HeldState() {
    static Held held;
    return held;
}

// Often enough that a bar still grows as it is copied, seldom enough to cost nothing.
constexpr ULONGLONG kHoldMilliseconds = 40;

void WriteHeld() {
    Held& held = HeldState();
    if (!held.pieces.empty()) WriteToConsole(held.pieces);
    held.pieces.clear();
    held.writtenAt = ::GetTickCount64();
    LearnSize();
}

}  // namespace

void WriteOut(std::string_view utf8) {
    if (!OutIsConsole()) {
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        return;
    }
    std::fflush(stdout);
    Held& held = HeldState();
    if (!held.on) {
        WriteToConsole(Pieces(utf8));
        return;
    }
    for (Piece& piece : Pieces(utf8)) AddPiece(held.pieces, std::move(piece));
    if (::GetTickCount64() - held.writtenAt >= kHoldMilliseconds) WriteHeld();
}

void Hold(bool on) {
    Held& held = HeldState();
    if (on) {
        // A fatal error while output is held still shows what came before it.
        static const bool hooked = (AddFatalCleanup([] { WriteHeld(); }), true);
        (void)hooked;
        held.writtenAt = ::GetTickCount64();
        LearnSize();
    } else {
        WriteHeld();
    }
    held.on = on;
    SizeIsHeld() = on;
}

void FlushOut() { std::fflush(stdout); }

void SleepMilliseconds(int milliseconds) { win32::SleepMilliseconds(milliseconds); }

bool BeginRawInput() {
    if (!::GetConsoleMode(In(), &savedInputMode)) return false;
    // Ctrl+C stays a signal (ENABLE_PROCESSED_INPUT); the console's own echo and line editing go.
    return ::SetConsoleMode(In(), ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS) != 0;
}

void EndRawInput() { ::SetConsoleMode(In(), savedInputMode); }

int ReadByte(int timeoutMs) {
    if (!IsConsole(In())) {
        if (timeoutMs >= 0 && ::WaitForSingleObject(In(), static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0)
            return -2;
        unsigned char b = 0;
        return ::_read(0, &b, 1) == 1 ? b : -1;
    }
    const DWORD start = ::GetTickCount();
    while (pending.empty()) {
        DWORD wait = INFINITE;
        if (timeoutMs >= 0) {
            const DWORD spent = ::GetTickCount() - start;
            if (spent >= static_cast<DWORD>(timeoutMs)) return -2;
            wait = static_cast<DWORD>(timeoutMs) - spent;
        }
        if (::WaitForSingleObject(In(), wait) != WAIT_OBJECT_0) return timeoutMs >= 0 ? -2 : -1;
        INPUT_RECORD record{};
        DWORD got = 0;
        if (!::ReadConsoleInputW(In(), &record, 1, &got)) return -1;
        if (got == 1) Translate(record);
    }
    const int b = pending.front();
    pending.pop_front();
    return b;
}

}  // namespace os::console::host
