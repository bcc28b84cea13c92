// What a command needs of the application, and no more: to run its dialog, to show a message,
// to refuse with tones, the desktop its windows open on, the screen and colours, and the
// application's own work on the printer and the end of the program. TRallyApp is the
// implementation; each command is a plain function of this and of the state it works on
// (shell/commands.h), so the application object is a router from command numbers to those
// functions through the command table (shell/command_table.h).
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>

namespace tv {
class TDeskTop;
class TDialog;
class TPalette;
}  // namespace tv

class TCommandHost {
public:
    // Runs a dialog modally over the desktop; the command that ended it (cmCancel when it could
    // not be run).
    virtual std::uint16_t RunDialog(tv::TDialog& dialog) = 0;
    // The message box: the text centred, an OK button.
    virtual void ShowMessage(std::string_view text) = 0;
    // A refusal the operator hears: the screen is brought up to date first (a dialog or box
    // just closed has gone), then `tones` error tones sound, `pause` apart.
    virtual void RefuseWithTones(int tones,
                                 std::chrono::milliseconds pause = std::chrono::milliseconds(0)) = 0;
    // The desktop, where the windows of the commands open.
    virtual tv::TDeskTop& Desktop() = 0;
    // Gives the terminal up while `away` runs (nothing of the program runs meanwhile) and takes
    // it back, everything drawn again.
    virtual void AwayFromScreen(const std::function<void()>& away) = 0;
    // The colours of the whole program; setting them draws everything again.
    virtual const tv::TPalette& Colours() const = 0;
    virtual void SetColours(const tv::TPalette& palette) = 0;
    // The box that says the printer is not ready, once however often it is asked for.
    virtual void PrinterNotReady() = 0;
    // Empties the queue, and what the printer holds back, once the operator has agreed.
    virtual void CancelPrinting() = 0;
    // Whether the program may end now: lines still to print are lost at the end, so with
    // printing on the operator is asked first.
    virtual bool MayExit() = 0;
    // Saves the configuration and ends the program.
    virtual void SaveAndExit() = 0;

protected:
    ~TCommandHost() = default;
};
