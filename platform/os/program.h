// Starting a child program and waiting for it.
#pragma once
#include <string>
#include <string_view>

namespace os {

// Starts the program (host path) with the command tail split at blanks, in the current
// directory with our environment, and waits. 0 when it started and ran (its exit code is not
// read); otherwise the DOS number: 2 not found, 3 path not found, 5 access denied or not
// executable, 8 not enough memory, 11 bad format.
int RunProgram(std::string_view hostPath, std::string_view tail);

// COMSPEC, else SHELL, else /bin/sh.
std::string CommandInterpreter();

// Runs CommandInterpreter() with no arguments in the current directory and waits; the same
// result numbers as RunProgram.
int RunCommandInterpreter();

}  // namespace os
