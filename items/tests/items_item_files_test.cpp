/*
 * Checks how a directory, a kind and a typed number become the name of an item, sold or reclaim
 * file, and what is written to and read from these files. The number is used as text throughout,
 * so the same name rule decides what can be opened, deleted or found. Records are written through
 * an open os::TextFile, compared byte by byte on disk, and then read back into a record. An item's
 * status is not stored anywhere but follows from which of its three files exist. The remaining
 * tests cover long, missing and malformed lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>

#include "items/item_files.h"
#include "platform/os/tests/shown_bytes.h"
#include "platform/os/text_file.h"
#include "tests/support/case_names.h"
#include "tests/support/temp_dir.h"

namespace {

using testutil::ReadBytes;
using testutil::Shown;
using testutil::WriteBytes;

// One row of the name table. An empty name means that the number must be refused and yields no
// file name.
struct NameCase {
    const char* path;
    ItemFileKind kind;
    const char* number;
    std::optional<std::string> name;
};
// gtest finds this by argument type and uses it to print the parameter of a failing case. The kind
// is used as an index, so the texts must stand in the order of the ItemFileKind values.
void PrintTo(const NameCase& c, std::ostream* os) {
    static constexpr const char* kKinds[] = {"item", "sold", "reclaim"};
    *os << kKinds[static_cast<int>(c.kind)] << ' ' << Shown(c.number);
}

// Gives the kind as a word for test names. The array is indexed by the enum value, so a new or
// reordered kind needs the same change here.
std::string KindName(ItemFileKind kind) {
    static constexpr const char* kKinds[] = {"Item", "Sold", "Reclaim"};
    return kKinds[static_cast<int>(kind)];
}

class ItemFileNames : public testing::TestWithParam<NameCase> {};

TEST_P(ItemFileNames, PutTheNumberTextIntoTheName) {
    const auto& c = GetParam();
    // Both sides are optional, so one comparison covers the exact name as well as the refusal.
    EXPECT_EQ(ItemFileName(c.path, c.kind, c.number), c.name) << '"' << c.number << '"';
}

// An accepted number is placed unchanged between the prefix and ".INF", so ".." gives "ITEM" +
// ".." + ".INF", which is "ITEM...INF". Two dots alone are harmless as part of a name; it is the
// backslash, slash, colon or control character that gets a number refused.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ItemFileNames,
    testing::Values(NameCase{"C:", ItemFileKind::Item, "12", "C:\\ITEM12.INF"},
                    NameCase{"C:", ItemFileKind::Sold, "7", "C:\\SOLD7.INF"},
                    NameCase{"C:", ItemFileKind::Reclaim, "7", "C:\\REC7.INF"},
                    NameCase{"D:\\KESBO\\DATA", ItemFileKind::Item, "499", "D:\\KESBO\\DATA\\ITEM499.INF"},
                    // A typed number goes in as it stands: these name files never written.
                    NameCase{"C:", ItemFileKind::Item, "012", "C:\\ITEM012.INF"},
                    NameCase{"C:", ItemFileKind::Item, " 12", "C:\\ITEM 12.INF"},
                    NameCase{"C:", ItemFileKind::Item, "+12", "C:\\ITEM+12.INF"},
                    NameCase{"C:", ItemFileKind::Item, "", "C:\\ITEM.INF"},
                    NameCase{"C:", ItemFileKind::Item, "..", "C:\\ITEM...INF"},
                    // Numbers that would lead out of the directory name no file at all.
                    NameCase{"C:", ItemFileKind::Item, "..\\x", std::nullopt},
                    NameCase{"C:", ItemFileKind::Sold, "a/b", std::nullopt},
                    NameCase{"C:", ItemFileKind::Reclaim, "D:1", std::nullopt},
                    NameCase{"C:", ItemFileKind::Item, "1\t", std::nullopt},
                    NameCase{"C:", ItemFileKind::Item, "1\r", std::nullopt},
                    NameCase{"C:", ItemFileKind::Item, "\x7F", std::nullopt}),
    [](const auto& info) {
        // gtest wants unique test names made of letters, digits and underscores. The number alone
        // would not do, as 7 appears for both a sold and a reclaim file, so path and kind are
        // joined to it.
        return testutil::CaseName({testutil::CaseName(info.param.path), KindName(info.param.kind),
                                   testutil::CaseName(info.param.number)});
    });

TEST(ItemFileName, ACharacterBelowBlankAnywhereNamesNoFile) {
    // The length 3 is given because the view would otherwise end at the zero byte. The literal is
    // split because "\02" would be read as one octal escape. NameCase could not hold this number,
    // since its field is a plain C string.
    EXPECT_FALSE(ItemFileName("C:", ItemFileKind::Item,
                              std::string_view("1\0"
                                               "2",
                                               3)));
    // Runs from 1 to 31; zero is covered above, and 32 is the blank, which is allowed in a name.
    for (int c = 1; c < 32; ++c) {
        EXPECT_FALSE(ItemFileName("C:", ItemFileKind::Item, std::string(1, static_cast<char>(c)) + "5")) << c;
    }
    EXPECT_TRUE(ItemFileName("C:", ItemFileKind::Item, "\x9C"));  // code page 437 letters are names
}

// Item files in a fresh directory, named by its host path as the file path setting.
class ItemFiles : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir_ / name; }
    // The content does not matter to the tests that use this; they only ask whether the file is
    // there.
    void Touch(const std::string& name) const { WriteBytes(Path(name), "x\r\n"); }

    testutil::TempDir dir_;
    // Initialised from dir_, so it has to be declared after it.
    const std::string filePath_ = dir_.path();
};

// Every field is filled and PayKind is not 0, so a field lost in writing or reading cannot pass
// for a default value.
ItemRecord SampleItem() {
    ItemRecord r;
    r.OwnerName = "J. Smith G4XYZ";
    r.OwnerAddress = "12 High Street, Little Wittering";
    r.OwnerTel = "01234 567890";
    r.OwnerCallsign = "G4XYZ";
    // The bytes above 127 must come through unchanged. The literal is split after \x9C because a
    // hex escape takes in all hex digits that follow, here the 2 and the 0.
    r.Description =
        "FT-101ZD transceiver, \x9C"
        "20 spare valves, 50\xF8 dial";
    r.AskingPrice =
        "\x9C"
        "150";
    r.LowestPrice = "120.50";
    r.PayKind = 2;
    return r;
}

TEST_F(ItemFiles, AnItemFileIsWrittenLineByLineAndReadsBackTheSame) {
    os::TextFile file;
    ASSERT_TRUE(OpenItemFileForWriting(file, filePath_, ItemFileKind::Item, "12"));
    // The number is passed separately for the heading; the file name was settled when the file was
    // opened. The time text is written as given, with its leading blank.
    WriteItemFile(file, "Elvaston Rally", "12", " 1:07:45 p.m.", SampleItem());
    // Closed first, so that everything written has reached the disk before the bytes are compared.
    file.Close();
    EXPECT_EQ(ReadBytes(Path("ITEM12.INF")),
              "Bring and Buy at Elvaston Rally\r\n"
              "ITEM NUMBER12 Time: 1:07:45 p.m.\r\n"
              "J. Smith G4XYZ\r\n"
              "12 High Street, Little Wittering\r\n"
              "01234 567890\r\n"
              "G4XYZ\r\n"
              "FT-101ZD transceiver, \x9C"
              "20 spare valves, 50\xF8 dial\r\n"
              "\x9C"
              "150\r\n"
              "120.50\r\n"
              "2\r\n");

    // The two heading lines are skipped on reading, so only the eight fields of the record are
    // compared.
    ItemRecord back;
    ASSERT_TRUE(OpenItemFileForReading(file, filePath_, ItemFileKind::Item, "12"));
    ReadItemRecord(file, back);
    file.Close();
    const ItemRecord sample = SampleItem();
    EXPECT_EQ(std::tie(back.OwnerName, back.OwnerAddress, back.OwnerTel, back.OwnerCallsign, back.Description,
                       back.AskingPrice, back.LowestPrice, back.PayKind),
              std::tie(sample.OwnerName, sample.OwnerAddress, sample.OwnerTel, sample.OwnerCallsign,
                       sample.Description, sample.AskingPrice, sample.LowestPrice, sample.PayKind));
}

TEST_F(ItemFiles, ASoldFileKeepsTheBuyersTelephoneBeforeTheAddress) {
    // In an item file the address comes before the telephone, here it is the other way round.
    // Writer and reader must agree on this, or the two texts would change places without any
    // error.
    SaleRecord sale;
    sale.ItemNumber = "7";
    sale.BuyerName = "A. Buyer";
    sale.BuyerTel = "0115 123";
    // The split keeps the f of "flat" out of the hex escape, as f is a hex digit too.
    sale.BuyerAddress =
        "3 Low Road \xAB"
        "flat\xBB";
    sale.BuyingPrice =
        "\x9C"
        "45";
    os::TextFile file;
    ASSERT_TRUE(OpenItemFileForWriting(file, filePath_, ItemFileKind::Sold, sale.ItemNumber));
    WriteSoldFile(file, "Elvaston Rally", sale);
    file.Close();
    EXPECT_EQ(ReadBytes(Path("SOLD7.INF")),
              "Bring and Buy at Elvaston Rally\r\n"
              "ITEM NUMBER7\r\n"
              "A. Buyer\r\n"
              "0115 123\r\n"
              "3 Low Road \xAB"
              "flat\xBB\r\n"
              "\x9C"
              "45\r\n");

    SaleRecord back;
    back.ItemNumber = "007";  // the number the operator typed stays
    ASSERT_TRUE(OpenItemFileForReading(file, filePath_, ItemFileKind::Sold, "7"));
    ReadSaleRecord(file, back);
    file.Close();
    EXPECT_EQ(std::tie(back.ItemNumber, back.BuyerName, back.BuyerTel, back.BuyerAddress, back.BuyingPrice),
              std::tie("007", sale.BuyerName, sale.BuyerTel, sale.BuyerAddress, sale.BuyingPrice));
}

TEST_F(ItemFiles, AReclaimFileHoldsOneLine) {
    os::TextFile file;
    ASSERT_TRUE(OpenItemFileForWriting(file, filePath_, ItemFileKind::Reclaim, "3"));
    WriteReclaimFile(file, "12:05:09 a.m.");
    file.Close();
    EXPECT_EQ(ReadBytes(Path("REC3.INF")), "Reclaimed at 12:05:09 a.m.\r\n");
}

TEST_F(ItemFiles, TheHeadingLinesStopAt255Characters) {
    os::TextFile file;
    ASSERT_TRUE(OpenItemFileForWriting(file, filePath_, ItemFileKind::Item, "1"));
    WriteItemFile(file, std::string(250, 'R'), "1", "9:30:00 a.m.", ItemRecord{});
    file.Close();
    const std::string bytes = ReadBytes(Path("ITEM1.INF"));
    // "Bring and Buy at " has 17 characters, so 238 of the 250 R's fit into 255 and the last 12
    // are lost. The line end is not counted in the limit, hence 257 bytes.
    EXPECT_EQ(bytes.substr(0, 257), "Bring and Buy at " + std::string(238, 'R') + "\r\n");
}

TEST_F(ItemFiles, OverLongLinesAreCutToTheirFields) {
    // Each text line is longer than its field: 130 for 128, 256 for 255, 31 for 30, 8 for 7, 300
    // for 255, and 7 for 6 in both prices.
    WriteBytes(Path("ITEM12.INF"), "h1\r\nh2\r\n" + std::string(130, 'N') + "\r\n" + std::string(256, 'A') +
                                       "\r\n" + std::string(31, 'T') + "\r\nG4XYZABC\r\n" +
                                       std::string(300, 'D') + "\r\n1234567\r\n7654321\r\n1\r\n");
    ItemRecord r;
    os::TextFile file;
    ASSERT_TRUE(OpenItemFileForReading(file, filePath_, ItemFileKind::Item, "12"));
    ReadItemRecord(file, r);
    file.Close();
    EXPECT_EQ(r.OwnerName, std::string(128, 'N'));
    EXPECT_EQ(r.OwnerAddress, std::string(255, 'A'));
    EXPECT_EQ(r.OwnerTel, std::string(30, 'T'));
    EXPECT_EQ(r.OwnerCallsign, "G4XYZAB");
    EXPECT_EQ(r.Description, std::string(255, 'D'));
    EXPECT_EQ(r.AskingPrice, "123456");
    EXPECT_EQ(r.LowestPrice, "765432");
    // The rest of a cut line must be skipped. If it were left for the next read, every later field
    // would shift and the pay kind would not be found on its own line.
    EXPECT_EQ(r.PayKind, 1);
}

TEST_F(ItemFiles, MissingLinesReadAsEmptyAndAMissingPayKindAsZero) {
    // The file ends after the address, so reading runs past its end for all the fields that
    // follow.
    WriteBytes(Path("ITEM5.INF"), "h1\r\nh2\r\nOwner\r\nAddress\r\n");
    ItemRecord r = SampleItem();  // whatever the record held before is replaced
    os::TextFile file;
    ASSERT_TRUE(OpenItemFileForReading(file, filePath_, ItemFileKind::Item, "5"));
    ReadItemRecord(file, r);
    file.Close();
    EXPECT_EQ(r.OwnerName, "Owner");
    EXPECT_EQ(r.OwnerAddress, "Address");
    EXPECT_EQ(r.OwnerTel, "");
    EXPECT_EQ(r.Description, "");
    EXPECT_EQ(r.LowestPrice, "");
    EXPECT_EQ(r.PayKind, 0);

    WriteBytes(Path("SOLD5.INF"), "h1\r\n");
    // All fields start out filled, so one that the reader left alone would show. Only the item
    // number may survive, because it is not taken from the file.
    SaleRecord s{"5", "b", "t", "a", "p"};
    ASSERT_TRUE(OpenItemFileForReading(file, filePath_, ItemFileKind::Sold, "5"));
    ReadSaleRecord(file, s);
    file.Close();
    EXPECT_EQ(std::tie(s.ItemNumber, s.BuyerName, s.BuyerTel, s.BuyerAddress, s.BuyingPrice),
              std::make_tuple("5", "", "", "", ""));
}

TEST_F(ItemFiles, APayKindLineMayHaveBlanksAroundTheNumber) {
    // Each of the first nine lines holds its own line number, which puts the pay kind on the
    // tenth.
    WriteBytes(Path("ITEM5.INF"), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n  1 \r\n");
    ItemRecord r;
    os::TextFile file;
    ASSERT_TRUE(OpenItemFileForReading(file, filePath_, ItemFileKind::Item, "5"));
    ReadItemRecord(file, r);
    EXPECT_EQ(r.PayKind, 1);
}

using ItemFilesDeath = ItemFiles;

TEST_F(ItemFilesDeath, APayKindLineThatIsNoWholeNumberEndsTheProgramWith106) {
    // "1x" and "1.0" begin with a valid digit, so the whole line has to be a number and not just
    // its start. A line that is missing altogether is no error and reads as 0.
    for (const char* line : {"x", "1x", "1.0", "-"}) {
        WriteBytes(Path("ITEM5.INF"),
                   std::string("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n") + line + "\r\n");
        // The block runs in a child process, so ending the program does not end the test run. Both
        // the exit code and the message on the error output, including the file's name, must
        // match.
        EXPECT_EXIT(
            {
                ItemRecord r;
                os::TextFile file;
                OpenItemFileForReading(file, filePath_, ItemFileKind::Item, "5");
                ReadItemRecord(file, r);
            },
            testing::ExitedWithCode(106), "^Runtime error 106: invalid numeric format \\(.*ITEM5\\.INF\\)\n$")
            << line;
    }
}

TEST_F(ItemFiles, ANumberThatWouldLeaveTheDirectoryOpensAndCreatesNothing) {
    // The item directory is one level down here, so that the directory above it can also be
    // checked for files that were touched or created.
    const std::string data = dir_ / "DATA";
    std::filesystem::create_directory(data);
    WriteBytes(Path("ITEMx.INF"), "outside\r\n");
    os::TextFile file;
    for (const char* number : {"..\\x", "../x", "a/b", "C:\\x"}) {
        EXPECT_FALSE(OpenItemFileForWriting(file, data, ItemFileKind::Item, number)) << number;
        EXPECT_FALSE(OpenItemFileForReading(file, data, ItemFileKind::Item, number)) << number;
        EXPECT_FALSE(DeleteItemFile(data, ItemFileKind::Item, number)) << number;
        // Asking for the status of such a number is no error: it names no file, so no item is
        // found.
        EXPECT_EQ(StatusOf(data, number), ItemStatus::None);
    }
    EXPECT_EQ(ReadBytes(Path("ITEMx.INF")), "outside\r\n");
    EXPECT_TRUE(testutil::Entries(data).empty());
    // Nothing was added beside DATA either, so the refused calls did not create a file under some
    // altered name.
    EXPECT_EQ(testutil::Entries(dir_.path()), (std::vector<std::string>{"DATA", "ITEMx.INF"}));
}

TEST_F(ItemFiles, ALeadingZeroDoesNotFindTheItem) {
    Touch("ITEM12.INF");
    EXPECT_EQ(StatusOf(filePath_, "12"), ItemStatus::OnSale);
    // The number is never converted, so this looks for ITEM012.INF, and the trailing blank in the
    // next check makes yet another name.
    EXPECT_EQ(StatusOf(filePath_, "012"), ItemStatus::None);
    EXPECT_EQ(StatusOf(filePath_, "12 "), ItemStatus::None);
    os::TextFile file;
    EXPECT_FALSE(OpenItemFileForReading(file, filePath_, ItemFileKind::Item, "012"));
    EXPECT_TRUE(ItemFileExists(filePath_, "12"));
    EXPECT_FALSE(ItemFileExists(filePath_, "012"));
}

TEST_F(ItemFiles, StatusFollowsTheFilesPresentSoldFirst) {
    struct Case {
        bool item, sold, reclaim;
        ItemStatus status;
    };
    // All eight combinations of the three files. A sold file decides over everything else, then a
    // reclaim file; the item file matters only when both of those are absent.
    const Case cases[] = {
        {false, false, false, ItemStatus::None},    {true, false, false, ItemStatus::OnSale},
        {true, false, true, ItemStatus::Reclaimed}, {false, false, true, ItemStatus::Reclaimed},
        {true, true, false, ItemStatus::Sold},      {true, true, true, ItemStatus::Sold},
        {false, true, false, ItemStatus::Sold},     {false, true, true, ItemStatus::Sold},
    };
    int n = 100;
    for (const Case& c : cases) {
        // Every case gets a number of its own, 101 to 108, so files left by earlier cases cannot
        // affect its status.
        const std::string t = std::to_string(++n);
        if (c.item) Touch("ITEM" + t + ".INF");
        if (c.sold) Touch("SOLD" + t + ".INF");
        if (c.reclaim) Touch("REC" + t + ".INF");
        EXPECT_EQ(StatusOf(filePath_, t), c.status) << c.item << c.sold << c.reclaim;
    }
}

TEST_F(ItemFiles, ADirectoryOfThatNameCountsAsAFile) {
    // Only the existence of the name is looked at, not whether it is a regular file that could be
    // read.
    std::filesystem::create_directory(Path("SOLD4.INF"));
    EXPECT_EQ(StatusOf(filePath_, "4"), ItemStatus::Sold);
}

TEST_F(ItemFiles, DeletingRemovesOnlyTheNamedFile) {
    Touch("SOLD9.INF");
    Touch("REC9.INF");
    EXPECT_TRUE(DeleteItemFile(filePath_, ItemFileKind::Sold, "9"));
    // The second call finds nothing to delete and reports that by returning false.
    EXPECT_FALSE(DeleteItemFile(filePath_, ItemFileKind::Sold, "9"));
    // REC9.INF is still there and there is no sold file any more, so the status falls back from
    // sold to reclaimed, even without an item file.
    EXPECT_EQ(StatusOf(filePath_, "9"), ItemStatus::Reclaimed);
}

TEST_F(ItemFiles, AMissingDirectoryOpensNothing) {
    os::TextFile file;
    // Opening for writing creates the file but not the directory, so a wrong file path setting is
    // reported and not silently made real.
    EXPECT_FALSE(OpenItemFileForWriting(file, dir_ / "NOWHERE", ItemFileKind::Item, "1"));
    EXPECT_EQ(StatusOf(dir_ / "NOWHERE", "1"), ItemStatus::None);
}

}  // namespace
