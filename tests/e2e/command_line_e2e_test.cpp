// The command lines of the programs: each answers --help (and /?) and --version and stops at
// once; wiper and the installer, which read nothing else, refuse any other argument before
// they touch a file, and the main program answers before it reads or makes one. The installer
// finds the packaged disk beside itself, and only there.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

struct Program {
    std::string name;
    std::string path;
};

const std::vector<Program> kPrograms = {
    {"kesbo", KESBO_PROGRAM_KESBO},
    {"ledgr", KESBO_PROGRAM_LEDGR},
    {"wiper", KESBO_PROGRAM_WIPER},
    {"kesbo-install", KESBO_PROGRAM_KESBO_INSTALL},
};

// Runs `program args...` in `directory` (through the shell, for the cd); its output in *out.
int RunIn(const std::string& directory, const std::string& program, const std::string& args,
          std::string* out) {
    return e2e::RunProgram({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\" " + args, "sh", directory, program},
                           out);
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The version, then the copyright and the licence, as every program writes them.
std::string VersionText(const std::string& program) {
    return program + " (KESBO) " KESBO_VERSION
                     "\r\nCopyright (c) 2026 The KESBO authors\r\n"
                     "MIT License: free to use, copy, change and pass on; no warranty.\r\n"
                     "Full terms: LICENSE.TXT (Windows), /usr/share/doc/kesbo/copyright (Debian).\r\n";
}

// Every directory entry below `dir`, relative to it, sorted.
std::vector<std::string> EntriesBelow(const std::string& dir) {
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        left.push_back(fs::relative(entry.path(), dir).string());
    std::sort(left.begin(), left.end());
    return left;
}

// Each program answers in an empty directory and leaves it empty: the main program, which
// otherwise makes its three settings files first, too.
TEST(CommandLineE2E, EveryProgramAnswersHelpAndVersionAndMakesNothing) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        e2e::TempDir dir;
        std::string out;
        EXPECT_EQ(RunIn(dir.path(), program.path, "--version", &out), 0);
        EXPECT_EQ(out, VersionText(program.name));
        for (const char* help : {"--help", "-h", "'/?'"}) {
            EXPECT_EQ(RunIn(dir.path(), program.path, help, &out), 0) << help;
            const std::string usage = "Usage: " + program.name;
            EXPECT_TRUE(StartsWith(out, usage + " ") || StartsWith(out, usage + "\r\n"))
                << help << ": " << out;
        }
        EXPECT_TRUE(EntriesBelow(dir.path()).empty()) << "written in the directory it was asked in";
    }
}

// The main program reads no command line: a question anywhere on it is answered, anything
// else is passed over as before (kesbo --help x still answers, and makes nothing).
TEST(CommandLineE2E, TheMainProgramAnswersAQuestionWhereverItStands) {
    e2e::TempDir dir;
    std::string out;
    EXPECT_EQ(RunIn(dir.path(), KESBO_PROGRAM_KESBO, "KESBO.CFG --version --help", &out), 0);
    EXPECT_EQ(out, VersionText("kesbo"));
    EXPECT_EQ(RunIn(dir.path(), KESBO_PROGRAM_KESBO, "now --help", &out), 0);
    EXPECT_TRUE(StartsWith(out, "Usage: kesbo\r\n")) << out;
    EXPECT_NE(out.find("KESBO_PRINTER"), std::string::npos) << out;
    EXPECT_NE(out.find("DOCS/HANDBOOK.TXT"), std::string::npos) << out;
    EXPECT_TRUE(EntriesBelow(dir.path()).empty());
}

