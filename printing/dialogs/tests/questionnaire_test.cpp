// The questionnaire's plain work: the count of copies as typed, and one copy of FEEDBACK.FRM
// queued line by line with its empty line and form feed.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/os/dos_path.h"
#include "platform/tv/button.h"
#include "platform/tv/frame.h"
#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "printing/dialogs/questionnaire.h"
#include "printing/print_queue.h"
#include "tests/support/case_names.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(QuestionnaireDialog, HoldsTheButtonThenTheInputLineWithItsLabel) {
    TQuestionnaireDialog dialog;
    EXPECT_EQ(dialog.title, " Questionaire Print ");
    EXPECT_EQ(dialog.getBounds(), tv::TRect(12, 3, 52, 14));
    std::vector<tv::TView*> controls;
    // The frame is also a child of the dialog, so it is left out to compare only the controls, in
    // the order they were inserted.
    for (tv::TView* v : dialog.children())
        if (v != dialog.frame) controls.push_back(v);
    // An assertion rather than an expectation, because the indexing below needs all three entries.
    ASSERT_EQ(controls.size(), 3u);

    EXPECT_EQ(controls[0], dialog.okButton);
    EXPECT_EQ(dialog.okButton->getBounds(), tv::TRect(10, 8, 30, 10));
    EXPECT_EQ(dialog.okButton->title(), " ~O~K ");
    EXPECT_EQ(dialog.okButton->command(), tv::cmOK);
    EXPECT_TRUE(dialog.okButton->isDefault());

    EXPECT_EQ(controls[1], dialog.countLine);
    EXPECT_EQ(dialog.countLine->getBounds(), tv::TRect(3, 2, 37, 3));
    EXPECT_EQ(dialog.countLine->maxLen(), 5u);
    EXPECT_EQ(dialog.countText(), "");

    auto* label = dynamic_cast<tv::TLabel*>(controls[2]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getBounds(), tv::TRect(2, 1, 24, 2));
    EXPECT_EQ(label->getText(), "~P~rint how many?");
    EXPECT_EQ(label->link(), dialog.countLine);

    // The input line was the last selectable view put in: it has the focus.
    EXPECT_EQ(dialog.current, dialog.countLine);
}

// One row of the table: the text as typed and the count expected from it, with 0 also standing for
// refused text.
struct CountCase {
    const char* typed;
    int copies;
};

// GoogleTest finds this by its name and argument types and uses it to show a failing case
// readably, such as "2x" -> 0.
void PrintTo(const CountCase& c, std::ostream* os) { *os << '"' << c.typed << "\" -> " << c.copies; }

class CopyCount : public testing::TestWithParam<CountCase> {};

TEST_P(CopyCount, IsTheWholeTextAsANumberOrZero) {
    EXPECT_EQ(CopyCountOf(GetParam().typed), GetParam().copies);
}

// Blanks are accepted in front but not behind, and a sign does not combine with the dollar form.
// The limits are tried from both sides: 32767 and $7FFF pass, while 32768 and $8000, the same
// number, give 0.
INSTANTIATE_TEST_SUITE_P(
    Typed, CopyCount,
    testing::Values(CountCase{"3", 3}, CountCase{" 2", 2}, CountCase{"   7", 7}, CountCase{"+4", 4},
                    CountCase{"-4", -4}, CountCase{"0", 0}, CountCase{"007", 7},
                    // Hexadecimal after a dollar sign, either case.
                    CountCase{"$A", 10}, CountCase{"$a", 10}, CountCase{"$10", 16}, CountCase{"$7FFF", 32767},
                    // Not entirely a number.
                    CountCase{"", 0}, CountCase{"   ", 0}, CountCase{"2 ", 0}, CountCase{"two", 0},
                    CountCase{"1.5", 0}, CountCase{"2x", 0}, CountCase{"+", 0}, CountCase{"-", 0},
                    CountCase{"$", 0}, CountCase{"$G", 0}, CountCase{"-$A", 0}, CountCase{"$ A", 0},
                    CountCase{"1 2", 0},
                    // Past the 16-bit count: refused, not wrapped into a small number.
                    CountCase{"32767", 32767}, CountCase{"32768", 0}, CountCase{"65537", 0},
                    CountCase{"-32768", -32768}, CountCase{"$8000", 0}, CountCase{"$FFFF", 0}),
    [](const auto& info) { return testutil::CaseName(info.param.typed); });

