// Every file the program reads, replaced by something that is not what it seems -- a FIFO, a
// directory, a link to /dev/zero, a file the user may not read, an empty file, a file with a
// line of a megabyte -- under each operation that reads it. The operation must come back (a
// FIFO or /dev/zero would hold it for ever), give the answer of a file that cannot be opened
// for the first four, and change nothing on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "accounts/accounts_file.h"
#include "items/item_files.h"
#include "items/item_operations.h"
#include "items/lookup_operations.h"
#include "platform/os/clock.h"
#include "platform/os/console.h"
#include "platform/os/dos_path.h"
#include "printing/dialogs/questionnaire.h"
#include "printing/print_queue.h"
#include "settings/config.h"
#include "settings/password.h"
#include "shell/load_settings.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadBytes;
using testutil::WriteBytes;

enum class Kind { Fifo, Directory, DevZeroLink, Unreadable, Empty, MegabyteLine };

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Fifo: return "Fifo";
        case Kind::Directory: return "Directory";
        case Kind::DevZeroLink: return "DevZeroLink";
        case Kind::Unreadable: return "Unreadable";
        case Kind::Empty: return "Empty";
        case Kind::MegabyteLine: return "MegabyteLine";
    }
    return "?";
}

bool CannotBeOpened(Kind kind) { return kind != Kind::Empty && kind != Kind::MegabyteLine; }

// What an operation gave, in a few words the table can compare.
using Outcome = std::string;

// A stall with one item, 7, registered and sold, and every file in place: the settings and the
// accounts in the current directory, the item files and the questionnaire in DATA.
class Stall {
public:
    Stall() : chdir_(dir_.path()) {
        os::SetStartDirectory(dir_.path());
        os::ForgetDirectoryCache();
        os::SetClockForTesting(os::LocalTime{2024, 3, 9, 14, 5, 0});
        fs::create_directory(dir_ / "DATA");
        config_.OrganiserName = "G3ABC";
        config_.RallyName = "Dayton";
        config_.FilePath = dir_ / "DATA";
        config_.Password = StorePassword("pw");
        config_.UsePrinter = 0;
        config_.CommissionPercent = "10";
        config_.ChargePerItem = "0.5";
        config_.ChargeBreak = "10";
        EXPECT_TRUE(SaveConfig(config_));
        EXPECT_TRUE(SavePrinterConfig(TPrinterConfig{1, "3"}));
        EXPECT_TRUE(CreateAccountsFile());
        ItemRecord item;
        item.OwnerName = "J. Smith";
        item.Description = "FT-101ZD";
        item.AskingPrice = "150";
        EXPECT_EQ(RegisterItem(config_, "7", item), RegisterResult::Registered);
        EXPECT_EQ(RecordSale(config_, SaleRecord{"7", "A. Buyer", "", "", "20"}), SaleResult::Recorded);
        WriteBytes(dir_ / "DATA/FEEDBACK.FRM", "How was the rally?\r\nGood / Bad\r\n");
        // Everyone may work here, so that the unreadable case can run as an ordinary user: the
        // directories and the files, which a writer replaces only for a user who may write them.
        ::chmod(dir_.path().c_str(), 0777);
        ::chmod((dir_ / "DATA").c_str(), 0777);
        for (const auto& e : fs::recursive_directory_iterator(dir_.path()))
            if (e.is_regular_file()) ::chmod(e.path().c_str(), 0666);
        os::console::SetOutputForTesting(&console_);
    }
    ~Stall() {
        os::console::SetOutputForTesting(nullptr);
        os::SetClockForTesting(std::nullopt);
        os::ForgetDirectoryCache();
    }

