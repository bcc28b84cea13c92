#include "platform/tv/terminal_screen.h"

#define NCURSES_NOMACROS 1
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/os/cp437.h"
#include "platform/tv/terminal_guard.h"
#include "platform/tv/terminal_terminfo.h"

namespace tv {
namespace {

// Mouse: press/release (1000), motion while a button is held (1002), SGR coordinates (1006).
// Alt sends Esc before the key (1036, its old setting saved). Bracketed paste off: pasted text
// arrives as typed keys.
constexpr char kModesOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h\x1b[?1036s\x1b[?1036h\x1b[?2004l";
constexpr char kModesOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?1036r";

// The PC's colour numbers (blue is 1, red 4) in curses' order (red is 1, blue 4).
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The screen shows UTF-8 whatever the locale says: a terminal that runs us in the C locale
// still gets box drawing and the pound sign right. Only LC_CTYPE: numbers keep their "0.5".
void useUtf8Locale() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return;
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "en_US.UTF-8");
}

bool terminalSize(int fd, TPoint& size) {
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    size = {ws.ws_col, ws.ws_row};
    return true;
}

}  // namespace

struct TTerminalScreen::Impl {
    int inFd = -1;
    int outFd = -1;
    int ttyFd = -1;  // /dev/tty when we opened it
    FILE* in = nullptr;
    FILE* out = nullptr;
    SCREEN* screen = nullptr;
    int wake[2] = {-1, -1};
    std::unique_ptr<TTerminalGuard> guard;
    bool held = false;  // curses mode on, mouse reporting on
    bool colours = false;
    bool sixteenColours = false;
    int maxPairs = 0;
    short nextPair = 1;
    std::array<short, 16 * 8> pairs{};  // by curses foreground * 8 + background; -1: none left

    ~Impl() {
        leave();
        guard.reset();
        if (screen != nullptr) delscreen(screen);
        if (in != nullptr) std::fclose(in);
        if (out != nullptr) std::fclose(out);
        for (int fd : wake)
            if (fd >= 0) ::close(fd);
        if (ttyFd >= 0) ::close(ttyFd);
    }

    void writeModes(const char* modes) {
        std::fflush(out);
        WriteAllBytes(outFd, modes, std::strlen(modes));
    }

    // Back to the shell's terminal: mouse and Alt modes off, curses mode off, and what the
    // terminal sent in the meantime (mouse reports still on their way) thrown away.
    void leave() {
        if (!held) return;
        held = false;
        if (guard) guard->setHeld(false);
        writeModes(kModesOff);
        endwin();
        drainInput();
    }

    void enter() {
        if (held) return;
        clearok(curscr, TRUE);
        wnoutrefresh(stdscr);
        doupdate();
        writeModes(kModesOn);
        held = true;
        if (guard) guard->setHeld(true);
    }

    void drainInput() {
        ::tcflush(inFd, TCIFLUSH);
        char buf[256];
        pollfd p{inFd, POLLIN, 0};
        for (int i = 0; i < 5 && ::poll(&p, 1, 10) > 0 && (p.revents & POLLIN); ++i)
            if (::read(inFd, buf, sizeof buf) <= 0) break;
    }

