// The ledger program's command line and its run.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/file_helpers.h"
#include "companions/companion_config.h"
#include "companions/ledger.h"
#include "companions/wipe_journal.h"
#include "items/item_operations.h"
#include "items/journal.h"
#include "items/record_files.h"
#include "items/till_state.h"
#include "platform/os/clock.h"
#include "platform/os/console.h"
#include "platform/os/cp437.h"
#include "platform/os/dos_path.h"
#include "platform/os/text_file.h"

namespace companions {
namespace {

void Say(std::string_view line) { os::console::WriteLine(line); }

// An option's value: "--out FILE" or "--out=FILE", turned into code page 437 like every name
// inside the program.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view option,
               std::string* value, std::string* error) {
    const std::string& arg = args[i];
    std::string text;
    if (arg.size() > option.size() && arg.compare(0, option.size(), option) == 0 &&
        arg[option.size()] == '=') {
        text = arg.substr(option.size() + 1);
    } else if (i + 1 < args.size()) {
        text = args[++i];
    } else {
        *error = std::string(option) + " needs a name after it";
        return false;
    }
    const auto cp437 = os::Utf8ToCp437(text);
    if (!cp437 || cp437->empty()) {
        *error = "the name after " + std::string(option) + " is empty or has characters the PC cannot write";
        return false;
    }
    *value = *cp437;
    return true;
}

bool IsOption(std::string_view arg, std::string_view option) {
    return arg == option || (arg.size() > option.size() && arg.substr(0, option.size()) == option &&
                             arg[option.size()] == '=');
}

// The tills' files are read as they stand: none may be named twice (it would count twice) or
// be written over by the report.
bool CheckAccountsNames(const LedgerOptions& options, std::string* error) {
    for (std::size_t i = 0; i < options.accounts.size(); ++i) {
        const std::string& name = options.accounts[i];
        for (std::size_t j = 0; j < i; ++j) {
            if (SameTextIgnoringCase(options.accounts[j], name)) {
                *error = name + " is named twice after --accounts";
                return false;
            }
        }
        for (const std::string* output :
             {&options.out, options.csv ? &*options.csv : nullptr, &options.takings}) {
            if (output && SameTextIgnoringCase(*output, name)) {
                *error = "it writes no file it reads, and " + name + " is an accounts file";
                return false;
            }
        }
    }
    return true;
}

bool CheckOutputNames(const LedgerOptions& options, std::string* error) {
    for (const std::string* name : {&options.out, options.csv ? &*options.csv : nullptr, &options.takings}) {
        if (name && IsRegisterFileName(*name)) {
            *error = "it writes no file of the register, and " + *name + " is one";
            return false;
        }
    }
    if (!CheckAccountsNames(options, error)) return false;
    if (options.csv && SameTextIgnoringCase(*options.csv, options.out)) {
        *error = "the report and its spreadsheet copy need two different names";
        return false;
    }
    if (SameTextIgnoringCase(options.takings, options.out) ||
        (options.csv && SameTextIgnoringCase(options.takings, *options.csv))) {
        *error = "the takings report needs a name of its own";
        return false;
    }
    return true;
}

std::string AccountsNameFor(const LedgerOptions& options) {
    if (!options.archive) return std::string(kAccountsFileName);
    return *options.archive + "\\" + std::string(kAccountsFileName);
}

// ---- Outputs compared with the register as files ---------------------------------------------

#ifdef _WIN32
constexpr const char* kHostSeparators = "\\/";
#else
constexpr const char* kHostSeparators = "/";
#endif

// The directory part and the last part of a host path.
std::pair<std::string, std::string> SplitHostPath(const std::string& path) {
    const std::size_t slash = path.find_last_of(kHostSeparators);
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? path.substr(0, 1) : path.substr(0, slash), path.substr(slash + 1)};
}

// True when two host paths are one file on the disk (device and inode, however spelt, through
// hard and symbolic links), or, for a file not there yet, one name in one directory.
bool SameHostFile(const std::string& a, const std::string& b, int links);

