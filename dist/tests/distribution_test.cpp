// The distribution directory as the build leaves it: every file in place, the questionnaire in
// the form the program prints, and the two archives expanding where they are started.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;

const fs::path kDist = KESBO_DIST_DIR;

std::vector<std::string> DistNames() {
    std::vector<std::string> names;
    std::stringstream list(KESBO_DIST_NAMES);
    for (std::string name; std::getline(list, name, ',');) names.push_back(name);
    return names;
}

// The lines of a text file that must end every line with CR LF; a failure names the line.
std::vector<std::string> DosLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t lf = bytes.find('\n', start);
        EXPECT_NE(lf, std::string::npos) << "last line without CR LF";
        if (lf == std::string::npos) break;
        EXPECT_TRUE(lf > start && bytes[lf - 1] == '\r') << "LF without CR on line " << lines.size() + 1;
        const std::size_t end = (lf > start && bytes[lf - 1] == '\r') ? lf - 1 : lf;
        const std::string line = bytes.substr(start, end - start);
        EXPECT_EQ(line.find('\r'), std::string::npos) << "lone CR on line " << lines.size() + 1;
        lines.push_back(line);
        start = lf + 1;
    }
    return lines;
}

// Every line printable on the stall's 80-column printer: no control bytes and under 80 columns.
void ExpectPrintableLines(const std::vector<std::string>& lines, const std::string& what) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LT(lines[i].size(), 80u) << what << " line " << i + 1;
        for (unsigned char c : lines[i]) {
            EXPECT_TRUE(c >= 0x20 && c != 0x7F) << what << " line " << i + 1 << " byte " << int(c);
        }
    }
}

// Runs an archive with `dir` as its current directory, the way the installer starts it, and
// gives its exit status; its own messages go to a log beside the directory (so `dir` is always
// below a TempDir).
int Expand(const fs::path& archive, const fs::path& dir) {
    const std::string command =
        "cd '" + dir.string() + "' && '" + archive.string() + "' > '" + dir.string() + ".log' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The files below a directory with their bytes, by path relative to it.
std::map<std::string, std::string> Contents(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), dir).string()] = ReadBytes(entry.path());
    }
    return files;
}

// The names directly in a directory.
std::set<std::string> Entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

TEST(Distribution, HoldsEveryFileAndThePrograms) {
    // The programs come with their targets; these the distribution makes itself.
    const std::set<std::string> always = {"HANDBK.EXE", "SAMPLS.EXE", "FEEDBACK.FRM"};
    std::set<std::string> names;
    for (const std::string& name : DistNames()) names.insert(name);
    for (const std::string& name : always) EXPECT_TRUE(names.count(name)) << name;
    // The disk holds these files and nothing else.
    EXPECT_EQ(Entries(kDist), names);

    for (const std::string& name : names) {
        const fs::path path = kDist / name;
        ASSERT_TRUE(fs::is_regular_file(path)) << path;
        EXPECT_GT(fs::file_size(path), 0u) << path;
        if (path.extension() == ".EXE") {
            EXPECT_EQ(access(path.c_str(), X_OK), 0) << path << " is not executable";
        }
    }
}

TEST(Distribution, QuestionnaireIsPrintableCodePage437Text) {
    const std::string bytes = ReadBytes(kDist / "FEEDBACK.FRM");
    const std::vector<std::string> lines = DosLines(bytes);
    EXPECT_GT(lines.size(), 10u);
    EXPECT_LT(lines.size(), 60u);
    ExpectPrintableLines(lines, "FEEDBACK.FRM");
    // The pound signs are the PC's byte, not UTF-8 that would print as two odd characters.
    EXPECT_EQ(bytes.find("\xC2\xA3"), std::string::npos);
    EXPECT_NE(bytes.find('\x9C'), std::string::npos);
}

TEST(Distribution, HandbookArchiveExpandsTheHandbookIntoTheCurrentDirectory) {
    TempDir work;
    const fs::path docs = fs::path(work.path()) / "DOCS";
    fs::create_directory(docs);
    const std::set<std::string> distBefore = Entries(kDist);

    ASSERT_EQ(Expand(kDist / "HANDBK.EXE", docs), 0) << ReadBytes(docs.string() + ".log");

    const auto files = Contents(docs);
    ASSERT_EQ(files.size(), 1u);
    ASSERT_EQ(files.begin()->first, "HANDBOOK.TXT");
    const std::vector<std::string> lines = DosLines(files.begin()->second);
    ExpectPrintableLines(lines, "HANDBOOK.TXT");
    for (unsigned char c : files.begin()->second) ASSERT_LT(c, 0x80) << "the handbook is plain ASCII";
    for (const char* topic : {"INSTALL.EXE", "Configure", "New Item", "Item Sold", "Item Reclaimed",
                              "Check Item", "Edit Item", "List All Items", "See Accounts", "Questionaire",
                              "Printer not ready!!", "LEDGR", "WIPER", "ACCOUNTS.KES"}) {
        EXPECT_NE(files.begin()->second.find(topic), std::string::npos) << topic;
    }
    // Nothing lands beside the archive itself.
    const std::set<std::string> distAfter = Entries(kDist);
    EXPECT_EQ(distAfter, distBefore);
}

