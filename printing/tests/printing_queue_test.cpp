/*
 * Checks PrintQueue as a first-in, first-out store: 400 slots used in a circle, with an overflow
 * behind them that refills the slots as lines are taken. Numbered texts go in, Drain takes out
 * whatever waits, and Lines builds the expected run, so a lost, repeated or swapped line shows as
 * a mismatch. The index and count checks pin down the state between those steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printing/print_queue.h"

namespace {

std::string Line(int n) { return "line " + std::to_string(n); }

std::vector<std::string> Drain(PrintQueue& queue) {
    std::vector<std::string> lines;
    while (queue.Waiting()) lines.push_back(queue.TakeNextLine());
    return lines;
}

std::vector<std::string> Lines(int first, int last) {
    std::vector<std::string> lines;
    for (int n = first; n <= last; ++n) lines.push_back(Line(n));
    return lines;
}

TEST(PrintQueue, StartsEmpty) {
    PrintQueue queue;
    EXPECT_FALSE(queue.Waiting());
    EXPECT_EQ(queue.WriteIndex(), 0);
    EXPECT_EQ(queue.ReadIndex(), 0);
    EXPECT_FALSE(queue.Wrapped());
}

TEST(PrintQueue, GivesLinesBackOldestFirst) {
    PrintQueue queue;
    for (int n = 1; n <= 20; ++n) queue.QueueLine(Line(n));
    EXPECT_EQ(queue.WriteIndex(), 20);
    EXPECT_EQ(queue.WaitingCount(), 20u);
    EXPECT_EQ(Drain(queue), Lines(1, 20));
    EXPECT_EQ(queue.ReadIndex(), 20);
}

TEST(PrintQueue, CutsLinesAt255) {
    PrintQueue queue;
    // Of the 300 characters 255 are kept and the other 45 dropped, not carried over to a second
    // line. The empty line still counts as one to take.
    queue.QueueLine(std::string(300, 'x'));
    queue.QueueLine("");
    EXPECT_EQ(queue.TakeNextLine(), std::string(255, 'x'));
    EXPECT_EQ(queue.TakeNextLine(), "");
    EXPECT_FALSE(queue.Waiting());
}

TEST(PrintQueue, FourHundredLinesInAndOutLeaveBothIndicesAtZero) {
    PrintQueue queue;
    for (int n = 1; n <= 400; ++n) queue.QueueLine(Line(n));
    // After 400 lines the write index has come round to 0, where the read index still stands, so
    // equal indices can mean full as well as empty; Wrapped tells the two apart.
    EXPECT_EQ(queue.WriteIndex(), 0);
    EXPECT_TRUE(queue.Wrapped());
    EXPECT_TRUE(queue.Waiting());
    EXPECT_EQ(Drain(queue), Lines(1, 400));
    EXPECT_EQ(queue.WriteIndex(), 0);
    EXPECT_EQ(queue.ReadIndex(), 0);
    EXPECT_FALSE(queue.Wrapped());

    queue.QueueLine(Line(401));
    EXPECT_EQ(queue.WriteIndex(), 1);
    EXPECT_EQ(Drain(queue), Lines(401, 401));
    EXPECT_EQ(queue.ReadIndex(), 1);
}

TEST(PrintQueue, KeepsOrderAcrossSlot400WhileDraining) {
    PrintQueue queue;
    std::vector<std::string> printed;
    int next = 1;
    // Queue in bursts of 7 and print 5 after each, so the writer passes slot 400 ahead of
    // the reader, several times over.
    for (int round = 0; round < 300; ++round) {
        // Each round adds two lines more than it takes: 2100 go in and 1500 come out over the 300
        // rounds. From round 198 on (394 waiting plus 7) the backlog also passes 400 and needs the
        // overflow.
        for (int i = 0; i < 7; ++i) queue.QueueLine(Line(next++));
        for (int i = 0; i < 5 && queue.Waiting(); ++i) printed.push_back(queue.TakeNextLine());
    }
    const auto rest = Drain(queue);
    printed.insert(printed.end(), rest.begin(), rest.end());
    EXPECT_EQ(printed, Lines(1, next - 1));
}

TEST(PrintQueue, LosesNoLineWhenMoreThan400Wait) {
    PrintQueue queue;
    for (int n = 1; n <= 1000; ++n) queue.QueueLine(Line(n));
    EXPECT_EQ(queue.WaitingCount(), 1000u);
    EXPECT_EQ(queue.OverflowCount(), 600u);
    // Lines queued while the overflow drains still go behind it.
    std::vector<std::string> printed;
    for (int n = 0; n < 10; ++n) printed.push_back(queue.TakeNextLine());
    queue.QueueLine(Line(1001));
    const auto rest = Drain(queue);
    printed.insert(printed.end(), rest.begin(), rest.end());
    EXPECT_EQ(printed, Lines(1, 1001));
    EXPECT_EQ(queue.OverflowCount(), 0u);
    EXPECT_FALSE(queue.Waiting());
}

TEST(PrintQueue, AFullStoreTakesNewLinesAgainOnceTheOverflowHasMovedIn) {
    PrintQueue queue;
    for (int n = 1; n <= 401; ++n) queue.QueueLine(Line(n));
    EXPECT_EQ(queue.OverflowCount(), 1u);
    EXPECT_EQ(queue.TakeNextLine(), Line(1));
    EXPECT_EQ(queue.OverflowCount(), 0u);
    EXPECT_EQ(queue.WaitingCount(), 400u);
    queue.QueueLine(Line(402));
    EXPECT_EQ(queue.OverflowCount(), 1u);
    EXPECT_EQ(Drain(queue), Lines(2, 402));
}

TEST(PrintQueue, ClearForgetsEverythingWaiting) {
    PrintQueue queue;
    // 450 lines fill the slots and put 50 in the overflow, so Clear has both parts to empty.
    for (int n = 1; n <= 450; ++n) queue.QueueLine(Line(n));
    queue.TakeNextLine();
    queue.Clear();
    EXPECT_FALSE(queue.Waiting());
    EXPECT_EQ(queue.WaitingCount(), 0u);
    EXPECT_EQ(queue.WriteIndex(), 0);
    EXPECT_EQ(queue.ReadIndex(), 0);
    EXPECT_FALSE(queue.Wrapped());
    queue.QueueLine("again");
    EXPECT_EQ(Drain(queue), std::vector<std::string>{"again"});
}

}  // namespace
