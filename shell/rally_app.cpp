// The application object: the command router, the idle printer feed and memory watch, the end
// of the program, and the services every operation talks to the operator with.
#include "shell/rally_app.h"

#include <cstdlib>
#include <string>
#include <thread>

#include "common/file_helpers.h"
#include "items/till_presence.h"
#include "platform/os/console.h"
#include "platform/os/tone.h"
#include "platform/tv/button.h"
#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/menu.h"
#include "platform/tv/static_text.h"
#include "platform/tv/status_line.h"
#include "printing/print_feed.h"
#include "settings/shared_settings.h"
#include "shell/load_settings.h"

namespace {

// How often the idle step asks a printer that is not ready again: often enough that printing
// resumes at once when it comes back, seldom enough to cost nothing.
constexpr int kNotReadyPollMs = 250;
// Once the operator has closed "Printer not ready!!", it stays away this long while the fault
// lasts (the menu bar tells the state meanwhile), so the operator can work, switch printing off
// or quit. A fault that ends and comes back, or a new document, brings it at once.
constexpr int kReminderQuietMs = 30000;
// A printer that has not read as not ready for this long is over its fault. A target that
// takes one line and fails again (a command that ends after each line) is one fault.
constexpr std::int64_t kFaultOverMs = 3000;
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

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string LinesText(std::size_t lines) { return std::to_string(lines) + (lines == 1 ? " line" : " lines"); }

// A view that holds the keys now: a dialog or window run modally, or one being dragged.
bool Engaged(tv::TGroup& group) {
    for (tv::TView* view : group.children()) {
        if (view->getState(tv::sfModal) || view->getState(tv::sfDragging)) return true;
        if (auto* inner = dynamic_cast<tv::TGroup*>(view); inner != nullptr && Engaged(*inner)) return true;
    }
    return false;
}

}  // namespace

