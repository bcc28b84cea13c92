// The plain console's host part on Windows. Output: the console takes the same colour and
// cursor sequences as a terminal while virtual terminal processing is on, and UTF-8 text by
// WriteConsoleW. Input: key events of ReadConsoleInputW become the bytes a terminal would send
// (UTF-8 text, Esc sequences for cursor and function keys), so console.cpp reads one kind of
// input on every host. Input that is not a console (a file, a pipe) is read as it is.
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <deque>
#include <string>

#include "platform/os/console_host.h"
#include "platform/os/cp437.h"
#include "platform/os/win32/host.h"

namespace os::console::host {
namespace {

HANDLE In() { return ::GetStdHandle(STD_INPUT_HANDLE); }
HANDLE Out() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

// The output mode of one write: colour and cursor sequences on, and no wrap of the console's
// own, since console.cpp wraps by itself as a terminal does, at the character after the last
// column (the console's wrap would move the cursor at once, and a line of exactly the width
// would count twice). The console's mode comes back after each write, so the programs it
// starts and the shell it returns to find the console as they left it.
class WriteMode {
public:
    WriteMode() : saved_(::GetConsoleMode(Out(), &mode_) != 0) {
        if (saved_) {
            ::SetConsoleMode(Out(), (mode_ | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) &
                                        ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT));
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

int TerminalSize(bool wantColumns) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(Out(), &info)) return 0;
    return wantColumns ? info.srWindow.Right - info.srWindow.Left + 1
                       : info.srWindow.Bottom - info.srWindow.Top + 1;
}

void WriteOut(std::string_view utf8) {
    if (!IsConsole(Out())) {
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        return;
    }
    std::fflush(stdout);
    const WriteMode mode;
    const std::wstring wide = win32::Wide(utf8);
    DWORD written = 0;
    ::WriteConsoleW(Out(), wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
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