    // Puts the kind in place of the file (a path below the stall's directory). `longLine` is
    // the line made a megabyte long.
    void Replace(const std::string& name, Kind kind, std::size_t longLine) {
        const std::string path = dir_ / name;
        const std::string bytes = ReadBytes(path);
        fs::remove(path);
        switch (kind) {
            case Kind::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); break;
            case Kind::Directory: fs::create_directory(path); break;
            case Kind::DevZeroLink: fs::create_symlink("/dev/zero", path); break;
            case Kind::Unreadable:
                WriteBytes(path, bytes);
                ::chmod(path.c_str(), 0);
                break;
            case Kind::Empty: WriteBytes(path, ""); break;
            case Kind::MegabyteLine: WriteBytes(path, WithLongLine(bytes, longLine)); break;
        }
        os::ForgetDirectoryCache();
    }

    // Every entry below the directory: its kind and, for a plain file, its bytes.
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> entries;
        for (const auto& e : fs::recursive_directory_iterator(dir_.path())) {
            const auto status = fs::symlink_status(e.path());
            std::string what;
            if (fs::is_symlink(status)) {
                what = "link to " + fs::read_symlink(e.path()).string();
            } else if (fs::is_regular_file(status)) {
                what = "file " + std::to_string(static_cast<unsigned>(status.permissions())) + " " +
                       ReadBytes(e.path());
            } else {
                what = fs::is_directory(status) ? "directory" : "other";
            }
            entries[fs::relative(e.path(), dir_.path()).string()] = what;
        }
        return entries;
    }

    static std::string WithLongLine(const std::string& bytes, std::size_t line) {
        std::size_t at = 0;
        for (std::size_t i = 0; i < line; ++i) at = bytes.find("\r\n", at) + 2;
        return bytes.substr(0, at) + std::string(1 << 20, '0') + bytes.substr(at);
    }

    TConfig config_;
    std::string console_;

private:
    testutil::TempDir dir_;
    testutil::ScopedChdir chdir_;
};

struct Operation {
    const char* name;
    const char* file;      // below the stall's directory
    std::size_t longLine;  // the line a megabyte long in that case
    std::function<Outcome(Stall&)> run;
    Outcome cannotOpen;                                // the answer when the file cannot be opened
    Outcome readable;                                  // the answer for an empty file and for a megabyte line
    std::optional<Outcome> unreadable = std::nullopt;  // where a plain file the user may not read differs
    // A record the operation writes before it reads the file, kept as with a missing file.
    const char* writtenBefore = nullptr;
    // Where an empty file differs: a settings file that has lost its lines is damaged, refused
    // and left as it is.
    std::optional<Outcome> empty = std::nullopt;
};

Outcome Expected(const Operation& op, Kind kind) {
    if (kind == Kind::Unreadable && op.unreadable) return *op.unreadable;
    if (kind == Kind::Empty && op.empty) return *op.empty;
    return CannotBeOpened(kind) ? op.cannotOpen : op.readable;
}

Outcome Start(Stall& s) {
    TSettings settings;
    PrintQueue queue;
    if (LoadSettings(settings, queue, [](int) {})) return "starts";
    // The last message, after the line break or the screen clear before it.
    const std::string& out = s.console_;
    const std::size_t lineStart = out.rfind('\n', out.size() - 2);
    const std::size_t clearEnd = out.rfind("\x1b[2J");
    std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
    if (clearEnd != std::string::npos && clearEnd + 4 > from) from = clearEnd + 4;
    return "ends: " + out.substr(from);
}

Outcome CheckItem(Stall& s) {
    os::TextFile file;
    if (!OpenItemFileForReading(file, s.config_.FilePath, ItemFileKind::Item, "7"))
        return ItemCannotBeOpenedMessage(s.config_.FilePath, "7");
    ItemRecord record;
    ReadItemRecord(file, record);
    return "shown";
}

Outcome SeeSale(Stall& s) {
    SaleRecord sale;
    return ReadSaleForView(s.config_, "7", sale) ? "shown" : CannotOpenSaleMessage("7");
}

Outcome NewItem(Stall& s) { return RegisterMessage(RegisterItem(s.config_, "8", ItemRecord{}), "8"); }

Outcome SellItem(Stall& s) {
    return SaleMessage(RecordSale(s.config_, SaleRecord{"7", "B. Buyer", "", "", "30"}), "7");
}

