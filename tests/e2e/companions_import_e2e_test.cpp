// kesbo-import in a terminal, in an installation directory: a list of 50 registered whole after
// the numbers already in use, each item file as New Item writes it and its charge booked; a list
// with a bad row refused whole, the row and the column named; the label sheet as PDF, every
// number read from its bars.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/barcode_images.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using shell_e2e::CrLfLines;

// Runs the importer in a throwaway directory and compares what it leaves there with figures worked
// out beforehand. WriteStall lays down the installation and ListOf makes the CSV text. A tmux
// session then runs the program with KESBO_DRIVE_C pointing at that directory, so the C: of the
// settings is the directory itself. Files are read after EndsWith has seen the program exit, so
// they are no longer being written.
const std::string kImport = KESBO_PROGRAM_KESBO_IMPORT;

// An installation with two items registered: the list goes on from number 3.
void WriteStall(const e2e::TempDir& dir) {
    e2e::WriteBytes(dir.file("KESBO.CFG"), "G3ABC\r\nDayton\r\nC:\r\nsecret\r\n0\r\n10\r\n0.5\r\n10\r\n");
    e2e::WriteBytes(dir.file("PRINTER.CFG"), "0\r\n0\r\n");
    // The second figure is the charges booked so far: two items at 0.5 each make the 1 that the
    // import adds to.
    e2e::WriteBytes(dir.file("ACCOUNTS.KES"), "0\r\n1\r\n");
    for (const char* n : {"1", "2"})
        e2e::WriteBytes(dir.file(std::string("ITEM") + n + ".INF"),
                        std::string("Bring and Buy at Dayton\r\nITEM NUMBER") + n +
                            " Time:9:00:00 a.m.\r\nA\r\nB\r\nC\r\nG0AAA\r\nOld\r\n1\r\n1\r\n0\r\n");
}

// Rows count from 1, so the default badRow of 0 spoils none of them. A spoiled name has 129
// characters, one more than the importer takes. The address is quoted because it holds a comma,
// and the asking price starts at 1 so that it is never below the lowest price of 1.
std::string ListOf(int rows, int badRow = 0) {
    std::string csv = "callsign,name,address,telephone,description,asking,lowest,paykind\r\n";
    for (int i = 1; i <= rows; ++i) {
        const std::string name = i == badRow ? std::string(129, 'n') : "A. Jones";
        csv += "M0ABC," + name + ",\"3 Low Road, Town\",0700,Valve " + std::to_string(i) + "," +
               std::to_string(i) + ",1," + std::to_string(i % 3) + "\r\n";
    }
    return csv;
}

::testing::AssertionResult EndsWith(e2e::TmuxSession& tmux, int expected) {
    // Stays -1 until the wait fills it in. A wait that fails is returned as it is, with its own
    // message, before the status is looked at.
    int status = -1;
    if (auto ended = tmux.waitForExit(&status); !ended) return ended;
    if (status != expected)
        return ::testing::AssertionFailure() << "exit status " << status << "; the screen:\n"
                                             << tmux.screen();
    return ::testing::AssertionSuccess();
}

// Row 17 of the items is reported as Row 18, because the heading line counts as row 1. The sixteen
// good rows before it must leave no trace: no ITEM3.INF, which would be the first new file, and
// the accounts unchanged byte for byte.
TEST(CompanionsImportE2E, ABadRowRegistersNothingAndIsNamed) {
    e2e::TempDir dir;
    WriteStall(dir);
    e2e::WriteBytes(dir.file("bad.csv"), ListOf(50, 17));
    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start("exec '" + kImport + "' bad.csv", dir.path(), {{"KESBO_DRIVE_C", dir.path()}}));
    ASSERT_TRUE(tmux.waitForText("bad.csv: Row 18, name: longer than 128 characters"));
    ASSERT_TRUE(tmux.waitForText("Nothing of the list is registered."));
    ASSERT_TRUE(EndsWith(tmux, 1));
    EXPECT_FALSE(fs::exists(dir.file("ITEM3.INF")));
    EXPECT_EQ(e2e::ReadFileBytes(dir.file("ACCOUNTS.KES")), "0\r\n1\r\n");
}

