// Settings files cut short, as a crash or a full disk leaves them, in the real programs: kesbo
// ends its start with a word, LEDGR and WIPER refuse the same KESBO.CFG, and every file stays
// byte for byte as it was.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

// Every entry of the directory with its bytes ("" for anything but a plain file).
std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> entries;
    for (const auto& e : fs::directory_iterator(dir))
        entries[e.path().filename()] = e2e::ReadFileBytes(e.path()).value_or("");
    return entries;
}

// The settings files as the program itself writes them: a first start in an empty directory,
// ended with Alt-X.
::testing::AssertionResult RealSettings(std::string& config, std::string& printer) {
    shell_e2e::KesboRun first(std::map<std::string, std::string>{{"KESBO_DEFAULT_PASSWORD", "Stall Pass"}});
    if (auto started = first.StartPastAbout(); !started) return started;
    if (auto ended = shell_e2e::ExitWithZero(first.tmux); !ended) return ended;
    config = first.File("KESBO.CFG").value_or("");
    printer = first.File("PRINTER.CFG").value_or("");
    if (shell_e2e::CrLfLines(config).size() != 8 || shell_e2e::CrLfLines(printer).size() != 2)
        return ::testing::AssertionFailure() << "the first start wrote " << config << printer;
    return ::testing::AssertionSuccess();
}

// Cuts of a real file: 0 bytes, the middle of every line, and the last line without its LF.
std::vector<std::string> Cuts(const std::string& whole) {
    std::vector<std::string> cuts{""};
    for (std::size_t start = 0, end; (end = whole.find("\r\n", start)) != std::string::npos; start = end + 2)
        cuts.push_back(whole.substr(0, start + (end - start + 1) / 2));
    cuts.push_back(whole.substr(0, whole.size() - 1));
    return cuts;
}

struct Ended {
    int status = -1;
    std::string screen;
};

Ended RunToEnd(const std::string& program, const std::string& dir) {
    e2e::TmuxSession tmux;
    Ended ended;
    EXPECT_TRUE(tmux.start("exec '" + program + "'", dir, {}, 100, 40));
    EXPECT_TRUE(tmux.waitForExit(&ended.status)) << program;
    ended.screen = tmux.screen();
    return ended;
}

TEST(FilesDamagedSettingsE2E, ACutSettingsFileEndsTheStartAndIsLeftByteForByte) {
    std::string config, printer;
    ASSERT_TRUE(RealSettings(config, printer));
    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases;
    for (const std::string& cut : Cuts(config)) cases.push_back({"KESBO.CFG", cut});
    for (const std::string& cut : Cuts(printer)) cases.push_back({"PRINTER.CFG", cut});
    // Eight whole lines, but the password's stored form lost its end.
    const std::size_t line4 = config.find("PBKDF2");
    const std::size_t line5 = config.find("\r\n", line4);
    cases.push_back({"KESBO.CFG", config.substr(0, line4 + 50) + config.substr(line5)});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " of " + std::to_string(c.bytes.size()) + " bytes");
        shell_e2e::KesboRun run;
        ASSERT_TRUE(e2e::WriteBytes(run.dir.file("KESBO.CFG"), config));
        ASSERT_TRUE(e2e::WriteBytes(run.dir.file("PRINTER.CFG"), printer));
        ASSERT_TRUE(e2e::WriteBytes(run.dir.file(c.name), c.bytes));
        const auto before = Snapshot(run.dir.path());
        ASSERT_TRUE(run.Start());
        int status = -1;
        ASSERT_TRUE(run.tmux.waitForExit(&status));
        EXPECT_EQ(status, 0);
        const std::string told = "MAJOR ERROR: " + c.name + " is damaged, it is left as it is!";
        const std::string output = run.OutputWith(told);
        EXPECT_NE(output.find(told), std::string::npos) << output;
        EXPECT_EQ(Snapshot(run.dir.path()), before) << "no file changed, none made (not even ACCOUNTS.KES)";

        // The companions read KESBO.CFG only, and refuse it as the start does.
        if (c.name != "KESBO.CFG") continue;
        for (const std::string program : {KESBO_PROGRAM_LEDGR, KESBO_PROGRAM_WIPER}) {
            const Ended ended = RunToEnd(program, run.dir.path());
            EXPECT_NE(ended.status, 0) << program;
            EXPECT_NE(ended.screen.find("KESBO.CFG is damaged: "), std::string::npos) << ended.screen;
            EXPECT_EQ(ended.screen.find("Password"), std::string::npos) << ended.screen;
            EXPECT_EQ(Snapshot(run.dir.path()), before) << program;
        }
    }
}

}  // namespace
