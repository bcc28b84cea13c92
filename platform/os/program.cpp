#include "platform/os/program.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>

#include "platform/os/fatal.h"

extern char** environ;

namespace os {
namespace {

std::vector<std::string> SplitTail(std::string_view tail) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < tail.size()) {
        while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t') ++i;
        if (i > start) words.emplace_back(tail.substr(start, i - start));
    }
    return words;
}

// DOS tells a missing file (2) from a missing directory on the way to it (3).
int MissingNumber(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return 2;
    struct stat info {};
    return ::stat(path.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 2 : 3;
}

// Spawns and waits. While the child runs it owns the keyboard's interrupt keys: the child gets
// the default signal handling and we ignore Ctrl+C and Ctrl+\ until it is done, as a shell does.
int SpawnAndWait(const std::string& program, const std::vector<std::string>& args, bool search) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGINT, SIGQUIT, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD}) {
        sigaddset(&defaults, sig);
    }
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction oldInt {}, oldQuit {};
    ::sigaction(SIGINT, &ignore, &oldInt);
    ::sigaction(SIGQUIT, &ignore, &oldQuit);

    pid_t pid = -1;
    const int failed = search ? ::posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ)
                              : ::posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    if (failed == 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    if (failed == 0) return 0;
    if (failed == ENOENT) return MissingNumber(program);
    return DosErrorFromErrno(failed);
}

}  // namespace

int RunProgram(std::string_view hostPath, std::string_view tail) {
    const std::string program(hostPath);
    if (program.empty()) return 2;
    struct stat info {};
    if (::stat(program.c_str(), &info) != 0) {
        return errno == ENOENT ? MissingNumber(program) : DosErrorFromErrno(errno);
    }
    if (!S_ISREG(info.st_mode) || ::access(program.c_str(), X_OK) != 0) return 5;
    std::vector<std::string> args{program};
    for (auto& word : SplitTail(tail)) args.push_back(std::move(word));
    return SpawnAndWait(program, args, false);
}

std::string CommandInterpreter() {
    for (const char* name : {"COMSPEC", "SHELL"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return "/bin/sh";
}

int RunCommandInterpreter() {
    const std::string shell = CommandInterpreter();
    return SpawnAndWait(shell, {shell}, shell.find('/') == std::string::npos);
}

}  // namespace os
