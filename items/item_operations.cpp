#include "items/item_operations.h"

#include "accounts/accounts_file.h"
#include "accounts/amounts.h"
#include "common/date_time.h"
#include "common/file_helpers.h"
#include "platform/os/dos_path.h"
#include "platform/os/fatal.h"

namespace {

// Joined texts never grow past the program's text length.
std::string Join(std::string_view a, std::string_view b) {
    std::string s(a);
    s += b;
    return CutText(s);
}

// A SoldFile left from an earlier use of the number would make the new item show as sold.
// Failing to remove an entry that is there is a file error like any other.
void DeleteOldSoldFile(std::string_view filePath, std::string_view number) {
    const auto soldName = ItemFileName(filePath, ItemFileKind::Sold, number);
    if (!soldName || !FileExists(*soldName)) return;
    int error = 0;
    if (!os::RemoveFile(*soldName, error)) os::FatalFileError(error != 0 ? error : 5);
}

}  // namespace

std::string TooHighMessage() { return "\r\x03This item is invalid!\r\x03Item number too high!"; }

RegisterResult RegisterItem(const TConfig& config, std::string_view number, const ItemRecord& record) {
    os::TextFile itemFile;
    if (!OpenItemFileForWriting(itemFile, config.FilePath, ItemFileKind::Item, number)) {
        return RegisterResult::CannotCreateItemFile;
    }
    switch (AddCharge(ParseAmount(config.ChargePerItem))) {
        case AccountsResult::CannotOpen:
            itemFile.Abandon();
            return RegisterResult::CannotFindAccounts;
        case AccountsResult::CannotCreate:
            itemFile.Abandon();
            return RegisterResult::CannotCreateAccounts;
        case AccountsResult::Ok:
            break;
    }
    DeleteOldSoldFile(config.FilePath, number);
    WriteItemFile(itemFile, config.RallyName, number, TimeText(), record);
    itemFile.Close();
    return RegisterResult::Registered;
}

bool GivesNumberBack(RegisterResult result) {
    return result == RegisterResult::CannotFindAccounts || result == RegisterResult::CannotCreateAccounts;
}

std::string RegisterMessage(RegisterResult result, std::string_view number) {
    switch (result) {
        case RegisterResult::Registered:
            return {};
        case RegisterResult::CannotCreateItemFile:
            return "DISK ERROR: Cannot create file ITEM" + std::string(number) + ".INF";
        case RegisterResult::CannotFindAccounts:
            return "Cannot Find ACCOUNTS.KES";
        case RegisterResult::CannotCreateAccounts:
            return "Cannot create ACCOUNTS.KES";
    }
    return {};
}

std::string TicketDateLine() {
    return Join(Join("Date:", LongDateText(TodayDayNumber(), true, true)), " Time:" + TimeText());
}

std::vector<std::string> ItemTicketLines(std::string_view number, const ItemRecord& record,
                                         const TConfig& config, const TPrinterConfig& printer,
                                         const std::function<std::string()>& dateLine) {
    const auto date = [&] { return dateLine ? CutText(dateLine()) : TicketDateLine(); };
    const std::string rally = Join("Bring and Buy at ", config.RallyName);
    const std::string organiser = Join("Organised by ", config.OrganiserName);
    const std::string itemNumber = Join("Item Number :", number);
    std::vector<std::string> lines;
    // The owner's half, kept by the stall.
    lines.push_back(rally);
    lines.push_back(date());
    lines.push_back(organiser);
    lines.push_back(itemNumber);
    lines.emplace_back();
    lines.emplace_back("Owner Data");
    lines.push_back(Join("Name:", record.OwnerName));
    lines.push_back(Join("Address:", record.OwnerAddress));
    lines.push_back(Join("Tel. No. ", record.OwnerTel));
    lines.push_back(Join("Callsign:", record.OwnerCallsign));
    lines.emplace_back();
    lines.push_back(RepeatText("-", 80));
    lines.emplace_back();
    // The equipment's half, which goes with the item.
    lines.push_back(rally);
    lines.push_back(date());
    lines.push_back(organiser);
    lines.push_back(itemNumber);
    lines.emplace_back();
    lines.emplace_back("Equipment Data");
    lines.emplace_back("Description:");
    lines.push_back(CutText(record.Description));
    lines.push_back(Join("Price: \x9C", record.AskingPrice));
    lines.emplace_back();
    lines.emplace_back();
    if (printer.FormFeed == 0) lines.emplace_back("\x0C");
    return lines;
}

SaleResult RecordSale(const TConfig& config, const SaleRecord& sale) {
    if (!ItemFileExists(config.FilePath, sale.ItemNumber)) return SaleResult::NoItem;
    os::TextFile soldFile;
    if (!OpenItemFileForWriting(soldFile, config.FilePath, ItemFileKind::Sold, sale.ItemNumber)) {
        return SaleResult::CannotCreateSoldFile;
    }
    WriteSoldFile(soldFile, config.RallyName, sale);
    soldFile.Close();
    // The sale is recorded now, whatever happens to the accounts.
    switch (AddSaleCommission(ParseAmount(sale.BuyingPrice), ParseAmount(config.CommissionPercent),
                              ParseAmount(config.ChargeBreak))) {
        case AccountsResult::CannotOpen:
            return SaleResult::CannotOpenAccounts;
        case AccountsResult::CannotCreate:
            return SaleResult::CannotCreateAccounts;
        case AccountsResult::Ok:
            break;
    }
    return SaleResult::Recorded;
}

std::string SaleMessage(SaleResult result, std::string_view number) {
    switch (result) {
        case SaleResult::Recorded:
            return {};
        case SaleResult::NoItem:
            return "Item doesn't exist!";
        case SaleResult::CannotCreateSoldFile:
            return "DISK ERROR: Cannot create file SOLD" + std::string(number) + ".INF";
        case SaleResult::CannotOpenAccounts:
            return "Cannot open ACCOUNTS.KES";
        case SaleResult::CannotCreateAccounts:
            return "Cannot create ACCOUNTS.KES";
    }
    return {};
}

ReclaimResult RecordReclaim(const TConfig& config, std::string_view number) {
    os::TextFile reclaimFile;
    if (!OpenItemFileForWriting(reclaimFile, config.FilePath, ItemFileKind::Reclaim, number)) {
        return ReclaimResult::CannotCreate;
    }
    WriteReclaimFile(reclaimFile, TimeText());
    reclaimFile.Close();
    return ReclaimResult::Reclaimed;
}

std::string ReclaimMessage(ReclaimResult result) {
    return result == ReclaimResult::CannotCreate ? "Cannot create reclaimed file!" : std::string();
}