// Checks one run from three sides: the item files, the accounts and the printed labels. Row i of
// the list becomes item i + 2, so the numbers run from 3 to 52 in the files and in the bars alike.
TEST(CompanionsImportE2E, AListOfFiftyIsRegisteredAfterTheNumbersInUseWithItsLabelSheet) {
    e2e::TempDir dir;
    WriteStall(dir);
    e2e::WriteBytes(dir.file("list.csv"), ListOf(50));
    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start("exec '" + kImport + "' --labels labels.pdf --skip 5 list.csv", dir.path(),
                           {{"KESBO_DRIVE_C", dir.path()}}));
    ASSERT_TRUE(tmux.waitForText("The label sheet is in labels.pdf.")) << tmux.screen();
    ASSERT_TRUE(EndsWith(tmux, 0));
    EXPECT_NE(tmux.screen().find("50 items registered: 3 to 52."), std::string::npos) << tmux.screen();
    for (int i = 1; i <= 50; ++i) {
        const std::string name = "ITEM" + std::to_string(i + 2) + ".INF";
        const auto item = CrLfLines(e2e::ReadFileBytes(dir.file(name)).value_or(""));
        // Stops the test here if the file is missing or short, since the lines below index into
        // it.
        ASSERT_EQ(item.size(), 10u) << name;
        EXPECT_EQ(item[0], "Bring and Buy at Dayton");
        // Compares just the start of the line, as the time after it differs from run to run.
        EXPECT_EQ(item[1].rfind("ITEM NUMBER" + std::to_string(i + 2) + " Time:", 0), 0u) << item[1];
        // The item file has its own order: the callsign, first in the list, comes fourth here,
        // after name, address and telephone. The quotes round the address are gone.
        EXPECT_EQ(std::vector<std::string>(item.begin() + 2, item.end()),
                  (std::vector<std::string>{"A. Jones", "3 Low Road, Town", "0700", "M0ABC",
                                            "Valve " + std::to_string(i), std::to_string(i), "1",
                                            std::to_string(i % 3)}))
            << name;
    }
    EXPECT_FALSE(fs::exists(dir.file("ITEM53.INF")));
    // 1 + 50 x 0.5.
    EXPECT_EQ(e2e::ReadFileBytes(dir.file("ACCOUNTS.KES")), " 0.0000000000E+00\r\n 2.6000000000E+01\r\n");

    // 5 blank labels, then 19 on the first sheet, 24 on the second and 7 on the third.
    std::string info;
    ASSERT_EQ(e2e::RunProgram({"pdfinfo", dir.file("labels.pdf")}, &info), 0);
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    std::vector<int> read;
    std::vector<std::size_t> perPage;
    for (int page = 1; page <= 3; ++page) {
        const std::string base = dir.file("page" + std::to_string(page));
        // With -singlefile pdftoppm adds no page number, so the picture is exactly base plus .pbm,
        // the name looked up below.
        ASSERT_EQ(e2e::RunProgram({"pdftoppm", "-r", "300", "-mono", "-f", std::to_string(page), "-l",
                                   std::to_string(page), "-singlefile", dir.file("labels.pdf"), base}),
                  0);
        const auto found = testutil::ZbarRead({base + ".pbm"});
        ASSERT_EQ(found.count(base + ".pbm"), 1u) << page;
        // The added line end closes the last number, so the loop below finds it like the others;
        // the empty piece this can leave is skipped.
        const std::string numbers = found.at(base + ".pbm") + "\n";
        std::size_t count = 0;
        for (std::size_t at = 0, end; (end = numbers.find('\n', at)) != std::string::npos; at = end + 1) {
            if (end == at) continue;
            read.push_back(std::stoi(numbers.substr(at, end - at)));
            ++count;
        }
        perPage.push_back(count);
    }
    // The reader need not return the labels in number order. Sorting keeps duplicates, so a label
    // printed twice or left out still shows as a difference.
    std::sort(read.begin(), read.end());
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i) expected[i] = i + 3;
    EXPECT_EQ(read, expected);
    EXPECT_EQ(perPage, (std::vector<std::size_t>{19, 24, 7}));
}

}  // namespace
