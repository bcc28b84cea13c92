// The application object: start, the command router, the idle printer feed, the message box and
// what commands need of it (TCommandHost). What each command number does is a row of the command
// table (shell/command_table.h); the members named for commands run the same functions, so a
// test can start an operation directly. Each operation is one straight sequence of steps around
// one modal dialog; its file and money work is a plain function in the subsystem that owns it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/printer.h"
#include "platform/tv/menu.h"
#include "platform/tv/program.h"
#include "shell/command_host.h"
#include "shell/command_table.h"
#include "shell/commands.h"
#include "shell/menus.h"
#include "shell/rally_state.h"

namespace tv {
class TDialog;
}  // namespace tv

// The application: it routes each command number to the handler of its row. The operations
// are plain functions (shell/commands.h); its members of the same names call them with the state
// each one needs.
class TRallyApp : public tv::TApplication, public TCommandHost {
public:
    // `commands` (the program's own table unless a test gives another) must outlive the
    // application.
    TRallyApp(tv::TScreenBackend& screen, TRallyState& state, os::Printer& printer,
              std::span<const TCommandRow> commands = RallyCommands());
    ~TRallyApp() override;

    void handleEvent(tv::TEvent& event) override;
    void getEvent(tv::TEvent& event) override;
    void idle() override;
    // A barcode scanner's burst: digits and Enter, each within this many milliseconds of the
    // one before, faster than any hand types.
    int keyBurstGapMs() const override { return 30; }
    int idleTimeoutMs() override;
    void outOfMemory() override;
    void SaveAndExit() override;

    TRallyState& State() { return state_; }
    os::Printer& Printer() { return printer_; }

    // Services every operation uses.
    void ShowMessage(std::string_view text) override;
    void ErrorBeep();
    std::uint16_t RunDialog(tv::TDialog& dialog) override;
    void RefuseWithTones(int tones, std::chrono::milliseconds pause = std::chrono::milliseconds(0)) override;
    tv::TDeskTop& Desktop() override { return *deskTop; }
    void AwayFromScreen(const std::function<void()>& away) override;
    const tv::TPalette& Colours() const override { return appPalette(); }
    void SetColours(const tv::TPalette& palette) override;
    void SetToneForTesting(std::function<void()> tone) { tone_ = std::move(tone); }
    // What ends the program after SaveAndExit has saved and cleared the screen: by default the
    // terminal is given back and the process exits. Tests put a hook here.
    void SetExitForTesting(std::function<void(int)> exitProgram) { exit_ = std::move(exitProgram); }
    // How long a closed "Printer not ready!!" stays away while the fault lasts; tests that
    // cannot wait the whole time shorten it.
    void SetReminderQuietForTesting(int ms) { reminderQuietMs_ = ms; }

    // Window menu and printer.
    void TileWindows();
    void CascadeWindows();
    void SellScannedItem(tv::TEvent& event);
    void PrinterNotReady() override;
    void CancelPrinting() override;
    bool MayExit() override;
    // The lines queued or held by the printer that no target has taken yet.
    std::size_t LinesToPrint() const;

    // First menu (shell_commands.cpp).
    void ShowAbout();
    void DosShell();
    void ChangeColours();

    // Items (item_commands.cpp).
    void NewItem();
    // The two-part ticket of the item `record` (as just registered or edited) under its number.
    void PrintItemTicket(std::string_view itemNumber, const ItemRecord& record);
    void SellItem();
    void ReclaimItem();
    void SalesDesk();

    // Looking items up and the password (lookup_commands.cpp).
    void EditOrCheckItem();
    void ShowSale(std::string_view itemNumber);
    void ChangePassword();

    // Item list windows and the accounts (list_commands.cpp).
    void OpenItemListWindow();
    void ShowAccounts();
    void ResetAccounts();

    // Settings and the questionnaire (settings_commands.cpp).
    void Configure();
    void PrinterSetup();
    void PrinterConnection();
    void PrintQuestionnaire();

protected:
    std::unique_ptr<tv::TStatusLine> initStatusLine(tv::TRect r) override;
    std::unique_ptr<tv::TMenuBar> initMenuBar(tv::TRect r) override;

private:
    bool RunCommand(std::uint16_t command);
    void FeedPrinter();
    void ShowPrinterNotice();
    bool AtDesktop();
    bool AskYesNo(std::string_view text);
    void ClearWholeScreen();

    std::span<const TCommandRow> commands_;
    TRallyState& state_;
    os::Printer& printer_;
    std::function<void()> tone_;
    std::function<void(int)> exit_;
    bool outOfMemoryShown_ = false;
    bool mayRepostQuit_ = false;         // no quit posted since the last wait for input
    bool printerNotReadyShown_ = false;  // its box is open
    bool waitedQuietly_ = false;         // the loop has just waited for input and none came
    bool printerWaiting_ = false;        // the last feed found the printer not ready
    bool printerBusy_ = false;           // the last feed found no room for the line yet
    int reminderQuietMs_;
    std::int64_t reminderClosedMs_ = -1;  // the operator closed the reminder of this fault then
    std::int64_t lastNotReadyMs_ = -1;    // the feed last found the printer not ready then
    std::size_t queuedSeen_ = 0;          // lines queued after the last feed
};
