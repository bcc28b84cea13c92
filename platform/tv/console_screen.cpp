#include "platform/tv/console_screen.h"

#include <windows.h>

#include <atomic>
#include <vector>

#include "platform/os/cp437.h"
#include "platform/os/fatal.h"
#include "platform/tv/console_input.h"
#include "platform/tv/host_screen.h"

namespace tv {

struct TConsoleScreen::Handles {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE original = INVALID_HANDLE_VALUE;  // the buffer the console showed before us
    HANDLE ours = INVALID_HANDLE_VALUE;
    DWORD savedInputMode = 0;
    bool taken = false;
};

namespace {

// The console state to put back from a control handler or a fatal error, which may come on
// another thread or without unwinding. Only one screen is open at a time.
std::atomic<HANDLE> restoreInput{INVALID_HANDLE_VALUE};
std::atomic<HANDLE> restoreBuffer{INVALID_HANDLE_VALUE};
std::atomic<DWORD> restoreMode{0};

void RestoreConsole() {
    const HANDLE input = restoreInput.exchange(INVALID_HANDLE_VALUE);
    const HANDLE buffer = restoreBuffer.exchange(INVALID_HANDLE_VALUE);
    if (input != INVALID_HANDLE_VALUE) ::SetConsoleMode(input, restoreMode.load());
    if (buffer != INVALID_HANDLE_VALUE) ::SetConsoleActiveScreenBuffer(buffer);
}

// Closing the window, logging off or Ctrl+Break end the process: the console is put back first.
// Ctrl+C arrives as a key, as in the terminal.
BOOL WINAPI OnConsoleControl(DWORD) {
    RestoreConsole();
    return FALSE;  // the default handler ends the process
}

std::int64_t NowMs() { return static_cast<std::int64_t>(::GetTickCount64()); }

TPoint WindowSize(HANDLE buffer) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(buffer, &info)) return {80, 25};
    return {info.srWindow.Right - info.srWindow.Left + 1, info.srWindow.Bottom - info.srWindow.Top + 1};
}

// Our buffer is exactly the window, so nothing scrolls.
void FitBuffer(HANDLE buffer, TPoint size) {
    const SMALL_RECT window{0, 0, static_cast<SHORT>(size.x - 1), static_cast<SHORT>(size.y - 1)};
    const COORD cells{static_cast<SHORT>(size.x), static_cast<SHORT>(size.y)};
    // Shrinking needs the window first, growing the buffer first; one of the two orders works.
    if (!::SetConsoleScreenBufferSize(buffer, cells)) {
        ::SetConsoleWindowInfo(buffer, TRUE, &window);
        ::SetConsoleScreenBufferSize(buffer, cells);
    }
    ::SetConsoleWindowInfo(buffer, TRUE, &window);
}

CHAR_INFO CellOf(const TScreenCell& cell) {
    CHAR_INFO out{};
    out.Char.UnicodeChar = static_cast<WCHAR>(os::Cp437ToUnicode(cell.ch));
    // The PC's attribute bits are the console's: blue 1, green 2, red 4, bright 8, the background
    // the same four bits higher (bit 7, blink on the PC, is left out).
    out.Attributes = static_cast<WORD>(cell.attr & 0x7F);
    return out;
}

}  // namespace

std::unique_ptr<TConsoleScreen> TConsoleScreen::open(std::string* error) {
    auto h = std::make_unique<Handles>();
    h->input = ::GetStdHandle(STD_INPUT_HANDLE);
    h->original = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (h->input == INVALID_HANDLE_VALUE || !::GetConsoleMode(h->input, &mode) ||
        !::GetConsoleMode(h->original, &mode)) {
        if (error) *error = "not a console";
        return nullptr;
    }
    h->ours = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (h->ours == INVALID_HANDLE_VALUE) {
        if (error) *error = "no screen buffer";
        return nullptr;
    }
    std::unique_ptr<TConsoleScreen> screen(new TConsoleScreen(std::move(h)));
    screen->takeConsole();
    return screen;
}

TConsoleScreen::TConsoleScreen(std::unique_ptr<Handles> handles) : h_(std::move(handles)) {
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    os::AddFatalCleanup(RestoreConsole);
}

TConsoleScreen::~TConsoleScreen() {
    giveConsoleBack();
    ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    ::CloseHandle(h_->ours);
}