// A link that points at nothing yet stands for the file it would make: its target.
std::string LinkTarget(const std::string& path) {
    std::error_code error;
    const std::filesystem::path link(path);
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(link, error))) return {};
    std::filesystem::path target = std::filesystem::read_symlink(link, error);
    if (error) return {};
    if (target.is_relative()) target = link.parent_path() / target;
    return target.string();
}

bool SameHostFile(const std::string& a, const std::string& b, int links) {
    if (os::SameFileOnDisk(a, b)) return true;
    if (links < 8) {
        if (const std::string target = LinkTarget(a); !target.empty())
            return SameHostFile(target, b, links + 1);
        if (const std::string target = LinkTarget(b); !target.empty())
            return SameHostFile(a, target, links + 1);
    }
    const auto [dirA, lastA] = SplitHostPath(a);
    const auto [dirB, lastB] = SplitHostPath(b);
    return SameTextIgnoringCase(lastA, lastB) && os::SameFileOnDisk(dirA, dirB);
}

bool SameHostFile(const std::string& a, const std::string& b) { return SameHostFile(a, b, 0); }

struct RegisterFile {
    std::string shownName;  // as the operator knows it
    std::string hostPath;
};

// Every file of the register the ledger could meet: the settings, the accounts, the journal of
// whole operations and those of the wiper, and in the item file directory every record file,
// the questionnaire and the tills' lock.
std::vector<RegisterFile> RegisterFiles(const LedgerOptions& options, const std::string& dataDirectory) {
    std::vector<RegisterFile> files;
    for (std::string_view name :
         {kConfigFileName, kPrinterFileName, kAccountsFileName, kOperationsJournalName}) {
        files.push_back({std::string(name), os::HostPath(name)});
    }
    for (const std::string& accounts : options.accounts) files.push_back({accounts, os::HostPath(accounts)});
    if (options.archive) {
        const std::string name = AccountsNameFor(options);
        files.push_back({name, os::HostPath(name)});
    }
    const std::string data = os::HostPath(dataDirectory);
    for (std::string_view name :
         {kQuestionnaireFileName, kItemLockName, kOperationsJournalName, kJournalFileName}) {
        files.push_back({dataDirectory + "\\" + std::string(name),
                         os::HostPath(dataDirectory + "\\" + std::string(name))});
    }
    if (const auto records = ListRecordFiles(dataDirectory)) {
        for (const RecordFileName& record : *records) {
            files.push_back({dataDirectory + "\\" + record.entry, data + "/" + record.entry});
        }
    }
    for (const std::string& kept : ListKeptFiles(dataDirectory))
        files.push_back({dataDirectory + "\\" + kept, data + "/" + kept});
    return files;
}

// The outputs must be files of their own: neither one of the register's (the settings, the
// records, the questionnaire, the lock and journal files, the accounts read) nor each other.
// False with a message.
bool CheckOutputFiles(const LedgerOptions& options, const std::string& dataDirectory) {
    std::vector<std::string> outputs{options.out};
    if (options.csv) outputs.push_back(*options.csv);
    outputs.push_back(options.takings);
    const std::vector<RegisterFile> register_ = RegisterFiles(options, dataDirectory);
    for (const std::string& output : outputs) {
        const std::string host = os::HostPath(output);
        if (const std::string target = LinkTarget(host); !target.empty() && IsRegisterFileName(target)) {
            Say("It writes no file of the register, and " + output + " is a link to " + target +
                ": nothing is written.");
            return false;
        }
        for (const RegisterFile& file : register_) {
            if (!SameHostFile(host, file.hostPath)) continue;
            Say("It writes no file of the register, and " + output + " is " + file.shownName +
                " on the disk: nothing is written.");
            return false;
        }
    }
    if (options.csv && SameHostFile(os::HostPath(options.out), os::HostPath(*options.csv))) {
        Say("The report and its spreadsheet copy need two different files, and " + options.out + " and " +
            *options.csv + " are one: nothing is written.");
        return false;
    }
    for (const std::string* other : {&options.out, options.csv ? &*options.csv : nullptr}) {
        if (other && SameHostFile(os::HostPath(options.takings), os::HostPath(*other))) {
            Say("The takings report needs a file of its own, and " + options.takings + " and " + *other +
                " are one: nothing is written.");
            return false;
        }
    }
    return true;
}

