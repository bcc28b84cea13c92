// KESBO.CFG as the companion programs take it: they settle or archive a whole event on its
// strength, so a file that cannot be opened or has lost lines (a damaged file: its item path,
// password or money settings would be read as empty) stops them before they do anything.
#pragma once
#include <string_view>

#include "settings/config.h"

namespace companions {

// The lines KESBO.CFG always holds: the names, the item path, the password, the printer use
// and the three money settings.
inline constexpr int kConfigLines = 8;

// The number of lines of KESBO.CFG (at most kConfigLines are counted); -1 when it cannot be
// opened.
int CountConfigLines();

// Reads KESBO.CFG into config; false, after saying why on the console, when it cannot be opened
// or holds fewer than its eight lines. `program` names the program in the message ("LEDGR").
bool ReadWholeConfig(TConfig& config, std::string_view program);

// Finishes or undoes what a till stopped half-way in the item directory (items/till_session.h)
// before the program reads it, saying each on the console. False, after saying so, when a till
// holds the item files' lock the whole wait.
bool SettleStoppedOperations(std::string_view filePath, std::string_view program);

}  // namespace companions