void TConsoleScreen::takeConsole() {
    if (h_->taken) return;
    ::GetConsoleMode(h_->input, &h_->savedInputMode);
    restoreMode = h_->savedInputMode;
    restoreInput = h_->input;
    restoreBuffer = h_->original;
    // Keys (Ctrl+C among them), the mouse and size changes come to us; the console's own
    // selection by mouse is off while we run.
    ::SetConsoleMode(h_->input, ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
    size_ = WindowSize(h_->original);
    FitBuffer(h_->ours, size_);
    ::SetConsoleActiveScreenBuffer(h_->ours);
    shown_ = TScreenBuffer();
    decoder_.reset();
    mouseHeld_ = 0;
    h_->taken = true;
}

void TConsoleScreen::giveConsoleBack() {
    if (!h_->taken) return;
    RestoreConsole();
    h_->taken = false;
}

TPoint TConsoleScreen::size() const { return size_; }

void TConsoleScreen::flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) {
    const bool all = shown_.width() != screen.width() || shown_.height() != screen.height();
    std::vector<CHAR_INFO> run;
    for (int y = 0; y < screen.height(); ++y) {
        int x = 0;
        while (x < screen.width()) {
            if (!all && shown_.at(x, y) == screen.at(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            run.clear();
            while (x < screen.width() && (all || !(shown_.at(x, y) == screen.at(x, y)))) {
                run.push_back(CellOf(screen.at(x, y)));
                ++x;
            }
            SMALL_RECT region{static_cast<SHORT>(start), static_cast<SHORT>(y), static_cast<SHORT>(x - 1),
                              static_cast<SHORT>(y)};
            ::WriteConsoleOutputW(h_->ours, run.data(), COORD{static_cast<SHORT>(run.size()), 1}, COORD{0, 0},
                                  &region);
        }
    }
    shown_ = screen;
    CONSOLE_CURSOR_INFO info{25, cursorVisible ? TRUE : FALSE};
    ::SetConsoleCursorInfo(h_->ours, &info);
    if (cursorVisible)
        ::SetConsoleCursorPosition(h_->ours,
                                   COORD{static_cast<SHORT>(cursor.x), static_cast<SHORT>(cursor.y)});
}

// Reads the records waiting now; true with an event when one is complete.
bool TConsoleScreen::readPending(TEvent& event) {
    INPUT_RECORD records[64];
    DWORD count = 0;
    DWORD waiting = 0;
    while (::GetNumberOfConsoleInputEvents(h_->input, &waiting) && waiting > 0 &&
           ::ReadConsoleInputW(h_->input, records, 64, &count) && count > 0) {
        for (DWORD i = 0; i < count; ++i) {
            const INPUT_RECORD& r = records[i];
            std::string bytes;
            if (r.EventType == KEY_EVENT) {
                const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
                const std::string one = consoleKeyBytes(ConsoleKey{k.bKeyDown != 0, k.wVirtualKeyCode,
                                                                   static_cast<char16_t>(k.uChar.UnicodeChar),
                                                                   k.dwControlKeyState});
                for (WORD n = 0; n < (k.wRepeatCount ? k.wRepeatCount : 1); ++n) bytes += one;
            } else if (r.EventType == MOUSE_EVENT) {
                const MOUSE_EVENT_RECORD& m = r.Event.MouseEvent;
                bytes = consoleMouseBytes(ConsoleMouse{m.dwMousePosition.X, m.dwMousePosition.Y,
                                                       m.dwButtonState, m.dwEventFlags, m.dwControlKeyState},
                                          mouseHeld_);
            } else if (r.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                resized_ = true;
            }
            if (!bytes.empty()) {
                decoder_.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), NowMs());
            }
        }
    }
    if (resized_) {
        resized_ = false;
        const TPoint now = WindowSize(h_->ours);
        if (now.x != size_.x || now.y != size_.y) {
            size_ = now;
            FitBuffer(h_->ours, size_);
            shown_ = TScreenBuffer();
            event = TEvent{};
            event.what = evResize;
            return true;
        }
    }
    if (decoder_.next(event, NowMs())) return true;
    // Console records come whole: a sequence still open is a lone Esc, finished at once.
    if (decoder_.pendingDeadline() >= 0) return decoder_.next(event, decoder_.pendingDeadline());
    return false;
}

bool TConsoleScreen::waitEvent(TEvent& event, int timeoutMs) {
    const std::int64_t deadline = timeoutMs < 0 ? -1 : NowMs() + timeoutMs;
    for (;;) {
        if (readPending(event)) return true;
        DWORD wait = INFINITE;
        if (deadline >= 0) {
            const std::int64_t left = deadline - NowMs();
            if (left <= 0) return false;
            wait = static_cast<DWORD>(left);
        }
        if (::WaitForSingleObject(h_->input, wait) != WAIT_OBJECT_0 && deadline >= 0 && NowMs() >= deadline) {
            return false;
        }
    }
}

void TConsoleScreen::suspend() { giveConsoleBack(); }

void TConsoleScreen::resume() { takeConsole(); }

void TConsoleScreen::bell() { ::MessageBeep(0xFFFFFFFF); }

std::unique_ptr<TScreenBackend> openHostScreen(std::string* error) { return TConsoleScreen::open(error); }

}  // namespace tv