TEST(Distribution, SamplesLeaveALiveDataDirectoryAsItWas) {
    TempDir work;
    const fs::path data = fs::path(work.path()) / "DATA";
    fs::create_directory(data);
    const std::map<std::string, std::string> live = {
        {"ITEM5.INF", "Bring and Buy at Live\r\nITEM NUMBER5 Time:9:00:00 a.m.\r\nOwner\r\n"},
        {"SOLD5.INF", "Bring and Buy at Live\r\nITEM NUMBER5\r\nBuyer\r\n"},
        {"REC6.INF", "Reclaimed at 10:00:00 a.m.\r\n"},
        {"FEEDBACK.FRM", "Our own questionnaire\r\n"},
    };
    for (const auto& [name, bytes] : live) WriteBytes(data / name, bytes);

    // Twice: a second installation expands the samples over the first ones.
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(Expand(kDist / "SAMPLS.EXE", data), 0) << ReadBytes(data.string() + ".log");
    }

    const std::set<std::string> top = Entries(data);
    std::set<std::string> expectedTop = {"SAMPLES"};
    for (const auto& [name, bytes] : live) {
        expectedTop.insert(name);
        EXPECT_EQ(ReadBytes(data / name), bytes) << name << " was changed";
    }
    EXPECT_EQ(top, expectedTop);

    const auto samples = Contents(data / "SAMPLES");
    for (const char* name : {"README.TXT", "ITEM1.INF", "SOLD1.INF", "ITEM2.INF", "REC2.INF", "ITEM3.INF"}) {
        EXPECT_TRUE(samples.count(name)) << name;
    }
    for (const auto& [name, bytes] : samples) {
        SCOPED_TRACE(name);
        ExpectPrintableLines(DosLines(bytes), name);
    }
}

TEST(Distribution, SampleRecordsHaveTheRecordLayouts) {
    TempDir work;
    const fs::path data = fs::path(work.path()) / "DATA";
    fs::create_directory(data);
    ASSERT_EQ(Expand(kDist / "SAMPLS.EXE", data), 0);
    const fs::path samples = data / "SAMPLES";
    struct Layout {
        const char* name;
        std::size_t lines;
        const char* first;
        const char* second;
    };
    const Layout layouts[] = {
        {"ITEM1.INF", 10, "Bring and Buy at ", "ITEM NUMBER1 Time:"},
        {"ITEM2.INF", 10, "Bring and Buy at ", "ITEM NUMBER2 Time:"},
        {"ITEM3.INF", 10, "Bring and Buy at ", "ITEM NUMBER3 Time:"},
        {"SOLD1.INF", 6, "Bring and Buy at ", "ITEM NUMBER1"},
        {"REC2.INF", 1, "Reclaimed at ", nullptr},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const std::vector<std::string> lines = DosLines(ReadBytes(samples / layout.name));
        ASSERT_EQ(lines.size(), layout.lines);
        EXPECT_EQ(lines[0].rfind(layout.first, 0), 0u);
        if (layout.second) {
            EXPECT_EQ(lines[1].rfind(layout.second, 0), 0u);
        }
        if (layout.lines == 10) {
            EXPECT_TRUE(lines[9] == "0" || lines[9] == "1" || lines[9] == "2");
        }
        // The fields fit the program's input lines, so an edit in KESBO shows them whole.
        const std::vector<std::size_t> itemLimits = {128, 255, 30, 7, 255, 6, 6};
        const std::vector<std::size_t> saleLimits = {128, 30, 255, 6};
        const auto& limits = layout.lines == 10 ? itemLimits : saleLimits;
        for (std::size_t i = 0; layout.lines > 1 && i < limits.size(); ++i) {
            EXPECT_LE(lines[i + 2].size(), limits[i]) << "line " << i + 3;
        }
    }
    EXPECT_EQ(DosLines(ReadBytes(samples / "SOLD1.INF"))[1], "ITEM NUMBER1");
}

}  // namespace
