// The application object: the command table, the idle printer feed and memory watch, the end
// of the program, and the services every operation talks to the operator with.
#include "shell/rally_app.h"

#include <cstdlib>
#include <string>
#include <thread>

#include "common/file_helpers.h"
#include "platform/os/console.h"
#include "platform/os/tone.h"
#include "platform/tv/button.h"
#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/menu.h"
#include "platform/tv/static_text.h"
#include "platform/tv/status_line.h"
#include "printing/print_feed.h"
#include "shell/commands.h"
#include "shell/load_settings.h"

namespace {

// How often the idle step asks a printer that is not ready again: often enough that printing
// resumes at once when it comes back, seldom enough to cost nothing.
constexpr int kNotReadyPollMs = 250;
// How soon a busy printer (a full pipe or printer buffer) is offered its line again: a slow
// printer is kept fed, and a fast reader empties a whole pipe-full in less time.
constexpr int kBusyPollMs = 10;

constexpr int kErrorToneHz = 700;
constexpr int kErrorToneMs = 250;

// The default end of the program: the terminal goes back to the shell, is left cleared, and
// the process ends. Nothing of the interface runs again.
void LeaveProgram(TRallyApp& app, int code) {
    app.suspend();
    os::console::ClearScreen();
    os::console::Flush();
    std::exit(code);
}

}  // namespace

TRallyApp::TRallyApp(tv::TScreenBackend& screen, TRallyState& state, os::Printer& printer)
    : TApplication(screen), state_(state), printer_(printer) {
    // Build the desktop, status line and menu bar now, so that an operation can run before
    // (or without) the event loop.
    init();
    // Without a PC speaker the tone falls back to the terminal bell; it must go out through
    // the screen, not around it.
    os::SetBellHandler([this] { bell(); });
}

TRallyApp::~TRallyApp() { os::SetBellHandler({}); }

void TRallyApp::handleEvent(tv::TEvent& event) {
    TApplication::handleEvent(event);
    if (event.what == tv::evCommand && event.message.command == tv::cmKeyBurst) {
        SellScannedItem(event);
    } else if (event.what == tv::evCommand && RunCommand(event.message.command)) {
        clearEvent(event);
    }
}

// A ticket scanned at the desktop opens its sale: the scan is handed on to the Sold Item
// dialog, which takes the number and puts the focus on the buyer.
void TRallyApp::SellScannedItem(tv::TEvent& event) {
    putEvent(event);
    clearEvent(event);
    SellItem();
}

// The command table. A number it does not hold is left as the framework left it.
bool TRallyApp::RunCommand(std::uint16_t command) {
    switch (command) {
        case tv::cmTile: TileWindows(); break;
        case tv::cmCascade: CascadeWindows(); break;
        case cmNewItem: NewItem(); break;
        case cmItemSold: SellItem(); break;
        case cmItemReclaimed: ReclaimItem(); break;
        case cmEditItem:
            state_.EditMode = true;
            EditOrCheckItem();
            break;
        case cmCheckItem:
            state_.EditMode = false;
            EditOrCheckItem();
            break;
        case cmConfigure: Configure(); break;
        case cmPassword: ChangePassword(); break;
        case cmDosShell: DosShell(); break;
        case cmAbout: ShowAbout(); break;
        case cmListItems: OpenItemListWindow(); break;
        case cmQuestionnaire: PrintQuestionnaire(); break;
        case cmPrinter: PrinterSetup(); break;
        case cmResetAccounts: ResetAccounts(); break;
        case cmSeeAccounts: ShowAccounts(); break;
        case cmPrinterNotReady: PrinterNotReady(); break;
        case cmColours: ChangeColours(); break;
        case cmExit: SaveAndExit(); break;
        default: return false;
    }
    return true;
}

void TRallyApp::idle() {
    TApplication::idle();
    FeedPrinter();
    if (lowMemory()) outOfMemory();
    // A dialog that was open under the report dropped the quit; post it again, once per wait
    // for input, until it reaches the application's own loop.
    if (outOfMemoryShown_ && mayRepostQuit_) {
        mayRepostQuit_ = false;
        putEvent(tv::TEvent::command(tv::cmQuit));
    }
}

void TRallyApp::FeedPrinter() {
    const FeedResult fed =
        PrintNextLine(state_.printQueue, state_.settings.config, state_.settings.printer, printer_);
    printerWaiting_ = fed == FeedResult::NotReady;
    printerBusy_ = fed == FeedResult::Busy;
    // At most one reminder per wait for input: a dialog that drops the reminder would
    // otherwise get a new one at once, again and again, and never read a key. While the box
    // is open it stands for the reminder itself.
    if (printerWaiting_ && mayRemind_ && !printerNotReadyShown_) {
        mayRemind_ = false;
        putEvent(tv::TEvent::command(cmPrinterNotReady));
    }
}

