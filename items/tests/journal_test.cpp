// JOURNAL.KES: the line of each operation as it stands in the file, read back whole; a line cut
// off by a crash is no line and goes before the next one is written; a line that cannot be read
// is named.
#include <gtest/gtest.h>

#include <string>

#include "items/journal.h"
#include "items/owner_payments.h"
#include "platform/os/clock.h"
#include "tests/support/temp_dir.h"

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

// Builds a pending sale as the common starting point: the state stays at its default, which the
// writer shows as '-'. Each call returns a new entry, so a test can change one field and still
// compare with an untouched Sale().
JournalEntry Sale() {
    JournalEntry entry;
    entry.date = "2024-03-09";
    entry.time = "14:05:00";
    entry.operation = JournalOperation::ItemSold;
    entry.till = "stall-pc:/home/stall#1";
    entry.item = "7";
    entry.file = "SOLD7.INF";
    entry.stage = "TILL1A2B.TMP";
    entry.before = AccountsLines{"0", "0"};
    // Amounts are carried as text, so the leading blank is part of the value and has to stand
    // inside the quotes of the line.
    entry.after = AccountsLines{" 2.0000000000E+00", "0"};
    return entry;
}

TEST(JournalLine, HoldsTimeTillOperationItemAndTheAccountsBeforeAndAfter) {
    EXPECT_EQ(JournalLine(Sale()),
              "- 2024-03-09 14:05:00 SOLD till=\"stall-pc:/home/stall#1\" item=\"7\" file=\"SOLD7.INF\" "
              "stage=\"TILL1A2B.TMP\" before=\"0\",\"0\" after=\" 2.0000000000E+00\",\"0\"");
    // A reset here sets no item, file or stage, and the writer leaves those names out rather than
    // writing them with empty quotes. The Done state gives the leading '+'.
    JournalEntry reset;
    reset.date = "2024-03-09";
    reset.time = "18:00:00";
    reset.operation = JournalOperation::ResetAccounts;
    reset.state = JournalState::Done;
    reset.till = "b";
    reset.before = AccountsLines{" 2.0000000000E+00", " 5.0000000000E-01"};
    reset.after = AccountsLines{"0", "0"};
    EXPECT_EQ(JournalLine(reset),
              "+ 2024-03-09 18:00:00 RESET till=\"b\" before=\" 2.0000000000E+00\",\" "
              "5.0000000000E-01\" after=\"0\",\"0\"");
}

TEST(JournalLine, EveryOperationReadsBackAsWritten) {
    for (auto op : {JournalOperation::NewItem, JournalOperation::ItemSold, JournalOperation::ItemReclaimed,
                    JournalOperation::EditItem}) {
        JournalEntry entry = Sale();
        entry.operation = op;
        entry.item = "1\"2";  // a quote typed as a number is doubled, and comes back
        entry.replaces = op == JournalOperation::EditItem;
        // Both halves are cleared together because a line with only one of them is refused. This
        // case shows that a line with neither reads back, with both still unset.
        if (op == JournalOperation::ItemReclaimed) {
            entry.before.reset();
            entry.after.reset();
        }
        const std::string line = JournalLine(entry);
        const auto back = ParseJournalLine(line);
        // Stops the test on a refused line, since the checks below dereference the result.
        ASSERT_TRUE(back) << line;
        EXPECT_EQ(back->operation, op);
        EXPECT_EQ(back->item, "1\"2");
        EXPECT_EQ(back->till, entry.till);
        EXPECT_EQ(back->file, entry.file);
        EXPECT_EQ(back->stage, entry.stage);
        EXPECT_EQ(back->replaces, entry.replaces);
        EXPECT_EQ(back->before, entry.before);
        EXPECT_EQ(back->after, entry.after);
        EXPECT_EQ(back->date, "2024-03-09");
        EXPECT_EQ(back->time, "14:05:00");
    }
}

TEST(JournalLine, ALineOfAnotherShapeIsNotRead) {
    // After the first two, each line is close to a readable one: an unknown operation word, an
    // unknown state mark, month and day without leading zeros, no till, a quote left open, and
    // accounts before without those after.
    for (const char* line :
         {"", "x", "- 2024-03-09 14:05:00 SELL till=\"a\" item=\"1\" file=\"X\"",
          "? 2024-03-09 14:05:00 SOLD till=\"a\" item=\"1\" file=\"X\"",
          "- 2024-3-9 14:05:00 SOLD till=\"a\" item=\"1\" file=\"X\"",
          "- 2024-03-09 14:05:00 SOLD item=\"1\" file=\"X\"",
          "- 2024-03-09 14:05:00 SOLD till=\"a item=\"1\" file=\"X\"",
          "- 2024-03-09 14:05:00 SOLD till=\"a\" item=\"1\" file=\"X\" before=\"0\",\"0\""}) {
        EXPECT_FALSE(ParseJournalLine(line)) << line;
    }
}

