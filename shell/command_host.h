// What a command of the menus needs of the application, and no more: to run its dialog, to show
// a message, to refuse with tones. TRallyApp is the implementation; each command is a plain
// function of this and of the state it works on (shell/commands.h), so the application object
// is a router from command numbers to those functions.
#pragma once
#include <chrono>
#include <cstdint>
#include <string_view>

namespace tv {
class TDialog;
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

protected:
    ~TCommandHost() = default;
};
