// ledgr (LEDGR.EXE): the end-of-rally ledger. Run in the installation directory.
#include <string>
#include <vector>

#include "common/command_line.h"
#include "companions/ledger.h"
#include "platform/os/console.h"

// Leaves through one of four exits, each after a flush of the console. The version is answered
// ahead of ParseLedgerArguments, which does not know that question; a bad command line shows its
// fault with the usage and fails, help shows the usage alone, and otherwise the exit code is what
// RunLedger returns.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (AskedForInfo(args) == InfoRequest::version) {
        os::console::Write(VersionText("ledgr", KESBO_VERSION));
        os::console::Flush();
        return companions::kLedgerDone;
    }
    std::string error;
    const auto options = companions::ParseLedgerArguments(args, &error);
    if (!options) {
        os::console::WriteLine("LEDGR: " + error + ".");
        os::console::Write(companions::LedgerUsage());
        os::console::Flush();
        return companions::kLedgerFailed;
    }
    if (options->help) {
        os::console::Write(companions::LedgerUsage());
        os::console::Flush();
        return companions::kLedgerDone;
    }
    const int code = companions::RunLedger(*options);
    os::console::Flush();
    return code;
}
