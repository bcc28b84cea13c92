// An installation directory in a fresh temporary directory (drive C mapped onto it, the item
// file directory C:\DATA), with writers for the settings, record and accounts files in the
// main program's layouts, the console captured and the clock fixed.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/console.h"
#include "platform/os/dos_path.h"
#include "tests/support/temp_dir.h"

namespace companions_test {

namespace fs = std::filesystem;

using testutil::ReadBytes;
using testutil::WriteBytes;

// Lines joined with CR LF after each, as every text file of the program holds them.
inline std::string DosText(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// The hidden lock file that a Windows till keeps beside a data file it replaces while locked
// (ACCOUNTS.KES.LCK) belongs to the lock, not to the files the programs write.
inline bool IsWindowsLockFile(const fs::path& path) {
#ifdef _WIN32
    return path.extension() == ".LCK";
#else
    (void)path;
    return false;
#endif
}

// Every file below a directory with its bytes, and every directory (as "<dir>/"), by their
// paths relative to it.
inline std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).generic_string();
        if (IsWindowsLockFile(entry.path())) continue;
        if (entry.is_directory()) {
            tree[name + "/"] = "";
        } else {
            tree[name] = ReadBytes(entry.path());
        }
    }
    return tree;
}

inline const os::LocalTime kEventEnd{2024, 6, 1, 17, 30, 0};
// The archive directory of a wipe at kEventEnd.
inline const std::string kArchive = "ARCHIVE-20240601-173000";

class CompanionsTest : public ::testing::Test {
protected:
    // `driveC` is where drive C is mapped: the installation directory itself, or a directory
    // given by a test (a deep one, to make the operating system refuse long names).
    void SetUpIn(const fs::path& driveC) {
        driveC_ = driveC;
        fs::create_directories(Data());
        setenv("KESBO_DRIVE_C", driveC_.string().c_str(), 1);
        os::ForgetDirectoryCache();
    }

    void SetUp() override {
        ASSERT_FALSE(root_.empty());
        startDir_ = fs::current_path();
        fs::current_path(root_);
        os::SetStartDirectory(root_.string());
        SetUpIn(root_);
        os::console::SetOutputForTesting(&screen_);
        os::console::SetInputForTesting(&keyboard_);
        os::SetClockForTesting(kEventEnd);
    }

    void TearDown() override {
        os::console::SetOutputForTesting(nullptr);
        os::console::SetInputForTesting(nullptr);
        os::SetClockForTesting(std::nullopt);
        unsetenv("KESBO_DRIVE_C");
        fs::current_path(startDir_);
        os::ForgetDirectoryCache();
    }

    fs::path Data() const { return driveC_ / "DATA"; }

    // KESBO.CFG of an installation whose password is kept in the clear (an older file; the
    // programs turn it into the stored form in memory) unless a stored form is given.
    void WriteConfig(const std::string& percent = "10", const std::string& charge = "0.5",
                     const std::string& chargeBreak = "10", const std::string& password = "SECRET") {
        WriteBytes(root_ / "KESBO.CFG", DosText({"Jo Organiser", "Hamfest", "C:\\DATA", password, "1",
                                                 percent, charge, chargeBreak}));
    }

    void WriteAccounts(const std::string& commissions, const std::string& charges) {
        WriteBytes(root_ / "ACCOUNTS.KES", DosText({commissions, charges}));
    }

    void WriteItem(const std::string& number, const std::string& owner, const std::string& callsign,
                   const std::string& description, const std::string& asking = "20") {
        WriteBytes(Data() / ("ITEM" + number + ".INF"),
                   DosText({"Bring and Buy at Hamfest", "ITEM NUMBER" + number + " Time: 9:15:00 a.m.", owner,
                            "1 High Street", "01234 567890", callsign, description, asking, "15", "0"}));
    }

    void WriteSold(const std::string& number, const std::string& price,
                   const std::string& buyer = "A Buyer") {
        WriteBytes(Data() / ("SOLD" + number + ".INF"),
                   DosText({"Bring and Buy at Hamfest", "ITEM NUMBER" + number, buyer, "555 1234",
                            "2 Low Road", price}));
    }

    void WriteReclaim(const std::string& number) {
        WriteBytes(Data() / ("REC" + number + ".INF"), DosText({"Reclaimed at  2:10:00 p.m."}));
    }

    // The end of an event: record files of every kind, a reclaim under an odd typed number, the
    // questionnaire, the samples, the tills' lock file and other files that stay.
    void WriteEvent() {
        WriteConfig();
        WriteAccounts(" 1.7350000000E+01", " 4.5000000000E+00");
        WriteItem("1", "John Smith", "G4ABC", "Rig");
        WriteSold("1", "50");
        WriteItem("2", "Mary Jones", "G0XYZ", "Antenna");
        WriteReclaim("2");
        WriteItem("12", "John Smith", "G4ABC", "Key");
        WriteReclaim("012");
        WriteSold("30", "15");
        WriteBytes(Data() / "item7.inf", DosText({"lower case, as DOS names match"}));
        WriteBytes(Data() / "FEEDBACK.FRM", DosText({"Questionnaire"}));
        WriteBytes(Data() / "NOTES.TXT", DosText({"the organiser's notes"}));
        fs::create_directories(Data() / "SAMPLES");
        WriteBytes(Data() / "SAMPLES" / "ITEM1.INF", DosText({"a sample"}));
        WriteBytes(root_ / "PRINTER.CFG", DosText({"0", "0"}));
        WriteBytes(Data() / "KESBO.LCK", "");  // the tills' lock file, left as they leave it
    }

    testutil::TempDir dir_{"kesbo-companions"};
    fs::path root_ = dir_.path();  // the installation directory, the current directory of every test
    fs::path driveC_;              // what drive C stands for
    fs::path startDir_;
    std::string screen_;    // what the programs wrote on the console
    std::string keyboard_;  // what the operator types, in advance
};

}  // namespace companions_test