    void attrOf(std::uint8_t pcAttr, attr_t& attr, short& pair) {
        int fg = pcAttr & 0x0F;
        int bg = (pcAttr >> 4) & 0x07;
        attr = A_NORMAL;
        pair = 0;
        if (!colours) {
            if (bg != 0) attr |= A_REVERSE;
            if (fg & 8) attr |= A_BOLD;
            return;
        }
        short cfg = kPcToCurses[fg & 7];
        if (fg & 8) {
            if (sixteenColours)
                cfg = static_cast<short>(cfg + 8);
            else
                attr |= A_BOLD;
        }
        std::size_t key = static_cast<std::size_t>(cfg * 8 + bg);
        if (pairs[key] == 0) {
            if (nextPair < maxPairs && init_pair(nextPair, cfg, kPcToCurses[bg]) == OK)
                pairs[key] = nextPair++;
            else
                pairs[key] = -1;
        }
        if (pairs[key] > 0) pair = pairs[key];
    }
};

std::unique_ptr<TTerminalScreen> TTerminalScreen::open(const Options& options, std::string* error) {
    auto fail = [&](const char* why) -> std::unique_ptr<TTerminalScreen> {
        if (error != nullptr) *error = why;
        return nullptr;
    };
    if (TTerminalGuard::inUse()) return fail("the terminal is in use already");
    auto impl = std::make_unique<Impl>();
    impl->inFd = options.inFd;
    impl->outFd = options.outFd;
    if (impl->inFd < 0 || impl->outFd < 0) {
        if (::isatty(0) && ::isatty(1)) {
            impl->inFd = 0;
            impl->outFd = 1;
        } else {
            impl->ttyFd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
            if (impl->ttyFd < 0) return fail("there is no terminal");
            impl->inFd = impl->outFd = impl->ttyFd;
        }
    }
    if (!::isatty(impl->inFd)) return fail("the input is not a terminal");
    if (::pipe2(impl->wake, O_CLOEXEC | O_NONBLOCK) != 0) return fail("cannot make a pipe");
    useUtf8Locale();

    // Our handlers go in before ncurses starts, so it leaves SIGWINCH, SIGINT and SIGTERM to us.
    Impl* state = impl.get();
    impl->guard =
        std::make_unique<TTerminalGuard>(impl->inFd, impl->outFd, impl->wake[1], [state] { state->leave(); });
    impl->guard->setHeld(false);
    impl->in = ::fdopen(::fcntl(impl->inFd, F_DUPFD_CLOEXEC, 3), "r");
    impl->out = ::fdopen(::fcntl(impl->outFd, F_DUPFD_CLOEXEC, 3), "w");
    if (impl->in == nullptr || impl->out == nullptr) return fail("cannot open the terminal");
    impl->screen = newterm(nullptr, impl->out, impl->in);
    if (impl->screen == nullptr) return fail("the terminal type (TERM) is unknown");
    set_term(impl->screen);
    impl->held = true;  // curses mode is on from here; the destructor must end it

    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);  // we read and decode the bytes ourselves
    meta(stdscr, TRUE);
    typeahead(-1);  // never cut an update short because input is waiting
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    if (has_colors()) {
        start_color();
        impl->colours = true;
        impl->sixteenColours = COLORS >= 16;
        impl->maxPairs = COLOR_PAIRS;
    }

    auto screen = std::unique_ptr<TTerminalScreen>(new TTerminalScreen(std::move(impl)));
    screen->decoder_.setEscTimeoutMs(options.escTimeoutMs);
    screen->autoDelayMs_ = options.mouseAutoDelayMs;
    screen->autoRepeatMs_ = options.mouseAutoRepeatMs;
    return screen;
}

TTerminalScreen::TTerminalScreen(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
    size_ = {getmaxx(stdscr), getmaxy(stdscr)};
    for (const TTerminfoKey& k : terminfoKeys()) decoder_.addSequence(k.bytes, k.code, k.modifiers);
    std::string restore = kModesOff;
    restore += terminfoString("sgr0");
    restore += terminfoString("cnorm");
    restore += terminfoString("rmcup");
    impl_->guard->setRestoreBytes(restore);

    curs_set(0);
    cursorState_ = 0;
    wnoutrefresh(stdscr);
    doupdate();
    impl_->writeModes(kModesOn);
    impl_->guard->setHeld(true);
}

TTerminalScreen::~TTerminalScreen() = default;

void TTerminalScreen::flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) {
    if (!impl_->held) return;
    bool all = fullRedraw_ || last_.width() != screen.width() || last_.height() != screen.height();
    if (fullRedraw_) clearok(curscr, TRUE);
    int w = std::min(screen.width(), size_.x);
    int h = std::min(screen.height(), size_.y);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (all || screen.at(x, y) != last_.at(x, y)) drawCell(x, y, screen.at(x, y));
    last_ = screen;
    fullRedraw_ = false;
    placeCursor(cursor, cursorVisible && cursor.x >= 0 && cursor.y >= 0 && cursor.x < w && cursor.y < h);
    wnoutrefresh(stdscr);
    doupdate();
}

void TTerminalScreen::drawCell(int x, int y, TScreenCell cell) {
    wchar_t text[2] = {static_cast<wchar_t>(os::Cp437ToUnicode(cell.ch)), 0};
    attr_t attr;
    short pair;
    impl_->attrOf(cell.attr, attr, pair);
    cchar_t cc;
    setcchar(&cc, text, attr, pair, nullptr);
    mvwadd_wch(stdscr, y, x, &cc);  // the bottom-right cell reports ERR but is drawn
}

