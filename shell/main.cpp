// KESBO: the settings are loaded on the plain console first, then the full-screen interface
// starts with the About box in front. The command line is not read, but for --help and
// --version, which are answered before any file is read or made.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/date_time.h"
#include "items/item_operations.h"
#include "items/till_presence.h"
#include "platform/os/cp437.h"
#include "platform/os/program.h"
#include "platform/tv/event.h"
#include "platform/tv/host_screen.h"
#include "platform/tv/memory.h"
#include "shell/load_settings.h"
#include "shell/rally_app.h"

namespace {

// The state of the run lives as long as the process: SaveAndExit ends the program from deep
// inside the event loop.
TRallyState& RunState() {
    static TRallyState state;
    return state;
}

#ifdef _WIN32
std::string Handbook() { return "  The handbook: DOCS\\HANDBOOK.TXT in the stall's folder.\r\n"; }
#else
// The installed handbook is found beside the program (<prefix>/bin and <prefix>/share/doc), so
// a tree unpacked under another root names its own; a build tree has none.
std::string Handbook() {
    std::string text = "  The handbook: DOCS/HANDBOOK.TXT in the stall's directory";
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto handbook = (program.parent_path() / KESBO_PACKAGED_HANDBOOK).lexically_normal();
    if (!error && std::filesystem::is_regular_file(handbook, error))
        text += ",\r\n  and " + os::Utf8ToCp437(handbook.string()).value_or("?");
    return text + "; man kesbo.\r\n";
}
#endif

std::string Usage() {
    return std::string(
               "Usage: kesbo\r\n"
               "  The Bring and Buy stall program. Start it in the stall's directory: it\r\n"
               "  reads KESBO.CFG, PRINTER.CFG and ACCOUNTS.KES there, and makes any that\r\n"
               "  is missing. kesbo-install (INSTALL.EXE) sets a stall up. Arguments other\r\n"
               "  than these two are ignored.\r\n"
               "  The printer: KESBO_PRINTER, and KESBO_PRINTER_CHARSET for its charset.\r\n") +
           Handbook() +
           "  --help, -h, /?  this text\r\n"
           "  --version       the version and the licence\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything else: asking how to use the program must not set a stall up in passing.
    if (const auto answered = AnswerQuestionsOnly({argv + 1, argv + argc}, "kesbo", KESBO_VERSION, Usage()))
        return *answered;
    os::ForbidCoreDumps();  // a typed password may be in memory at any moment
    TRallyState& state = RunState();
    if (!LoadSettings(state.settings, state.printQueue)) return 0;
    // The printer of PRINTCON.CFG (or of KESBO_PRINTER and KESBO_PRINTER_CHARSET), fixed for the
    // run: what the queue holds was laid out for it.
    const TPrinterConnection& connection = state.settings.connection;
    os::Printer& printer = UseThePrinter(connection.target, os::PrinterOptions{connection.charset});
    // What the item directory holds now is this till's to reuse; what appears later is
    // another till's (several tills may share the directory).
    NoteRecordsAtStart(state.settings.config.FilePath, state.settings.lastItemNumber);
    // WIPER must not clear the register under a running till.
    HoldTillPresence(state.settings.config.FilePath);

    std::string error;
    std::unique_ptr<tv::TScreenBackend> screen = tv::openHostScreen(&error);
    if (!screen) {
        std::fprintf(stderr, "KESBO cannot use this terminal: %s\n", error.c_str());
        return 1;
    }
    tv::InitMemory();
    {
        TRallyApp app(*screen, state, printer);
        app.putEvent(tv::TEvent::command(cmAbout));
        app.run();
    }
    // The terminal is given back when the screen goes.
    return 0;
}
