/*
 * Reads the configuration for a companion program and says on the console why it could not.
 */
#include "companions/companion_config.h"

#include <string>

#include "common/file_helpers.h"
#include "platform/os/console.h"
#include "platform/os/text_file.h"

namespace companions {

bool ReadWholeConfig(TConfig& config, std::string_view program) {
    // Damage is asked about first, so a damaged file stops the program before `config` is touched.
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

}  // namespace companions
