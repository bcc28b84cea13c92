// WIPER killed (SIGKILL) at random moments of a wipe of a few hundred record files, and again
// while it finishes or undoes the stopped wipe, then run once more: every record file is whole
// in exactly one place, the archive or the item file directory, the accounts match, the state of
// the stopped wipe is reported, and LEDGR and KESBO refuse the half-wiped directory meanwhile.
//
// A kill moment is a count of file system events (inotify) in the directories WIPER works in:
// it is killed when that many of its steps have been seen, never after a sleep. The counts come
// from a seeded generator; KESBO_WIPE_KILL_SEED picks another seed, and a failure names it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kWiper = KESBO_PROGRAM_WIPER;
const std::string kLedgr = KESBO_PROGRAM_LEDGR;

constexpr int kItems = 200;  // with 60 sales and 40 reclaims: 300 record files
constexpr int kRounds = 12;
constexpr int kMostEvents = 700;  // a whole wipe shows about 620; a higher count lets it end by itself
constexpr int kMostEventsCarryingOn = 400;  // finishing or undoing shows fewer, as some files moved
const std::string kAccounts = " 3.2500000000E+01\r\n 1.0000000000E+02\r\n";

std::string Dos(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// An installation whose record files all differ, so that each one can be told apart.
std::map<std::string, std::string> WriteRally(const std::string& root) {
    fs::create_directories(root + "/DATA");
    e2e::WriteBytes(root + "/KESBO.CFG", Dos({"Jo", "Rally", "C:\\DATA", "secret", "1", "10", "0.5", "10"}));
    e2e::WriteBytes(root + "/ACCOUNTS.KES", kAccounts);
    std::map<std::string, std::string> records;
    for (int n = 1; n <= kItems; ++n) {
        const std::string number = std::to_string(n);
        records["ITEM" + number + ".INF"] =
            Dos({"Bring and Buy at Rally", "ITEM NUMBER" + number, "Owner " + number, "Street", "0123",
                 "G4XYZ", "Thing " + number, "20", "15", "0"});
        if (n <= 60)
            records["SOLD" + number + ".INF"] = Dos({"h", "ITEM NUMBER" + number, "B", "T", "A", number});
        if (n > 60 && n <= 100) records["REC" + number + ".INF"] = Dos({"Reclaimed at " + number});
    }
    // The journal of the event and a file kept by a void go with the records, whole at every stop.
    records["JOURNAL.KES"] =
        "+ 2024-06-01 10:00:00 NEW till=\"pc:/stall#1\" item=\"1\" file=\"ITEM1.INF\" "
        "stage=\"TILL0001.TMP\"\r\n";
    records["VOID61.1"] = Dos({"h", "ITEM NUMBER61", "B", "T", "A", "61"});
    for (const auto& [name, bytes] : records) e2e::WriteBytes(root + "/DATA/" + name, bytes);
    return records;
}

// A real WIPER in the installation directory, its answers waiting on standard input, killed
// once `killAfter` file system events were seen (or left to end by itself).
struct WiperRun {
    bool killed = false;
    int status = -1;
    std::string output;
};

class Watch {
public:
    explicit Watch(const std::string& root) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), root_(root) {
        Add(root_);
        Add(root_ + "/DATA");
    }
    ~Watch() { ::close(fd_); }

    // The events that arrived, counted; a new directory in DATA (the archive) is watched too.
    int Drain() {
        int count = 0;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) return count;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                ++count;
                if ((event->mask & IN_ISDIR) && (event->mask & IN_CREATE) && event->wd == data_) {
                    Add(root_ + "/DATA/" + event->name);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int fd() const { return fd_; }

private:
    void Add(const std::string& dir) {
        const int wd = inotify_add_watch(
            fd_, dir.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE);
        if (dir == root_ + "/DATA") data_ = wd;
    }

    int fd_;
    std::string root_;
    int data_ = -1;
};

WiperRun RunWiper(const std::string& root, const std::string& answers, int killAfter,
                  const std::string& logDir) {
    WiperRun run;
    Watch watch(root);
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) return run;
    const std::string log = logDir + "/wiper.out";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(input[0], STDIN_FILENO);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        if (::chdir(root.c_str()) != 0) ::_exit(127);
        ::setenv("KESBO_DRIVE_C", root.c_str(), 1);
        ::execl(kWiper.c_str(), kWiper.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(input[0]);
    [[maybe_unused]] const ssize_t put = ::write(input[1], answers.data(), answers.size());
    ::close(input[1]);

    int seen = 0;
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    for (;;) {
        if (!run.killed && seen >= killAfter) {
            ::kill(pid, SIGKILL);
            run.killed = true;
        }
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            ADD_FAILURE() << "WIPER did not end within 30 s";
            break;
        }
        pollfd events{watch.fd(), POLLIN, 0};
        ::poll(&events, 1, 20);  // wakes for an event, or to look at the process again
        seen += watch.Drain();
    }
    run.killed = run.killed && run.status == 128 + SIGKILL;
    run.output = e2e::ReadFileBytes(log).value_or("");
    return run;
}

std::vector<fs::path> Archives(const std::string& root) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(root + "/DATA")) {
        if (entry.is_directory()) found.push_back(entry.path());
    }
    return found;
}

bool HasJournal(const std::string& root) {
    for (const auto& archive : Archives(root)) {
        if (fs::exists(archive / "WIPER.JNL")) return true;
    }
    return false;
}

