// The wiper on fixture installations: the password and the confirmation guard it, the archive
// holds every record file byte for byte and the old accounts, the next start finds no item,
// and a failure at any step leaves every file where it was.
#include <gtest/gtest.h>

#include "companions/tests/companions_fixture.h"
#include "companions/wiper.h"
#include "printing/print_queue.h"
#include "settings/password.h"
#include "shell/load_settings.h"

namespace companions_test {
namespace {

using companions::RunWiper;

const std::string kArchive = "ARCHIVE-20240601-173000";

class WiperTest : public CompanionsTest {
 protected:
    // The end of an event: record files of every kind, a reclaim under an odd typed number, the
    // questionnaire, the samples and other files that stay.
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
    }

    std::map<std::string, std::string> RecordFiles(const std::map<std::string, std::string>& tree) {
        std::map<std::string, std::string> records;
        for (const auto& [name, bytes] : tree) {
            const std::string prefix = "DATA/";
            if (name.rfind(prefix, 0) != 0 || name.find('/', prefix.size()) != std::string::npos) continue;
            const std::string file = name.substr(prefix.size());
            if (!file.empty() && file != "FEEDBACK.FRM" && file != "NOTES.TXT") records[file] = bytes;
        }
        return records;
    }

    int Wipe(const std::string& typed) {
        keyboard_ = typed;
        return RunWiper(kEventEnd);
    }

    std::int16_t LastItemNumberAtStart() {
        TSettings settings;
        EXPECT_TRUE(ReadConfigFile(settings.config));
        ScanItemFiles(settings);
        return settings.lastItemNumber;
    }
};

TEST_F(WiperTest, AWrongPasswordChangesNothing) {
    WriteEvent();
    const auto before = Snapshot(root_);
    EXPECT_EQ(Wipe("secret\nWIPE\n"), companions::kWipeNothingChanged);
    EXPECT_EQ(Snapshot(root_), before);
    EXPECT_NE(screen_.find("Password: ******\r\nIncorrect Password!\r\nNothing changed.\r\n"), std::string::npos)
        << screen_;
    EXPECT_EQ(screen_.find("secret"), std::string::npos) << "the typed password is never shown";
    EXPECT_EQ(screen_.find("Type WIPE"), std::string::npos);
}

TEST_F(WiperTest, AnythingButTheWordChangesNothing) {
    for (const char* answer : {"wipe", "WIPE ", "", "no"}) {
        WriteEvent();
        const auto before = Snapshot(root_);
        screen_.clear();
        EXPECT_EQ(Wipe(std::string("SECRET\n") + answer + "\n"), companions::kWipeNothingChanged) << answer;
        EXPECT_EQ(Snapshot(root_), before) << answer;
        EXPECT_NE(screen_.find("Type WIPE to go ahead, anything else to stop: "), std::string::npos);
        EXPECT_NE(screen_.find("Nothing changed.\r\n"), std::string::npos);
    }
}

TEST_F(WiperTest, TheArchiveHoldsEveryRecordFileAndTheOldAccounts) {
    WriteEvent();
    const auto before = Snapshot(root_);
    ASSERT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeDone) << screen_;

    const auto after = Snapshot(root_);
    std::map<std::string, std::string> archived;
    for (const auto& [name, bytes] : after) {
        const std::string prefix = "DATA/" + kArchive + "/";
        if (name.rfind(prefix, 0) == 0 && name != prefix) archived[name.substr(prefix.size())] = bytes;
    }
    auto expected = RecordFiles(before);
    EXPECT_EQ(expected.size(), 8u);
    expected["ACCOUNTS.KES"] = before.at("ACCOUNTS.KES");
    EXPECT_EQ(archived, expected);

    // Nothing else moved; the accounts start again at zero.
    auto stayed = before;
    for (const auto& [name, bytes] : RecordFiles(before)) stayed.erase("DATA/" + name);
    stayed["ACCOUNTS.KES"] = "0\r\n0\r\n";
    stayed["DATA/" + kArchive + "/"] = "";
    for (const auto& [name, bytes] : archived) stayed["DATA/" + kArchive + "/" + name] = bytes;
    EXPECT_EQ(after, stayed);

    EXPECT_NE(screen_.find("8 record files moved to C:\\DATA\\" + kArchive + ".\r\n"), std::string::npos) << screen_;
    EXPECT_EQ(LastItemNumberAtStart(), 0);
}

