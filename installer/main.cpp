// kesbo-install (INSTALL.EXE on the distribution disk): copies KESBO from the disk in drive A
// or B to the hard disk and writes a first configuration. It reads no command line but --help
// and --version.
//
// Linux: drives A and B are the directory it is started in, as for every program here, unless
// KESBO_DRIVE_A or KESBO_DRIVE_B names another. Installed from the package, the program lies in
// <prefix>/bin and the disk's files in <prefix>/share/kesbo/dist, not where the operator stands:
// there an unset drive A or B is that directory, so the installer finds its disk from anywhere.
//
// Windows: the drive letters are real, but the disk comes as a zip unpacked into some folder,
// and INSTALL.EXE is started from there. So drive A is the folder INSTALL.EXE lies in unless
// KESBO_DRIVE_A names another; drive B stays the real drive B:.
#include <stdlib.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/command_line.h"
#include "installer/install_steps.h"
#include "platform/os/cp437.h"

namespace {

#ifndef _WIN32
// The packaged distribution directory, found beside the program itself (so a package unpacked
// under another root works as well as one installed under /usr); nullopt when there is none,
// as in a build tree or on a distribution disk.
std::optional<std::string> DiskFolder() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    const auto dist = (program.parent_path() / KESBO_PACKAGED_DIST).lexically_normal();
    if (!std::filesystem::is_directory(dist, error)) return std::nullopt;
    return dist.string();
}

// Only where the operator has not named a drive: the last argument 0 keeps a set one.
void UseAsDisk(const std::string& dist) {
    ::setenv("KESBO_DRIVE_A", dist.c_str(), 0);
    ::setenv("KESBO_DRIVE_B", dist.c_str(), 0);
}

std::string DrivesHelp(const std::optional<std::string>& dist) {
    return "  Drives A and B: KESBO_DRIVE_A and KESBO_DRIVE_B, else " +
           (dist ? os::Utf8ToCp437(*dist).value_or("?") : std::string("the current directory")) + ".\r\n";
}
#else
// The folder INSTALL.EXE lies in, in UTF-8; nullopt when Windows cannot say.
std::optional<std::string> DiskFolder() {
    std::wstring name(MAX_PATH, L'\0');
    while (true) {
        const DWORD length = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) return std::nullopt;
        if (length < name.size()) break;
        name.resize(name.size() * 2);
    }
    const std::u8string folder = std::filesystem::path(name.c_str()).parent_path().u8string();
    return std::string(folder.begin(), folder.end());
}

// KESBO_DRIVE_A holds a DOS path, in code page 437, as the drive mapping reads it. A folder
// whose name has no code page 437 form is left alone: drive A is then the real A:.
void UseAsDisk(const std::string& folder) {
    if (const auto dos = os::Utf8ToCp437(folder)) ::setenv("KESBO_DRIVE_A", dos->c_str(), 0);
}

std::string DrivesHelp(const std::optional<std::string>& folder) {
    return "  Drive A: KESBO_DRIVE_A, else the folder INSTALL.EXE lies in" +
           (folder ? "\r\n  (" + os::Utf8ToCp437(*folder).value_or("?") + ")" : std::string()) +
           ".\r\n"
           "  Drive B: KESBO_DRIVE_B, else drive B: itself.\r\n";
}
#endif

std::string Usage(const std::optional<std::string>& dist) {
    return "Usage: kesbo-install\r\n"
           "  Installs KESBO from the distribution disk in drive A or B into the\r\n"
           "  directory you name (with DATA and DOCS below it) and writes a first\r\n"
           "  KESBO.CFG there.\r\n" +
           DrivesHelp(dist) +
           "  --help, /?  this text\r\n"
           "  --version   the version and the licence\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    const auto dist = DiskFolder();
    if (const auto answered = AnswerCommandLine({argv + 1, argv + argc}, "INSTALL", "kesbo-install",
                                                KESBO_VERSION, Usage(dist)))
        return *answered;
    if (dist) UseAsDisk(*dist);
    return installer::RunInstaller(installer::SystemConsole());
}