// Every record file in exactly one place, byte for byte; returns where they all are when that
// is one place ("data" or "archive"), "split" otherwise.
std::string CheckEveryRecord(const std::string& root, const std::map<std::string, std::string>& records) {
    const auto archives = Archives(root);
    std::size_t inData = 0;
    for (const auto& [name, bytes] : records) {
        std::vector<fs::path> places;
        if (fs::exists(root + "/DATA/" + name)) places.push_back(root + "/DATA/" + name);
        for (const auto& archive : archives) {
            if (fs::exists(archive / name)) places.push_back(archive / name);
        }
        EXPECT_EQ(places.size(), 1u) << name;
        if (places.size() != 1) continue;
        EXPECT_EQ(e2e::ReadFileBytes(places[0].string()), bytes) << places[0];
        if (places[0].parent_path() == fs::path(root + "/DATA")) ++inData;
    }
    if (inData == records.size()) return "data";
    return inData == 0 ? "archive" : "split";
}

TEST(CompanionsWipeKillE2E, EveryRecordSurvivesAKilledWipeAndItsFinishOrUndo) {
    unsigned seed = 20240601;
    if (const char* chosen = std::getenv("KESBO_WIPE_KILL_SEED"))
        seed = static_cast<unsigned>(std::atol(chosen));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(0, kMostEvents);
    std::uniform_int_distribution<int> laterMoment(0, kMostEventsCarryingOn);
    int stoppedHalfWay = 0;
    for (int round = 0; round < kRounds; ++round) {
        e2e::TempDir dir("kesbo-wipe-kill");
        e2e::TempDir logs("kesbo-wipe-log");
        const auto records = WriteRally(dir.path());
        const int firstKill = moment(random);
        const int secondKill = laterMoment(random);
        const bool finish = random() % 2 == 0;
        const std::string choice = finish ? "FINISH" : "UNDO";
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) + ": killed after " +
                     std::to_string(firstKill) + " and " + std::to_string(secondKill) + " events, then " +
                     choice);

        const WiperRun first = RunWiper(dir.path(), "secret\nWIPE\n", firstKill, logs.path());
        ASSERT_TRUE(first.killed || first.status == 0) << first.output;
        CheckEveryRecord(dir.path(), records);
        const bool halfWay = HasJournal(dir.path());
        if (halfWay) {
            ++stoppedHalfWay;
            std::string said;
            EXPECT_EQ(e2e::RunProgram({"/bin/sh", "-c",
                                       "cd '" + dir.path() + "' && KESBO_DRIVE_C='" + dir.path() +
                                           "' exec '" + kLedgr + "'"},
                                      &said),
                      1);
            EXPECT_NE(said.find("was stopped half-way:"), std::string::npos) << said;
            EXPECT_FALSE(fs::exists(dir.file("LEDGER.TXT")));
            // KESBO itself will not start on it either: it names the state and the way out, and
            // takes nothing in (no printer settings made, the accounts as they were).
            const auto accounts = e2e::ReadFileBytes(dir.file("ACCOUNTS.KES"));
            std::string started;
            EXPECT_EQ(e2e::RunProgram({"/bin/sh", "-c",
                                       "cd '" + dir.path() + "' && KESBO_DRIVE_C='" + dir.path() +
                                           "' exec '" + KESBO_BINARY "' < /dev/null"},
                                      &started),
                      0);
            EXPECT_NE(started.find("was stopped half-way:"), std::string::npos) << started;
            EXPECT_NE(started.find("Run WIPER to finish or undo that wipe; then KESBO can start."),
                      std::string::npos)
                << started;
            EXPECT_EQ(started.find("Checking ITEM DataBase"), std::string::npos) << started;
            EXPECT_FALSE(fs::exists(dir.file("PRINTER.CFG")));
            EXPECT_EQ(e2e::ReadFileBytes(dir.file("ACCOUNTS.KES")), accounts);
        }

        // The stopped wipe carried on (or undone), and killed again.
        const WiperRun second = RunWiper(dir.path(), "secret\n" + choice + "\n", secondKill, logs.path());
        if (halfWay) {
            EXPECT_NE(second.output.find("was stopped half-way:"), std::string::npos) << second.output;
        }
        CheckEveryRecord(dir.path(), records);

        // And once more, to its end.
        const bool stillHalfWay = HasJournal(dir.path());
        const WiperRun last = RunWiper(dir.path(), "secret\n" + choice + "\n", kMostEvents * 10, logs.path());
        ASSERT_FALSE(last.killed);
        if (stillHalfWay) {
            EXPECT_NE(last.output.find("was stopped half-way:"), std::string::npos) << last.output;
            EXPECT_NE(last.output.find(finish ? "The wipe is finished:" : "The wipe is undone:"),
                      std::string::npos)
                << last.output;
            EXPECT_EQ(last.status, 0) << last.output;
        }
        EXPECT_FALSE(HasJournal(dir.path())) << last.output;

        const std::string where = CheckEveryRecord(dir.path(), records);
        const auto live = e2e::ReadFileBytes(dir.file("ACCOUNTS.KES"));
        if (where == "archive") {
            ASSERT_EQ(Archives(dir.path()).size(), 1u);
            EXPECT_EQ(e2e::ReadFileBytes((Archives(dir.path())[0] / "ACCOUNTS.KES").string()), kAccounts);
            EXPECT_EQ(live, "0\r\n0\r\n");
        } else {
            EXPECT_EQ(where, "data");
            EXPECT_EQ(live, kAccounts);
        }
    }
    // The seed must stop some wipes half-way, or the test shows nothing.
    EXPECT_GT(stoppedHalfWay, 0) << "seed " << seed;
}

}  // namespace