TEST_F(WiperTest, TheMainProgramsStartAfterAWipeFindsNoItem) {
    WriteEvent();
    ASSERT_EQ(LastItemNumberAtStart(), 12);
    ASSERT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeDone) << screen_;
    TSettings settings;
    PrintQueue queue;
    screen_.clear();
    ASSERT_TRUE(LoadSettings(settings, queue, [](int) {}));
    EXPECT_EQ(settings.lastItemNumber, 0);
    EXPECT_EQ(screen_.find("ACCOUNTS.KES doesn't exist"), std::string::npos);
}

TEST_F(WiperTest, AStoredPasswordIsCheckedAndTheConfigurationStaysAsItWas) {
    WriteEvent();
    WriteConfig("10", "0.5", "10", StorePassword("Rally Day"));
    const std::string config = ReadBytes(root_ / "KESBO.CFG");
    ASSERT_EQ(Wipe("rally day\n"), companions::kWipeNothingChanged);
    ASSERT_EQ(Wipe("Rally Day\nWIPE\n"), companions::kWipeDone) << screen_;
    EXPECT_EQ(ReadBytes(root_ / "KESBO.CFG"), config);
}

TEST_F(WiperTest, AnArchiveOfTheSameSecondGetsASuffix) {
    WriteEvent();
    fs::create_directories(Data() / kArchive);
    fs::create_directories(Data() / (kArchive + "-2"));
    ASSERT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeDone) << screen_;
    EXPECT_TRUE(fs::exists(Data() / (kArchive + "-3") / "ITEM1.INF"));
    EXPECT_TRUE(fs::is_empty(Data() / kArchive));
}

TEST_F(WiperTest, WithoutAnAccountsFileTheWipeMakesANewOne) {
    WriteEvent();
    fs::remove(root_ / "ACCOUNTS.KES");
    ASSERT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeDone) << screen_;
    EXPECT_EQ(ReadBytes(root_ / "ACCOUNTS.KES"), "0\r\n0\r\n");
    EXPECT_FALSE(fs::exists(Data() / kArchive / "ACCOUNTS.KES"));
    EXPECT_NE(screen_.find("There was no ACCOUNTS.KES to keep"), std::string::npos);
}

TEST_F(WiperTest, AnEmptyRegisterStillResetsTheAccounts) {
    WriteConfig();
    WriteAccounts(" 5.0000000000E-01", " 5.0000000000E-01");
    ASSERT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeDone) << screen_;
    EXPECT_EQ(ReadBytes(Data() / kArchive / "ACCOUNTS.KES"), DosText({" 5.0000000000E-01", " 5.0000000000E-01"}));
    EXPECT_EQ(ReadBytes(root_ / "ACCOUNTS.KES"), "0\r\n0\r\n");
}

TEST_F(WiperTest, NoConfigurationOrNoItemFileDirectoryEndsBeforeThePassword) {
    EXPECT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeNothingChanged);
    EXPECT_NE(screen_.find("Cannot open KESBO.CFG"), std::string::npos);

    screen_.clear();
    WriteConfig();
    fs::remove_all(Data());
    EXPECT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeNothingChanged);
    EXPECT_NE(screen_.find("The item file directory C:\\DATA does not exist.\r\n"), std::string::npos);
    EXPECT_EQ(screen_.find("Password"), std::string::npos);
}

TEST_F(WiperTest, AnAccountsFileThatCannotBeCopiedPutsEveryFileBack) {
    WriteEvent();
    fs::remove(root_ / "ACCOUNTS.KES");
    fs::create_directories(root_ / "ACCOUNTS.KES");  // there, but no file to copy
    const auto before = Snapshot(root_);
    EXPECT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeNothingChanged);
    EXPECT_EQ(Snapshot(root_), before);
    EXPECT_NE(screen_.find("Cannot keep a copy of ACCOUNTS.KES in C:\\DATA\\" + kArchive), std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find("Every file is back where it was: nothing changed.\r\n"), std::string::npos);
}

// ---- Names the operating system refuses -----------------------------------------------------
// A path can be at most 4095 bytes long. With the item file directory deep enough, a name in it
// fits while a longer one in the archive below it does not: a real refusal at a chosen step.

