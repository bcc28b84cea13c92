// LEDGR and WIPER at the end of a rally, in a real terminal: the ledger on the screen and in its
// files, the password typed without being shown, the archive, and the main program started
// afterwards giving out item number 1 again.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "settings/password.h"

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/sanitizers.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using shell_e2e::CrLfLines;
using shell_e2e::WaitUntil;

// Each case builds the same small rally on disk with WriteRally, starts a real program on it in a
// tmux session, and waits for a text on the screen before it types the next answer. What the
// program did is judged after its exit, from its status, the last screen and the files left
// behind. Two cases look at the running wiper itself, at its terminal modes and its memory, and
// need its process number for that. Where the main program shares the directory, the order
// matters: the wiper will not work while a till runs there.
const std::string kLedgr = KESBO_PROGRAM_LEDGR;
const std::string kWiper = KESBO_PROGRAM_WIPER;

// Ends each line with CR LF, the last one too, as the programs' files have it. No lines give an
// empty text.
std::string Dos(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// An installation at the end of a rally, its item files in C:\DATA (drive C is the directory
// itself): two items sold, one reclaimed, one still on sale; the password "secret".
void WriteRally(const e2e::TempDir& dir) {
    fs::create_directories(dir.file("DATA"));
    e2e::WriteBytes(dir.file("KESBO.CFG"),
                    Dos({"G3ABC", "Dayton", "C:\\DATA", "secret", "1", "10", "0.5", "10"}));
    e2e::WriteBytes(dir.file("PRINTER.CFG"), Dos({"0", "0"}));
    // The accounts agree with the records below: 5 is the commission on the sale at 50, and 2 is
    // the charge of 0.5 for each of four items.
    e2e::WriteBytes(dir.file("ACCOUNTS.KES"), Dos({" 5.0000000000E+00", " 2.0000000000E+00"}));
    // Makes an item file of ten lines. The seller's callsign and the prices, 60 asked and 40 at
    // the lowest, are the same for the four items, so the ledger settles them under one name.
    const auto item = [&](const std::string& n, const std::string& owner, const std::string& what) {
        e2e::WriteBytes(dir.file("DATA/ITEM" + n + ".INF"),
                        Dos({"Bring and Buy at Dayton", "ITEM NUMBER" + n + " Time: 9:00:00 a.m.", owner,
                             "1 High St", "0123", "G4XYZ", what, "60", "40", "0"}));
    };
    item("1", "J. Smith", "FT-101");
    item("2", "J. Smith", "Power supply");
    item("3", "J. Smith", "Microphone");
    item("4", "J. Smith", "Key");
    e2e::WriteBytes(dir.file("DATA/SOLD1.INF"),
                    Dos({"Bring and Buy at Dayton", "ITEM NUMBER1", "B", "T", "A", "50"}));
    // A cheap sale beside the dear one: at 8 it bears no commission, which the total in the ledger
    // test relies on.
    e2e::WriteBytes(dir.file("DATA/SOLD2.INF"),
                    Dos({"Bring and Buy at Dayton", "ITEM NUMBER2", "B", "T", "A", "8"}));
    e2e::WriteBytes(dir.file("DATA/REC3.INF"), Dos({"Reclaimed at 2:00:00 p.m."}));
    // Not a record of the rally: the ledger must not take it for one, and a wipe must leave it
    // where it is.
    e2e::WriteBytes(dir.file("DATA/FEEDBACK.FRM"), Dos({"Questionnaire"}));
}

std::map<std::string, std::string> DriveC(const e2e::TempDir& dir) { return {{"KESBO_DRIVE_C", dir.path()}}; }

::testing::AssertionResult EndsWith(e2e::TmuxSession& tmux, int expected) {
    int status = -1;
    if (auto ended = tmux.waitForExit(&status); !ended) return ended;
    if (status != expected)
        return ::testing::AssertionFailure() << "exit status " << status << "; the screen:\n"
                                             << tmux.screen();
    return ::testing::AssertionSuccess();
}

using e2e::TerminalModes;

// The total of 53.00 is 50 less 5 commission, plus the whole 8 of the second sale; the charges of
// 4 x 0.50 are listed but not taken off it. Item 4, neither sold nor reclaimed, is the one to hand
// back.
TEST(CompanionsE2E, TheLedgerShowsTheSettlementAndWritesItsFiles) {
    e2e::TempDir dir;
    WriteRally(dir);
    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start("exec '" + kLedgr + "' --csv ledger.csv", dir.path(), DriveC(dir), 100, 50));
    ASSERT_TRUE(tmux.waitForText("The ledger is in LEDGER.TXT, its spreadsheet copy in ledger.csv."));
    ASSERT_TRUE(EndsWith(tmux, 0));
    const std::string screen = tmux.screen();
    EXPECT_NE(screen.find("Total due to J. Smith  G4XYZ: £53.00"), std::string::npos) << screen;
    EXPECT_NE(screen.find("To hand back: 4"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Charges (4 items x £0.50)"), std::string::npos) << screen;

    const auto report = CrLfLines(e2e::ReadFileBytes(dir.file("LEDGER.TXT")).value_or(""));
    // The report is in the DOS character set, where the pound sign is the single byte 9C, while
    // the screen shows it as the terminal's own character. The literal is split after \x9C because
    // the 53 would otherwise be read as more digits of the escape.
    EXPECT_NE(std::find(report.begin(), report.end(),
                        "         Total due to J. Smith  G4XYZ: \x9C"
                        "53.00"),
              report.end());
    const auto rows = CrLfLines(e2e::ReadFileBytes(dir.file("ledger.csv")).value_or(""));
    // A heading and one row for each of the four items, the reclaimed and the unsold one included.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1], "J. Smith,G4XYZ,1,FT-101,sold,60,50.00,5.00,45.00,");
}

// The settings, the accounts and FEEDBACK.FRM stay, so the directory is there and not even empty;
// it just holds no record. The ledger must say so, end with 1 and write no report.
TEST(CompanionsE2E, AnEmptyRegisterGivesTheLedgerNothingToDo) {
    e2e::TempDir dir;
    WriteRally(dir);
    for (const char* name :
         {"ITEM1.INF", "ITEM2.INF", "ITEM3.INF", "ITEM4.INF", "SOLD1.INF", "SOLD2.INF", "REC3.INF"})
        fs::remove(dir.file(std::string("DATA/") + name));
    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start("exec '" + kLedgr + "'", dir.path(), DriveC(dir)));
    ASSERT_TRUE(tmux.waitForText(
        "There is nothing to settle: there are no item, sale or reclaim files in C:\\DATA."));
    ASSERT_TRUE(EndsWith(tmux, 1));
    EXPECT_FALSE(fs::exists(dir.file("LEDGER.TXT")));
}

// The main program shares this directory but is started only after the wiper has ended, since a
// running till would keep the wiper out. Its first free number then shows that the wipe left
// nothing it counts as an item.
TEST(CompanionsE2E, AWipeArchivesTheEventAndTheNextItemIsNumberOne) {
    shell_e2e::KesboRun kesbo;  // drive C is the directory it starts in
    const e2e::TempDir& dir = kesbo.dir;
    WriteRally(dir);
    // The event's journal and a sale file kept by Void Sale go into the archive with the records.
    const std::string journal =
        "+ 2024-06-01 10:00:00 SOLD till=\"pc:/stall#1\" item=\"1\" file=\"SOLD1.INF\" stage=\"TILL0001.TMP\"\r\n";
    e2e::WriteBytes(dir.file("DATA/JOURNAL.KES"), journal);
    e2e::WriteBytes(dir.file("DATA/VOID2.1"),
                    Dos({"Bring and Buy at Dayton", "ITEM NUMBER2", "B", "T", "A", "9"}));
    {
        e2e::TmuxSession tmux;
        ASSERT_TRUE(tmux.start("exec '" + kWiper + "'", dir.path(), DriveC(dir)));
        ASSERT_TRUE(tmux.waitForText("Password:"));
        ASSERT_TRUE(tmux.sendText("secret"));
        // Six stars for six characters: the whole password has arrived before Enter is sent.
        ASSERT_TRUE(tmux.waitForText("Password: ******"));
        EXPECT_EQ(tmux.screen().find("secret"), std::string::npos) << tmux.screen();
        ASSERT_TRUE(tmux.sendKeys("Enter"));
        ASSERT_TRUE(tmux.waitForText("Type WIPE to go ahead, anything else to stop:"));
        // The one file kept by a correction is VOID2.1, written above.
        EXPECT_NE(tmux.screen().find("JOURNAL.KES and 1 file kept by a correction go with them"),
                  std::string::npos)
            << tmux.screen();
        ASSERT_TRUE(tmux.sendText("WIPE"));
        ASSERT_TRUE(tmux.sendKeys("Enter"));
        ASSERT_TRUE(tmux.waitForText("The next item registered gets number 1."));
        ASSERT_TRUE(EndsWith(tmux, 0));
    }
    std::vector<std::string> archives;
    // The archive's name is not known beforehand, so it is found as the one directory in DATA. The
    // count is asserted before archives[0] is used.
    for (const auto& entry : fs::directory_iterator(dir.file("DATA")))
        if (entry.is_directory()) archives.push_back(entry.path().filename().string());
    ASSERT_EQ(archives.size(), 1u);
    const std::string archive = dir.file("DATA/" + archives[0]);
    // The accounts lie beside DATA, not in it, yet the archive gets them with their old figures,
    // while the live file starts again from two zeros.
    EXPECT_EQ(e2e::ReadFileBytes(archive + "/ACCOUNTS.KES"), Dos({" 5.0000000000E+00", " 2.0000000000E+00"}));
    EXPECT_TRUE(fs::exists(archive + "/SOLD1.INF"));
    EXPECT_TRUE(fs::exists(archive + "/REC3.INF"));
    EXPECT_EQ(e2e::ReadFileBytes(archive + "/JOURNAL.KES"), journal);
    EXPECT_TRUE(fs::exists(archive + "/VOID2.1"));
    EXPECT_FALSE(fs::exists(dir.file("DATA/JOURNAL.KES")));
    EXPECT_FALSE(fs::exists(dir.file("DATA/VOID2.1")));
    EXPECT_TRUE(fs::exists(dir.file("DATA/FEEDBACK.FRM")));
    EXPECT_EQ(e2e::ReadFileBytes(dir.file("ACCOUNTS.KES")), "0\r\n0\r\n");

    // The main program's start finds no item in use.
    ASSERT_TRUE(kesbo.StartPastAbout());
    // Alt+F1 opens the form for a new item, whose title carries the number it would get. Escape
    // leaves it without registering anything.
    ASSERT_TRUE(kesbo.tmux.sendKeys("M-F1"));
    ASSERT_TRUE(kesbo.tmux.waitForText(" Item [1] "));
    ASSERT_TRUE(kesbo.tmux.sendKeys("Escape"));
    ASSERT_TRUE(kesbo.tmux.waitForTextGone(" Item [1] "));
    ASSERT_TRUE(shell_e2e::ExitWithZero(kesbo.tmux));
}

// A till running on the register (the real program, idle at its menu) keeps the wiper out
// before the password; once the till has ended, the wiper asks for it.
TEST(CompanionsE2E, TheWiperKeepsOutWhileATillRunsOnTheRegister) {
    shell_e2e::KesboRun kesbo;
    const e2e::TempDir& dir = kesbo.dir;
    WriteRally(dir);
    ASSERT_TRUE(kesbo.StartPastAbout());
    {
        e2e::TmuxSession tmux;
        ASSERT_TRUE(tmux.start("exec '" + kWiper + "'", dir.path(), DriveC(dir)));
        ASSERT_TRUE(tmux.waitForText("A till is still running on this register."));
        ASSERT_TRUE(EndsWith(tmux, 1));
        // Looked for after the exit, when the screen no longer changes, so a prompt cannot still
        // turn up later.
        EXPECT_EQ(tmux.screen().find("Password:"), std::string::npos) << tmux.screen();
    }
    EXPECT_TRUE(fs::exists(dir.file("DATA/ITEM1.INF")));
    EXPECT_EQ(e2e::ReadFileBytes(dir.file("ACCOUNTS.KES")), Dos({" 5.0000000000E+00", " 2.0000000000E+00"}));

    // The till has to be gone before the wiper is started again. The wrong password then ends that
    // second run without a wipe, as the prompt alone is what matters here.
    ASSERT_TRUE(shell_e2e::ExitWithZero(kesbo.tmux));
    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start("exec '" + kWiper + "'", dir.path(), DriveC(dir)));
    ASSERT_TRUE(tmux.waitForText("Password:"));
    ASSERT_TRUE(tmux.sendText("Secret"));
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    ASSERT_TRUE(EndsWith(tmux, 1));
}

