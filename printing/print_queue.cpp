/*
 * Holds the waiting lines in a ring of reused slots, with a deque behind it that takes lines while
 * the ring is full. Each drop frees one slot and refills it from the deque, so lines in the deque
 * are younger than those in the ring and order is kept. Equal indices mean full or empty, and only
 * wrapped_ tells which.
 */
#include "printing/print_queue.h"

#include <utility>

PrintQueue::PrintQueue() {
    // Room for a full line in every slot up front, so queuing a line is one copy and no allocation.
    for (auto& slot : slots_) slot.reserve(kLineLength);
}

std::size_t PrintQueue::StoredCount() const {
    // With the reader at 398 and the writer wrapped to 5, 400 - 398 + 5 = 7 lines are stored.
    const int count = wrapped_ ? kSlots - readIndex_ + writeIndex_ : writeIndex_ - readIndex_;
    return static_cast<std::size_t>(count);
}

void PrintQueue::Store(std::string_view text, Form form) {
    ++writeIndex_;
    slots_[static_cast<std::size_t>(writeIndex_ - 1)].assign(text);
    forms_[static_cast<std::size_t>(writeIndex_ - 1)] = form;
    if (writeIndex_ == kSlots) {
        wrapped_ = true;
        writeIndex_ = 0;
    }
}

void PrintQueue::QueueLine(std::string_view text) { Add(text.substr(0, kLineLength), kText); }

void PrintQueue::QueueBytes(std::string_view bytes, bool endsJob) {
    Add(bytes, endsJob ? kBytesEndingJob : kBytes);
}

void PrintQueue::Add(std::string_view text, Form form) {
    // Writing into a full store would overwrite the oldest line still waiting.
    if (!overflow_.empty() || StoredCount() == static_cast<std::size_t>(kSlots)) {
        overflow_.push_back({std::string(text), form});
        return;
    }
    Store(text, form);
}

bool PrintQueue::NextIsBytes() const { return forms_[static_cast<std::size_t>(readIndex_)] != kText; }

bool PrintQueue::NextEndsJob() const {
    return forms_[static_cast<std::size_t>(readIndex_)] == kBytesEndingJob;
}

bool PrintQueue::Waiting() const { return readIndex_ < writeIndex_ || wrapped_; }

const std::string& PrintQueue::NextLine() const { return slots_[static_cast<std::size_t>(readIndex_)]; }

std::string PrintQueue::TakeNextLine() {
    // Copied first, because dropping from a full ring can refill this very slot from the overflow.
    std::string line = NextLine();
    DropNextLine();
    return line;
}

void PrintQueue::DropNextLine() {
    ++readIndex_;
    if (readIndex_ == kSlots) {
        readIndex_ = 0;
        wrapped_ = false;
    }
    // Refilling comes after the reader has moved on: Store may set wrapped_ again, which the reset
    // above would otherwise undo.
    if (!overflow_.empty()) {
        Store(overflow_.front().text, overflow_.front().form);
        overflow_.pop_front();
    }
}

std::size_t PrintQueue::Clear() {
    const std::size_t dropped = WaitingCount();
    writeIndex_ = 0;
    readIndex_ = 0;
    wrapped_ = false;
    overflow_.clear();
    return dropped;
}

std::size_t PrintQueue::WaitingCount() const { return StoredCount() + overflow_.size(); }