Outcome SeeAccounts(Stall&) { return ReadAccountsTexts() ? "shown" : "none"; }

Outcome Questionnaire(Stall& s) {
    PrintQueue queue;
    return QueueQuestionnaireCopy(s.config_, TPrinterConfig{1, "0"}, queue)
               ? "queued"
               : std::string(kNoQuestionnaireMessage);
}

const Operation kOperations[] = {
    // A settings file that is there but may not be read is never replaced by the defaults.
    {"StartReadsTheConfiguration", "KESBO.CFG", 0, Start,
     "ends: MAJOR ERROR: Cannot create KESBO.CFG either!\r\n", "starts",
     "ends: MAJOR ERROR: Cannot read KESBO.CFG, it is left as it is!\r\n", nullptr,
     "ends: MAJOR ERROR: KESBO.CFG is damaged, it is left as it is!\r\n"},
    {"StartReadsThePrinterSettings", "PRINTER.CFG", 1, Start,
     "ends: Cannot create file PRINER.CFG either!\r\n", "starts",
     "ends: MAJOR ERROR: Cannot read PRINTER.CFG, it is left as it is!\r\n", nullptr,
     "ends: MAJOR ERROR: PRINTER.CFG is damaged, it is left as it is!\r\n"},
    // An accounts file that is there is left alone at start, whatever it is.
    {"StartLooksForTheAccounts", "ACCOUNTS.KES", 1, Start, "starts", "starts"},
    // The item is there (the list shows it on sale): it is not called one that does not exist.
    {"CheckItemReadsTheItemFile", "DATA/ITEM7.INF", 2, CheckItem, "Cannot read ITEM7.INF", "shown"},
    {"SeeSaleReadsTheSoldFile", "DATA/SOLD7.INF", 2, SeeSale, CannotOpenSaleMessage("7"), "shown"},
    {"NewItemReadsTheAccounts", "ACCOUNTS.KES", 1, NewItem, "Cannot Find ACCOUNTS.KES", ""},
    {"ASaleReadsTheAccounts", "ACCOUNTS.KES", 1, SellItem, "Cannot open ACCOUNTS.KES", "", std::nullopt,
     "DATA/SOLD7.INF"},
    {"SeeAccountsReadsTheAccounts", "ACCOUNTS.KES", 1, SeeAccounts, "none", "shown"},
    {"TheQuestionnaireIsRead", "DATA/FEEDBACK.FRM", 0, Questionnaire, std::string(kNoQuestionnaireMessage),
     "queued"},
};

struct Case {
    const Operation* operation;
    Kind kind;
};

class OddFiles : public testing::TestWithParam<Case> {};

TEST_P(OddFiles, AnswerAtOnceAndChangeNothingThatCouldNotBeRead) {
    const Operation& op = *GetParam().operation;
    const Kind kind = GetParam().kind;
    Stall stall;
    stall.Replace(op.file, kind, op.longLine);
    const auto before = stall.Snapshot();

    Outcome outcome;
    {
        std::optional<testutil::ScopedUnprivileged> user;
        if (kind == Kind::Unreadable) user.emplace();
        outcome = op.run(stall);
    }

    EXPECT_EQ(outcome, Expected(op, kind)) << stall.console_;
    if (CannotBeOpened(kind) || (kind == Kind::Empty && op.empty)) {
        auto after = stall.Snapshot();
        if (op.writtenBefore) after[op.writtenBefore] = before.at(op.writtenBefore);
        EXPECT_EQ(after, before);
    }
}

std::vector<Case> EveryCase() {
    std::vector<Case> cases;
    for (const Operation& op : kOperations) {
        for (Kind kind : {Kind::Fifo, Kind::Directory, Kind::DevZeroLink, Kind::Unreadable, Kind::Empty,
                          Kind::MegabyteLine}) {
            cases.push_back({&op, kind});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryFileKind, OddFiles, testing::ValuesIn(EveryCase()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.operation->name) + "_" + KindName(info.param.kind);
                         });

}  // namespace
