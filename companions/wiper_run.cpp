// The wiper's conversation on the console: the password, the confirmation and the report.
#include <string>

#include "companions/companion_config.h"
#include "companions/record_names.h"
#include "companions/wiper.h"
#include "platform/os/console.h"
#include "settings/config.h"
#include "settings/password.h"

namespace companions {
namespace {

void Say(std::string_view line) { os::console::WriteLine(line); }

std::string Files(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " record file" : " record files");
}

// After a failure: whether the undo put everything back.
int ReportUndo(const WipeOutcome& outcome, const WipePlan& plan) {
    if (outcome.strandedFiles.empty() && !outcome.accountsKept) {
        Say("Every file is back where it was: nothing changed.");
        return kWipeNothingChanged;
    }
    Say("These files could not be put back and are in " + plan.archive + ":");
    for (const std::string& entry : outcome.strandedFiles) Say("  " + entry);
    if (outcome.accountsKept) Say("  ACCOUNTS.KES (a copy; the accounts themselves are unchanged)");
    Say("Move them back into " + plan.filePath + " by hand before KESBO is used again.");
    return kWipeIncomplete;
}

int Report(const WipeOutcome& outcome, const WipePlan& plan) {
    const std::string error = " (error " + std::to_string(outcome.error) + ")";
    switch (outcome.result) {
        case WipeResult::Done:
            Say(Files(outcome.moved) + " moved to " + plan.archive + ".");
            Say(outcome.accountsKept ? "ACCOUNTS.KES is kept there, and the accounts are reset to 0."
                                     : "There was no ACCOUNTS.KES to keep; the new one holds 0 and 0.");
            Say("The next item registered gets number 1.");
            return kWipeDone;
        case WipeResult::CannotMakeArchive:
            Say("Cannot create the archive directory " + plan.archive + error + ".");
            Say("Nothing changed.");
            return kWipeNothingChanged;
        case WipeResult::CannotMove:
            Say("Cannot move " + outcome.failed + " into " + plan.archive + error + ".");
            return ReportUndo(outcome, plan);
        case WipeResult::CannotKeepAccounts:
            Say("Cannot keep a copy of ACCOUNTS.KES in " + plan.archive + error + ".");
            return ReportUndo(outcome, plan);
        case WipeResult::CannotResetAccounts:
            Say("Cannot create file ACCOUNTS.KES.");
            return ReportUndo(outcome, plan);
    }
    return kWipeIncomplete;
}

}  // namespace

std::optional<std::string> ReadPassword() {
    std::string typed;
    for (;;) {
        const int key = os::console::ReadKey();
        if (key < 0) return std::nullopt;
        if (key == 0) {
            if (os::console::ReadKey() < 0) return std::nullopt;  // an arrow or function key: ignored
        } else if (key == '\r') {
            os::console::WriteLine();
            return typed;
        } else if (key == 8) {
            if (!typed.empty()) {
                typed.pop_back();
                os::console::Write("\b \b");
            }
        } else if (key == 27) {
            for (std::size_t i = 0; i < typed.size(); ++i) os::console::Write("\b \b");
            typed.clear();
        } else if (key >= 32 && typed.size() < kPasswordLength) {
            typed += static_cast<char>(key);
            os::console::Write("*");
        }
        os::console::Flush();
    }
}

int RunWiper(const os::LocalTime& now) {
    Say("WIPER: moves an event's record files into an archive and resets the accounts.");
    TConfig config;
    if (!ReadWholeConfig(config, "WIPER")) return kWipeNothingChanged;
    EnsureStoredPassword(config);  // an old file's password in the clear, as the main program takes it
    const auto files = ListRecordFiles(config.FilePath);
    if (!files) {
        Say("The item file directory " + config.FilePath + " does not exist.");
        return kWipeNothingChanged;
    }
    WipePlan plan{config.FilePath, "", {}};
    for (const RecordFileName& file : *files) plan.entries.push_back(file.entry);
    Say("The item file directory " + config.FilePath + " holds " + Files(plan.entries.size()) + ".");

    os::console::Write("Password: ");
    const auto typed = ReadPassword();
    if (!typed || !CheckPassword(config, *typed)) {
        Say(typed ? "Incorrect Password!" : "");
        Say("Nothing changed.");
        return kWipeNothingChanged;
    }
    plan.archive = ChooseArchiveDirectory(config.FilePath, now);
    Say("The " + Files(plan.entries.size()) + " will be moved to " + plan.archive + ",");
    Say("and ACCOUNTS.KES reset to 0 after a copy of it is kept there.");
    os::console::Write("Type " + std::string(kWipeWord) + " to go ahead, anything else to stop: ");
    if (os::console::ReadLine() != kWipeWord) {
        Say("Nothing changed.");
        return kWipeNothingChanged;
    }
    return Report(CarryOutWipe(plan), plan);
}

}  // namespace companions