// The password given differs from the stored one just in its capital S, so the case also shows
// that upper and lower case count as different.
TEST(CompanionsE2E, AWrongPasswordEndsTheWiperWithNothingMoved) {
    e2e::TempDir dir;
    WriteRally(dir);
    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start("exec '" + kWiper + "'", dir.path(), DriveC(dir)));
    ASSERT_TRUE(tmux.waitForText("Password:"));
    ASSERT_TRUE(tmux.sendText("Secret"));
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    ASSERT_TRUE(tmux.waitForText("Incorrect Password!"));
    ASSERT_TRUE(EndsWith(tmux, 1));
    EXPECT_TRUE(fs::exists(dir.file("DATA/ITEM1.INF")));
    EXPECT_EQ(e2e::ReadFileBytes(dir.file("ACCOUNTS.KES")), Dos({" 5.0000000000E+00", " 2.0000000000E+00"}));
}

// Interrupts the wiper in the middle of the password, when the terminal is in its changed modes.
// Both echo and line input must be back afterwards, or whoever types next at that shell would type
// blind.
TEST(CompanionsE2E, StoppingTheWiperAtThePasswordGivesTheTerminalItsEchoBack) {
    e2e::TempDir dir;
    WriteRally(dir);
    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start("exec '" + kWiper + "'", dir.path(), DriveC(dir)));
    ASSERT_TRUE(tmux.waitForText("Password:"));
    ASSERT_TRUE(tmux.sendText("sec"));
    ASSERT_TRUE(tmux.waitForText("Password: ***"));
    // The stars are drawn by the program, so they do not prove that echo is off; the modes do. The
    // spaces in the pattern keep whole words apart: echo is not found inside -echo or echoe.
    ASSERT_TRUE(WaitUntil([&] { return TerminalModes(tmux).find(" -echo ") != std::string::npos; }))
        << "the password is read without echo: " << TerminalModes(tmux);
    const int pid = tmux.pid();
    ASSERT_GT(pid, 0);
    // Sent straight to the process, so the case does not depend on the terminal turning a key into
    // a signal.
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    // A shell reports a program ended by a signal as 128 plus its number, here 130.
    ASSERT_TRUE(EndsWith(tmux, 128 + SIGINT));
    const std::string modes = TerminalModes(tmux);
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
    EXPECT_NE(modes.find(" icanon "), std::string::npos) << modes;
    EXPECT_TRUE(fs::exists(dir.file("DATA/ITEM1.INF")));
}

