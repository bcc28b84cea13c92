// The files appended to a self-expanding program: what goes in comes out byte for byte, a cut
// or damaged archive is refused before anything is written, and no name may lead out of the
// directory being filled. Then the expanding program itself, started as the installer starts it.
#include "dist/sfx_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using sfx::Entry;
using testutil::ReadBytes;
using testutil::ReadFileBytes;
using testutil::TempDir;
using testutil::WriteBytes;

// Stands for the program the archive is appended to; its bytes must never be taken for files.
const std::string kProgram = "MZ\x90\x00 a program whose bytes end like a trailer KSFX"s;

std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

std::vector<Entry> SomeFiles() {
    return {
        {"HANDBOOK.TXT", "KESBO handbook\r\nline two\r\n"},
        {"SAMPLES/ITEM1.INF",
         "Bring and Buy at Rally\r\n\x9C"
         "20\r\n"},
        {"SAMPLES/EMPTY.TXT", ""},
        {"SAMPLES/DEEP/BYTES.BIN", AllBytes()},
    };
}

std::string Image(const std::vector<Entry>& entries) {
    const sfx::Packed packed = sfx::Pack(entries);
    EXPECT_TRUE(packed.ok) << packed.error;
    return kProgram + packed.bytes;
}

void ExpectSame(const std::vector<Entry>& got, const std::vector<Entry>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].bytes, want[i].bytes) << want[i].name;
    }
}

