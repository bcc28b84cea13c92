// A floppy disk and a hard disk in temporary directories, drives A and C mapped onto them, and
// the console's output captured, for running installation steps without a terminal.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include "dist/sfx_archive.h"
#endif
#include "installer/install_steps.h"
#include "platform/os/console.h"
#include "platform/os/dos_path.h"
#include "tests/support/temp_dir.h"

namespace installer_test {

namespace fs = std::filesystem;

using testutil::ReadBytes;

// The disk's files get the permission bits a copy must keep (Windows keeps only read-only).
inline void WriteBytes(const fs::path& path, const std::string& bytes, unsigned mode = 0644) {
    testutil::WriteBytes(path, bytes);
    fs::permissions(path, static_cast<fs::perms>(mode));
}

#ifdef _WIN32
// The disk's archives are real self-expanding programs, as on the Windows disk: the expanding
// program of this build with one file appended. Where that file lands shows where the archive
// ran; its text names the archive.
inline void WriteArchive(const fs::path& path, const std::string& file) {
    const sfx::Packed packed = sfx::Pack({{file, path.filename().string() + " was here\r\n"}});
    ASSERT_TRUE(packed.ok) << packed.error;
    WriteBytes(path, ReadBytes(KESBO_SFX_PROGRAM) + packed.bytes);
}
// What an archive of the test disk leaves in `dir`, the directory it ran in.
inline std::string ArchiveMark(const fs::path&, const std::string& archive) {
    return archive + " was here\r\n";
}
// Spoils the copy to come: a file that is no program cannot be started.
inline void MakeUnstartable(const fs::path& path) { WriteBytes(path, "no program at all"); }
#else
// The disk's archives are small scripts that leave a file naming the directory they ran in.
inline void WriteArchive(const fs::path& path, const std::string& file) {
    const fs::path folder = fs::path(file).parent_path();
    const std::string make = folder.empty() ? "" : "mkdir -p " + folder.string() + " && ";
    WriteBytes(path, "#!/bin/sh\n" + make + "pwd > " + file + "\n", 0755);
}
inline std::string ArchiveMark(const fs::path& dir, const std::string&) { return dir.string() + "\n"; }
// The copy keeps the mode: without its execute bits it cannot be started.
inline void MakeUnstartable(const fs::path& path) { fs::permissions(path, static_cast<fs::perms>(0644)); }
#endif

// Answers typed in advance: lines for the answer prompts, keys for the drive prompt. When the
// script runs out the input has ended, as the console reports it.
struct ScriptedConsole {
    std::deque<std::string> lines;
    std::deque<int> keys;
    std::vector<int> delays;

    installer::InstallerConsole Console() {
        return installer::InstallerConsole{
            [this] {
                if (lines.empty()) return std::string();
                std::string line = lines.front();
                lines.pop_front();
                return line;
            },
            [this] {
                if (keys.empty()) return -1;
                const int key = keys.front();
                keys.pop_front();
                return key;
            },
            [this](int milliseconds) { delays.push_back(milliseconds); },
        };
    }
};

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(root_.empty());
        floppy_ = root_ / "floppy";
        disk_ = root_ / "c";
        work_ = root_ / "work";
        fs::create_directories(floppy_);
        fs::create_directories(disk_);
        fs::create_directories(work_);
        startDir_ = fs::current_path();
        fs::current_path(work_);
        setenv("KESBO_DRIVE_A", floppy_.string().c_str(), 1);
        setenv("KESBO_DRIVE_C", disk_.string().c_str(), 1);
        unsetenv("KESBO_DRIVE_B");
        os::SetStartDirectory(work_.string());
        os::ForgetDirectoryCache();
        os::console::SetOutputForTesting(&screen_);
    }

    void TearDown() override {
        os::console::SetOutputForTesting(nullptr);
        fs::current_path(startDir_);
        unsetenv("KESBO_DRIVE_A");
        unsetenv("KESBO_DRIVE_C");
    }

    // The six files of the distribution disk. The two archives leave a file (ArchiveMark) in
    // the directory they ran in, so a test sees where each was started.
    void MakeFloppy() {
        WriteBytes(floppy_ / "KESBO.EXE", std::string(3072, 'K'), 0755);
        WriteArchive(floppy_ / "HANDBK.EXE", "HANDBOOK.TXT");
        WriteBytes(floppy_ / "WIPER.EXE", std::string(1500, 'W'), 0755);
        WriteArchive(floppy_ / "SAMPLS.EXE", "SAMPLES/README.TXT");
        WriteBytes(floppy_ / "LEDGR.EXE", std::string(2000, 'L'), 0755);
        WriteBytes(floppy_ / "FEEDBACK.FRM", "Questionnaire\r\nLine two\r\n");
    }

    static std::vector<std::string> FloppyNames() {
        return {"KESBO.EXE", "HANDBK.EXE", "WIPER.EXE", "SAMPLS.EXE", "LEDGR.EXE", "FEEDBACK.FRM"};
    }

    // The screen text without colour and cursor sequences and without CR, so tests read lines.
    std::string ScreenText() const {
        std::string text;
        for (std::size_t i = 0; i < screen_.size(); ++i) {
            const char c = screen_[i];
            if (c == '\x1b' && i + 1 < screen_.size() && screen_[i + 1] == '[') {
                i += 2;
                while (i < screen_.size() && !(screen_[i] >= '@' && screen_[i] <= '~')) ++i;
                continue;
            }
            if (c != '\r') text += c;
        }
        return text;
    }

    testutil::TempDir dir_{"kesbo-installer"};
    fs::path root_ = dir_.path();
    fs::path floppy_, disk_, work_, startDir_;
    std::string screen_;
};

}  // namespace installer_test