// True when the bytes stand anywhere in the process's readable memory (heap, stacks, data and
// every other mapping), read through /proc as a debugger would.
bool InMemoryOf(int pid, const std::string& wanted) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    // Without this check an unreadable process would return false, which the caller takes to mean
    // that the password is gone.
    EXPECT_GE(mem, 0) << "cannot read the memory of process " << pid;
    bool found = false;
    for (std::string line; !found && mem >= 0 && std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, permissions;
        fields >> range >> permissions;
        // Skips mappings without read permission and two that the kernel provides, which hold
        // nothing of the program's own.
        if (permissions[0] != 'r' || line.find("[vvar]") != std::string::npos ||
            line.find("[vsyscall]") != std::string::npos)
            continue;
        const std::size_t dash = range.find('-');
        // The range is two hexadecimal addresses with the end not included: 1000-3000 gives a
        // start of 4096 and 8192 bytes to read.
        const unsigned long start = std::stoul(range.substr(0, dash), nullptr, 16);
        const unsigned long end = std::stoul(range.substr(dash + 1), nullptr, 16);
        std::string bytes(end - start, '\0');
        // In the mem file the offset is the address in the process. A read may fail or come up
        // short, so just the bytes that arrived are searched.
        const ssize_t got = ::pread(mem, bytes.data(), bytes.size(), static_cast<off_t>(start));
        if (got > 0)
            found = std::string_view(bytes.data(), static_cast<std::size_t>(got)).find(wanted) !=
                    std::string_view::npos;
    }
    if (mem >= 0) ::close(mem);
    return found;
}

