// wiper (WIPER.EXE): archives an event's record files and resets the accounts. Run in the
// installation directory; it reads no command line but --help and --version.
#include <string_view>

#include "common/command_line.h"
#include "companions/stops.h"
#include "companions/wiper.h"
#include "platform/os/clock.h"
#include "platform/os/console.h"
#include "platform/os/program.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: wiper\r\n"
    "  Run in the installation directory, where KESBO.CFG is. Shows how many\r\n"
    "  record files the item file directory holds, asks for the password and\r\n"
    "  for the word WIPE, then moves every ITEM, SOLD and REC file into a new\r\n"
    "  ARCHIVE-YYYYMMDD-HHMMSS directory below it, keeps a copy of ACCOUNTS.KES\r\n"
    "  there and resets ACCOUNTS.KES to zero.\r\n"
    "  --help, /?  this text\r\n"
    "  --version   the version and the licence\r\n";

}  // namespace

int main(int argc, char** argv) {
    // Anything on the command line is a question or a mistake: a wipe never starts from one.
    if (const auto answered =
            AnswerCommandLine({argv + 1, argv + argc}, "WIPER", "wiper", KESBO_VERSION, kUsage))
        return *answered;
    os::ForbidCoreDumps();  // the password is typed next: no core file may keep it
    // The password is read with echo switched off; an operator who gives up with Ctrl+C at that
    // prompt must get a console that shows what is typed again.
    companions::GuardConsoleAtStops();
    const int code = companions::RunWiper(os::Now());
    os::console::Flush();
    return code;
}
