// A replaced file reaches the disk before it takes the old one's place: the system calls of a
// real writer, traced by strace, show the data written, the new file synced, the rename over the
// target, then the directory synced, in that order. Without the first sync a crash just after
// the rename could leave an empty file where the old one was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using testutil::TempDir;

struct Call {
    std::string name;  // write, fsync, rename, openat ...
    std::string args;
    long result;
};

// The calls of a strace -f log: "<pid> name(args) = result".
std::vector<Call> ReadTrace(const std::string& path) {
    static const std::regex line(R"(^\d+\s+(\w+)\((.*)\)\s+=\s+(-?\d+))");
    std::vector<Call> calls;
    std::ifstream in(path);
    std::string text;
    std::smatch m;
    while (std::getline(in, text)) {
        if (std::regex_search(text, m, line)) calls.push_back({m[1], m[2], std::stol(m[3])});
    }
    return calls;
}

// The index of the first call at or after `from` that satisfies want; -1 when none does.
template <class Want>
long Find(const std::vector<Call>& calls, long from, Want want) {
    for (long i = from < 0 ? 0 : from; i < static_cast<long>(calls.size()); ++i) {
        if (want(calls[static_cast<std::size_t>(i)])) return i;
    }
    return -1;
}

std::string FdOf(const Call& c) { return c.args.substr(0, c.args.find(',')); }

class ReplaceOrder : public ::testing::TestWithParam<const char*> {};

TEST_P(ReplaceOrder, WriteSyncRenameThenSyncTheDirectory) {
    TempDir dir;
    const std::string target = dir / "KESBO.CFG";
    testutil::WriteBytes(target, "the old file\r\n");
    const std::string trace = dir / "trace.log";
    // LeakSanitizer cannot run under ptrace; in a sanitizer build the traced writer goes without it.
    const std::string command =
        std::string("ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" strace -f -qq -o '") + trace +
        "' -e trace=write,fsync,fdatasync,rename,renameat,renameat2,open,openat '" + KESBO_REPLACE_WRITER +
        "' '" + target + "' " + GetParam();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(testutil::ReadBytes(target), "first line\r\nsecond line\r\n");

    const std::vector<Call> calls = ReadTrace(trace);
    const long written = Find(calls, 0, [](const Call& c) {
        return c.name == "write" && c.args.find("first line") != std::string::npos;
    });
    ASSERT_GE(written, 0) << "no write of the lines seen";
    const std::string fd = FdOf(calls[static_cast<std::size_t>(written)]);
    const long synced = Find(calls, written + 1, [&](const Call& c) {
        return (c.name == "fsync" || c.name == "fdatasync") && FdOf(c) == fd;
    });
    ASSERT_GE(synced, 0) << "the new file is never synced after its write";
    const long renamed = Find(calls, synced + 1, [&](const Call& c) {
        return c.name.rfind("rename", 0) == 0 && c.result == 0 && c.args.find(target) != std::string::npos;
    });
    ASSERT_GE(renamed, 0) << "no rename over the target after the sync";
    EXPECT_EQ(Find(calls, 0, [&](const Call& c) { return c.name.rfind("rename", 0) == 0; }), renamed)
        << "a rename before the new file was synced";
    const long opened = Find(calls, renamed + 1, [&](const Call& c) {
        return (c.name == "openat" || c.name == "open") && c.args.find("O_DIRECTORY") != std::string::npos &&
               c.args.find('"' + dir.path() + '"') != std::string::npos && c.result >= 0;
    });
    ASSERT_GE(opened, 0) << "the directory is not opened after the rename";
    const std::string dirFd = std::to_string(calls[static_cast<std::size_t>(opened)].result);
    EXPECT_GE(Find(calls, opened + 1, [&](const Call& c) { return c.name == "fsync" && FdOf(c) == dirFd; }),
              0)
        << "the directory is not synced after the rename";
}

// The anonymous temporary file where the file system has them, and the named hidden one.
INSTANTIATE_TEST_SUITE_P(Temporaries, ReplaceOrder, testing::Values("anonymous", "named"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