bool WriteLines(std::string_view name, const std::vector<std::string>& lines) {
    os::TextFile file;
    if (!OpenForWriting(file, name)) return false;
    for (const std::string& line : lines) file.WriteLine(line);
    file.Close();
    return true;
}

// The accounts to compare with. Without --accounts, the one file (as it was in the archive, for
// an archived event), and a file that cannot be opened leaves nothing to compare; every file
// named with --accounts must be read, or the sum would be short. False with a message.
bool ReadTills(const LedgerOptions& options, std::vector<TillAccounts>& tills,
               std::vector<std::string>& names) {
    names = options.accounts;
    if (names.empty()) {
        names.push_back(AccountsNameFor(options));
        if (auto till = ReadTillAccounts(names.front())) tills.push_back(*till);
        return true;
    }
    std::vector<std::string> seen;  // host paths of the files read so far
    for (const std::string& name : names) {
        auto till = ReadTillAccounts(name);
        if (!till) {
            Say("Cannot open the accounts file " + name + ": the stall's accounts cannot be added up.");
            return false;
        }
        const std::string path = os::HostPath(name);
        if (std::any_of(seen.begin(), seen.end(),
                        [&](const std::string& before) { return os::SameFileOnDisk(before, path); })) {
            Say("The accounts file " + name + " is one named before: a till would count twice.");
            return false;
        }
        seen.push_back(path);
        tills.push_back(*till);
    }
    return true;
}

// Settles the numbers found: reads every file and writes the report (and its copy).
int WriteLedger(const LedgerOptions& options, const TConfig& config, const std::string& dataDirectory,
                const std::vector<std::string>& numbers) {
    std::vector<TillAccounts> tills;
    std::vector<std::string> names;
    if (!ReadTills(options, tills, names)) return kLedgerFailed;
    Ledger ledger = BuildLedger(config, dataDirectory, numbers, tills);
    ledger.accountsNames = names;
    const std::vector<std::string> report = LedgerReport(ledger, os::Now());
    for (const std::string& line : report) Say(line);
    if (!WriteLines(options.out, report)) {
        Say("Cannot create " + options.out + ": the ledger is on the screen only.");
        return kLedgerFailed;
    }
    if (options.csv && !WriteLines(*options.csv, LedgerCsv(ledger))) {
        Say("Cannot create " + *options.csv + ": the ledger is in " + options.out + " only.");
        return kLedgerFailed;
    }
    // The takings and the journal's check, from the journal kept with the records.
    const auto journal = ReadJournal(dataDirectory);
    std::optional<JournalCheck> check;
    if (journal) {
        check = CheckJournal(*journal, CompanionTill("LEDGR").Installation(),
                             ReadAccountsTexts(AccountsNameFor(options)), AccountsNameFor(options));
        const std::string journalName = dataDirectory + "\\" + std::string(kOperationsJournalName);
        if (!WriteLines(options.takings, TakingsReport(*journal, *check, journalName, os::Now()))) {
            Say("Cannot create " + options.takings + ": the takings report is not written.");
            return kLedgerFailed;
        }
    }
    Say("The ledger is in " + options.out + (options.csv ? ", its spreadsheet copy in " + *options.csv : "") +
        ".");
    if (const auto hint = PagingHint(::isatty(1) != 0, report.size() + 1, options.out)) Say(*hint);
    if (!check) {
        Say("There is no JOURNAL.KES in " + dataDirectory +
            ": no takings report, and no check of the accounts.");
        return kLedgerDone;
    }
    for (const std::string& line : check->lines) Say(line);
    Say("The takings by hour and by till, and the voids, are in " + options.takings + ".");
    return kLedgerDone;
}

}  // namespace

std::optional<std::string> PagingHint(bool toConsole, std::size_t linesShown, std::string_view out) {
    if (!toConsole || linesShown < kConsoleRows) return std::nullopt;
#ifdef _WIN32
    return "Its head has scrolled away: MORE < " + std::string(out) + " shows it a screen at a time.";
#else
    return "Its head has scrolled away: less " + std::string(out) + " shows it a screen at a time.";
#endif
}

