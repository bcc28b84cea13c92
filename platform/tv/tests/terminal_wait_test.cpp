// Waiting for input on a real pseudo-terminal: whatever the timeout, keys already typed are
// read. A program that keeps busy between waits (a long print job) asks with a zero timeout,
// and must still get every key at once.
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/tv/terminal_screen.h"

namespace {

class TerminalWait : public ::testing::Test {
protected:
    void SetUp() override {
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
        ::setenv("TERM", "tmux-256color", 1);
        tv::TTerminalScreen::Options options;
        options.inFd = slave_;
        options.outFd = slave_;
        std::string error;
        screen_ = tv::TTerminalScreen::open(options, &error);
        ASSERT_NE(screen_, nullptr) << error;
    }
    void TearDown() override {
        screen_.reset();
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    // Types on the terminal and waits (up to 5 s) until the bytes can be read on its side.
    void Type(const std::string& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        pollfd readable{slave_, POLLIN, 0};
        ASSERT_EQ(::poll(&readable, 1, 5000), 1);
    }

    int master_ = -1;
    int slave_ = -1;
    std::unique_ptr<tv::TTerminalScreen> screen_;
};

TEST_F(TerminalWait, AZeroTimeoutReadsEveryKeyAlreadyTyped) {
    tv::TEvent event;
    EXPECT_FALSE(screen_->waitEvent(event, 0));  // nothing typed: the time is up at once
    Type("abc");
    for (char key : std::string("abc")) {
        ASSERT_TRUE(screen_->waitEvent(event, 0)) << key;
        EXPECT_EQ(event.what, tv::evKeyDown);
        EXPECT_EQ(event.keyDown.charCode(), static_cast<std::uint8_t>(key));
    }
    EXPECT_FALSE(screen_->waitEvent(event, 0));
}

TEST_F(TerminalWait, AShortTimeoutReadsAKeyTypedBefore) {
    Type("x");
    tv::TEvent event;
    ASSERT_TRUE(screen_->waitEvent(event, 1));
    EXPECT_EQ(event.keyDown.charCode(), 'x');
}

}  // namespace