// Gives each test its own directory, settings and queue, so no form or queued line carries over. A
// test writes the form, queues it and compares what Drain takes out.
class QuestionnaireCopy : public testing::Test {
protected:
    QuestionnaireCopy() {
        config_.FilePath = dir_.path();
        // Zero is the setting that ends a copy with a form-feed line; tests of the other case
        // change it before queueing.
        printer_.FormFeed = 0;
    }

    void WriteForm(const std::string& bytes) {
        testutil::WriteBytes(dir_ / "FEEDBACK.FRM", bytes);
        // The file is written without going through the os layer, so that layer's remembered
        // directory contents are dropped. This matters when a test has already looked for the form
        // before writing it.
        os::ForgetDirectoryCache();
    }
    bool Queue() { return QueueQuestionnaireCopy(config_, printer_, queue_); }
    // Empties the queue as it reads, so a second call sees only what was queued since the first.
    std::vector<std::string> Drain() {
        std::vector<std::string> lines;
        while (queue_.Waiting()) lines.push_back(queue_.TakeNextLine());
        return lines;
    }

    testutil::TempDir dir_;
    TConfig config_;
    TPrinterConfig printer_;
    PrintQueue queue_;
};

TEST_F(QuestionnaireCopy, IsInTheItemFileDirectory) {
    // The separator is added even after a bare drive, giving a path from the drive's root.
    EXPECT_EQ(QuestionnaireFileName("C:"), "C:\\FEEDBACK.FRM");
    EXPECT_EQ(QuestionnaireFileName("D:\\KESBO\\DATA"), "D:\\KESBO\\DATA\\FEEDBACK.FRM");
}

TEST_F(QuestionnaireCopy, QueuesTheLinesAnEmptyLineAndTheFormFeed) {
    // The literal is split after \x9C because a hexadecimal escape takes every hex digit that
    // follows, and the 5 would become part of it. The byte should come out of the queue unchanged.
    WriteForm(
        "Name?\r\n\r\nHow was the stall \x9C"
        "5?\r\n");
    ASSERT_TRUE(Queue());
    EXPECT_EQ(Drain(), (std::vector<std::string>{"Name?", "",
                                                 "How was the stall \x9C"
                                                 "5?",
                                                 "", "\x0C"}));
}

TEST_F(QuestionnaireCopy, WithFormFeedOffEndsWithTheEmptyLine) {
    // Only the form-feed line disappears; the empty line belongs to every copy.
    printer_.FormFeed = 1;
    WriteForm("one\r\ntwo\r\n");
    ASSERT_TRUE(Queue());
    EXPECT_EQ(Drain(), (std::vector<std::string>{"one", "two", ""}));
}

TEST_F(QuestionnaireCopy, AnyFormFeedSettingButZeroMeansNone) {
    // A value other than 0 and 1 shows that the test is against zero, not for one particular
    // setting.
    printer_.FormFeed = 7;
    WriteForm("one\r\n");
    ASSERT_TRUE(Queue());
    EXPECT_EQ(Drain(), (std::vector<std::string>{"one", ""}));
}

TEST_F(QuestionnaireCopy, AnEmptyFileStillGivesTheEmptyLineAndTheFormFeed) {
    WriteForm("");
    ASSERT_TRUE(Queue());
    // An empty file can be opened, so it counts as a copy of no lines, unlike a missing one.
    EXPECT_EQ(Drain(), (std::vector<std::string>{"", "\x0C"}));
}