std::string LedgerUsage() {
    return "Usage: ledgr [--out FILE] [--csv FILE] [--archive DIR] [--accounts FILE]...\r\n"
           "             [--takings FILE]\r\n"
           "  Run in the installation directory. Writes the ledger to the screen and to FILE\r\n"
           "  (LEDGER.TXT when --out is not given).\r\n"
           "  --csv FILE     also writes every item as a spreadsheet row (UTF-8, commas)\r\n"
           "  --takings FILE the takings by hour and till from JOURNAL.KES, the voids, and\r\n"
           "                 the journal checked against the accounts (TAKINGS.TXT)\r\n"
           "  --archive DIR  the ledger of an archived event: the record files and the\r\n"
           "                 ACCOUNTS.KES that WIPER kept in DIR\r\n"
           "  --accounts FILE  one till's ACCOUNTS.KES; give it once for every till, and the\r\n"
           "                 ledger compares the records with the sum of them all\r\n"
           "  --help, /?     this text\r\n"
           "  --version      shows the version\r\n"
           "  A ledger longer than the screen: read FILE a screen at a time (less FILE, or\r\n"
           "  MORE < FILE on Windows), or send the screen's copy through it: ledgr | more.\r\n";
}

std::optional<LedgerOptions> ParseLedgerArguments(const std::vector<std::string>& args, std::string* error) {
    LedgerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (QuestionOf(arg) == InfoRequest::help) {
            options.help = true;
        } else if (IsOption(arg, "--out")) {
            if (!TakeValue(args, i, "--out", &options.out, error)) return std::nullopt;
        } else if (IsOption(arg, "--csv")) {
            std::string value;
            if (!TakeValue(args, i, "--csv", &value, error)) return std::nullopt;
            options.csv = value;
        } else if (IsOption(arg, "--archive")) {
            std::string value;
            if (!TakeValue(args, i, "--archive", &value, error)) return std::nullopt;
            options.archive = value;
        } else if (IsOption(arg, "--takings")) {
            if (!TakeValue(args, i, "--takings", &options.takings, error)) return std::nullopt;
        } else if (IsOption(arg, "--accounts")) {
            std::string value;
            if (!TakeValue(args, i, "--accounts", &value, error)) return std::nullopt;
            options.accounts.push_back(value);
        } else {
            *error = "unknown argument " + os::Utf8ToCp437(arg).value_or("?");
            return std::nullopt;
        }
    }
    if (!CheckOutputNames(options, error)) return std::nullopt;
    return options;
}

int RunLedger(const LedgerOptions& options) {
    TConfig config;
    if (!ReadWholeConfig(config, "LEDGR")) return kLedgerFailed;
    const std::string dataDirectory = options.archive.value_or(config.FilePath);
    // The event as it stands: what a till stopped half-way is settled first. An archive is
    // read as WIPER kept it.
    if (!options.archive && !FindUnfinishedWipe(dataDirectory) &&
        !SettleStoppedOperations(dataDirectory, "LEDGR"))
        return kLedgerFailed;
    if (const auto journal = FindUnfinishedWipe(dataDirectory)) {
        // Some of the event's files are in the archive and some not: any ledger would be wrong.
        for (const std::string& line : DescribeUnfinishedWipe(*journal, StateOf(*journal))) Say(line);
        Say("Run WIPER to finish or undo that wipe; then the ledger can be made.");
        return kLedgerFailed;
    }
    if (!CheckOutputFiles(options, dataDirectory)) return kLedgerFailed;
    const auto numbers = RecordNumbers(dataDirectory);
    if (!numbers) {
        Say("The item file directory " + dataDirectory + " does not exist.");
        return kLedgerFailed;
    }
    if (numbers->empty()) {
        Say("There is nothing to settle: there are no item, sale or reclaim files in " + dataDirectory + ".");
        return kLedgerFailed;
    }
    return WriteLedger(options, config, dataDirectory, *numbers);
}

}  // namespace companions
