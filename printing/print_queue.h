// The lines waiting for the printer. Everything the program prints is queued here and goes
// out one line per idle turn, so no operation waits for the printer. A line stays at the head
// until the printer has taken it.
#pragma once
#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

class PrintQueue {
public:
    static constexpr int kSlots = 400;
    static constexpr std::size_t kLineLength = 255;

    PrintQueue();

    // Adds a line (cut at 255 characters) behind those waiting. Never fails, never waits.
    // When the 400 slots are all waiting, the line waits in order behind them and moves into
    // the store as it drains, so a long document is never cut short.
    void QueueLine(std::string_view text);

    // True while a line is waiting.
    bool Waiting() const;

    // Takes the oldest waiting line. Only when Waiting().
    std::string TakeNextLine();
    // The oldest waiting line, left in place; and dropping it once it is printed. Only when
    // Waiting().
    const std::string& NextLine() const;
    void DropNextLine();

    // Empties the queue: both indices 0, not wrapped. How many lines were waiting.
    std::size_t Clear();

    // Number of lines waiting, the overflow included.
    std::size_t WaitingCount() const;

    // The slot written last and printed last (1..400, 0 before the first and after slot 400),
    // and whether the writer has passed slot 400 while the reader has not.
    int WriteIndex() const { return writeIndex_; }
    int ReadIndex() const { return readIndex_; }
    bool Wrapped() const { return wrapped_; }
    std::size_t OverflowCount() const { return overflow_.size(); }

private:
    std::size_t StoredCount() const;
    void Store(std::string_view text);

    std::array<std::string, kSlots> slots_;
    int writeIndex_ = 0;
    int readIndex_ = 0;
    bool wrapped_ = false;
    std::deque<std::string> overflow_;  // lines queued while all 400 slots were waiting
};
