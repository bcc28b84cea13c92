// The small commands of the first menu: the About box, the DOS shell and the colour dialog.
#include <string>
#include <vector>

#include "common/date_time.h"
#include "platform/os/console.h"
#include "platform/os/program.h"
#include "platform/tv/button.h"
#include "platform/tv/colour_dialog.h"
#include "platform/tv/dialog.h"
#include "platform/tv/static_text.h"
#include "shell/commands.h"

namespace {

// Centred lines below one empty line: the name, the version, an empty line and the time the
// box was opened (it does not tick while the box is open).
std::string AboutText() { return "\r\x03KESBO\r\x03Version 2\r\r\x03" + TimeText(); }

}  // namespace

std::vector<tv::TColorGroup> RallyColourGroups() {
    return {
        {"Desktop", {{"Colour", 32}}},
        {"Menus",
         {{"Normal", 2},
          {"Disabled", 3},
          {"Shortcut", 4},
          {"Selected", 5},
          {"Selected disabled", 6},
          {"Shortcut selected", 7}}},
        {"Dialogs", {{"Frame/background", 33}, {"Frame icons", 34},      {"Scroll bar page", 35},
                     {"Scroll bar icons", 36}, {"Static text", 37},      {"Label normal", 38},
                     {"Label selected", 39},   {"Label shortcut", 40},   {"Button normal", 41},
                     {"Button default", 42},   {"Button selected", 43},  {"Button disabled", 44},
                     {"Button shortcut", 45},  {"Button shadow", 46},    {"Cluster normal", 47},
                     {"Cluster selected", 48}, {"Cluster shortcut", 49}, {"Input normal", 50},
                     {"Input selected", 51},   {"Input arrow", 52},      {"History button", 53},
                     {"History sides", 54},    {"History bar page", 55}, {"History bar icons", 56},
                     {"List normal", 57},      {"List focused", 58},     {"List selected", 59},
                     {"List divider", 60},     {"Information pane", 61}}},
    };
}

void commands::ShowAbout(TCommandHost& host) {
    tv::TDialog box(tv::TRect(0, 0, 40, 13), "About");
    box.options |= tv::ofCentered;
    box.make<tv::TStaticText>(tv::TRect(1, 1, 39, 9), AboutText());
    box.make<tv::TButton>(tv::TRect(15, 10, 25, 12), "~O~K", tv::cmOK, tv::bfDefault);
    host.RunDialog(box);
}

// The interface lets go of the terminal while the command interpreter runs; nothing of the
// program runs meanwhile (the print feed waits), and everything is drawn again afterwards.
void commands::DosShell(TCommandHost& host) {
    host.AwayFromScreen([] {
        os::console::Write("Type EXIT to return...");
        os::console::Flush();
        // Whether it started or how it ended does not matter: the program comes back either way.
        os::RunCommandInterpreter();
    });
}

// The dialog works on a copy of the colours, so Cancel leaves every one as it was.
void commands::ChangeColours(TCommandHost& host) {
    tv::TColorDialog dialog("", RallyColourGroups());
    dialog.setPalette(host.Colours());
    if (host.RunDialog(dialog) == tv::cmCancel) return;
    host.SetColours(dialog.palette());
}
