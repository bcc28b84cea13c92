// KESBO.CFG as the companion programs take it: they settle or archive a whole event on its
// strength, so a file that cannot be opened or is damaged (lines lost or cut short: its item
// path, password or money settings would be read wrong) stops them before they do anything.
#pragma once
#include <string_view>

#include "settings/config.h"

namespace companions {

// Reads KESBO.CFG into config; false, after saying why on the console, when it cannot be opened
// or is damaged (ConfigFileDamage: lines missing or cut short), as the main program refuses
// it. `program` names the program in the message ("LEDGR").
bool ReadWholeConfig(TConfig& config, std::string_view program);

}  // namespace companions
