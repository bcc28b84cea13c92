// A second till for the tests of files shared between tills on any host: a real other process
// that takes a lock, writes a file or places files on the test's word, and says what happened
// one line at a time on its standard output. It reads its orders one line at a time on its
// standard input and ends when that closes; the test may also kill it at any moment.
//
//   other_till hold KIND PATH        takes the lock ("locked", "busy", "cannot-open",
//                                    "unsupported", "refused"); on "release" gives it up
//                                    ("released"). KIND: lock (one operation's, of a lock
//                                    file), data (of the file itself), running (a running
//                                    till's share of KESBO.LCK), alone (no till running)
//   other_till try KIND PATH         the same, once and without waiting, then ends
//   other_till write PATH            opens a writer of PATH ("writing"), which commits at the end
//   other_till place DIR WHO COUNT   says "ready", and on "go" places COUNT files reading
//                                    "WHO i" as ITEMn.INF with the lowest free n ("placed")
// Paths are the host's: Windows ones under Windows, Linux ones on Linux.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/os/dos_path.h"
#include "platform/os/file_lock.h"
#include "platform/os/text_file.h"

namespace {

void Say(const std::string& line) { std::cout << line << std::endl; }

std::string NextOrder() {
    std::string line;
    if (!std::getline(std::cin, line)) return {};
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

const char* WordOf(os::LockResult result) {
    switch (result) {
        case os::LockResult::Locked: return "locked";
        case os::LockResult::Busy: return "busy";
        case os::LockResult::CannotOpen: return "cannot-open";
        case os::LockResult::Unsupported: return "unsupported";
        case os::LockResult::Refused: return "refused";
    }
    return "?";
}

int Lock(bool hold, const std::string& kind, const std::string& path) {
    const auto target = kind == "data"      ? os::LockTarget::TheFileItself
                        : kind == "running" ? os::LockTarget::RunningTill
                        : kind == "alone"   ? os::LockTarget::NoTillRunning
                                            : os::LockTarget::LockFile;
    os::FileLock lock;
    const auto result = lock.Acquire(path, hold ? os::kLockWait : std::chrono::milliseconds(0), target);
    Say(WordOf(result));
    if (!hold) return 0;
    for (std::string order = NextOrder(); !order.empty(); order = NextOrder()) {
        if (order == "release") {
            lock.Release();
            Say("released");
        }
    }
    return 0;
}

int Write(const std::string& path) {
    os::TextFile file;
    if (!file.OpenWrite(path)) return 3;
    file.WriteLine("written by the other till");
    Say("writing");
    while (!NextOrder().empty()) {
    }
    file.Close();
    return 0;
}

// Each file is staged under a name of this process's own, then placed under the lowest
// ITEMn.INF nobody holds, as the till places a new item file.
int Place(const std::string& dir, const std::string& who, int count) {
    Say("ready");
    if (NextOrder() != "go") return 2;
    const std::string staging = dir + "/STAGE-" + who + ".TMP";
    int number = 1;
    for (int i = 0; i < count; ++i) {
        std::ofstream(staging, std::ios::binary) << who << " " << i << "\r\n";
        for (;;) {
            int error = 0;
            const auto placed =
                os::PlaceNewFile(staging, dir + "/ITEM" + std::to_string(number) + ".INF", error);
            if (placed == os::PlaceResult::Failed) return 4;
            if (placed == os::PlaceResult::Placed) break;
            ++number;
        }
    }
    Say("placed");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if ((command == "hold" || command == "try") && argc == 4)
        return Lock(command == "hold", argv[2], argv[3]);
    if (command == "write" && argc == 3) return Write(argv[2]);
    if (command == "place" && argc == 5) return Place(argv[2], argv[3], std::stoi(argv[4]));
    std::fprintf(stderr, "usage: other_till hold|try lock|data PATH | write PATH | place DIR WHO COUNT\n");
    return 2;
}
