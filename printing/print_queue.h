// The lines waiting for the printer. Everything the program prints is queued here and goes
// out one line per idle turn, so no operation waits for the printer. A line stays at the head
// until the printer has taken it.
//
// A line is text for a plain text printer (the feed puts the margin in front, the printer the
// charset and CR LF), or bytes that go to the printer exactly as they are: what the printer
// profile made of a document for an ESC/POS or PDF printer, in slices of at most kSliceBytes so
// that one idle turn stays short. Bytes are never cut at 255 and count as one line each.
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
    static constexpr std::size_t kSliceBytes = 1024;

    PrintQueue();

    // Adds a line (cut at 255 characters) behind those waiting. Never fails, never waits.
    // When the 400 slots are all waiting, the line waits in order behind them and moves into
    // the store as it drains, so a long document is never cut short.
    void QueueLine(std::string_view text);

    // Adds bytes that go out as they are (no margin, no charset, no line end); `endsJob` when a
    // job ends once they have gone (a PDF document is a job of its own for the spooler).
    void QueueBytes(std::string_view bytes, bool endsJob = false);

    // True while a line is waiting.
    bool Waiting() const;

    // Takes the oldest waiting line. Only when Waiting().
    std::string TakeNextLine();
    // The oldest waiting line, left in place; and dropping it once it is printed. Only when
    // Waiting().
    const std::string& NextLine() const;
    void DropNextLine();
    // Whether the oldest waiting line is bytes, and whether a job ends after it. Only when
    // Waiting().
    bool NextIsBytes() const;
    bool NextEndsJob() const;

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
    enum Form : unsigned char { kText = 0, kBytes = 1, kBytesEndingJob = 2 };
    struct Overflowed {
        std::string text;
        Form form;
    };

    std::size_t StoredCount() const;
    void Store(std::string_view text, Form form);
    void Add(std::string_view text, Form form);

    std::array<std::string, kSlots> slots_;
    std::array<Form, kSlots> forms_{};
    int writeIndex_ = 0;
    int readIndex_ = 0;
    bool wrapped_ = false;
    std::deque<Overflowed> overflow_;  // lines queued while all 400 slots were waiting
};