// An archive written by hand in the documented layout, with no check of its names, as a
// hostile or broken packer could write it.
std::string RawImage(const std::vector<Entry>& entries) {
    const auto u16 = [](std::size_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    const auto u32 = [&](std::size_t v) { return u16(v & 0xFFFF) + u16(v >> 16); };
    std::string files;
    for (const Entry& e : entries) files += u16(e.name.size()) + e.name + u32(e.bytes.size()) + e.bytes;
    return kProgram + files + u32(entries.size()) + u32(files.size()) + u32(sfx::Crc32(files)) + "KSFX";
}

TEST(SfxArchive, WhatIsPackedIsUnpackedByteForByte) {
    const auto files = SomeFiles();
    const sfx::Unpacked unpacked = sfx::Unpack(Image(files));
    ASSERT_TRUE(unpacked.ok) << unpacked.error;
    ExpectSame(unpacked.entries, files);
    // The layout is the one documented, read by hand as well.
    EXPECT_EQ(Image(files), RawImage(files));
    EXPECT_EQ(sfx::Crc32("123456789"), 0xCBF43926u);  // the CRC-32 check value
}

TEST(SfxArchive, AProgramWithNothingAppendedIsRefused) {
    for (const std::string& image : {std::string(), kProgram, std::string("KSFX")}) {
        const sfx::Unpacked unpacked = sfx::Unpack(image);
        EXPECT_FALSE(unpacked.ok);
        EXPECT_FALSE(unpacked.error.empty());
    }
}

TEST(SfxArchive, EveryCutIsRefused) {
    const std::string image = Image(SomeFiles());
    const std::size_t appended = image.size() - kProgram.size();
    // Cut at the end, by any number of bytes.
    for (std::size_t cut = 1; cut <= image.size(); ++cut)
        EXPECT_FALSE(sfx::Unpack(image.substr(0, image.size() - cut)).ok) << "cut " << cut;
    // Cut at the front: the program may go, the files may not.
    EXPECT_TRUE(sfx::Unpack(image.substr(kProgram.size())).ok);
    for (std::size_t cut = kProgram.size() + 1; cut <= image.size(); ++cut)
        EXPECT_FALSE(sfx::Unpack(image.substr(cut)).ok) << "front cut " << cut << " of " << appended;
}

TEST(SfxArchive, EveryDamagedByteIsRefused) {
    const std::string image = Image(SomeFiles());
    for (std::size_t at = kProgram.size(); at < image.size(); ++at) {
        for (const unsigned char flip : {0x01, 0x80, 0xFF}) {
            std::string damaged = image;
            damaged[at] = static_cast<char>(damaged[at] ^ flip);
            EXPECT_FALSE(sfx::Unpack(damaged).ok) << "byte " << at << " ^ " << int(flip);
        }
    }
}

TEST(SfxArchive, ALengthThatDisagreesWithTheChecksummedFilesIsRefused) {
    // The checksum is right, but the count or a size says more or less than is there.
    auto image = RawImage({{"A.TXT", "abc"}});
    const std::size_t trailer = image.size() - 16;
    std::string more = image;
    more[trailer] = 2;  // two files counted, one stored
    EXPECT_FALSE(sfx::Unpack(more).ok);
    std::string fewer = image;
    fewer[trailer] = 0;  // none counted, one stored
    EXPECT_FALSE(sfx::Unpack(fewer).ok);
}

struct NameCase {
    const char* name;
    bool allowed;
};

TEST(SfxArchive, NamesThatLeaveTheFolderOrThatWindowsCannotHoldAreRefused) {
    const NameCase cases[] = {
        {"README.TXT", true},
        {"SAMPLES/ITEM1.INF", true},
        {"a..b/c.d", true},
        {".profile", true},
        {"", false},
        {"..", false},
        {".", false},
        {"../X.TXT", false},
        {"SAMPLES/../../X.TXT", false},
        {"SAMPLES/./X.TXT", false},
        {"/etc/passwd", false},
        {"C:/X.TXT", false},
        {"C:X.TXT", false},
        {"c:\\X.TXT", false},
        {"..\\X.TXT", false},
        {"\\\\server\\share\\X", false},
        {"SAMPLES//X.TXT", false},
        {"SAMPLES/", false},
        {"X.TXT:hidden", false},
        {"NUL", false},
        {"SAMPLES/con.txt", false},
        {"LPT1.INF", false},
        {"X.", false},
        {"X ", false},
        {"A\x01"
         "B",
         false},
        {"A\x9C"
         "B",
         false},
        {"A*B", false},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(sfx::NameProblem(c.name).empty(), c.allowed) << c.name;
        // Neither the packer writes such a name nor the reader takes one written by hand.
        EXPECT_EQ(sfx::Pack({{c.name, "x"}}).ok, c.allowed) << c.name;
        EXPECT_EQ(sfx::Unpack(RawImage({{c.name, "x"}})).ok, c.allowed) << c.name;
    }
    EXPECT_FALSE(sfx::NameProblem(std::string(256, 'A')).empty());
}

TEST(SfxArchive, NamesThatClashOnWindowsAreRefused) {
    const std::vector<std::vector<Entry>> clashes = {
        {{"A.TXT", "1"}, {"A.TXT", "2"}},
        {{"A.TXT", "1"}, {"a.txt", "2"}},
        {{"SAMPLES", "1"}, {"SAMPLES/X.TXT", "2"}},
        {{"samples/X.TXT", "1"}, {"SAMPLES", "2"}},
    };
    for (const auto& entries : clashes) {
        EXPECT_FALSE(sfx::Pack(entries).ok) << entries[0].name;
        EXPECT_FALSE(sfx::Unpack(RawImage(entries)).ok) << entries[0].name;
    }
}

TEST(SfxArchive, ExpandWritesTheFilesAndFoldersAndReportsEach) {
    TempDir dir("kesbo-sfx");
    WriteBytes(dir / "HANDBOOK.TXT", "an older handbook, longer than the new one\r\n");
    std::vector<std::string> reported;
    const auto files = SomeFiles();
    {
        testutil::ScopedChdir into(dir.path());
        const sfx::Expanded expanded =
            sfx::Expand(files, [&](const std::string& name) { reported.push_back(name); });
        ASSERT_TRUE(expanded.ok) << expanded.error;
    }
    std::vector<std::string> names;
    for (const Entry& e : files) {
        names.push_back(e.name);
        EXPECT_EQ(ReadFileBytes(fs::path(dir.path()) / e.name), e.bytes) << e.name;
    }
    EXPECT_EQ(reported, names);
}

TEST(SfxArchive, ExpandStopsAtAFileThatCannotBeWrittenAndNamesIt) {
    TempDir dir("kesbo-sfx");
    fs::create_directories(fs::path(dir.path()) / "HANDBOOK.TXT");  // a folder where the file goes
    testutil::ScopedChdir into(dir.path());
    const sfx::Expanded expanded = sfx::Expand(SomeFiles(), [](const std::string&) {});
    EXPECT_FALSE(expanded.ok);
    EXPECT_NE(expanded.error.find("HANDBOOK.TXT"), std::string::npos) << expanded.error;
    EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "SAMPLES"));
}

TEST(SfxArchive, ExpandStopsAtAFolderThatCannotBeMade) {
    TempDir dir("kesbo-sfx");
    WriteBytes(dir / "SAMPLES", "a file where the folder goes");
    testutil::ScopedChdir into(dir.path());
    const sfx::Expanded expanded = sfx::Expand({{"SAMPLES/ITEM1.INF", "x"}}, [](const std::string&) {});
    EXPECT_FALSE(expanded.ok);
    EXPECT_NE(expanded.error.find("SAMPLES/ITEM1.INF"), std::string::npos) << expanded.error;
}

TEST(SfxArchive, ExpandRefusesANameThatLeavesTheFolder) {
    TempDir dir("kesbo-sfx");
    fs::create_directories(fs::path(dir.path()) / "inside");
    testutil::ScopedChdir into(dir / "inside");
    for (const std::string name : {"../OUTSIDE.TXT", "SUB/../../OUTSIDE.TXT"}) {
        EXPECT_FALSE(sfx::Expand({{name, "x"}}, [](const std::string&) {}).ok) << name;
        EXPECT_FALSE(fs::exists(fs::path(dir.path()) / "OUTSIDE.TXT")) << name;
    }
}