// A wipe never starts from a mistaken command line: a rally's files stay exactly where they
// were, and no archive is made.
TEST(CommandLineE2E, WiperAndTheInstallerRefuseOtherArgumentsAndTouchNothing) {
    struct Case {
        std::string label;
        std::string path;
        std::string args;
        std::string named;  // the argument the message names
    };
    const std::vector<Case> cases = {
        {"WIPER", KESBO_PROGRAM_WIPER, "--dry-run", "--dry-run"},
        {"WIPER", KESBO_PROGRAM_WIPER, "--help --version", "--version"},
        {"WIPER", KESBO_PROGRAM_WIPER, "--version now", "now"},
        {"INSTALL", KESBO_PROGRAM_KESBO_INSTALL, "'C:\\KESBO'", "C:\\KESBO"},
        {"INSTALL", KESBO_PROGRAM_KESBO_INSTALL, "-h -h", "-h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label + " " + c.args);
        e2e::TempDir dir;
        fs::create_directories(dir.file("DATA"));
        ASSERT_TRUE(e2e::WriteBytes(dir.file("KESBO.CFG"),
                                    "G3ABC\r\nDayton\r\nC:\\DATA\r\nsecret\r\n1\r\n10\r\n0.5\r\n10\r\n"));
        ASSERT_TRUE(e2e::WriteBytes(dir.file("ACCOUNTS.KES"), " 5.0000000000E+00\r\n 2.0000000000E+00\r\n"));
        ASSERT_TRUE(e2e::WriteBytes(dir.file("DATA/ITEM1.INF"), "Bring and Buy at Dayton\r\n"));

        std::string out;
        EXPECT_EQ(RunIn(dir.path(), c.path, c.args, &out), 1);
        EXPECT_TRUE(StartsWith(out, c.label + ": unknown argument " + c.named + ".\r\nUsage: ")) << out;

        EXPECT_EQ(EntriesBelow(dir.path()),
                  (std::vector<std::string>{"ACCOUNTS.KES", "DATA", "DATA/ITEM1.INF", "KESBO.CFG"}));
        EXPECT_EQ(e2e::ReadFileBytes(dir.file("ACCOUNTS.KES")), " 5.0000000000E+00\r\n 2.0000000000E+00\r\n");
    }
}

// The line of the usage that says where drives A and B are.
std::string DrivesLine(const std::string& installer) {
    std::string out;
    e2e::RunProgram({installer, "--help"}, &out);
    const auto at = out.find("Drives A and B:");
    return at == std::string::npos ? out : out.substr(at, out.find("\r\n", at) - at);
}

TEST(CommandLineE2E, TheInstallerTakesThePackagedDiskOnlyWhereOneLiesBesideIt) {
    // Built here and on the distribution disk, drives A and B stay the current directory.
    for (const char* installer : {KESBO_PROGRAM_KESBO_INSTALL, KESBO_DIST_DIR "/INSTALL.EXE"}) {
        EXPECT_EQ(DrivesLine(installer),
                  "Drives A and B: KESBO_DRIVE_A and KESBO_DRIVE_B, else the current directory.");
    }
    // Installed below a prefix, the disk is <prefix>/share/kesbo/dist, found from the program's
    // own place (a link to it counts as the program), and only when that directory is there.
    e2e::TempDir prefix;
    fs::create_directories(prefix.file("bin"));
    fs::copy_file(KESBO_PROGRAM_KESBO_INSTALL, prefix.file("bin/kesbo-install"));
    const std::string dist = (fs::path(prefix.file("bin")) / KESBO_PACKAGED_DIST).lexically_normal().string();
    EXPECT_EQ(dist, prefix.file("share/kesbo/dist"));
    EXPECT_EQ(DrivesLine(prefix.file("bin/kesbo-install")),
              "Drives A and B: KESBO_DRIVE_A and KESBO_DRIVE_B, else the current directory.");
    fs::create_directories(dist);
    fs::create_symlink("../../../bin/kesbo-install", dist + "/INSTALL.EXE");
    for (const std::string& installer : {prefix.file("bin/kesbo-install"), dist + "/INSTALL.EXE"}) {
        EXPECT_EQ(DrivesLine(installer),
                  "Drives A and B: KESBO_DRIVE_A and KESBO_DRIVE_B, else " + dist + ".");
    }
}

}  // namespace