TRallyApp::TRallyApp(tv::TScreenBackend& screen, TRallyState& state, os::Printer& printer,
                     std::span<const TCommandRow> commands)
    : TApplication(screen),
      commands_(commands),
      state_(state),
      printer_(printer),
      reminderQuietMs_(kReminderQuietMs) {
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

// A ticket scanned at the desktop opens the sales desk with the item's line in its basket.
void TRallyApp::SellScannedItem(tv::TEvent& event) {
    const std::string number = *static_cast<const std::string*>(event.message.infoPtr);
    clearEvent(event);
    RefreshSettings(state_.settings);
    commands::SalesDesk(*this, state_, number);
    HoldTillPresence(state_.settings.config.FilePath);
}

// A number no row of the table holds, or one whose row leaves it to the framework, is left as
// the framework left it.
bool TRallyApp::RunCommand(std::uint16_t command) {
    // Tills started in one directory share the settings: each command works with the latest.
    RefreshSettings(state_.settings);
    const TCommandRow* row = FindCommand(commands_, command);
    if (row == nullptr || row->run == nullptr) return false;
    row->run(*this, state_);
    // The till's place on the register follows a new item file path at once.
    HoldTillPresence(state_.settings.config.FilePath);
    return true;
}

void TRallyApp::idle() {
    TApplication::idle();
    RefreshSettings(state_.settings);  // the feed uses UsePrinter and the margin of the moment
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
    const std::int64_t now = NowMs();
    // More lines queued than after the last feed: a document came, and the operator hears of
    // a fault at once. (Only the queue grows that way; the printer's count is not asked at
    // every line.)
    if (state_.printQueue.WaitingCount() > queuedSeen_) reminderClosedMs_ = -1;
    const FeedResult fed =
        PrintNextLine(state_.printQueue, state_.settings.config, state_.settings.printer, printer_);
    printerWaiting_ = fed == FeedResult::NotReady;
    printerBusy_ = fed == FeedResult::Busy;
    if (printerWaiting_) {
        lastNotReadyMs_ = now;
    } else if (fed == FeedResult::Nothing || now - lastNotReadyMs_ >= kFaultOverMs) {
        reminderClosedMs_ = -1;  // the fault is over: the next one is told at once
    }
    queuedSeen_ = state_.printQueue.WaitingCount();
    ShowPrinterNotice();
    // The reminder comes only at the desktop, after a wait for input in which no key came: it
    // never covers a dialog or an open menu, and a key already typed (a menu being opened)
    // goes first.
    const bool quietOver = reminderClosedMs_ < 0 || now - reminderClosedMs_ > reminderQuietMs_;
    if (printerWaiting_ && quietOver && waitedQuietly_ && !printerNotReadyShown_ && AtDesktop()) {
        waitedQuietly_ = false;
        putEvent(tv::TEvent::command(cmPrinterNotReady));
    }
}

// The printer's state at the menu bar's right end, while it is not ready.
void TRallyApp::ShowPrinterNotice() {
    auto* bar = dynamic_cast<TRallyMenuBar*>(menuBar);
    if (bar == nullptr) return;
    if (!printerWaiting_) {
        if (!bar->Notice().empty()) bar->SetNotice({});
        return;
    }
    bar->SetNotice("Printer not ready: " + LinesText(LinesToPrint()) + " waiting");
}

bool TRallyApp::AtDesktop() {
    if (menuBar != nullptr && (menuBar->isOpen() || menuBar->currentIndex() >= 0)) return false;
    return !Engaged(*this);
}

std::size_t TRallyApp::LinesToPrint() const {
    return state_.printQueue.WaitingCount() + printer_.HeldLines();
}

void TRallyApp::getEvent(tv::TEvent& event) {
    TApplication::getEvent(event);
    if (event.what != tv::evNothing) waitedQuietly_ = false;
}

// The loop asks this just before it waits for input. Block while nothing is due; feed a ready
// printer as fast as it takes lines, a busy one as soon as it may have room; ask a printer that
// is not ready a few times a second.
int TRallyApp::idleTimeoutMs() {
    mayRepostQuit_ = true;
    const int timeout = [&] {
        if (hasPendingEvents()) return 0;
        const bool printing = state_.printQueue.Waiting() || printer_.Holding();
        if (!printing || PrintingSwitchedOff(state_.settings.config)) return -1;
        if (printerWaiting_) return kNotReadyPollMs;
        return printerBusy_ ? kBusyPollMs : 0;
    }();
    // The idle step after a wait that ran out may remind the operator.
    waitedQuietly_ = timeout != 0;
    return timeout;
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

// Only what this till changed goes into the file: a setting another till changed since is
// kept as that till wrote it.
void TRallyApp::SaveAndExit() {
    if (!SaveConfigChange(state_.settings)) ShowMessage("Cannot Create KESBO.CFG");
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

void TRallyApp::AwayFromScreen(const std::function<void()>& away) {
    suspend();
    away();
    resume();
    redraw();
}

void TRallyApp::SetColours(const tv::TPalette& palette) {
    setAppPalette(palette);
    doneMemory();
    redraw();
}

std::unique_ptr<tv::TMenuBar> TRallyApp::initMenuBar(tv::TRect r) {
    r.b.y = r.a.y + 1;
    return std::make_unique<TRallyMenuBar>(r, MenuTreeOf(commands_));
}

std::unique_ptr<tv::TStatusLine> TRallyApp::initStatusLine(tv::TRect r) {
    r.a.y = r.b.y - 1;
    return std::make_unique<tv::TStatusLine>(r, StatusItemsOf(commands_));
}

// The operations, with the state each one needs.
void TRallyApp::ShowAbout() { commands::ShowAbout(*this); }
void TRallyApp::DosShell() { commands::DosShell(*this); }
void TRallyApp::ChangeColours() { commands::ChangeColours(*this); }
void TRallyApp::NewItem() { commands::NewItem(*this, state_); }
void TRallyApp::PrintItemTicket(std::string_view itemNumber, const ItemRecord& record) {
    commands::PrintItemTicket(state_.settings, state_.printQueue, itemNumber, record);
}
void TRallyApp::SellItem() { commands::SellItem(*this, state_); }
void TRallyApp::ReclaimItem() { commands::ReclaimItem(*this, state_); }
void TRallyApp::SalesDesk() { commands::SalesDesk(*this, state_); }
void TRallyApp::EditOrCheckItem() { commands::EditOrCheckItem(*this, state_); }
void TRallyApp::ShowSale(std::string_view itemNumber) { commands::ShowSale(*this, state_, itemNumber); }
void TRallyApp::ChangePassword() { commands::ChangePassword(*this, state_.settings); }
void TRallyApp::OpenItemListWindow() { commands::OpenItemListWindow(*this, state_); }
void TRallyApp::ShowAccounts() { commands::ShowAccounts(*this); }
void TRallyApp::ResetAccounts() { commands::ResetAccounts(*this, state_); }
void TRallyApp::Configure() { commands::Configure(*this, state_.settings); }
void TRallyApp::PrinterSetup() { commands::PrinterSetup(*this, state_.settings); }
void TRallyApp::PrinterConnection() { commands::PrinterConnection(*this, state_.settings); }
void TRallyApp::PrintQuestionnaire() {
    commands::PrintQuestionnaire(*this, state_.settings, state_.printQueue);
}

void TRallyApp::TileWindows() { commands::TileWindows(*this); }
void TRallyApp::CascadeWindows() { commands::CascadeWindows(*this); }

void TRallyApp::PrinterNotReady() {
    if (printerNotReadyShown_) return;
    printerNotReadyShown_ = true;
    // A print command's own word on the fault goes below, on a line of its own.
    const std::string error = printer_.LastError();
    ShowMessage(error.empty() ? "Printer not ready!!" : "Printer not ready!!\r\x03" + error);
    printerNotReadyShown_ = false;
    reminderClosedMs_ = NowMs();
}

// Empties the queue, and what the printer holds back, once the operator has agreed.
void TRallyApp::CancelPrinting() {
    const std::size_t lines = LinesToPrint();
    if (lines == 0) {
        ShowMessage("No lines to print.");
        return;
    }
    if (!AskYesNo(LinesText(lines) + " still to print. Cancel them?")) return;
    const std::size_t dropped = state_.printQueue.Clear() + printer_.DropHeld();
    queuedSeen_ = 0;
    ShowMessage("Printing cancelled: " + LinesText(dropped) + " dropped.");
}

// Lines still to print are lost at the end of the program: with printing on, the operator is
// asked first. With printing off they were not going to be printed this run anyway.
bool TRallyApp::MayExit() {
    if (PrintingSwitchedOff(state_.settings.config)) return true;
    const std::size_t lines = LinesToPrint();
    return lines == 0 || AskYesNo(LinesText(lines) + " still to print. Exit anyway?");
}

// A box like the message box with " ~Y~es " and " ~N~o "; No has the focus, so Enter and Esc
// both keep things as they are.
bool TRallyApp::AskYesNo(std::string_view text) {
    tv::TDialog box(tv::TRect(0, 0, 50, 10), " Confirm ");
    box.options |= tv::ofCentered;
    box.make<tv::TStaticText>(tv::TRect(1, 1, 49, 6),
                              CutText("\r\x03" + std::string(text), tv::TStaticText::maxTextLength));
    box.make<tv::TButton>(tv::TRect(12, 7, 24, 9), " ~Y~es ", tv::cmYes, tv::bfNormal);
    box.make<tv::TButton>(tv::TRect(26, 7, 38, 9), " ~N~o ", tv::cmNo, tv::bfDefault);
    return RunDialog(box) == tv::cmYes;
}