// Searches twice: first while the text must be there, to prove that the search works, then after
// the check, when it must be gone. Without the first search, a search that never finds anything
// would pass.
TEST(CompanionsE2E, TheTypedPasswordIsGoneFromTheWipersMemoryOnceChecked) {
#ifdef KESBO_UNDER_ASAN
    // Its quarantine keeps every freed block unchanged and its shadow maps terabytes: what is
    // left in memory is the sanitizer's doing, not the wiper's.
    GTEST_SKIP() << "the memory of a program under AddressSanitizer is not the program's own";
#endif
    e2e::TempDir dir;
    WriteRally(dir);
    // Long enough that freeing a buffer (which writes the allocator's own links over its first
    // bytes) would not hide a copy left in it.
    const std::string password = "Kestrel-7-Quartz-Harbour-Lantern-Ninety";
    // The other cases write the password as it is. Here the file gets what StorePassword makes of
    // it, as a plain line read from the settings would itself be a copy to find.
    e2e::WriteBytes(dir.file("KESBO.CFG"),
                    Dos({"G3ABC", "Dayton", "C:\\DATA", StorePassword(password), "1", "10", "0.5", "10"}));
    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start("exec '" + kWiper + "'", dir.path(), DriveC(dir)));
    ASSERT_TRUE(tmux.waitForText("Password:"));
    const int pid = tmux.pid();
    ASSERT_GT(pid, 0);
    // While it is being typed the text is there, so the search can find it.
    const std::string typedSoFar = password.substr(0, password.size() - 1);
    ASSERT_TRUE(tmux.sendText(typedSoFar));
    ASSERT_TRUE(tmux.waitForText("Password: " + std::string(typedSoFar.size(), '*')));
    EXPECT_TRUE(InMemoryOf(pid, typedSoFar));

    ASSERT_TRUE(tmux.sendText(password.substr(password.size() - 1)));
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    // This question comes after the password was accepted, and the wiper now waits for an answer,
    // so its memory can be read while it is still running.
    ASSERT_TRUE(tmux.waitForText("Type WIPE to go ahead, anything else to stop:"));
    EXPECT_FALSE(InMemoryOf(pid, typedSoFar)) << "a copy of the password is left in memory";
    // The last 19 characters, to catch a copy whose beginning has been overwritten and which the
    // search above would miss.
    EXPECT_FALSE(InMemoryOf(pid, password.substr(20))) << "a copy of the password is left in memory";
    // Any answer but WIPE stops the wiper, which ends with 1.
    ASSERT_TRUE(tmux.sendText("no"));
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    ASSERT_TRUE(EndsWith(tmux, 1));
}

}  // namespace
