// kill_at_step AT_START AFTER_USR1 PROGRAM [ARG...]: runs PROGRAM (on the same terminal) under
// ptrace, as strace would, and kills it with SIGKILL just before its n-th step that changes a
// file (fsync, fdatasync, rename, link, unlink, ftruncate, pwrite): the kill lands between two
// steps of an operation, exactly where the count says, never after a sleep. The steps are
// counted from the start against AT_START, and counted afresh from a SIGUSR1 to this program
// against AFTER_USR1; 0 never kills, and a SIGUSR2 stops the counting until the next SIGUSR1.
// SIGTERM kills PROGRAM at once. Ends with PROGRAM's exit
// status (128 + the signal for a killed one).
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

volatile sig_atomic_t rearm = 0;
volatile sig_atomic_t disarm = 0;
volatile sig_atomic_t stop = 0;

void Arm(int) { rearm = 1; }
void Disarm(int) { disarm = 1; }
void Stop(int) { stop = 1; }

const std::set<long>& Steps() {
    static const std::set<long> steps = {
        SYS_fsync,  SYS_fdatasync, SYS_renameat,  SYS_renameat2,
        SYS_linkat, SYS_unlinkat,  SYS_ftruncate, SYS_pwrite64,
#ifdef SYS_rename
        SYS_rename, SYS_link,      SYS_unlink,
#endif
    };
    return steps;
}

int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: kill_at_step AT_START AFTER_USR1 PROGRAM [ARG...]\n");
        return 2;
    }
    long limit = std::atol(argv[1]);
    const long afterUsr1 = std::atol(argv[2]);
    struct sigaction action {};
    action.sa_handler = Arm;  // no SA_RESTART: the wait below returns to look at the flags
    sigaction(SIGUSR1, &action, nullptr);
    action.sa_handler = Disarm;
    sigaction(SIGUSR2, &action, nullptr);
    action.sa_handler = Stop;
    sigaction(SIGTERM, &action, nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        ::execv(argv[3], argv + 3);
        std::perror("execv");
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return 127;
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    ::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
    long seen = 0;
    bool killed = false;
    for (;;) {
        if (disarm) {
            disarm = 0;
            limit = 0;
        }
        if (rearm) {
            rearm = 0;
            seen = 0;
            limit = afterUsr1;
        }
        if (stop && !killed) {
            ::kill(child, SIGKILL);
            killed = true;
        }
        const pid_t got = ::waitpid(child, &status, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return 127;
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) return ExitStatus(status);
        if (!WIFSTOPPED(status)) continue;
        int deliver = 0;
        if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            __ptrace_syscall_info info{};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) > 0 &&
                info.op == PTRACE_SYSCALL_INFO_ENTRY && Steps().count(static_cast<long>(info.entry.nr))) {
                if (++seen == limit) {
                    ::kill(child, SIGKILL);  // before the step is made
                    killed = true;
                }
            }
        } else if (WSTOPSIG(status) != SIGTRAP && WSTOPSIG(status) != SIGSTOP) {
            deliver = WSTOPSIG(status);  // the program's own signals go on to it
        }
        ::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
    }
}