TEST(SfxArchive, CollectTakesAFolderSortedByName) {
    TempDir dir("kesbo-sfx");
    const fs::path root = dir.path();
    fs::create_directories(root / "SAMPLES" / "DEEP");
    WriteBytes(root / "SAMPLES" / "B.INF", "b");
    WriteBytes(root / "SAMPLES" / "DEEP" / "C.INF", "c");
    WriteBytes(root / "A.TXT", "a");
    const sfx::Unpacked collected = sfx::Collect(root);
    ASSERT_TRUE(collected.ok) << collected.error;
    ExpectSame(collected.entries, {{"A.TXT", "a"}, {"SAMPLES/B.INF", "b"}, {"SAMPLES/DEEP/C.INF", "c"}});
    EXPECT_FALSE(sfx::Collect(root / "missing").ok);
}

// The expanding program, with an archive appended, started in a folder of its own; its exit
// code and what it wrote where. The archive lies elsewhere: it fills the folder it is started
// in, not its own.
class SfxProgram : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(archiveDir_);
        fs::create_directories(target_);
        stub_ = ReadBytes(KESBO_SFX_PROGRAM);
        ASSERT_FALSE(stub_.empty()) << KESBO_SFX_PROGRAM;
    }

    void WriteArchive(const std::string& appended) {
        ASSERT_TRUE(WriteBytes(archive_, stub_ + appended));
        fs::permissions(archive_, fs::perms::owner_all, fs::perm_options::add);
    }

    // Runs the archive in the target folder; its exit code, its output in output_.
    int Run() {
        const fs::path before = fs::current_path();
        fs::current_path(target_);
        const std::string command = archive_.string() + " > " + (root_ / "out.txt").string() + " 2>&1";
        const int status = std::system(command.c_str());
        fs::current_path(before);
        output_ = ReadBytes(root_ / "out.txt");
#ifdef _WIN32
        return status;
#else
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    }

    TempDir dir_{"kesbo-sfx"};
    fs::path root_ = fs::path(dir_.path()).make_preferred();
    fs::path archiveDir_ = root_ / "disk";
    fs::path archive_ = archiveDir_ / "SAMPLS.EXE";
    fs::path target_ = root_ / "DATA";
    std::string stub_;
    std::string output_;
};

// Appended to a program that held streams and std::filesystem, the disk's few KB of text would
// come with a megabyte of program each time. A sanitizer's runtime makes any program that big.
TEST_F(SfxProgram, StaysSmall) {
#ifdef KESBO_UNDER_ASAN
    GTEST_SKIP() << "the sanitizer's runtime is linked into the program";
#endif
    EXPECT_LT(stub_.size(), 400u * 1024) << KESBO_SFX_PROGRAM;
}

TEST_F(SfxProgram, ExpandsIntoTheFolderItIsStartedIn) {
    const auto files = SomeFiles();
    WriteArchive(sfx::Pack(files).bytes);
    ASSERT_EQ(Run(), 0) << output_;
    for (const Entry& e : files) {
        EXPECT_EQ(ReadFileBytes(target_ / e.name), e.bytes) << e.name;
        EXPECT_NE(output_.find(fs::path(e.name).make_preferred().string()), std::string::npos) << output_;
    }
    EXPECT_NE(output_.find("SAMPLS.EXE: expanding into "), std::string::npos) << output_;
    EXPECT_EQ(testutil::Entries(archiveDir_.string()), std::vector<std::string>{"SAMPLS.EXE"});
}

TEST_F(SfxProgram, ADamagedOrMissingArchiveExitsOneAndWritesNothing) {
    std::string damaged = sfx::Pack(SomeFiles()).bytes;
    damaged[damaged.size() / 2] ^= 0x20;
    for (const std::string& appended : {damaged, std::string()}) {
        WriteArchive(appended);
        EXPECT_EQ(Run(), 1) << output_;
        EXPECT_NE(output_.find("SAMPLS.EXE: the archive could not be expanded"), std::string::npos)
            << output_;
        EXPECT_TRUE(fs::is_empty(target_));
    }
}

TEST_F(SfxProgram, AFileThatCannotBeWrittenExitsOne) {
    fs::create_directories(target_ / "SAMPLES" / "ITEM1.INF");
    WriteArchive(sfx::Pack(SomeFiles()).bytes);
    EXPECT_EQ(Run(), 1) << output_;
    EXPECT_NE(output_.find("ITEM1.INF"), std::string::npos) << output_;
}

}  // namespace
