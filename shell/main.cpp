// KESBO: the settings are loaded on the plain console first, then the full-screen interface
// starts with the About box in front.
#include <cstdio>
#include <memory>
#include <string>

#include "common/date_time.h"
#include "items/item_operations.h"
#include "items/till_presence.h"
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

}  // namespace

int main() {
    os::ForbidCoreDumps();  // a typed password may be in memory at any moment
    // The printer is taken first so that a target given by KESBO_PRINTER is fixed for the run.
    os::Printer& printer = ThePrinter();
    TRallyState& state = RunState();
    if (!LoadSettings(state.settings, state.printQueue)) return 0;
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
