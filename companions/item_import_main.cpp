// kesbo-import: a prepared list of items registered at once. Run in the installation directory.
#include <string>
#include <vector>

#include "common/command_line.h"
#include "companions/item_import.h"
#include "platform/os/console.h"

// Answers the version question before ParseImportArguments runs, as that parser does not know it.
// A refused command line shows its fault and the usage and ends with kImportFailed; asking for
// help shows the same usage and ends with kImportDone. Each way out flushes the console first.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (AskedForInfo(args) == InfoRequest::version) {
        os::console::Write(VersionText("kesbo-import", KESBO_VERSION));
        os::console::Flush();
        return companions::kImportDone;
    }
    std::string error;
    const auto options = companions::ParseImportArguments(args, &error);
    if (!options) {
        os::console::WriteLine("KESBO-IMPORT: " + error + ".");
        os::console::Write(companions::ImportUsage());
        os::console::Flush();
        return companions::kImportFailed;
    }
    if (options->help) {
        os::console::Write(companions::ImportUsage());
        os::console::Flush();
        return companions::kImportDone;
    }
    const int code = companions::RunImport(*options);
    os::console::Flush();
    return code;
}
