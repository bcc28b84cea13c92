// The steps of the installation run, as plain functions so that each can be tried on a
// temporary directory without a terminal. RunInstaller strings them together in order.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "settings/config.h"

namespace installer {

// Text colours of the PC console.
inline constexpr int kLightGrey = 7;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;
inline constexpr int kBlack = 0;

// One file of the distribution disk, in the order of copying. The source is the drive letter
// followed by `source`; the target is the installation directory followed by `target`.
struct CopyStep {
    std::string_view screenLine;
    std::string_view source;
    std::string_view target;
};

inline constexpr std::array<CopyStep, 6> kCopyTable{{
    {"Copying KESBO.EXE", ":\\KESBO.EXE", "\\KESBO.EXE"},
    {"Copying HANDBK.EXE", ":\\HANDBK.EXE", "\\DOCS\\HANDBK.EXE"},
    {"Copying WIPER.EXE", ":\\WIPER.EXE", "\\WIPER.EXE"},
    {"Copying SAMPLS.EXE", ":\\SAMPLS.EXE", "\\DATA\\SAMPLS.EXE"},
    {"Copying LEDGR.EXE", ":\\LEDGR.EXE", "\\LEDGR.EXE"},
    {"Copying FEEDBACK.FRM", ":\\FEEDBACK.FRM", "\\DATA\\FEEDBACK.FRM"},
}};

// Where the answers come from. The program uses the keyboard (SystemConsole); tests give
// scripted answers. Output always goes through os::console.
struct InstallerConsole {
    std::function<std::string()> readLine;  // one answer line, at most 126 characters
    std::function<int()> readKey;           // one key, no echo; an extended key as 0, then its
                                            // scan code; -1 when no more input can come
    std::function<void(int)> delay;         // a pause in milliseconds
};
InstallerConsole SystemConsole();

// The directory the installation works in, as a path that stays valid when the current
// directory changes: a relative answer is taken relative to the directory the installer was
// started in. The answer itself is still what goes into the configuration.
std::string AnchoredDirectory(std::string_view typedDirectory);

// Creates the installation directory, then its DATA, then its DOCS, each only when no entry of
// that name is there (a file of that name counts as present). Gives 0, or the error number of
// the creation that failed (nothing after it is tried). `created` counts what was made.
int MakeInstallDirectories(std::string_view directory, int& created);

// Asks "SOURCE DRIVE (A/B):" until the key is A or B (a lower-case letter counts as its
// capital), writing each key and ending its line. nullopt when the input has ended.
std::optional<char> AskSourceDrive(const InstallerConsole& console);

// Which copy failed and why, for the line that follows "ERROR Try install again!".
struct CopyFailure {
    std::string source;  // DOS paths, as the copy table forms them
    std::string target;
    int result = 0;  // the CopyFile result
    int error = 0;   // the system's error number of the open that failed, or 0
};
// Copies the six files of the table, each below its screen line. The failing step's CopyFile
// result, or 0 when all six were copied; `failure`, when given, then says which and why.
int CopyDistribution(char drive, std::string_view directory, CopyFailure* failure = nullptr);

// The line naming the file of a failed copy and the reason: "Cannot read A:\LEDGR.EXE
// (/usr/share/kesbo/dist/LEDGR.EXE): Permission denied." (the host path only where it differs).
std::string CopyFailureLine(const CopyFailure& failure);

// The exit code of an installation that did not finish: the operator, a script or a package
// test can tell it from one that did.
inline constexpr int kInstallFailed = 1;

// The two lines before "Type KESBO to begin.": the command that changes to the installation
// directory, which the installer cannot leave current for the shell that started it.
std::string ChangeDirectoryLine(std::string_view directory);

// Makes `directory` current and starts `program` with the empty command tail; writes
// "Cannot expand <name>" when it cannot be started. A directory that cannot be made current is
// a fatal error. True when the program ran.
bool ExpandArchive(std::string_view directory, std::string_view program, std::string_view name);

// The summary of the first settings, one line each; it never shows the password.
std::array<std::string, 5> SummaryLines();

// The first configuration: the answers, the item file directory `typedDirectory` (the answer
// as typed) + "\DATA", the stored password, and the program's own defaults for the rest.
TConfig FirstConfig(std::string_view organiser, std::string_view rally, std::string_view typedDirectory,
                    std::string_view storedPassword);

// Writes it, through the settings' own writer, to directory + "\KESBO.CFG"; false when the
// file cannot be created.
bool WriteConfigFile(std::string_view directory, const TConfig& config);

// The whole run. Gives the exit code: 0 when the stall is set up, kInstallFailed when a copy
// or the configuration file failed (after saying which file and why).
int RunInstaller(const InstallerConsole& console);

}  // namespace installer
