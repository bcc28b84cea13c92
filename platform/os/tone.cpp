/*
 * Starts the console speaker, sleeps, then stops it; if the speaker cannot be started, rings the
 * bell once and sleeps as long. The bell goes through one replaceable handler kept for the whole
 * process, without a lock.
 */
#include "platform/os/tone.h"

#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <ctime>
#include <utility>

namespace os {
namespace {

std::function<void()>& BellHandler() {
    static std::function<void()> handler;
    return handler;
}

void SleepMilliseconds(int milliseconds) {
    if (milliseconds <= 0) return;
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal cuts nanosleep short and leaves the unslept time in left, so the loop sleeps only
    // the remainder.
    while (::nanosleep(&left, &left) != 0) {
    }
}

void RingBell() {
    if (BellHandler()) {
        BellHandler()();
        return;
    }
    const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    const int fd = tty >= 0 ? tty : STDOUT_FILENO;
    const ssize_t ignored = ::write(fd, "\a", 1);
    (void)ignored;
    if (tty >= 0) ::close(tty);
}

}  // namespace

void SetBellHandler(std::function<void()> handler) { BellHandler() = std::move(handler); }

void Tone(int hz, int milliseconds) {
    // The PC speaker of a Linux virtual console takes the timer divisor, as the PC's did.
    const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    // 440 Hz gives 2711; zero, negative or above 1193180 Hz gives 0, which means the bell.
    const long divisor = hz > 0 ? 1193180L / hz : 0;
    if (tty >= 0 && divisor > 0 && ::ioctl(tty, KIOCSOUND, divisor) == 0) {
        SleepMilliseconds(milliseconds);
        ::ioctl(tty, KIOCSOUND, 0);
        ::close(tty);
        return;
    }
    if (tty >= 0) ::close(tty);
    RingBell();
    SleepMilliseconds(milliseconds);
}

}  // namespace os