// The writers put '?' for a control byte, so one inside a value is damage: the journal names the
// line, and PAID.KES keeps it as it stands instead of reading (and later rewriting) it.
TEST(JournalLine, AControlByteInAValueIsNeverWrittenAndNeverRead) {
    JournalEntry entry = Sale();
    // The explicit length 4 keeps the final zero byte, which would otherwise end the string. The
    // search set below needs its length 2 for the same reason.
    entry.item = std::string("1\t2\0", 4);
    const std::string line = JournalLine(entry);
    ASSERT_EQ(line.find_first_of(std::string("\t\0", 2)), std::string::npos) << line;
    ASSERT_TRUE(ParseJournalLine(line));
    EXPECT_EQ(ParseJournalLine(line)->item, "1?2?");
    // The second literal is split because "\02" would be read as one octal escape instead of a
    // zero byte followed by the digit 2.
    for (const std::string& damaged : {std::string("1\t2"), std::string("1\0"
                                                                        "2",
                                                                        3)}) {
        std::string bad = line;
        // The 11 characters replaced are item="1?2?" with both quotes, so the damage sits inside
        // the value and the rest of the line stays readable.
        bad.replace(bad.find("item=\"1?2?\""), 11, "item=\"" + damaged + "\"");
        EXPECT_FALSE(ParseJournalLine(bad)) << bad;
    }

    OwnerPayment payment;
    payment.callsign = "G3ABC";
    // Twelve characters, with the zero byte in eighth place; the quote before "the" checks at the
    // same time that quoting still works next to a replaced byte.
    payment.name = std::string("Cy \"the\0 Dee", 12);
    payment.paid = "0.00";
    payment.date = "2026-05-09";
    payment.time = "15:00:00";
    const std::string written = PaymentLine(payment);
    EXPECT_EQ(written.find('\0'), std::string::npos) << written;
    ASSERT_TRUE(ParsePaymentLine(written)) << written;
    EXPECT_EQ(ParsePaymentLine(written)->name, "Cy \"the? Dee");
    std::string bad = written;
    // The first '?' in the line is the one that stood in for the zero byte, so putting the zero
    // back damages the name and nothing else.
    bad[bad.find('?')] = '\0';
    EXPECT_FALSE(ParsePaymentLine(bad));
}

TEST(ParseJournal, NamesWhatItCannotReadAndLeavesAPieceWithoutItsLineEnd) {
    const std::string good = JournalLine(Sale()) + "\r\n";
    const std::string bytes = good + "rubbish\r\n" + good + "- 2024-03";
    const JournalLines lines = ParseJournal(bytes);
    ASSERT_EQ(lines.entries.size(), 2u);
    EXPECT_EQ(lines.entries[0].offset, 0);
    EXPECT_EQ(lines.entries[0].lineNumber, 1);
    EXPECT_EQ(lines.entries[1].offset, static_cast<std::int64_t>(good.size() + 9));
    EXPECT_EQ(lines.entries[1].lineNumber, 3);
    EXPECT_EQ(lines.unreadable, std::vector<int>{2});
    EXPECT_EQ(lines.end, static_cast<std::int64_t>(2 * good.size() + 9));
    EXPECT_EQ(lines.lastLine, 3);
    EXPECT_EQ(lines.why, std::vector<std::string>{"it does not begin with a state mark"});
    EXPECT_TRUE(lines.cutOff);
    EXPECT_FALSE(ParseJournal(good).cutOff);
}

TEST(JournalLine, AVoidAndAnUndoReadBackWithTheNameTheFileIsKeptUnder) {
    for (auto op : {JournalOperation::VoidSale, JournalOperation::UndoReclaim}) {
        JournalEntry entry = Sale();
        entry.operation = op;
        entry.stage.clear();
        entry.kept = "VOID7.1";
        entry.price = "12.50";
        const std::string line = JournalLine(entry);
        const auto back = ParseJournalLine(line);
        ASSERT_TRUE(back) << line;
        EXPECT_EQ(back->operation, op);
        EXPECT_EQ(back->kept, "VOID7.1");
        EXPECT_EQ(back->price, "12.50");
        EXPECT_EQ(back->before, entry.before);
        // With the kept name gone the same line is refused, because a void or an undo has to say
        // where the file went.
        entry.kept.clear();
        std::string why;
        EXPECT_FALSE(ParseJournalLine(JournalLine(entry), &why));
        EXPECT_EQ(why, "it does not say where the record file is kept");
    }
}

