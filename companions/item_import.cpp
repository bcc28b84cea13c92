/*
 * Turns a command line into import options and runs the import: settings, list file, row check,
 * stopped operations, highest number in use, registration, label sheet. A stage that fails ends
 * the run with kImportFailed, so no item of the list is registered before the whole list has been
 * read without a problem. Once registration has begun, a failure can leave part of the list
 * registered, and the messages and labels then cover just that part. File names come in as UTF-8
 * and are turned into code page 437 for the messages, or shown as they came where that cannot be
 * done.
 */
#include "companions/item_import.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include "common/command_line.h"
#include "companions/companion_config.h"
#include "items/owner_intake.h"
#include "items/owner_list.h"
#include "items/record_files.h"
#include "platform/os/console.h"
#include "platform/os/cp437.h"
#include "platform/os/dos_path.h"
#include "printing/label_sheet.h"
#include "settings/printer_connection.h"

namespace companions {
namespace {

constexpr std::string_view kLabel = "KESBO-IMPORT";

void Say(std::string_view line) { os::console::WriteLine(line); }

// A message box's text on one console line: its line breaks as blanks, no centring marks.
std::string OnOneLine(std::string_view text) {
    std::string line;
    for (const char c : text) {
        if (c == '\x03') continue;
        // A run of breaks, CR LF included, gives one blank, and none at the start or after a
        // blank: "Full.\r\n\r\nStop" becomes "Full. Stop".
        if (c == '\r' || c == '\n') {
            if (!line.empty() && line.back() != ' ') line += ' ';
            continue;
        }
        line += c;
    }
    while (!line.empty() && line.front() == ' ') line.erase(line.begin());
    return line;
}

// LastItemNumber as the main program finds it at its start: the highest number from 1 that an
// item file or a reclaim file carries.
std::optional<std::int16_t> LastNumberInUse(std::string_view filePath) {
    const auto files = ListRecordFiles(filePath);
    // Kept apart from 0, which means a directory that can be listed but holds no number in use.
    if (!files) return std::nullopt;
    int last = 0;
    for (const RecordFileName& file : *files) {
        // A sold file does not hold a number here, and a number part that is not plain digits
        // never reaches from_chars.
        if (file.kind == ItemFileKind::Sold || !IsPlainNumber(file.number)) continue;
        // from_chars leaves n alone when the digits overflow an int, so such a name counts as 0
        // and cannot raise the result.
        int n = 0;
        std::from_chars(file.number.data(), file.number.data() + file.number.size(), n);
        if (n <= kHighestScanned) last = std::max(last, n);
    }
    return static_cast<std::int16_t>(last);
}

// Lays out the whole sheet in memory and then writes it in one go, replacing an older file of that
// name. A build with KESBO_NO_PDF refuses every call.
bool WriteLabels(const std::string& path, const std::vector<TakenItem>& items, int skip) {
#ifdef KESBO_NO_PDF
    (void)path;
    (void)items;
    (void)skip;
    return false;
#else
    std::vector<ItemLabel> labels;
    for (const TakenItem& item : items)
        labels.push_back({item.number, item.record.Description, item.record.AskingPrice});
    const std::string pdf = LabelSheetPdf(labels, skip);
    std::ofstream out(os::HostPath(path), std::ios::binary | std::ios::trunc);
    out.write(pdf.data(), static_cast<std::streamsize>(pdf.size()));
    // Closing before the test pushes the buffered bytes out, so a disk that fills up at that
    // moment still makes the result false.
    out.close();
    return static_cast<bool>(out);
#endif
}

// Asks for at least one character of a name before the suffix: "a.pdf" passes, while ".pdf" is too
// short and "out/.pdf" has a separator there. Letter case does not matter.
bool EndsInPdf(std::string_view name) {
    if (name.size() < 5) return false;
    std::string end(name.substr(name.size() - 4));
    for (char& c : end) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return end == ".pdf" && name[name.size() - 5] != '/' && name[name.size() - 5] != '\\';
}

}  // namespace

std::string ImportUsage() {
    return "Usage: kesbo-import [--labels FILE.PDF [--skip N]] LIST.CSV\r\n"
           "Registers every item of a prepared list, as Owner Intake's Load does, in the\r\n"
           "installation directory (KESBO.CFG, ACCOUNTS.KES). The list's first row is\r\n"
           "  " +
           std::string(kOwnerListHeader) +
           "\r\n"
           "(UTF-8 or code page 437; paykind 0, 1 or 2). One bad row registers nothing.\r\n"
           "  --labels FILE  also writes the label sheet of the items as PDF (A4, 3 x 8)\r\n"
           "  --skip N       leaves the first N labels of the sheet blank (0 to 23)\r\n"
           "  --help, /?     this text\r\n"
           "  --version      shows the version\r\n";
}

// Goes through the words once, options and list in whatever order; a repeated --labels or --skip
// replaces the earlier one. Rules that need the whole line wait until after the loop.
std::optional<ImportOptions> ParseImportArguments(const std::vector<std::string>& args, std::string* error) {
    ImportOptions options;
    bool skipGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        std::optional<std::string> value;
        // Splits at the first "=" and only in a word that begins with "--": "--skip=3" gives
        // "--skip" and "3", while a list named "a=b.csv" stays whole.
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        }
        const bool takesValue = arg == "--labels" || arg == "--skip";
        if (takesValue && !value) {
            if (i + 1 == args.size()) {
                *error = arg + " needs a value";
                return std::nullopt;
            }
            // The next word is taken whatever it looks like: in "--labels --skip 3" the file name
            // is "--skip", which the .pdf test then refuses.
            value = args[++i];
        }
        if (QuestionOf(arg) == InfoRequest::help) {
            options.help = true;
        } else if (arg == "--labels") {
#ifdef KESBO_NO_PDF
            *error = "this build writes no PDF, so no label sheet";
            return std::nullopt;
#endif
            // Never one of the register's own files, whatever the name: those end otherwise.
            if (!EndsInPdf(*value)) {
                *error = "--labels takes a file name ending in .pdf";
                return std::nullopt;
            }
            options.labels = *value;
        } else if (arg == "--skip") {
            const auto [end, fault] =
                std::from_chars(value->data(), value->data() + value->size(), options.skip);
            // The number must use up the whole value. "12a" stops at the letter and "" has no
            // digits, so both are refused; "-1" is read but falls below the range.
            if (fault != std::errc{} || end != value->data() + value->size() || options.skip < 0 ||
                options.skip >= kLabelsPerSheet) {
                *error = "--skip takes 0 to " + std::to_string(kLabelsPerSheet - 1);
                return std::nullopt;
            }
            // Remembered apart from the value, because "--skip 0" leaves options.skip just as it
            // was by default.
            skipGiven = true;
        } else if (arg.starts_with("-") && arg.size() > 1) {
            *error = "unknown argument " + os::Utf8ToCp437(arg).value_or("?");
            return std::nullopt;
        } else if (!options.list.empty()) {
            *error = "one list at a time";
            return std::nullopt;
        } else {
            options.list = arg;
        }
    }
    // Help needs no list, so it leaves before the checks below; a fault found inside the loop has
    // already won over it.
    if (options.help) return options;
    if (options.list.empty()) {
        *error = "name the list file";
        return std::nullopt;
    }
    if (skipGiven && !options.labels) {
        *error = "--skip goes with --labels";
        return std::nullopt;
    }
    return options;
}

