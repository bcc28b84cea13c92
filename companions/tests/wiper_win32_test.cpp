// The wiper against a refusal that only Windows makes: a file that another program holds open
// (an editor, a virus scanner, another till reading it) cannot be renamed. The wipe then puts
// back every file it had moved and changes nothing; a wipe stopped that way and carried on
// later stays unfinished until the file is free.
#include <windows.h>

#include <gtest/gtest.h>

#include "items/record_files.h"
#include "companions/tests/companions_fixture.h"
#include "companions/wiper.h"

namespace companions_test {
namespace {

// A file opened the way a program that does not share it opens it: readable by others, never
// renamed or deleted while open.
class HeldOpen {
public:
    explicit HeldOpen(const fs::path& path)
        : handle_(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldOpen() { Release(); }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Release() {
        if (Held()) ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

using WiperHeldOpenTest = CompanionsTest;

TEST_F(WiperHeldOpenTest, AFileHeldOpenElsewhereBringsTheOthersBack) {
    WriteEvent();
    const auto before = Snapshot(root_);
    HeldOpen held(Data() / "ITEM12.INF");  // moved second, after ITEM1.INF
    ASSERT_TRUE(held.Held());
    keyboard_ = "SECRET\nWIPE\n";
    EXPECT_EQ(companions::RunWiper(kEventEnd), companions::kWipeNothingChanged);
    held.Release();
    EXPECT_EQ(Snapshot(root_), before);
    EXPECT_NE(screen_.find("Cannot move ITEM12.INF into C:\\DATA\\" + kArchive), std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find("Every file is back where it was: nothing changed.\r\n"), std::string::npos);
}

TEST_F(WiperHeldOpenTest, AStoppedWipeIsFinishedOnceTheFileIsFree) {
    WriteEvent();
    // A wipe stopped after its plan was written: nothing moved yet.
    fs::create_directories(Data() / kArchive);
    int error = 0;
    std::vector<std::string> plan;
    for (const auto& file :
         ListRecordFiles("C:\\DATA").value_or(std::vector<RecordFileName>{}))
        plan.push_back(file.entry);
    ASSERT_EQ(plan.size(), 8u);
    ASSERT_TRUE(companions::WriteJournal("C:\\DATA\\" + kArchive, plan, error));
    {
        HeldOpen held(Data() / "REC2.INF");
        ASSERT_TRUE(held.Held());
        keyboard_ = "SECRET\nFINISH\n";
        EXPECT_EQ(companions::RunWiper(kEventEnd), companions::kWipeIncomplete);
        EXPECT_NE(screen_.find("Cannot move REC2.INF into C:\\DATA\\" + kArchive), std::string::npos)
            << screen_;
        EXPECT_TRUE(fs::exists(Data() / kArchive / "WIPER.JNL"));
        EXPECT_TRUE(fs::exists(Data() / "REC2.INF"));
    }
    screen_.clear();
    keyboard_ = "SECRET\nFINISH\n";
    EXPECT_EQ(companions::RunWiper(kEventEnd), companions::kWipeDone) << screen_;
    for (const std::string& entry : plan) {
        EXPECT_TRUE(fs::exists(Data() / kArchive / entry)) << entry;
        EXPECT_FALSE(fs::exists(Data() / entry)) << entry;
    }
    EXPECT_FALSE(fs::exists(Data() / kArchive / "WIPER.JNL"));
    EXPECT_EQ(ReadBytes(root_ / "ACCOUNTS.KES"), "0\r\n0\r\n");
}

}  // namespace
}  // namespace companions_test
