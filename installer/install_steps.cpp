/*
 * Installs the program from a text console: it makes the directory tree, copies the distribution
 * from drive A or B, runs two self-expanding archives and writes the first configuration file.
 * RunInstaller takes these steps in a fixed order, as each needs what earlier ones left on disk.
 * Input and delays come through InstallerConsole, while output goes straight to the system
 * console. The directory is kept in two forms, anchored for file work and as typed for the
 * configuration. A directory error is fatal, a failed copy or configuration write returns
 * kInstallFailed, and a failed archive is only reported.
 */
#include "installer/install_steps.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/file_helpers.h"
#include "platform/os/console.h"
#include "platform/os/cp437.h"
#include "platform/os/dos_path.h"
#include "platform/os/fatal.h"
#include "settings/default_password.h"
#include "settings/password.h"
#include "settings/settings.h"

namespace installer {
namespace con = os::console;

namespace {

constexpr std::size_t kAnswerLength = 126;
constexpr char kPound = '\x9C';
constexpr int kPathNotFound = 3;  // the DOS number for a directory that cannot be found

std::string Joined(std::string_view a, std::string_view b) {
    std::string s(a);
    s += b;
    return s;
}

std::string CurrentDirectory() {
    // A path that does not fit in 4096 bytes with its terminator makes getcwd fail, which ends the
    // run.
    std::string buffer(4096, '\0');
    if (getcwd(buffer.data(), buffer.size()) == nullptr)
        os::FatalFileError(os::DosErrorFromErrno(errno), "the current directory");
    // getcwd ends the path with a NUL; cutting there drops the unused rest of the buffer, which
    // would otherwise stay part of the string.
    buffer.resize(buffer.find('\0'));
    return buffer;
}

// A directory the run cannot do without; failing to make it current ends the run.
void MakeCurrent(std::string_view directory) {
    int error = 0;
    if (!os::ChangeDirectory(directory, error)) os::FatalFileError(error, directory);
}

void WriteInColour(int colour, std::string_view line) {
    con::SetColour(colour);
    con::WriteLine(line);
}

int UpperCase(int key) { return (key >= 'a' && key <= 'z') ? key - 'a' + 'A' : key; }

}  // namespace

InstallerConsole SystemConsole() {
    return InstallerConsole{
        [] { return con::ReadLine(kAnswerLength); },
        [] { return con::ReadKey(); },
        [](int milliseconds) { con::Delay(milliseconds); },
    };
}

// Makes a relative answer independent of the current directory, which ExpandArchive changes before
// the second archive and KESBO.CFG are reached. With /home/me current, a host path of KESBO
// becomes /home/me/KESBO.
std::string AnchoredDirectory(std::string_view typedDirectory) {
    // An empty answer names no directory; it stays empty so that creating it fails as such.
    if (typedDirectory.empty()) return {};
    std::string host = os::HostPath(typedDirectory);
    // Rooted already: "/..." on either host, and on Windows also "C:/..." and "C:..." (which
    // Windows takes relative to drive C's own current directory).
    const std::filesystem::path path(host);
    if (path.has_root_directory() || path.has_root_name()) return host;
    return CurrentDirectory() + "/" + host;
}

// Makes the directory itself first, since DATA and DOCS lie inside it. Returns 0 or a DOS error
// number; after a failure, directories already made stay, and created tells how many there were.
int MakeInstallDirectories(std::string_view directory, int& created) {
    created = 0;
    // An empty answer names no directory. Taken as it stands, its "\DATA" would be the root's.
    if (directory.empty()) return kPathNotFound;
    for (std::string_view below :
         {std::string_view{}, std::string_view{"\\DATA"}, std::string_view{"\\DOCS"}}) {
        const std::string path = Joined(directory, below);
        // What exists already is passed over and not counted, so installing again over an earlier
        // installation gets through with created at 0.
        if (FileExists(path)) continue;
        int error = 0;
        // A failure that came without a number still returns nonzero, or the caller would take it
        // for success.
        if (!os::MakeDirectory(path, error)) return error != 0 ? error : 5;
        ++created;
    }
    return 0;
}

std::optional<char> AskSourceDrive(const InstallerConsole& console) {
    for (;;) {
        con::Write("SOURCE DRIVE (A/B):");
        const int key = console.readKey();
        // A negative key means no more input will come. It must be tested before the cast to char,
        // and leaving here keeps the loop from asking forever.
        if (key < 0) {
            con::WriteLine();
            return std::nullopt;
        }
        const char shown = static_cast<char>(UpperCase(key));
        con::WriteLine(std::string(1, shown));
        if (shown == 'A' || shown == 'B') return shown;
    }
}

// Works through kCopyTable in order and stops at the first file that fails, leaving those already
// copied in place. The result is 0 or CopyFile's code; failure may be null and is written only
// when a copy fails.
int CopyDistribution(char drive, std::string_view directory, CopyFailure* failure) {
    for (const CopyStep& step : kCopyTable) {
        WriteInColour(kYellow, step.screenLine);
        const std::string source = std::string(1, drive) + std::string(step.source);
        const std::string target = Joined(directory, step.target);
        int error = 0;
        const int result = CopyFile(source, target, &error);
        if (result == kCopyDone) continue;
        if (failure != nullptr) *failure = CopyFailure{source, target, result, error};
        return result;
    }
    return 0;
}

namespace {

// Here error is an errno value, not a DOS number as in MakeInstallDirectories. The fallback text
// serves both when error is 0 and when the system's message has no code page 437 form.
std::string Reason(int error, const char* otherwise) {
    return error != 0 ? os::Utf8ToCp437(std::strerror(error)).value_or(otherwise) : otherwise;
}

// The file the line names, as the operator must look for it where it is not the DOS name.
std::string WhereItIs(const std::string& dosPath) {
    // A host path that code page 437 cannot show becomes "?", which differs from the DOS path, so
    // the extra line still appears.
    const std::string host = os::Utf8ToCp437(os::HostPath(dosPath)).value_or("?");
    return SameTextIgnoringCase(host, dosPath) ? std::string() : "\r\n  " + dosPath + " is " + host;
}

}  // namespace

std::string CopyFailureLine(const CopyFailure& failure) {
    switch (failure.result) {
        case kCopySameFile:
            return failure.target + " is " + failure.source + " itself: install to another directory." +
                   WhereItIs(failure.source);
        case kCopyNoSource:
            return "Cannot read " + failure.source + ": " + Reason(failure.error, "not found") + "." +
                   WhereItIs(failure.source);
        case kCopyNoTarget:
            return "Cannot create " + failure.target + ": " + Reason(failure.error, "refused") + "." +
                   WhereItIs(failure.target);
        case kCopyTargetFull:
            return "Cannot write all of " + failure.target + ": the disk is full." +
                   WhereItIs(failure.target);
        // Any other result names the source alone, without a reason.
        default: return "Cannot copy " + failure.source + "." + WhereItIs(failure.source);
    }
}

// Gives the command for the host's own shell, quoted so that a path with spaces stays one
// argument.
std::string ChangeDirectoryLine(std::string_view directory) {
    const std::string host = os::Utf8ToCp437(os::HostPath(directory)).value_or(std::string(directory));
#ifdef _WIN32
    // /d changes the drive too; Windows takes "/" but the operator reads "\".
    std::string shown = host;
    for (char& c : shown) {
        if (c == '/') c = '\\';
    }
    return "First change to the installation folder:\r\n  cd /d \"" + shown + "\"";
#else
    return "First change to the installation directory:\r\n  cd '" + host + "'";
#endif
}

bool ExpandArchive(std::string_view directory, std::string_view program, std::string_view name) {
    // The archive fills the directory it is started in, so this must come before RunProgram. The
    // change outlasts the call.
    MakeCurrent(directory);
    // The archive writes to the same screen; what we wrote must be there before it.
    con::Flush();
    if (RunProgram(program, "") == 0) return true;
    WriteInColour(kYellow, Joined("Cannot expand ", name));
    return false;
}

// These are fixed texts, not read from the TConfig, so a changed default does not show here by
// itself.
std::array<std::string, 5> SummaryLines() {
    return {
        " Commission Percentage set to 10% ",
        std::string(" Commission Break set to ") + kPound + "10 ",
        " Password set to the default password ",
        std::string(" Charge per item set to ") + kPound + "0.50 ",
        " Use Printer = No ",
    };
}

TConfig FirstConfig(std::string_view organiser, std::string_view rally, std::string_view typedDirectory,
                    std::string_view storedPassword) {
    TConfig config = DefaultConfig(std::string(storedPassword));
    config.OrganiserName = organiser;
    config.RallyName = rally;
    // Uses the answer as typed, not the anchored path: C:\KESBO gives C:\KESBO\DATA, and a
    // relative answer stays relative.
    config.FilePath = Joined(typedDirectory, "\\DATA");
    return config;
}

bool WriteConfigFile(std::string_view directory, const TConfig& config) {
    return SaveConfigAs(Joined(directory, "\\KESBO.CFG"), config);
}

// Returns 0 when finished, and also when input ends at the drive question; by then the directories
// exist but no file has been copied.
int RunInstaller(const InstallerConsole& console) {
    con::ClearScreen();
    WriteInColour(kLightBlue, "KESBO, Installation Program");
    con::WriteLine();

    con::SetColour(kWhite);
    con::Write("DIRECTORY TO INSTALL TO (e.g. C:\\KESBO):");
    const std::string typedDirectory = console.readLine();
    const std::string directory = AnchoredDirectory(typedDirectory);

    int created = 0;
    if (const int error = MakeInstallDirectories(directory, created); error != 0)
        os::FatalFileError(error, directory);

    con::WriteLine();
    const std::optional<char> drive = AskSourceDrive(console);
    if (!drive) return 0;  // the keyboard has gone: nothing was copied

    WriteInColour(kYellow, "Installing KESBO");
    CopyFailure failure;
    if (CopyDistribution(*drive, directory, &failure) != 0) {
        WriteInColour(kYellow, "ERROR Try install again!");
        con::WriteLine(CopyFailureLine(failure));
        con::Flush();
        return kInstallFailed;
    }
    console.delay(500);

    // The results are not used: after a failed archive the yellow line stands on the screen and
    // the installation goes on.
    ExpandArchive(Joined(directory, "\\DOCS"), Joined(directory, "\\DOCS\\HANDBK.EXE"), "HANDBK.EXE");
    ExpandArchive(Joined(directory, "\\DATA"), Joined(directory, "\\DATA\\SAMPLS.EXE"), "SAMPLS.EXE");

    WriteInColour(kLightGreen, "Creating Configuration File");
    con::Write("Organisers Name: ");
    const std::string organiser = console.readLine();
    con::Write("Rally Name: ");
    const std::string rally = console.readLine();
    for (const std::string& line : SummaryLines()) con::WriteLine(line);
    con::WriteLine();
    WriteInColour(kWhite, " Use Configure to change these settings");

    const TConfig config = FirstConfig(organiser, rally, typedDirectory, StorePassword(DefaultPassword()));
    if (!WriteConfigFile(directory, config)) {
        WriteInColour(kYellow, "MAJOR ERROR: Cannot create KESBO.CFG!");
        con::Flush();
        return kInstallFailed;
    }

    WriteInColour(kWhite, "Finished..");
    // Waits for a line, whose text is dropped, so the operator can read the screen before it is
    // cleared.
    console.readLine();

    con::SetColour(kLightGrey, kBlack);
    con::ClearScreen();
    // The last archive left DATA current. This moves only the installer's own process; the shell
    // that started it stays where it was, hence the cd line printed next.
    MakeCurrent(directory);
    con::WriteLine(ChangeDirectoryLine(directory));
    con::WriteLine("Type KESBO to begin.");
    con::Flush();
    return 0;
}

}  // namespace installer