TEST_F(QuestionnaireCopy, CtrlZEndsTheFile) {
    // Split after \x1A because the d of "dropped" is a hex digit too. The text before the Ctrl+Z
    // on its line is kept, and neither the rest of that line nor the next one is read.
    WriteForm(
        "kept\r\nhalf\x1A"
        "dropped\r\nnever\r\n");
    ASSERT_TRUE(Queue());
    EXPECT_EQ(Drain(), (std::vector<std::string>{"kept", "half", "", "\x0C"}));
}

TEST_F(QuestionnaireCopy, CutsLongLinesAt255AndKeepsTheLastLineWithoutItsEnd) {
    // The 45 characters past the cut are dropped, not carried to a line of their own, so "after"
    // comes next. The last line has no line end and must still be queued.
    WriteForm(std::string(300, 'q') + "\r\nafter\r\nlast without an end");
    ASSERT_TRUE(Queue());
    EXPECT_EQ(Drain(),
              (std::vector<std::string>{std::string(255, 'q'), "after", "last without an end", "", "\x0C"}));
}

TEST_F(QuestionnaireCopy, AMissingFileQueuesNothing) {
    EXPECT_FALSE(Queue());
    // The return value alone would not show a stray empty line or form feed, so the queue is
    // checked as well.
    EXPECT_FALSE(queue_.Waiting());
}

// A form that cannot be opened ends the run at that copy (once: 32767 asked for is one answer).
TEST_F(QuestionnaireCopy, CopiesStopAtTheFirstThatCannotBeOpened) {
    EXPECT_FALSE(QueueQuestionnaireCopies(config_, printer_, queue_, 32767));
    EXPECT_FALSE(queue_.Waiting());
    WriteForm("q\r\n");
    EXPECT_TRUE(QueueQuestionnaireCopies(config_, printer_, queue_, 2));
    // Each copy brings its own empty line and form feed, so two copies of a one-line form make six
    // entries.
    EXPECT_EQ(Drain(), (std::vector<std::string>{"q", "", "\x0C", "q", "", "\x0C"}));
    // Asking for no copies is a success that queues nothing, not a failure.
    EXPECT_TRUE(QueueQuestionnaireCopies(config_, printer_, queue_, 0));
    EXPECT_FALSE(queue_.Waiting());
}

TEST_F(QuestionnaireCopy, ADirectoryOfThatNameQueuesNothing) {
    // The name exists but is not a file, so opening has to fail rather than give an empty form.
    std::filesystem::create_directory(dir_ / "FEEDBACK.FRM");
    os::ForgetDirectoryCache();
    EXPECT_FALSE(Queue());
    EXPECT_FALSE(queue_.Waiting());
}

TEST_F(QuestionnaireCopy, TheNameMatchesWithoutRegardToLetterCase) {
    // Written directly instead of with WriteForm, which would use the upper-case name; the cache
    // then has to be dropped here.
    testutil::WriteBytes(dir_ / "feedback.frm", "lower\r\n");
    os::ForgetDirectoryCache();
    ASSERT_TRUE(Queue());
    EXPECT_EQ(Drain().front(), "lower");
}

// Forty copies of a twenty-line form are far more than the 400 slots: every line comes out,
// in order.
TEST_F(QuestionnaireCopy, ManyCopiesPastTheQueuesSlotsLoseNothing) {
    // The form as file text and the lines expected from it are built side by side, so both hold
    // the same twenty questions.
    std::string form;
    std::vector<std::string> copy;
    for (int n = 1; n <= 20; ++n) {
        form += "question " + std::to_string(n) + "\r\n";
        copy.push_back("question " + std::to_string(n));
    }
    copy.push_back("");
    copy.push_back("\x0C");
    WriteForm(form);
    std::vector<std::string> expected;
    for (int c = 0; c < 40; ++c) {
        ASSERT_TRUE(Queue());
        expected.insert(expected.end(), copy.begin(), copy.end());
    }
    // Each copy is 20 questions, an empty line and a form feed, so 40 copies make 880 lines.
    // Nothing is taken out before this point, so they all wait at once.
    EXPECT_EQ(queue_.WaitingCount(), 40u * 22u);
    EXPECT_EQ(Drain(), expected);
}

}  // namespace
