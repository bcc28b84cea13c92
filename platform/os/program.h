// Starting a child program and waiting for it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace os {

// Our environment as a child program gets it: without the settings that hold secrets
// (KESBO_DEFAULT_PASSWORD), one "NAME=value" text each.
std::vector<std::string> ChildEnvironment();

// No core file and no debugger attaching as the same user: memory may hold a typed password.
void ForbidCoreDumps();

// Starts the program (host path) with the command tail split at blanks, in the current
// directory with ChildEnvironment(), and waits. 0 when it started and ran (its exit code is not
// read); otherwise the DOS number: 2 not found, 3 path not found, 5 access denied or not
// executable, 8 not enough memory, 11 bad format.
int RunProgram(std::string_view hostPath, std::string_view tail);

// COMSPEC, else SHELL, else /bin/sh.
std::string CommandInterpreter();

// Runs CommandInterpreter() in the current directory with ChildEnvironment() and waits; the
// same result numbers as RunProgram. With bash, dash or sh as the shell (named by COMSPEC or not), the
// shell also reads a private start-up file (after the user's own) in which EXIT, in any mix of
// letter case, ends it as exit does; another interpreter runs with no arguments, as it stands.
// The start-up file goes below TMPDIR, or /tmp, /var/tmp or /dev/shm when that cannot take it.
int RunCommandInterpreter();

}  // namespace os
