// The printer on a POSIX host: every descriptor is non-blocking, a "|command" is a child on a
// pipe, and a broken pipe shows as a failed write (SIGPIPE is held back around the write).
#include "platform/os/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/os/program.h"

namespace os {
namespace {

constexpr std::uint8_t kReady = 0x90;    // selected, not busy
constexpr std::uint8_t kBusy = 0x10;     // selected, busy
constexpr std::uint8_t kOffLine = 0x00;  // not selected

std::int64_t NowMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The environment of this program less what a printer command has no business reading.
std::vector<char*> CommandEnvironment(std::vector<std::string>& entries) {
    entries = ChildEnvironment();
    std::vector<char*> env;
    for (std::string& entry : entries) env.push_back(entry.data());
    env.push_back(nullptr);
    return env;
}

// Starts "sh -c command" reading from a new pipe, its standard output on `outFd` and its
// errors on `errFd` (-1: /dev/null); the non-blocking write end, or -1.
int StartPipe(const std::string& command, int outFd, int errFd, pid_t& childPid) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    // Whatever the command says goes to the log, never over the screen.
    for (const auto& [from, to] : {std::pair{outFd, STDOUT_FILENO}, std::pair{errFd, STDERR_FILENO}}) {
        if (from >= 0) {
            posix_spawn_file_actions_adddup2(&actions, from, to);
        } else {
            posix_spawn_file_actions_addopen(&actions, to, "/dev/null", O_WRONLY, 0);
        }
    }
    // The command gets the usual signal handling, whatever this program has set for itself.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    std::vector<std::string> entries;
    std::vector<char*> env = CommandEnvironment(entries);
    pid_t pid = -1;
    const int failed =
        ::posix_spawn(&pid, "/bin/sh", &actions, &attr, const_cast<char* const*>(argv), env.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    if (failed != 0) {
        ::close(ends[1]);
        return -1;
    }
    ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    childPid = pid;
    return ends[1];
}

// Device nodes live under /dev/: a missing name there is a printer that is not plugged in, and
// making a plain file of that name would swallow its lines. /dev/shm holds ordinary files.
bool MayCreate(const std::string& path) {
    return path.rfind("/dev/", 0) != 0 || path.rfind("/dev/shm/", 0) == 0;
}

// A command's error line as the message box can show it: printable ASCII, the rest '?'.
std::string Printable(std::string_view line) {
    std::string shown;
    for (const char c : line) shown += c >= 0x20 && c < 0x7F ? c : '?';
    return shown;
}

std::string Absolute(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char here[4096];
    return ::getcwd(here, sizeof here) ? std::string(here) + "/" + path : path;
}

// write() with SIGPIPE held back: a reader that has gone gives EPIPE, never the signal that
// would end the program. A signal already pending before the write is left alone.
ssize_t WriteQuietly(int fd, const char* data, std::size_t size) {
    sigset_t pipeOnly, old, pending;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &old);
    ssize_t put;
    do {
        put = ::write(fd, data, size);
    } while (put < 0 && errno == EINTR);
    const int saved = errno;
    if (put < 0 && saved == EPIPE && !wasPending) {
        const timespec now{};
        while (::sigtimedwait(&pipeOnly, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = saved;
    return put;
}

}  // namespace

struct Printer::Host {
    enum class Write { Done, WouldBlock, Failed };

    bool command = false;  // a "|command"; otherwise a path
    int fd = -1;
    pid_t child = -1;
    std::vector<pid_t> leaving;  // commands whose input is closed, reaped once they end
    bool pipeLike = false;       // a pipe or FIFO: what its reader left unread can be told
    bool character = false;      // a character device: it may have a status register
    int capacity = 0;            // of the pipe or FIFO
    dev_t device = 0;            // the file opened by name, to notice it replaced
    ino_t inode = 0;
    std::string rest;                  // taken but not passed on yet; goes out before anything else
    std::string passed;                // the latest bytes passed to a pipe or FIFO
    char lastSent = '\n';              // the last byte passed on: a line is half sent unless '\n'
    bool faulted = false;              // failed: off line until a target takes a byte
    bool refused = false;              // a line found no room since the target last took a byte
    bool jobEnding = false;            // the command's input closes once it has read everything
    std::string lineEnd;               // the CR LF of a form feed, sent only if the job goes on
    std::int64_t stuckSince = -1;      // bytes have waited since then and the target took none
    std::int64_t finishingSince = -1;  // the last job's command has had all of it since then
    int unreadSeen = 0;                // what a pipe would hold if its reader had read nothing more

    // The log of the commands, and their error output on its way there.
    std::string logPath;
    int logFd = -1;
    int errRead = -1;
    int errWrite = -1;
    std::string errLine;
    std::string lastError;

    ~Host();
    bool Open(const std::string& target);
    bool Replaced(const std::string& target) const;
    void Close(bool waitForCommand);
    bool CommandEnded();
    Write Push(std::string_view bytes, std::size_t& done);
    bool Flush();
    void Remember(std::string_view bytes);
    void Fail();
    void TakeBackUnread();
    int Unread() const;
    bool Writable() const;
    bool HasWork() const { return !rest.empty() || refused || Unread() > 0; }
    void NoteReads();
    void Took();
    void ReapLeaving();
    void OpenLog();
    void DrainErrors();
};

Printer::Host::~Host() {
    for (int f : {logFd, errRead, errWrite}) {
        if (f >= 0) ::close(f);
    }
}

bool Printer::Host::Open(const std::string& target) {
    if (command) {
        OpenLog();
        fd = StartPipe(target.substr(1), logFd, errWrite, child);
    } else {
        // Appended to whatever it is; a FIFO that nobody reads yet gives ENXIO here: off line
        // until a reader comes. A line printer that is off line can only be opened without
        // blocking, and it must be open for its status to be asked.
        const int create = MayCreate(target) ? O_CREAT : 0;
        fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | create, 0666);
    }
    if (fd < 0) return false;
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    pipeLike = known && S_ISFIFO(info.st_mode);
    character = known && S_ISCHR(info.st_mode);
    device = info.st_dev;
    inode = info.st_ino;
    capacity = pipeLike ? ::fcntl(fd, F_GETPIPE_SZ) : 0;
    passed.clear();
    unreadSeen = 0;
    return true;
}

// The name now stands for another file, or for none (removed, renamed away, saved over by an
// editor): the lines go where the name says.
bool Printer::Host::Replaced(const std::string& target) const {
    if (command || fd < 0) return false;
    struct stat info {};
    return ::stat(target.c_str(), &info) != 0 || info.st_dev != device || info.st_ino != inode;
}

void Printer::Host::Close(bool waitForCommand) {
    if (fd >= 0) ::close(fd);
    fd = -1;
    unreadSeen = 0;
    jobEnding = false;
    if (child > 0) leaving.push_back(child);
    child = -1;
    if (!waitForCommand) {
        ReapLeaving();
        return;
    }
    // The commands finish their output once they see the end of their input. One that never
    // reads its input is not waited for without end: it is left to finish on its own.
    const std::int64_t until = NowMs() + 5000;
    while (!leaving.empty() && NowMs() < until) {
        ReapLeaving();
        DrainErrors();
        if (!leaving.empty()) ::poll(nullptr, 0, 10);
    }
    DrainErrors();
}

void Printer::Host::ReapLeaving() {
    std::erase_if(leaving, [](pid_t pid) {
        int status = 0;
        return ::waitpid(pid, &status, WNOHANG) != 0;
    });
}

bool Printer::Host::CommandEnded() {
    int status = 0;
    return child > 0 && ::waitpid(child, &status, WNOHANG) == child;
}

// The log opens with the first command; its error output comes through a pipe of ours, so its
// last line can be told.
void Printer::Host::OpenLog() {
    if (logFd < 0) logFd = ::open(logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (errRead >= 0) return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    errRead = ends[0];
    errWrite = ends[1];
    ::fcntl(errRead, F_SETFL, ::fcntl(errRead, F_GETFL) | O_NONBLOCK);
}

void Printer::Host::DrainErrors() {
    if (errRead < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(errRead, buffer, sizeof buffer);
        if (got <= 0) return;
        if (logFd >= 0) (void)!::write(logFd, buffer, static_cast<std::size_t>(got));
        for (ssize_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (c != '\n') {
                if (c != '\r' && errLine.size() < 512) errLine += c;
                continue;
            }
            if (errLine.find_first_not_of(' ') != std::string::npos) lastError = Printable(errLine);
            errLine.clear();
        }
    }
}

// Bytes in the pipe or FIFO that its reader has not read yet.
int Printer::Host::Unread() const {
    int unread = 0;
    if (!pipeLike || fd < 0 || ::ioctl(fd, FIONREAD, &unread) != 0) return 0;
    return unread;
}

// The target took a byte: whatever failed before works again.
void Printer::Host::Took() {
    stuckSince = -1;
    faulted = false;
    refused = false;
    lastError.clear();
}

// A pipe's reader that read something since the last look has taken bytes, however few: a
// full pipe shows room for a write only once a whole page of it is free.
void Printer::Host::NoteReads() {
    if (!pipeLike || fd < 0) return;
    const int unread = Unread();
    if (unread < unreadSeen) Took();
    unreadSeen = unread;
}

// The bytes the reader never read are still in the pipe; they go again, to the next reader,
// from the start of the line it was reading, so that the next reader gets whole lines.
void Printer::Host::TakeBackUnread() {
    const int unread = Unread();
    if (unread <= 0) return;
    std::size_t from = passed.size() - std::min(static_cast<std::size_t>(unread), passed.size());
    const std::size_t lineStart = from == 0 ? std::string::npos : passed.rfind('\n', from - 1);
    if (lineStart != std::string::npos) from = lineStart + 1;
    rest.insert(0, passed, from);
    passed.clear();
    lastSent = '\n';
}

void Printer::Host::Fail() {
    TakeBackUnread();
    Close(false);
    faulted = true;
}

// Writes as much as the target takes now; `done` counts the bytes written. A failure is only
// reported: the caller keeps what is left and then gives the target up (Fail).
Printer::Host::Write Printer::Host::Push(std::string_view bytes, std::size_t& done) {
    done = 0;
    NoteReads();
    Write result = Write::Done;
    while (done < bytes.size()) {
        const char* from = bytes.data() + done;
        const std::size_t size = bytes.size() - done;
        const ssize_t put = pipeLike || character ? WriteQuietly(fd, from, size) : ::write(fd, from, size);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            result = Write::WouldBlock;
            break;
        }
        if (put <= 0) {
            result = Write::Failed;
            break;
        }
        done += static_cast<std::size_t>(put);
        lastSent = from[put - 1];
        if (pipeLike) {
            Remember(std::string_view(from, static_cast<std::size_t>(put)));
            unreadSeen += static_cast<int>(put);  // all of it, unless the reader reads meanwhile
        } else {
            Took();  // a file or device has it now
        }
    }
    return result;
}

// Only the last pipe-full passed can still be unread; trimmed now and then, not at every line.
void Printer::Host::Remember(std::string_view bytes) {
    passed.append(bytes);
    const std::size_t keep = static_cast<std::size_t>(capacity > 0 ? capacity : 1 << 20);
    if (passed.size() > 2 * keep) passed.erase(0, passed.size() - keep);
}

// Sends what was taken but not passed on yet; true when nothing is left.
bool Printer::Host::Flush() {
    if (rest.empty()) return true;
    std::size_t done = 0;
    const Write result = Push(rest, done);
    rest.erase(0, done);
    if (result == Write::Failed) Fail();
    return result == Write::Done;
}

bool Printer::Host::Writable() const {
    if (!pipeLike && !character) return true;
    pollfd out{fd, POLLOUT, 0};
    // A pipe whose reader has gone reads as writable: the write then fails and says so.
    return ::poll(&out, 1, 0) == 1 && (out.revents & (POLLOUT | POLLERR | POLLHUP));
}

std::uint8_t BiosStatusFromLinuxRegister(int reg) {
    // The BIOS hands over the port's status register with the error and acknowledge lines
    // turned round (bits 3 and 6), so that a set bit always means the condition is present.
    // Busy (bit 7) needs no turning: the port hardware already inverts that line, so in the
    // register as in the BIOS byte a set bit 7 means "not busy". Bits 0-2 are unused; the
    // BIOS's time-out bit 0 has no counterpart here and stays clear.
    return static_cast<std::uint8_t>((reg & 0xF8) ^ 0x48);
}

Printer::Printer(std::string target, PrinterOptions options)
    : target_(target.empty() ? "/dev/lp0" : std::move(target)),
      options_(options),
      host_(std::make_unique<Host>()) {
    host_->command = target_[0] == '|';
    host_->logPath = Absolute(options_.logFile);
}

Printer::~Printer() { host_->Close(true); }

std::string Printer::TargetFromEnvironment() {
    const char* value = std::getenv("KESBO_PRINTER");
    return (value && *value) ? std::string(value) : std::string("/dev/lp0");
}

std::uint8_t Printer::StatusByte() {
    Host& h = *host_;
    h.ReapLeaving();
    h.DrainErrors();
    const std::int64_t now = NowMs();
    if (h.CommandEnded()) {
        // Ended before its job did: reported, and started again at the next query; what it
        // left unread goes to the next one.
        h.child = -1;
        h.Fail();
        return kOffLine;
    }
    if (h.fd < 0 && !h.leaving.empty()) {
        // The last job's command is still finishing it: the next job's command starts once it
        // has ended, so two jobs never mix their output or change places in a spooler.
        // One that failed is a fault until the next command takes something.
        if (h.finishingSince < 0) h.finishingSince = now;
        return h.faulted || now - h.finishingSince >= options_.jobEndMs ? kOffLine : kBusy;
    }
    h.finishingSince = -1;
    if (h.Replaced(target_)) h.Close(false);
    if (h.fd < 0 && !h.Open(target_)) return kOffLine;
    const bool flushed = h.Flush();
    if (h.fd < 0) return kOffLine;  // the target failed on what it was given
    h.NoteReads();
    if (!h.HasWork()) {
        h.stuckSince = -1;
    } else if (h.stuckSince < 0) {
        h.stuckSince = now;
    }
    const bool stalled = h.stuckSince >= 0 && now - h.stuckSince >= options_.stallMs;
    // After a failure the target shows that it works by taking what it was given; with
    // nothing left to give it, the next line will tell.
    if (h.faulted && h.rest.empty() && h.Unread() == 0) h.faulted = false;
    if (h.faulted) return kOffLine;
    if (!flushed || !h.Writable()) return stalled ? kOffLine : kBusy;
    if (h.jobEnding && h.Unread() == 0) {
        // Every line is read: the end of its input lets the command finish the job.
        h.Close(false);
        return kReady;
    }
    if (stalled) return kOffLine;
    int reg = 0;
    // A character device without a printer status (a serial adapter, /dev/null) takes lines
    // whenever they come.
    if (h.character && ::ioctl(h.fd, LPGETSTATUS, &reg) == 0) return BiosStatusFromLinuxRegister(reg);
    return kReady;
}

bool Printer::Holding() const { return !host_->rest.empty() || host_->jobEnding || host_->Unread() > 0; }

std::string Printer::LastError() const {
    const Host& h = *host_;
    // A reader that has read since the last look works again, whether or not asked since.
    return h.Unread() < h.unreadSeen ? std::string() : h.lastError;
}

std::size_t Printer::HeldLines() const {
    const Host& h = *host_;
    const std::size_t unread = std::min(static_cast<std::size_t>(std::max(h.Unread(), 0)), h.passed.size());
    return static_cast<std::size_t>(
        std::count(h.rest.begin(), h.rest.end(), '\n') +
        std::count(h.passed.end() - static_cast<std::ptrdiff_t>(unread), h.passed.end(), '\n'));
}

std::size_t Printer::DropHeld() {
    Host& h = *host_;
    const std::size_t held = HeldLines();
    std::size_t keep = 0;
    if (h.lastSent != '\n') {
        const std::size_t lineEnd = h.rest.find('\n');
        keep = lineEnd == std::string::npos ? h.rest.size() : lineEnd + 1;
    }
    const auto kept = static_cast<std::size_t>(std::count(h.rest.begin(), h.rest.begin() + keep, '\n'));
    h.rest.resize(keep);
    h.lineEnd.clear();
    // What the reader has not read is its own now: it is never given to another one.
    h.passed.clear();
    return held - kept;
}

void Printer::EndJob() {
    if (!host_->command) return;
    host_->lineEnd.clear();
    if (host_->fd >= 0) host_->jobEnding = true;
}

bool Printer::WriteLine(std::string_view bytes) {
    std::string line = host_->lineEnd + PrinterLineBytes(bytes, options_.charset);
    // A spooler's text filter (CUPS) starts a page for anything after a form feed, so a job
    // that ends in one would end in an empty sheet: a command printing UTF-8 gets the line end
    // of a form feed only when another line follows in the same job.
    const bool endsInFormFeed = !bytes.empty() && bytes.back() == '\x0C';
    const bool holdLineEnd = endsInFormFeed && host_->command && options_.charset == PrinterCharset::Utf8;
    if (holdLineEnd) line.resize(line.size() - 2);
    if (!Send(line)) return false;
    host_->lineEnd = holdLineEnd ? "\r\n" : "";
    return true;
}

bool Printer::WriteBytes(std::string_view bytes) {
    if (!Send(bytes)) return false;
    host_->lineEnd.clear();
    return true;
}

// Hands bytes over whole or not at all: what the target does not take at once is held and goes
// first at the next write.
bool Printer::Send(std::string_view bytes) {
    Host& h = *host_;
    h.ReapLeaving();
    if (h.fd < 0 && (!h.leaving.empty() || !h.Open(target_))) return false;
    // What it holds goes first; after a failure one line at a time, until it is read.
    if (!h.rest.empty() || (h.faulted && h.Unread() > 0)) return false;
    // A job ended and its command has not read all of it yet: what comes next is another job,
    // which waits for the input of a command of its own (one document must never run on into
    // another: a spooler prints the first PDF of a stream only).
    if (h.jobEnding) return false;
    std::size_t done = 0;
    const Host::Write result = h.Push(bytes, done);
    if (done > 0) h.rest.append(bytes.substr(done));
    if (result == Host::Write::Failed) h.Fail();
    if (result == Host::Write::WouldBlock && done == 0) h.refused = true;
    return done > 0;
}

}  // namespace os
