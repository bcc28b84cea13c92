#include "companions/wiper.h"

#include "accounts/accounts_file.h"
#include "common/file_helpers.h"
#include "companions/disk_steps.h"
#include "companions/stops.h"
#include "items/journal.h"
#include "items/owner_payments.h"
#include "items/record_files.h"
#include "platform/os/dos_path.h"
#include "platform/os/text_file.h"
#include "settings/password_crypto.h"

namespace companions {
namespace {

constexpr int kHighestSuffix = 999;

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

using disk::Join;

// The work of one wipe, from the disk as it stands: every step looks where each file is before
// it acts, so the same steps begin a wipe, carry on one that was stopped, or undo it.
class Wipe {
public:
    Wipe(std::string filePath, std::string archive, std::vector<std::string> entries)
        : filePath_(std::move(filePath)),
          archiveDos_(std::move(archive)),
          entries_(std::move(entries)),
          data_(os::HostPath(filePath_)) {}

    WipeOutcome Begin() {
        if (!MakeArchive()) return outcome_;
        if (!WritePlan()) {
            disk::RemoveEmptyDirectory(archive_);
            return outcome_;
        }
        if (!MoveFiles(true)) return Undo(WipeResult::CannotMove);
        if (!KeepAccounts()) return Undo(WipeResult::CannotKeepAccounts);
        if (!ResetAccounts()) return Undo(WipeResult::CannotResetAccounts);
        return Done();
    }

    WipeOutcome Finish(bool planWhole) {
        archive_ = os::HostPath(archiveDos_);
        if (!planWhole && !Replan()) return outcome_;
        if (!MoveFiles(false)) return Stopped(WipeResult::CannotMove);
        if (!KeepAccounts()) return Stopped(WipeResult::CannotKeepAccounts);
        if (!ResetAccounts()) return Stopped(WipeResult::CannotResetAccounts);
        return Done();
    }

    WipeOutcome Undo(WipeResult result) {
        if (archive_.empty()) archive_ = os::HostPath(archiveDos_);
        outcome_.result = result;
        RestoreAccounts();
        MoveBack();
        if (outcome_.strandedFiles.empty() && !outcome_.accountsKept) {
            RemoveJournal(archiveDos_);
            disk::RemoveEmptyDirectory(archive_);
        }
        os::ForgetDirectoryCache();
        return outcome_;
    }

private:
    std::string Copy() const { return Join(archive_, std::string(kAccountsFileName)); }

    void Fail(WipeResult result, std::string failed, int error) {
        outcome_.result = result;
        outcome_.failed = std::move(failed);
        outcome_.error = error;
    }

    bool MakeArchive() {
        int error = 0;
        if (!os::MakeDirectory(archiveDos_, error)) {
            Fail(WipeResult::CannotMakeArchive, archiveDos_, error);
            return false;
        }
        archive_ = os::HostPath(archiveDos_);
        return true;
    }

    // The plan is on the disk, the archive's own entry too, before the first file moves.
    bool WritePlan() {
        int error = 0;
        if (!WriteJournal(archiveDos_, entries_, error)) {
            Fail(WipeResult::CannotWriteJournal, std::string(kJournalFileName), error);
            return false;
        }
        disk::SyncDirectory(data_);
        return true;
    }

    // A journal cut off while it was written: nothing had moved, so the plan is made again from
    // the record files there now.
    bool Replan() {
        entries_ = WipeEntries(filePath_);
        AddPaidFile(filePath_, entries_);
        disk::RemoveFile(Join(archive_, std::string(kJournalFileName)));
        return WritePlan();
    }

    // Renaming keeps each file whole and in one place at every moment: it is in the item file
    // directory or in the archive, never in both or neither. A file already in the archive (a
    // stopped wipe's) stays; one of the same name written since in the item file directory
    // stays there. A new wipe needs every file of its plan; a stopped one notes those gone.
    bool MoveFiles(bool everyFile) {
        for (const std::string& entry : entries_) {
            if (disk::Present(Join(archive_, entry))) {
                ++outcome_.moved;
                continue;
            }
            int error = 0;
            const auto moved = disk::MoveWithoutReplacing(Join(data_, entry), Join(archive_, entry), error);
            if (moved == disk::MoveResult::Moved || moved == disk::MoveResult::TargetTaken) {
                ++outcome_.moved;
            } else if (moved == disk::MoveResult::SourceGone && !everyFile) {
                outcome_.missing.push_back(entry);
            } else {
                Fail(WipeResult::CannotMove, entry, moved == disk::MoveResult::SourceGone ? 2 : error);
                return false;
            }
        }
        disk::SyncDirectory(archive_);
        disk::SyncDirectory(data_);
        return true;
    }

    // The copy is written under a name of its own and renamed when whole, so a copy under its
    // real name is always the whole file.
    bool KeepAccounts() {
        const std::string temporary = Join(archive_, std::string(kAccountsCopyTemporary));
        disk::RemoveFile(temporary);  // a stopped wipe's unfinished copy
        if (disk::Present(Copy())) {
            outcome_.accountsKept = true;
            return true;
        }
        if (!FileExists(kAccountsFileName)) return true;  // nothing to keep; the reset makes a new one
        int error = 0;
        const auto bytes = disk::ReadBytes(os::HostPath(kAccountsFileName), error);
        if (!bytes || !disk::WriteNewFile(temporary, *bytes, error) ||
            disk::MoveWithoutReplacing(temporary, Copy(), error) != disk::MoveResult::Moved) {
            disk::RemoveFile(temporary);
            Fail(WipeResult::CannotKeepAccounts, std::string(kAccountsFileName), error);
            return false;
        }
        disk::SyncDirectory(archive_);
        outcome_.accountsKept = true;
        return true;
    }

