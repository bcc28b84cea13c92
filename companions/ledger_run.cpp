// The ledger program's command line and its run.
#include <string>
#include <vector>

#include "common/file_helpers.h"
#include "companions/ledger.h"
#include "platform/os/clock.h"
#include "platform/os/console.h"
#include "platform/os/cp437.h"
#include "platform/os/text_file.h"

namespace companions {
namespace {

void Say(std::string_view line) { os::console::WriteLine(line); }

// An option's value: "--out FILE" or "--out=FILE", turned into code page 437 like every name
// inside the program.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view option, std::string* value,
               std::string* error) {
    const std::string& arg = args[i];
    std::string text;
    if (arg.size() > option.size() && arg.compare(0, option.size(), option) == 0 && arg[option.size()] == '=') {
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

bool CheckOutputNames(const LedgerOptions& options, std::string* error) {
    for (const std::string* name : {&options.out, options.csv ? &*options.csv : nullptr}) {
        if (name && IsRegisterFileName(*name)) {
            *error = "it writes no file of the register, and " + *name + " is one";
            return false;
        }
    }
    if (options.csv && SameTextIgnoringCase(*options.csv, options.out)) {
        *error = "the report and its spreadsheet copy need two different names";
        return false;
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

std::string AccountsNameFor(const LedgerOptions& options) {
    if (!options.archive) return std::string(kAccountsFileName);
    return *options.archive + "\\" + std::string(kAccountsFileName);
}

}  // namespace

std::string LedgerUsage() {
    return "Usage: ledgr [--out FILE] [--csv FILE] [--archive DIR]\r\n"
           "  Run in the installation directory. Writes the ledger to the screen and to FILE\r\n"
           "  (LEDGER.TXT when --out is not given).\r\n"
           "  --csv FILE     also writes every item as a spreadsheet row (UTF-8, commas)\r\n"
           "  --archive DIR  the ledger of an archived event: the record files and the\r\n"
           "                 ACCOUNTS.KES that WIPER kept in DIR\r\n";
}

std::optional<LedgerOptions> ParseLedgerArguments(const std::vector<std::string>& args, std::string* error) {
    LedgerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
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
    if (!ReadConfigFile(config)) {
        Say("Cannot open KESBO.CFG: run LEDGR in the installation directory.");
        return kLedgerFailed;
    }
    const std::string dataDirectory = options.archive.value_or(config.FilePath);
    const auto numbers = LedgerNumbers(dataDirectory);
    if (!numbers) {
        Say("The item file directory " + dataDirectory + " does not exist.");
        return kLedgerFailed;
    }
    if (numbers->empty()) {
        Say("There are no item, sale or reclaim files in " + dataDirectory + ": there is nothing to settle.");
        return kLedgerFailed;
    }
    const std::string accountsName = AccountsNameFor(options);
    Ledger ledger = BuildLedger(config, dataDirectory, *numbers, ReadAccountsTexts(accountsName));
    ledger.accountsName = accountsName;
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
    Say("The ledger is in " + options.out + (options.csv ? ", its spreadsheet copy in " + *options.csv : "") + ".");
    return kLedgerDone;
}

}  // namespace companions