// Each line that cannot be read is named with what is wrong with it.
TEST(JournalLine, SaysWhyALineCannotBeRead) {
    // Each line is expected to give exactly one reason. In till="a file="X" the value runs on to
    // the quote before X, so the fault named is the X that follows that quote without a blank.
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"", "it does not begin with a state mark"},
        {"+ 2024-03-09", "it has no date and time where they belong"},
        {"+ 2024-03-xx 14:05:00 SOLD till=\"a\" file=\"X\"", "its date or time is not a date or a time"},
        {"+ 2024-03-09 14:05:00 SELL till=\"a\" file=\"X\"", "its operation is none this program knows"},
        {"+ 2024-03-09 14:05:00 SOLD till=\"a file=\"X\"", "a value is not followed by a blank"},
        {"+ 2024-03-09 14:05:00 SOLD till=a", "a value is not quoted whole"},
        {"+ 2024-03-09 14:05:00 SOLD item=\"1\" file=\"X\"", "it names no till"},
        {"+ 2024-03-09 14:05:00 SOLD till=\"a\"", "it names no record file"},
        {"+ 2024-03-09 14:05:00 SOLD till=\"a\" file=\"X\" before=\"0\",\"0\"",
         "it has the accounts before without those after, or after without before"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(ParseJournalLine(c.line, &why)) << c.line;
        EXPECT_EQ(why, c.why) << c.line;
    }
}

// Gives each test its own directory and a clock standing at 14:05:00 on 2024-03-09. The destructor
// takes the set time away again so that it does not carry over into later tests.
class JournalFileTest : public testing::Test {
protected:
    JournalFileTest() { os::SetClockForTesting(os::LocalTime{2024, 3, 9, 14, 5, 0}); }
    ~JournalFileTest() override { os::SetClockForTesting(std::nullopt); }
    std::string File() const { return dir_ / "JOURNAL.KES"; }
    testutil::TempDir dir_;
};

TEST_F(JournalFileTest, BeginAppendsTheLineAndMarkSetsItsFirstByte) {
    Journal journal;
    ASSERT_TRUE(journal.Open(dir_.path()));
    JournalEntry first = Sale();
    // Begin records in the entry where its line starts; Mark later relies on that offset to find
    // the byte to change.
    journal.Begin(first);
    JournalEntry second = Sale();
    second.item = "8";
    journal.Begin(second);
    EXPECT_EQ(first.offset, 0);
    EXPECT_GT(second.offset, first.offset);
    journal.Mark(first, JournalState::Done);
    const std::string bytes = ReadBytes(File());
    // The whole file is compared, so a Mark that moved, lengthened or rewrote more than the first
    // byte would show. Dropping the '-' with substr(1) and putting '+' in front gives the expected
    // first line; the second stays pending.
    EXPECT_EQ(bytes, "+" + JournalLine(Sale()).substr(1) + "\r\n" + JournalLine(second) + "\r\n");
    EXPECT_EQ(JournalDate(), "2024-03-09");
    EXPECT_EQ(JournalTime(), "14:05:00");
}

TEST_F(JournalFileTest, APieceOfALineLeftByACrashIsCutAwayBeforeTheNextLine) {
    const std::string good = JournalLine(Sale()) + "\r\n";
    WriteBytes(File(), good + "- 2024-03-09 14:0");
    Journal journal;
    ASSERT_TRUE(journal.Open(dir_.path()));
    const JournalLines lines = journal.ReadFrom(0, 1);
    EXPECT_EQ(lines.entries.size(), 1u);
    EXPECT_EQ(ReadBytes(File()), good);
    // The second round has no read between Open and Begin, so the piece must be gone by the time
    // the new line is written. Otherwise the new line would be joined to "- 2024" and both would
    // be lost.
    WriteBytes(File(), good + "- 2024");
    ASSERT_TRUE(journal.Open(dir_.path()));
    JournalEntry next = Sale();
    journal.Begin(next);
    EXPECT_EQ(ReadBytes(File()), good + good);
}

TEST_F(JournalFileTest, NoPlainFileNoJournal) {
    // A directory under the journal's name stands in the way, so opening must fail rather than
    // treat the entry as an empty journal. A folder that does not exist fails as well.
    std::filesystem::create_directory(File());
    Journal journal;
    EXPECT_FALSE(journal.Open(dir_.path()));
    EXPECT_FALSE(journal.Open(dir_ / "GONE"));
    EXPECT_FALSE(ReadJournal(dir_ / "GONE"));
}

}  // namespace