void TTerminalScreen::placeCursor(TPoint cursor, bool visible) {
    int state = visible ? 1 : 0;
    if (visible) wmove(stdscr, cursor.y, cursor.x);
    if (state != cursorState_) {
        curs_set(state);
        cursorState_ = state;
    }
}

bool TTerminalScreen::waitEvent(TEvent& event, int timeoutMs) {
    std::int64_t deadline = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
    for (bool looked = false;; looked = true) {
        std::int64_t now = nowMs();
        if (resizePending_) {
            resizePending_ = false;
            event = TEvent{};
            event.what = evResize;
            return true;
        }
        if (takeInput(event, now) || mouseAutoDue(now, event)) return true;
        // The terminal is looked at once at least, also with no time to wait: keys typed while
        // the program keeps busy between waits (a long print job) are read at every turn.
        if (looked && deadline >= 0 && now >= deadline) return false;

        pollfd fds[2] = {{inputGone_ ? -1 : impl_->inFd, POLLIN, 0}, {impl_->wake[0], POLLIN, 0}};
        int ready = ::poll(fds, 2, pollTimeout(now, deadline));
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) continue;
        if ((fds[1].revents & POLLIN) && readResize(event)) return true;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) readInput();
    }
}

void TTerminalScreen::readInput() {
    std::uint8_t buf[4096];
    ssize_t n = ::read(impl_->inFd, buf, sizeof buf);
    if (n > 0) {
        decoder_.feed(buf, static_cast<std::size_t>(n), nowMs());
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // The terminal is gone (closed window, hang-up): end as a hang-up does.
    inputGone_ = true;
    ::raise(SIGHUP);
}

bool TTerminalScreen::takeInput(TEvent& event, std::int64_t now) {
    bool got = decoder_.next(event, now);
    if (decoder_.takeRefused() > 0) bell();  // a typed character code page 437 lacks
    if (!got) return false;
    if (event.what == evMouseDown || event.what == evMouseMove)
        nextAutoMs_ = decoder_.buttonsHeld() ? now + autoDelayMs_ : -1;
    else if (event.what == evMouseUp && decoder_.buttonsHeld() == 0)
        nextAutoMs_ = -1;
    return true;
}

bool TTerminalScreen::mouseAutoDue(std::int64_t now, TEvent& event) {
    if (nextAutoMs_ < 0 || now < nextAutoMs_) return false;
    if (decoder_.buttonsHeld() == 0) {
        nextAutoMs_ = -1;
        return false;
    }
    nextAutoMs_ = now + autoRepeatMs_;
    event = TEvent::mouseEvent(evMouseAuto, decoder_.lastMousePosition(), decoder_.buttonsHeld());
    return true;
}

int TTerminalScreen::pollTimeout(std::int64_t now, std::int64_t deadline) const {
    std::int64_t wait = deadline;
    for (std::int64_t t : {decoder_.pendingDeadline(), nextAutoMs_})
        if (t >= 0 && (wait < 0 || t < wait)) wait = t;
    if (wait < 0) return -1;
    return wait <= now ? 0 : static_cast<int>(wait - now);
}

// The SIGWINCH handler wrote to the pipe. A window being dragged sends a burst of them: take
// them all, wait a moment for the burst to end, and report one resize.
bool TTerminalScreen::readResize(TEvent& event) {
    char buf[64];
    pollfd p{impl_->wake[0], POLLIN, 0};
    for (int i = 0; i < 20; ++i) {
        while (::read(impl_->wake[0], buf, sizeof buf) > 0) {
        }
        if (::poll(&p, 1, 10) <= 0) break;
    }
    if (!adoptTerminalSize()) return false;
    event = TEvent{};
    event.what = evResize;
    return true;
}

bool TTerminalScreen::adoptTerminalSize() {
    TPoint now;
    if (!terminalSize(impl_->outFd, now) || now == size_) return false;
    resizeterm(now.y, now.x);
    size_ = now;
    fullRedraw_ = true;  // the one time the screen is cleared
    return true;
}

void TTerminalScreen::suspend() {
    impl_->leave();
    decoder_.reset();  // half a sequence from before belongs to nothing now
    nextAutoMs_ = -1;
}

void TTerminalScreen::resume() {
    impl_->enter();
    fullRedraw_ = true;
    cursorState_ = -1;
    // The window may have changed size while the child program ran.
    if (adoptTerminalSize()) resizePending_ = true;
}

void TTerminalScreen::bell() {
    if (impl_->held) beep();
}

}  // namespace tv
