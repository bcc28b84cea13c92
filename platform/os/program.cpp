#include "platform/os/program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>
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

// Settings that hold secrets; a child program never sees them.
constexpr std::string_view kSecretVariables[] = {"KESBO_DEFAULT_PASSWORD"};

bool NamedVariable(std::string_view entry, std::string_view name) {
    return entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=';
}

std::vector<char*> PointersTo(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (const auto& t : texts) pointers.push_back(const_cast<char*>(t.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Spawns and waits. While the child runs it owns the keyboard's interrupt keys: the child gets
// the default signal handling and we ignore Ctrl+C and Ctrl+\ until it is done, as a shell does.
int SpawnAndWait(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment, bool search) {
    std::vector<char*> argv = PointersTo(args);
    std::vector<char*> envp = PointersTo(environment);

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
    struct sigaction oldInt {
    }, oldQuit{};
    ::sigaction(SIGINT, &ignore, &oldInt);
    ::sigaction(SIGQUIT, &ignore, &oldQuit);

    pid_t pid = -1;
    const int failed = search
                           ? ::posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), envp.data())
                           : ::posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), envp.data());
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

enum class ShellKind { Other, Bash, Posix };

ShellKind KindOf(const std::string& shell) {
    const auto slash = shell.rfind('/');
    const std::string name = slash == std::string::npos ? shell : shell.substr(slash + 1);
    if (name == "bash") return ShellKind::Bash;
    if (name == "sh" || name == "dash") return ShellKind::Posix;
    return ShellKind::Other;
}

// A text as one word for the shell, whatever it holds.
std::string Quoted(std::string_view text) {
    std::string word = "'";
    for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// The operator is told to type EXIT; these shells know only "exit". Every other mix of letter
// case gets an alias for it.
std::string ExitAliases() {
    std::string text;
    for (unsigned mask = 1; mask < 16; ++mask) {
        std::string word = "exit";
        for (unsigned i = 0; i < 4; ++i) {
            if (mask & (1u << i))
                word[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[i])));
        }
        text += "alias " + word + "=exit\n";
    }
    return text;
}

// The start-up file the child shell reads: the user's own first, then the EXIT aliases.
std::string StartupText(ShellKind kind, const char* userEnv) {
    std::string text;
    if (kind == ShellKind::Bash) {
        // --rcfile takes the place of ~/.bashrc (the system-wide file is still read first).
        text += "[ -r \"$HOME/.bashrc\" ] && . \"$HOME/.bashrc\"\n";
    } else if (userEnv && *userEnv) {
        // ENV is expanded before use; so is the user's one here.
        text += "kesbo_env=" + Quoted(userEnv) + "\n";
        text += "eval \"kesbo_env=\\\"$kesbo_env\\\"\"\n";
        text += "[ -r \"$kesbo_env\" ] && . \"$kesbo_env\"\n";
        text += "unset kesbo_env\n";
    }
    return text + ExitAliases();
}

// A private directory holding the child shell's start-up file, removed when the shell is done.
class StartupFile {
public:
    StartupFile() = default;
    StartupFile(const StartupFile&) = delete;
    StartupFile& operator=(const StartupFile&) = delete;
    ~StartupFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
        if (!dir_.empty()) ::rmdir(dir_.c_str());
    }

    // False (nothing left behind) when the file cannot be made.
    // TMPDIR may name a directory that is not there (or not writable): the usual places follow.
    bool Make(const std::string& text) {
        const char* tmp = std::getenv("TMPDIR");
        for (const char* place : {tmp, "/tmp", "/var/tmp", "/dev/shm"}) {
            if (!place || !*place) continue;
            std::string pattern = std::string(place) + "/kesbo-shell-XXXXXX";
            if (::mkdtemp(pattern.data()) == nullptr) continue;
            dir_ = pattern;
            break;
        }
        if (dir_.empty()) return false;
        const std::string path = dir_ + "/rc";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        path_ = path;
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        return ::close(fd) == 0 && written;
    }
    const std::string& Path() const { return path_; }

private:
    std::string dir_;
    std::string path_;
};

}  // namespace

std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        bool secret = false;
        for (std::string_view name : kSecretVariables) secret = secret || NamedVariable(*entry, name);
        if (!secret) entries.emplace_back(*entry);
    }
    return entries;
}

void ForbidCoreDumps() {
    rlimit none{};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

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
    return SpawnAndWait(program, args, ChildEnvironment(), false);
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
    std::vector<std::string> args{shell};
    std::vector<std::string> environment = ChildEnvironment();
    const ShellKind kind = KindOf(shell);
    // Whether found through COMSPEC or otherwise, bash, dash and sh learn EXIT; any other
    // interpreter (one that knows EXIT itself, or one we know nothing of) runs as it stands.
    StartupFile startup;
    if (kind != ShellKind::Other && startup.Make(StartupText(kind, std::getenv("ENV")))) {
        if (kind == ShellKind::Bash) {
            args.insert(args.end(), {"--rcfile", startup.Path()});
        } else {
            std::erase_if(environment, [](const std::string& entry) { return NamedVariable(entry, "ENV"); });
            environment.push_back("ENV=" + startup.Path());
        }
    }
    return SpawnAndWait(shell, args, environment, shell.find('/') == std::string::npos);
}

}  // namespace os
