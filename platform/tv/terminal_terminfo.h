// Strings of the current terminal's terminfo entry (ncurses must have set up the terminal).
// Kept apart because <term.h> defines macros with everyday names (lines, columns, bell ...).
#pragma once
#include <string>
#include <vector>

#include "platform/tv/keys.h"

namespace tv {

// The capability's string with any delay padding ("$<5>") removed; empty when the entry has none.
std::string terminfoString(const char* capability);

struct TTerminfoKey {
    std::string bytes;
    TKey code;
    std::uint8_t modifiers;
};

// The key sequences the entry names (function keys with their Shift/Ctrl/Alt numbers, and the
// modified cursor and editing keys kUP3 ...), for the keys the terminal may send in its own way.
std::vector<TTerminfoKey> terminfoKeys();

}  // namespace tv
