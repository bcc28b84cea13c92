// kesbo-import: a prepared list of items (items/owner_list.h) registered from the command line,
// as Owner Intake's Load registers it, in the installation directory. The whole list is checked
// first; one bad row registers nothing and each fault is named by row and column. On request the
// label sheet of the items registered is written as a PDF file for an office printer.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace companions {

struct ImportOptions {
    std::string list;                   // the CSV file
    std::optional<std::string> labels;  // the label sheet's PDF file, on request
    int skip = 0;                       // labels of the first sheet already used
    bool help = false;
};
// nullopt, with *error set, for a command line that is not understood.
std::optional<ImportOptions> ParseImportArguments(const std::vector<std::string>& args, std::string* error);
std::string ImportUsage();

inline constexpr int kImportDone = 0;
inline constexpr int kImportFailed = 1;

// The whole run; messages go to the console.
int RunImport(const ImportOptions& options);

}  // namespace companions
