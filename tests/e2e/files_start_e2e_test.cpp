// The real program over settings and record files that are not what they seem: it must answer
// at once, say what it says for a file that cannot be opened, and leave every file as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/e2e/shell_e2e_support.h"

namespace {

using shell_e2e::ExitWithZero;
using shell_e2e::KesboRun;
using shell_e2e::PreparedRun;

const std::string kConfig = "G3ABC\r\nDayton\r\nC:\r\nsecret\r\n0\r\n10\r\n0.5\r\n10\r\n";

bool IsFifo(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// A FIFO in place of KESBO.CFG would hold the start in open() for ever. It is a configuration
// that cannot be opened, and nothing can be created in its place: the start ends with the
// message and exit code 0, and the FIFO is still there, alone with the other two files.
TEST(FilesStartE2E, AFifoAsTheConfigurationEndsTheStartAtOnce) {
    KesboRun run;
    ASSERT_EQ(::mkfifo(run.dir.file("KESBO.CFG").c_str(), 0644), 0);
    ASSERT_TRUE(e2e::WriteBytes(run.dir.file("PRINTER.CFG"), "0\r\n0\r\n"));
    ASSERT_TRUE(e2e::WriteBytes(run.dir.file("ACCOUNTS.KES"), "0\r\n0\r\n"));
    ASSERT_TRUE(run.Start());
    int status = -1;
    ASSERT_TRUE(run.tmux.waitForExit(&status));
    EXPECT_EQ(status, 0);
    const std::string output = run.OutputWith("MAJOR ERROR: Cannot create KESBO.CFG either!");
    EXPECT_NE(output.find("MAJOR ERROR: Cannot create KESBO.CFG either!"), std::string::npos) << output;
    EXPECT_TRUE(IsFifo(run.dir.file("KESBO.CFG")));
    EXPECT_EQ(e2e::ReadFileBytes(run.dir.file("PRINTER.CFG")), "0\r\n0\r\n");
    EXPECT_EQ(e2e::ReadFileBytes(run.dir.file("ACCOUNTS.KES")), "0\r\n0\r\n");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(run.dir.path())) ++entries;
    EXPECT_EQ(entries, 3u);
}

// An ordinary user whose KESBO.CFG is at mode 000: the settings are not replaced by the
// defaults; the start says so and ends, and the file is byte for byte as it was, mode and all.
TEST(FilesStartE2E, AConfigurationTheUserMayNotReadIsKeptByteForByte) {
    e2e::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    ASSERT_TRUE(e2e::WriteBytes(dir.file("KESBO.CFG"), kConfig));
    ASSERT_TRUE(e2e::WriteBytes(dir.file("PRINTER.CFG"), "0\r\n0\r\n"));
    ASSERT_TRUE(e2e::WriteBytes(dir.file("ACCOUNTS.KES"), "0\r\n0\r\n"));
    ASSERT_EQ(::chmod(dir.file("KESBO.CFG").c_str(), 0), 0);
    e2e::TmuxSession tmux;
    ASSERT_TRUE(
        tmux.start("exec setpriv --reuid=65534 --regid=65534 --clear-groups '" KESBO_BINARY "'", dir.path(),
                   {{"KESBO_PRINTER", dir.file("lpt1.txt")}, {"KESBO_DEFAULT_PASSWORD", "Stall Pass"}}));
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(&status));
    EXPECT_EQ(status, 0);
    EXPECT_NE(tmux.screen().find("MAJOR ERROR: Cannot read KESBO.CFG, it is left as it is!"),
              std::string::npos)
        << tmux.screen();
    EXPECT_EQ(e2e::ReadFileBytes(dir.file("KESBO.CFG")), kConfig);
    struct stat info {};
    ASSERT_EQ(::stat(dir.file("KESBO.CFG").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0u);
    EXPECT_EQ(info.st_uid, 0u);
}

// Check Item over an item file that is a FIFO (open() would block) and a sale file that is a
// link to /dev/zero (reading would never end): each is a file that cannot be opened, the
// program answers at once, and both stay as they were. The running program leaves no core.
TEST(FilesStartE2E, CheckItemAndSeeSaleOverFilesThatAreNotFiles) {
    PreparedRun run;
    ASSERT_EQ(::mkfifo(run.dir.file("ITEM1.INF").c_str(), 0644), 0);
    // Item 2 is in, and sold, but its sale file is a link to /dev/zero.
    ASSERT_TRUE(
        e2e::WriteBytes(run.dir.file("ITEM2.INF"),
                        "Bring and Buy at Dayton\r\nITEM NUMBER2 Time: 2:05:00 p.m.\r\nJ. Smith\r\n\r\n"
                        "\r\n\r\nFT-101ZD\r\n150\r\n\r\n0\r\n"));
    std::filesystem::create_symlink("/dev/zero", run.dir.file("SOLD2.INF"));
    ASSERT_TRUE(run.StartPastAbout());

    const std::string limits =
        e2e::ReadFileBytes("/proc/" + std::to_string(run.tmux.pid()) + "/limits").value_or("");
    EXPECT_NE(limits.find("Max core file size        0                    0"), std::string::npos) << limits;

    run.Open("M-F5", " Check Item ");
    run.NextField("1");
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    // The item is there, as the list shows it, but cannot be read: that is what the operator hears.
    ASSERT_TRUE(run.tmux.waitForText("Cannot read ITEM1.INF"));
    run.PressEnterUntilGone("Cannot read ITEM1.INF");
    EXPECT_TRUE(IsFifo(run.dir.file("ITEM1.INF")));

    run.Open("M-F5", " Check Item ");
    run.NextField("2");
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText("FT-101ZD"));
    ASSERT_TRUE(run.tmux.waitForText("See Sale"));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));  // the focus is on See Sale
    ASSERT_TRUE(run.tmux.waitForText("Cannot open SOLD2.INF"));
    run.PressEnterUntilGone("Cannot open SOLD2.INF");
    ASSERT_TRUE(run.Exit());
    EXPECT_TRUE(std::filesystem::is_symlink(run.dir.file("SOLD2.INF")));
}

// WIPER asks for the same password: by the time it does, no core file can keep what is typed.
TEST(FilesStartE2E, WiperAsksForThePasswordWithCoreDumpsOff) {
    e2e::TempDir dir;
    ASSERT_TRUE(e2e::WriteBytes(dir.file("KESBO.CFG"), kConfig));
    ASSERT_TRUE(e2e::WriteBytes(dir.file("ACCOUNTS.KES"), "0\r\n0\r\n"));
    ASSERT_TRUE(e2e::WriteBytes(dir.file("ITEM1.INF"), "x\r\n"));
    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start("exec '" KESBO_PROGRAM_WIPER "'", dir.path()));
    ASSERT_TRUE(tmux.waitForText("Password:"));
    const std::string limits =
        e2e::ReadFileBytes("/proc/" + std::to_string(tmux.pid()) + "/limits").value_or("");
    EXPECT_NE(limits.find("Max core file size        0                    0"), std::string::npos) << limits;
    ASSERT_TRUE(tmux.sendText("wrong"));
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(&status));
    EXPECT_EQ(e2e::ReadFileBytes(dir.file("ITEM1.INF")), "x\r\n");
}

}  // namespace
