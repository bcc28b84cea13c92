#include "platform/os/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/os/fatal.h"

extern char** environ;

namespace os {
namespace {

constexpr std::uint8_t kReady = 0x90;    // selected, not busy
constexpr std::uint8_t kOffLine = 0x00;  // not selected

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put == 0) errno = EIO;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Starts "sh -c command" reading from a new pipe; the write end, or -1.
int StartPipe(const std::string& command, int& childPid) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    // The command gets the usual signal handling, whatever this program has set for itself.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, "/bin/sh", &actions, &attr,
                                     const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    if (failed != 0) {
        ::close(ends[1]);
        return -1;
    }
    // A command that ends early must show as a write error, not kill the program.
    std::signal(SIGPIPE, SIG_IGN);
    childPid = pid;
    return ends[1];
}

}  // namespace

std::uint8_t BiosStatusFromLinuxRegister(int reg) {
    // The BIOS hands over the port's status register with the error and acknowledge lines
    // turned round (bits 3 and 6), so that a set bit always means the condition is present.
    // Busy (bit 7) needs no turning: the port hardware already inverts that line, so in the
    // register as in the BIOS byte a set bit 7 means "not busy". Bits 0-2 are unused; the
    // BIOS's time-out bit 0 has no counterpart here and stays clear.
    return static_cast<std::uint8_t>((reg & 0xF8) ^ 0x48);
}

Printer::Printer(std::string target) : target_(target.empty() ? "/dev/lp0" : std::move(target)) {
    if (target_[0] == '|') {
        kind_ = Kind::Pipe;
    } else if (target_.rfind("/dev/", 0) == 0) {
        kind_ = Kind::Device;
    }
}

Printer::~Printer() { CloseTarget(); }

std::string Printer::TargetFromEnvironment() {
    const char* value = std::getenv("KESBO_PRINTER");
    return (value && *value) ? std::string(value) : std::string("/dev/lp0");
}

void Printer::CloseTarget() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (childPid_ > 0) {
        // The command finishes its output once it sees the end of its input.
        int status = 0;
        while (::waitpid(childPid_, &status, 0) < 0 && errno == EINTR) {
        }
        childPid_ = -1;
    }
}

bool Printer::EnsureOpen() {
    if (kind_ == Kind::Pipe && fd_ >= 0 && childPid_ > 0) {
        // A command that has ended takes nothing more; start it again for the next line.
        int status = 0;
        if (::waitpid(childPid_, &status, WNOHANG) == childPid_) {
            childPid_ = -1;
            CloseTarget();
        }
    }
    if (fd_ >= 0) return true;
    switch (kind_) {
        case Kind::Pipe:
            fd_ = StartPipe(target_.substr(1), childPid_);
            break;
        case Kind::Device:
            // Without O_NONBLOCK the line printer driver refuses to open a printer that is off
            // line; we want it open so that its status can be asked. Writes then block again:
            // a line waits until the printer has taken it.
            fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
            break;
        case Kind::File:
            fd_ = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
            break;
    }
    return fd_ >= 0;
}

std::uint8_t Printer::StatusByte() {
    if (!EnsureOpen()) return kOffLine;
    struct stat info {};
    if (kind_ == Kind::Pipe || ::fstat(fd_, &info) != 0 || !S_ISCHR(info.st_mode)) return kReady;
    int reg = 0;
    if (::ioctl(fd_, LPGETSTATUS, &reg) != 0) {
        // A character device without a printer status (a serial adapter, /dev/null) takes
        // lines whenever they come.
        return kReady;
    }
    return BiosStatusFromLinuxRegister(reg);
}

void Printer::WriteLine(std::string_view bytes) {
    std::string line(bytes);
    line += "\r\n";
    if (!EnsureOpen() || !WriteAll(fd_, line)) {
        const int number = DosErrorFromErrno(errno);
        CloseTarget();
        FatalFileError(number == 100 ? 101 : number);
    }
}

}  // namespace os