// The loop asks this just before it waits for input. Block while nothing is due; feed a ready
// printer as fast as it takes lines, a busy one as soon as it may have room; ask a printer that
// is not ready a few times a second.
int TRallyApp::idleTimeoutMs() {
    mayRemind_ = true;
    mayRepostQuit_ = true;
    if (hasPendingEvents()) return 0;
    const bool printing = state_.printQueue.Waiting() || printer_.Holding();
    if (!printing || PrintingSwitchedOff(state_.settings.config)) return -1;
    if (printerWaiting_) return kNotReadyPollMs;
    return printerBusy_ ? kBusyPollMs : 0;
}

// Raised once: while its box is open the idle step still sees low memory, and after it the
// program is on its way out (idle keeps the quit coming until the program takes it).
void TRallyApp::outOfMemory() {
    if (outOfMemoryShown_) return;
    outOfMemoryShown_ = true;
    ShowMessage("Out of Memory!");
    mayRepostQuit_ = false;
    putEvent(tv::TEvent::command(tv::cmQuit));
}

void TRallyApp::SaveAndExit() {
    if (!SaveConfig(state_.settings.config)) ShowMessage("Cannot Create KESBO.CFG");
    ClearWholeScreen();
    if (exit_) {
        exit_(0);
    } else {
        LeaveProgram(*this, 0);
    }
}

void TRallyApp::ClearWholeScreen() {
    tv::TScreenBuffer& buffer = screenBuffer();
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x) buffer.at(x, y) = tv::TScreenCell{};
    screen().flush(buffer, {0, 0}, false);
}

void TRallyApp::ShowMessage(std::string_view text) {
    // The two line breaks and the centring mark count towards the static text's limit: of a
    // text of 255 characters the box shows the first 252.
    std::string shown = CutText("\r\r\x03" + std::string(text), tv::TStaticText::maxTextLength);
    tv::TDialog box(tv::TRect(0, 0, 50, 14), " Message ");
    box.options |= tv::ofCentered;
    box.make<tv::TStaticText>(tv::TRect(1, 1, 49, 10), std::move(shown));
    box.make<tv::TButton>(tv::TRect(18, 10, 30, 12), "~O~K", tv::cmOK, tv::bfDefault);
    // Not through the memory test of RunDialog: this box is also how low memory is reported.
    deskTop->execView(&box);
}

void TRallyApp::ErrorBeep() {
    if (tone_) {
        tone_();
    } else {
        os::Tone(kErrorToneHz, kErrorToneMs);
    }
}

std::uint16_t TRallyApp::RunDialog(tv::TDialog& dialog) {
    if (!checkView(&dialog)) {
        if (lowMemory()) outOfMemory();
        return tv::cmCancel;
    }
    return deskTop->execView(&dialog);
}

void TRallyApp::RefuseWithTones(int tones, std::chrono::milliseconds pause) {
    flushScreen();
    for (int tone = 0; tone < tones; ++tone) {
        if (tone > 0) std::this_thread::sleep_for(pause);
        ErrorBeep();
    }
}

// The operations that stand on TCommandHost alone, with the state each one needs.
void TRallyApp::NewItem() { commands::NewItem(*this, state_); }
void TRallyApp::SellItem() { commands::SellItem(*this, state_); }
void TRallyApp::ReclaimItem() { commands::ReclaimItem(*this, state_.settings.config); }
void TRallyApp::EditOrCheckItem() { commands::EditOrCheckItem(*this, state_); }
void TRallyApp::ShowSale(std::string_view itemNumber) { commands::ShowSale(*this, state_, itemNumber); }
void TRallyApp::ChangePassword() { commands::ChangePassword(*this, state_.settings.config); }
void TRallyApp::ShowAccounts() { commands::ShowAccounts(*this); }
void TRallyApp::ResetAccounts() { commands::ResetAccounts(*this, state_.settings.config); }
void TRallyApp::Configure() { commands::Configure(*this, state_.settings); }
void TRallyApp::PrinterSetup() { commands::PrinterSetup(*this, state_.settings); }
void TRallyApp::PrintQuestionnaire() {
    commands::PrintQuestionnaire(*this, state_.settings, state_.printQueue);
}

void TRallyApp::TileWindows() { deskTop->tile(deskTop->getExtent()); }

void TRallyApp::CascadeWindows() { deskTop->cascade(deskTop->getExtent()); }

void TRallyApp::PrinterNotReady() {
    if (printerNotReadyShown_) return;
    printerNotReadyShown_ = true;
    ShowMessage("Printer not ready!!");
    printerNotReadyShown_ = false;
    // The next reminder waits for the next poll, so the operator sees the box go before it
    // comes back.
    mayRemind_ = false;
}
