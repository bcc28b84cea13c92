#include "companions/companion_config.h"

#include <string>

#include "common/file_helpers.h"
#include "items/till_session.h"
#include "items/till_state.h"
#include "platform/os/console.h"
#include "platform/os/file_lock.h"
#include "platform/os/text_file.h"

namespace companions {

bool ReadWholeConfig(TConfig& config, std::string_view program) {
    if (const auto damage = ConfigFileDamage()) {
        os::console::WriteLine("KESBO.CFG is damaged: " + *damage + ", so nothing was done.");
        return false;
    }
    if (!ReadConfigFile(config)) {
        os::console::WriteLine("Cannot open KESBO.CFG: run " + std::string(program) +
                               " in the installation directory.");
        return false;
    }
    return true;
}

bool SettleStoppedOperations(std::string_view filePath, std::string_view program, bool lockHeld) {
    TillState till = CompanionTill(program);
    till.tell = [](const std::string& text) { os::console::WriteLine(text); };
    SessionGate gate = SessionGate::Go;
    if (RecoverStoppedOperations(till, filePath, &gate, lockHeld) || gate == SessionGate::NoJournal)
        return true;
    switch (gate) {
        case SessionGate::Busy:
            os::console::WriteLine("The item files are in use at a till: try again when it has finished.");
            break;
        case SessionGate::Refused:
            os::console::WriteLine("Cannot lock the item files: " + os::LastLockRefusal() +
                                   ", so nothing was done.");
            break;
        default:
            os::console::WriteLine(
                "Cannot lock the item files: this disk keeps no locks, so nothing was done.");
    }
    return false;
}

}  // namespace companions