class WiperDeepTest : public WiperTest {
 protected:
    // Maps drive C onto a directory whose DATA directory has a host path of exactly `length`
    // bytes; the installation directory (KESBO.CFG, ACCOUNTS.KES) stays where it was.
    void PlaceDataAt(std::size_t length) {
        fs::path deep = root_ / "deep";
        const std::size_t wanted = length - std::string("/DATA").size();
        while (deep.string().size() < wanted) {
            const std::size_t left = wanted - deep.string().size() - 1;
            deep /= std::string(std::min<std::size_t>(left, 200), 'd');
        }
        ASSERT_EQ(deep.string().size(), wanted);
        SetUpIn(deep);
        ASSERT_EQ((Data()).string().size(), length);
    }

    static constexpr std::size_t kLongestPath = 4095;
};

TEST_F(WiperDeepTest, AnArchiveDirectoryThatCannotBeCreatedLeavesEveryFileWhereItWas) {
    PlaceDataAt(kLongestPath - 1 - kArchive.size() + 1);  // the archive's own name is one too long
    WriteEvent();
    const auto before = Snapshot(root_);
    EXPECT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeNothingChanged);
    EXPECT_EQ(Snapshot(root_), before);
    EXPECT_NE(screen_.find("Cannot create the archive directory C:\\DATA\\" + kArchive), std::string::npos) << screen_;
    EXPECT_NE(screen_.find("Nothing changed.\r\n"), std::string::npos);
}

TEST_F(WiperDeepTest, AFileThatCannotBeMovedBringsTheOthersBack) {
    // ITEM1.INF fits into the archive, ITEM12.INF (one character longer) does not.
    PlaceDataAt(kLongestPath - 1 - kArchive.size() - 1 - std::string("ITEM1.INF").size());
    WriteEvent();
    const auto before = Snapshot(root_);
    EXPECT_EQ(Wipe("SECRET\nWIPE\n"), companions::kWipeNothingChanged);
    EXPECT_EQ(Snapshot(root_), before);
    EXPECT_NE(screen_.find("Cannot move ITEM12.INF into C:\\DATA\\" + kArchive), std::string::npos) << screen_;
    EXPECT_NE(screen_.find("Every file is back where it was: nothing changed.\r\n"), std::string::npos);
}

// ---- The password line ----------------------------------------------------------------------

struct PasswordCase {
    const char* name;
    std::string keys;
    std::optional<std::string> typed;
    std::string echo;
};

void PrintTo(const PasswordCase& c, std::ostream* out) { *out << c.name; }

class WiperPasswordTest : public CompanionsTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(WiperPasswordTest, TypedWithoutBeingShown) {
    const PasswordCase& c = GetParam();
    keyboard_ = c.keys;
    EXPECT_EQ(companions::ReadPassword(), c.typed);
    EXPECT_EQ(screen_, c.echo);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WiperPasswordTest,
    ::testing::Values(PasswordCase{"Plain", "Topsail\r", "Topsail", "*******\r\n"},
                      PasswordCase{"BlanksCount", " a b \n", " a b ", "*****\r\n"},
                      PasswordCase{"Backspace", "abx\x7F" "c\r", "abc", "***\b \b*\r\n"},
                      PasswordCase{"BackspaceOnNothing", "\b\bok\r", "ok", "**\r\n"},
                      // The console takes the byte after an Esc as part of a key sequence, so a
                      // lone Esc arrives here as two of them, as from a person pausing after it.
                      PasswordCase{"EscClears", "wrong\x1B\x1B" "right\r", "right",
                                   "*****\b \b\b \b\b \b\b \b\b \b*****\r\n"},
                      PasswordCase{"ArrowKeysIgnored", "a\x1B[Db\r", "ab", "**\r\n"},
                      PasswordCase{"Empty", "\r", "", "\r\n"},
                      PasswordCase{"PoundSign", "\xC2\xA3" "5\r", "\x9C" "5", "**\r\n"},
                      PasswordCase{"LongestIsKept", std::string(130, 'x') + "\r", std::string(128, 'x'),
                                   std::string(128, '*') + "\r\n"},
                      PasswordCase{"InputEnds", "abc", std::nullopt, "***"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WiperArchiveNameTest, DateAndTimeWithTwoDigitsEach) {
    EXPECT_EQ(companions::ArchiveBaseName({2024, 6, 1, 7, 5, 9}), "ARCHIVE-20240601-070509");
    EXPECT_EQ(companions::ArchiveBaseName({2025, 12, 31, 23, 59, 58}), "ARCHIVE-20251231-235958");
}

}  // namespace
}  // namespace companions_test