// The order of the steps matters: the list is judged before anything touches the register, and the
// label sheet comes last because it needs the numbers given out.
int RunImport(const ImportOptions& options) {
    TConfig config;
    if (!ReadWholeConfig(config, kLabel)) return kImportFailed;
    const std::string shown = os::Utf8ToCp437(options.list).value_or(options.list);
    const std::optional<std::string> bytes = ReadListFile(options.list);
    if (!bytes) {
        Say(std::string(kLabel) + ": cannot read the list file " + shown + ".");
        return kImportFailed;
    }
    const OwnerList list = ReadOwnerList(*bytes);
    if (!list.problems.empty()) {
        // Every fault is shown in one run, so the list can be put right in one go.
        for (const ListProblem& problem : list.problems) Say(shown + ": " + ListProblemText(problem));
        Say("Nothing of the list is registered.");
        return kImportFailed;
    }
    // Comes before the scan for the highest number, so that the scan sees the files as this step
    // leaves them.
    if (!SettleStoppedOperations(config.FilePath, kLabel)) return kImportFailed;
    const std::optional<std::int16_t> last = LastNumberInUse(config.FilePath);
    if (!last) {
        Say("The item file directory " + config.FilePath + " does not exist.");
        return kImportFailed;
    }
    TillState till = OpenTill();
    till.tell = [](const std::string& text) { Say(text); };
    const ListRegistration done = RegisterList(till, config, *last, list.items);
    // Listed before the result is looked at, so that items registered ahead of a stop are named as
    // well.
    for (const TakenItem& item : done.registered) Say("Item " + item.number + ": " + item.record.Description);
    int code = kImportDone;
    if (done.result != RegisterResult::Registered) {
        Say(OnOneLine(RegisterMessage(done.result, std::to_string(done.number))));
        Say(std::to_string(done.registered.size()) + " of " + std::to_string(list.items.size()) +
            " items were registered.");
        code = kImportFailed;
    } else {
        Say(std::to_string(done.registered.size()) + " items registered: " + done.registered.front().number +
            " to " + done.registered.back().number + ".");
    }
    // A registration that stopped part way still gets labels for the items it did register, and
    // code keeps the failure for the exit.
    if (options.labels && !done.registered.empty()) {
        const std::string labels = os::Utf8ToCp437(*options.labels).value_or(*options.labels);
        if (!WriteLabels(*options.labels, done.registered, options.skip)) {
            Say(std::string(kLabel) + ": cannot write the label sheet " + labels + ".");
            return kImportFailed;
        }
        Say("The label sheet is in " + labels + ".");
    }
    return code;
}

}  // namespace companions
