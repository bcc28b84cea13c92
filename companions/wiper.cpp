#include "companions/wiper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "accounts/accounts_file.h"
#include "common/file_helpers.h"
#include "platform/os/dos_path.h"
#include "platform/os/fatal.h"

namespace companions {
namespace {

constexpr int kHighestSuffix = 999;

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string Join(const std::string& dir, const std::string& name) { return dir + "/" + name; }

int LastError() { return os::DosErrorFromErrno(errno); }

// The whole content of a file; nullopt (error set) when it cannot be read, a directory included.
std::optional<std::string> ReadBytes(const std::string& hostPath, int& error) {
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = LastError();
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = LastError();
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

// A new file holding exactly these bytes, on the disk before this returns; false (error set,
// nothing left behind) when it cannot be made.
bool WriteNewFile(const std::string& hostPath, const std::string& bytes, int& error) {
    const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = LastError();
        return false;
    }
    std::size_t put = 0;
    bool ok = true;
    while (ok && put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
        } else {
            put += static_cast<std::size_t>(n);
        }
    }
    ok = ok && ::fsync(fd) == 0;
    if (!ok) error = LastError();
    if (::close(fd) != 0 && ok) {
        error = LastError();
        ok = false;
    }
    if (!ok) ::unlink(hostPath.c_str());
    return ok;
}

// Puts a directory's latest renames on the disk, so that the moves are there before the
// accounts are reset. A directory that cannot be synced is left to the system's own flushing.
void SyncDirectory(const std::string& hostDir) {
    const int fd = ::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The work of one wipe, with what it has done so far, so that it can be undone.
class Wipe {
 public:
    explicit Wipe(const WipePlan& plan) : plan_(plan), data_(os::HostPath(plan.filePath)) {}

    WipeOutcome Run() {
        if (!MakeArchive()) return outcome_;
        if (!MoveFiles()) return Undo(WipeResult::CannotMove);
        if (!KeepAccounts()) return Undo(WipeResult::CannotKeepAccounts);
        if (!ResetAccountsFile()) {
            outcome_.failed = std::string(kAccountsFileName);
            return Undo(WipeResult::CannotResetAccounts);
        }
        os::ForgetDirectoryCache();
        outcome_.result = WipeResult::Done;
        return outcome_;
    }

 private:
    bool MakeArchive() {
        int error = 0;
        if (os::MakeDirectory(plan_.archive, error)) {
            archive_ = os::HostPath(plan_.archive);
            return true;
        }
        outcome_.result = WipeResult::CannotMakeArchive;
        outcome_.failed = plan_.archive;
        outcome_.error = error;
        return false;
    }

    // Renaming keeps each file whole and in one place at every moment: it is in the item file
    // directory or in the archive, never in both or neither.
    bool MoveFiles() {
        for (const std::string& entry : plan_.entries) {
            if (::rename(Join(data_, entry).c_str(), Join(archive_, entry).c_str()) != 0) {
                outcome_.failed = entry;
                outcome_.error = LastError();
                return false;
            }
            ++outcome_.moved;
        }
        SyncDirectory(archive_);
        SyncDirectory(data_);
        return true;
    }

    bool KeepAccounts() {
        if (!FileExists(kAccountsFileName)) return true;  // nothing to keep; the reset makes a new one
        int error = 0;
        const auto bytes = ReadBytes(os::HostPath(kAccountsFileName), error);
        const std::string copy = Join(archive_, std::string(kAccountsFileName));
        if (!bytes || !WriteNewFile(copy, *bytes, error)) {
            outcome_.failed = std::string(kAccountsFileName);
            outcome_.error = error;
            return false;
        }
        outcome_.accountsKept = true;
        return true;
    }

    WipeOutcome Undo(WipeResult result) {
        outcome_.result = result;
        if (outcome_.accountsKept && ::unlink(Join(archive_, std::string(kAccountsFileName)).c_str()) == 0)
            outcome_.accountsKept = false;
        for (std::size_t i = outcome_.moved; i-- > 0;) {
            const std::string& entry = plan_.entries[i];
            if (::rename(Join(archive_, entry).c_str(), Join(data_, entry).c_str()) == 0) {
                --outcome_.moved;
            } else {
                outcome_.strandedFiles.insert(outcome_.strandedFiles.begin(), entry);
            }
        }
        if (outcome_.moved == 0 && !outcome_.accountsKept) ::rmdir(archive_.c_str());
        os::ForgetDirectoryCache();
        return outcome_;
    }

    const WipePlan& plan_;
    const std::string data_;  // host directory of the record files
    std::string archive_;     // host directory of the archive, once made
    WipeOutcome outcome_;
};

}  // namespace

std::string ArchiveBaseName(const os::LocalTime& now) {
    return "ARCHIVE-" + std::to_string(now.year) + TwoDigits(now.month) + TwoDigits(now.day) + "-" +
           TwoDigits(now.hour) + TwoDigits(now.minute) + TwoDigits(now.second);
}

std::string ChooseArchiveDirectory(std::string_view filePath, const os::LocalTime& now) {
    const std::string base = std::string(filePath) + "\\" + ArchiveBaseName(now);
    std::string candidate = base;
    for (int suffix = 2; suffix <= kHighestSuffix && os::EntryExists(candidate); ++suffix) {
        candidate = base + "-" + std::to_string(suffix);
    }
    return candidate;
}

WipeOutcome CarryOutWipe(const WipePlan& plan) {
    // Once begun, the moves and the reset run to their end (or are undone) before a signal to
    // stop is taken: stopped half-way, some files would be in the archive and some not.
    sigset_t stops, before;
    sigemptyset(&stops);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&stops, signalNumber);
    ::sigprocmask(SIG_BLOCK, &stops, &before);
    WipeOutcome outcome = Wipe(plan).Run();
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return outcome;
}

}  // namespace companions