    // ACCOUNTS.KES as it stands beside its copy: the same (or the copy is all there is), reset
    // already, or changed since a stopped wipe kept it.
    bool AccountsChangedSinceKept() {
        int error = 0;
        const auto copy = disk::ReadBytes(Copy(), error);
        const auto live = disk::ReadBytes(os::HostPath(kAccountsFileName), error);
        return copy && live && *live != *copy && *live != kResetAccounts;
    }

    bool ResetAccounts() {
        if (outcome_.accountsKept && AccountsChangedSinceKept()) {
            outcome_.accountsChanged = true;  // the totals booked since are not thrown away
            return true;
        }
        if (ResetAccountsFile()) return true;
        Fail(WipeResult::CannotResetAccounts, std::string(kAccountsFileName), 0);
        return false;
    }

    WipeOutcome Done() {
        RemoveJournal(archiveDos_);
        os::ForgetDirectoryCache();
        outcome_.result = WipeResult::Done;
        return outcome_;
    }

    // A carried-on wipe that failed stays unfinished: its journal stays for the next run.
    WipeOutcome Stopped(WipeResult result) {
        outcome_.result = result;
        os::ForgetDirectoryCache();
        return outcome_;
    }

    // Reset (or made anew) since the copy was kept: the copy's totals go back. The copy goes
    // unless ACCOUNTS.KES changed since, when both stay for the operator to compare.
    void RestoreAccounts() {
        disk::RemoveFile(Join(archive_, std::string(kAccountsCopyTemporary)));
        int error = 0;
        const auto copy = disk::ReadBytes(Copy(), error);
        if (!copy) {
            outcome_.accountsKept = disk::Present(Copy());
            return;
        }
        const auto live = disk::ReadBytes(os::HostPath(kAccountsFileName), error);
        if (!live || (*live == kResetAccounts && *copy != kResetAccounts)) {
            os::TextFile file;
            if (!OpenForWriting(file, kAccountsFileName)) {
                outcome_.accountsKept = true;
                return;
            }
            file.Write(*copy);
            file.Close();
        } else if (*live != *copy) {
            outcome_.accountsChanged = true;
            outcome_.accountsKept = true;
            return;
        }
        outcome_.accountsKept = !disk::RemoveFile(Copy());
        disk::SyncDirectory(archive_);
    }

    void MoveBack() {
        outcome_.moved = 0;
        for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
            if (!disk::Present(Join(archive_, *entry))) continue;
            int error = 0;
            if (disk::MoveWithoutReplacing(Join(archive_, *entry), Join(data_, *entry), error) !=
                disk::MoveResult::Moved) {
                outcome_.strandedFiles.insert(outcome_.strandedFiles.begin(), *entry);
                ++outcome_.moved;
            }
        }
        disk::SyncDirectory(data_);
        disk::SyncDirectory(archive_);
    }

    const std::string filePath_;
    const std::string archiveDos_;
    std::vector<std::string> entries_;
    const std::string data_;  // host directory of the record files
    std::string archive_;     // host directory of the archive, once made
    WipeOutcome outcome_;
};

// Once begun, the moves and the reset run to their end (or are undone) before a stop is taken
// (stops.h).
template <typename Step>
WipeOutcome WithoutStops(Step step) {
    HoldStops();
    WipeOutcome outcome = step();
    ReleaseStops();
    return outcome;
}

}  // namespace

void SecretText::Wipe() {
    password_crypto::Wipe(text_.data(), text_.capacity());
    text_.clear();
}

std::vector<std::string> WipeEntries(std::string_view filePath) {
    std::vector<std::string> entries;
    if (const auto files = ListRecordFiles(filePath)) {
        for (const RecordFileName& file : *files) entries.push_back(file.entry);
    }
    for (const std::string& kept : ListKeptFiles(filePath)) entries.push_back(kept);
    if (const auto names = os::ReadEntryNames(filePath)) {
        for (const std::string& name : *names) {
            if (SameTextIgnoringCase(name, kJournalName) &&
                !os::IsDirectory(std::string(filePath) + "\\" + name))
                entries.push_back(name);
        }
    }
    return entries;
}

void AddPaidFile(std::string_view filePath, std::vector<std::string>& entries) {
    if (os::EntryExists(std::string(filePath) + "\\" + std::string(kPaidFileName)))
        entries.push_back(std::string(kPaidFileName));
}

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
    return WithoutStops([&] { return Wipe(plan.filePath, plan.archive, plan.entries).Begin(); });
}

WipeOutcome FinishWipe(const WipeJournal& journal) {
    return WithoutStops(
        [&] { return Wipe(journal.filePath, journal.archive, journal.entries).Finish(journal.whole); });
}

WipeOutcome UndoWipe(const WipeJournal& journal) {
    return WithoutStops(
        [&] { return Wipe(journal.filePath, journal.archive, journal.entries).Undo(WipeResult::Done); });
}

}  // namespace companions
