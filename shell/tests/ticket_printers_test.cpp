// The ticket and the receipt on each kind of printer, read back as the printer and a scanner
// would: the ESC/POS stream by a reader of its own, each barcode image by zbarimg; the PDF
// page rendered by pdftoppm, each half scanned, the text taken out by pdftotext.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "items/item_operations.h"
#include "items/lookup_operations.h"
#include "items/owner_statement.h"
#include "printing/escpos.h"
#include "printing/printer_profile.h"
#include "tests/support/barcode_images.h"
#include "tests/support/escpos_reader.h"
#include "tests/support/temp_dir.h"

namespace {

using Event = testutil::EscPosEvent;
using Kind = testutil::EscPosEvent::Kind;

constexpr int kHighestChecked = 499;

TConfig StallConfig() {
    TConfig config;
    config.RallyName = "Dayton Hamvention of the North Midlands Amateur Radio Society";
    config.OrganiserName = "G3ABC";
    config.CommissionPercent = "10";
    config.ChargeBreak = "5";
    return config;
}

ItemRecord Radio() {
    ItemRecord r;
    r.OwnerName = "J. Smith";
    r.OwnerAddress = "12 High Street, Little Wittering, Near Somewhere Quite Far Away";
    r.OwnerTel = "01234 567890";
    r.OwnerCallsign = "G4XYZ";
    r.Description = "FT-101ZD transceiver with the matching speaker, microphone and a box of spares";
    r.AskingPrice = "150";
    return r;
}

// An owner with one item sold and one still on sale, as the desk's statement shows them.
OwnerGroup Owner() {
    OwnerGroup owner;
    owner.name = "J. Smith";
    owner.callsign = "G4XYZ";
    OwnerItem sold;
    sold.number = "7";
    sold.status = ItemStatus::Sold;
    sold.hasItemFile = sold.ownerKnown = true;
    sold.record = Radio();
    sold.price = 150;
    sold.commission = 15;
    sold.balance = 135;
    OwnerItem onSale = sold;
    onSale.number = "8";
    onSale.status = ItemStatus::OnSale;
    owner.items = {sold, onSale};
    owner.due = 135;
    return owner;
}

std::string Joined(const std::vector<std::string>& slices) {
    std::string bytes;
    for (const std::string& s : slices) bytes += s;
    return bytes;
}

std::vector<std::string> Words(const std::vector<std::string>& lines) {
    std::vector<std::string> words;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        for (std::string word; in >> word;) words.push_back(word);
    }
    return words;
}

// The narrowest run of black dots along the middle row of an image.
int NarrowestBar(const testutil::Bitmap& image) {
    int narrowest = image.width;
    const int y = image.height / 2;
    for (int x = 0; x < image.width;) {
        int run = x;
        while (run < image.width && image.At(run, y) == image.At(x, y)) ++run;
        if (image.At(x, y)) narrowest = std::min(narrowest, run - x);
        x = run;
    }
    return narrowest;
}

struct PaperCase {
    PrinterKind kind;
    escpos::Paper paper;
    const char* name;
};

class EscPosTicket : public testing::TestWithParam<PaperCase> {
protected:
    TPrinterConnection Connection(BarcodeMode barcode = BarcodeMode::Image) const {
        TPrinterConnection connection;
        connection.kind = GetParam().kind;
        connection.barcode = barcode;
        return connection;
    }
    std::vector<Event> Ticket(int number, BarcodeMode barcode = BarcodeMode::Image) const {
        const PrintDocument ticket =
            ItemTicketDocument(std::to_string(number), Radio(), config_, [] { return "Date:"; });
        return testutil::ReadEscPos(Joined(DocumentSlices(ticket, printer_, Connection(barcode))));
    }
    TConfig config_ = StallConfig();
    TPrinterConfig printer_;
};

// Every ticket from 1 to 499: the start codes, the lines within the roll and never broken in a
// word, the "£" of code page 437, the partial cut between the halves and the full cut at the
// end, and on each half an image of two-dot modules that zbarimg reads as the number.
TEST_P(EscPosTicket, EveryNumberScansOnBothHalvesBetweenItsCuts) {
    const escpos::Paper paper = GetParam().paper;
    testutil::TempDir dir("kesbo-escpos");
    std::vector<std::string> images;
    for (int n = 1; n <= kHighestChecked; ++n) {
        const std::vector<Event> events = Ticket(n);
        ASSERT_GE(events.size(), 4u);
        ASSERT_EQ(events[0].kind, Kind::Reset) << n;
        ASSERT_EQ(events[1].kind, Kind::LeaveKanji) << n;
        ASSERT_EQ(events[2].kind, Kind::CodeTable) << n;
        ASSERT_EQ(events[2].value, 0) << n;
        ASSERT_EQ(events.back().kind, Kind::FullCut) << n;
        std::vector<std::vector<std::string>> halves(1);
        int imagesOfHalf = 0;
        for (std::size_t i = 3; i + 1 < events.size(); ++i) {
            const Event& e = events[i];
            ASSERT_NE(e.kind, Kind::Unknown) << n << " at byte " << e.value;
            ASSERT_NE(e.kind, Kind::FullCut) << n;
            if (e.kind == Kind::Line) {
                ASSERT_LE(e.text.size(), static_cast<std::size_t>(paper.columns)) << n << ": " << e.text;
                halves.back().push_back(e.text);
            } else if (e.kind == Kind::PartialCut) {
                ASSERT_EQ(imagesOfHalf, 1) << n;
                halves.emplace_back();
                imagesOfHalf = 0;
            } else if (e.kind == Kind::Image) {
                ++imagesOfHalf;
                ASSERT_EQ(e.image.width, paper.dots);
                ASSERT_EQ(e.image.height, escpos::kBarHeightDots);
                ASSERT_EQ(NarrowestBar(e.image), escpos::kDotsPerModule) << n;
                images.push_back(dir.file(std::to_string(n) + "-" + std::to_string(halves.size()) + ".pbm"));
                ASSERT_TRUE(testutil::WritePbm(images.back(), testutil::WithBorder(e.image, 8)));
            }
        }
        ASSERT_EQ(halves.size(), 2u) << n;
        ASSERT_EQ(imagesOfHalf, 1) << n;
        // The words of each half are those of the text printer's, in order: nothing is lost
        // or broken by the narrower roll.
        const std::vector<std::string> text =
            ItemTicketLines(std::to_string(n), Radio(), config_, printer_, [] { return "Date:"; });
        const auto tear = std::find(text.begin(), text.end(), std::string(80, '-'));
        ASSERT_NE(tear, text.end());
        EXPECT_EQ(Words(halves[0]), Words({text.begin(), tear})) << n;
        EXPECT_EQ(Words(halves[1]), Words({tear + 1, text.end() - 1})) << n;  // less the form feed
        EXPECT_NE(std::find(halves[1].begin(), halves[1].end(),
                            "Price: \x9C"
                            "150"),
                  halves[1].end())
            << n;
    }
    const auto read = testutil::ZbarRead(images);
    for (const std::string& image : images) {
        const std::string number =
            image.substr(dir.path().size() + 1, image.find('-', dir.path().size()) - dir.path().size() - 1);
        const auto found = read.find(image);
        ASSERT_NE(found, read.end()) << "nothing read in " << image;
        EXPECT_EQ(found->second, number) << image;
    }
}

// The printer's own barcode: GS k function 73, its length byte, code set B and the digits,
// after the height (10 mm), the module width (two dots) and no printed digits.
TEST_P(EscPosTicket, ThePrintersOwnBarcodeIsFunction73InCodeSetB) {
    for (int n : {1, 9, 10, 99, 123, 499, 32767}) {
        const std::vector<Event> events = Ticket(n, BarcodeMode::PrinterCommand);
        std::vector<const Event*> barcodes;
        for (const Event& e : events) {
            ASSERT_NE(e.kind, Kind::Unknown) << n << " at byte " << e.value;
            EXPECT_NE(e.kind, Kind::Image);
            if (e.kind == Kind::Barcode) barcodes.push_back(&e);
        }
        ASSERT_EQ(barcodes.size(), 2u) << n;
        for (const Event* b : barcodes) {
            EXPECT_EQ(b->value, 73);
            EXPECT_EQ(b->text, "{B" + std::to_string(n));
            const auto at =
                std::find_if(events.begin(), events.end(), [&](const Event& e) { return &e == b; });
            ASSERT_GE(at - events.begin(), 4);
            EXPECT_EQ((at - 4)->kind, Kind::Justify);
            EXPECT_EQ((at - 4)->value, 1);
            EXPECT_EQ((at - 3)->kind, Kind::BarHeight);
            EXPECT_EQ((at - 3)->value, escpos::kBarHeightDots);
            EXPECT_EQ((at - 2)->kind, Kind::ModuleWidth);
            EXPECT_EQ((at - 2)->value, 2);
            EXPECT_EQ((at - 1)->kind, Kind::Digits);
            EXPECT_EQ((at - 1)->value, 0);
            EXPECT_EQ((at + 1)->kind, Kind::Justify);
            EXPECT_EQ((at + 1)->value, 0);
        }
    }
}

// The receipt: its rule is dashes across the roll, not 80 of them wrapped; one cut, at the end.
TEST_P(EscPosTicket, TheReceiptsRuleFitsTheRollAndItEndsInACut) {
    SaleRecord sale;
    sale.ItemNumber = "42";
    sale.BuyingPrice = "20.00";
    sale.BuyerName = "M0ABC";
    const std::vector<Event> events =
        testutil::ReadEscPos(Joined(DocumentSlices(ReceiptDocument(sale, config_), printer_, Connection())));
    std::vector<std::string> lines;
    int cuts = 0;
    for (const Event& e : events) {
        ASSERT_NE(e.kind, Kind::Unknown);
        if (e.kind == Kind::Line) lines.push_back(e.text);
        if (e.kind == Kind::PartialCut || e.kind == Kind::FullCut) ++cuts;
    }
    EXPECT_EQ(events.back().kind, Kind::FullCut);
    EXPECT_EQ(cuts, 1);
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        std::string(static_cast<std::size_t>(GetParam().paper.columns), '-')),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        " Sold for \x9C"
                        "20.00"),
              lines.end());
    std::vector<std::string> expected = Words(ReceiptLines(sale, config_, printer_));
    std::replace(expected.begin(), expected.end(), std::string(80, '-'),
                 std::string(static_cast<std::size_t>(GetParam().paper.columns), '-'));
    EXPECT_EQ(Words(lines), expected);
}

// The owner's statement: every word of the text printer's lines, within the roll, one full cut.
TEST_P(EscPosTicket, TheOwnersStatementHasEveryWordAndEndsInACut) {
    const PrintDocument statement = OwnerStatementDocument(Owner(), config_, nullptr, [] { return "Date:"; });
    const std::vector<Event> events =
        testutil::ReadEscPos(Joined(DocumentSlices(statement, printer_, Connection())));
    std::vector<std::string> lines;
    int cuts = 0;
    for (const Event& e : events) {
        ASSERT_NE(e.kind, Kind::Unknown);
        if (e.kind == Kind::Line) {
            lines.push_back(e.text);
            EXPECT_LE(e.text.size(), static_cast<std::size_t>(GetParam().paper.columns)) << e.text;
        }
        if (e.kind == Kind::PartialCut || e.kind == Kind::FullCut) ++cuts;
    }
    EXPECT_EQ(events.back().kind, Kind::FullCut);
    EXPECT_EQ(cuts, 1);
    std::vector<std::string> expected = Words(TextPrinterLines(statement, false));
    std::replace(expected.begin(), expected.end(), std::string(80, '-'),
                 std::string(static_cast<std::size_t>(GetParam().paper.columns), '-'));
    EXPECT_EQ(Words(lines), expected);
}

INSTANTIATE_TEST_SUITE_P(Rolls, EscPosTicket,
                         testing::Values(PaperCase{PrinterKind::EscPos58, escpos::k58mm, "58mm"},
                                         PaperCase{PrinterKind::EscPos80, escpos::k80mm, "80mm"}),
                         [](const testing::TestParamInfo<PaperCase>& info) {
                             return std::string(info.param.name);
                         });

// A text printer is queued the same lines as ever, the queue holding text, not bytes.
TEST(TextPrinter, IsQueuedTheTicketsLinesAsText) {
    for (std::uint16_t formFeed : {0, 1}) {
        TPrinterConfig printer;
        printer.FormFeed = formFeed;
        PrintQueue queue;
        const TConfig config = StallConfig();
        QueueDocument(queue, ItemTicketDocument("7", Radio(), config, [] { return "Date:"; }), printer, {});
        std::vector<std::string> queued;
        while (queue.Waiting()) {
            EXPECT_FALSE(queue.NextIsBytes());
            queued.push_back(queue.TakeNextLine());
        }
        EXPECT_EQ(queued, ItemTicketLines("7", Radio(), config, printer, [] { return "Date:"; }));
    }
}

class PdfPages : public testing::Test {
protected:
    // The pages of the document as pdftoppm renders them at 300 dpi, the number of pages, and
    // the text pdftotext finds.
    void Render(const PrintDocument& document) {
        TPrinterConnection connection;
        connection.kind = PrinterKind::Pdf;
        const std::string pdf = dir_.file("doc.pdf");
        ASSERT_TRUE(
            testutil::WriteBytes(pdf, Joined(DocumentSlices(document, TPrinterConfig{}, connection))));
        std::string info;
        ASSERT_EQ(e2e::RunProgram({"pdfinfo", pdf}, &info), 0);
        std::istringstream fields(info.substr(info.find("Pages:") + 6));
        fields >> pages_;
        ASSERT_NE(info.find("595.276 x 841.89 pts (A4)"), std::string::npos) << info;
        ASSERT_EQ(e2e::RunProgram({"pdftoppm", "-r", "300", "-mono", "-singlefile", pdf, dir_.file("page")}),
                  0);
        page_ = testutil::ReadPbm(testutil::ReadFileBytes(dir_.file("page.pbm")).value_or(""));
        ASSERT_EQ(e2e::RunProgram({"pdftotext", "-layout", pdf, "-"}, &text_), 0);
    }
    testutil::TempDir dir_{"kesbo-pdf"};
    int pages_ = 0;
    testutil::Bitmap page_;
    std::string text_;
};

// One page; the dashed cut line parts it into two halves, and zbarimg reads the number on each.
TEST_F(PdfPages, ATicketIsOnePageWithTheNumberScannedOnEachHalf) {
    for (int n : {7, 123, 499}) {
        const std::string number = std::to_string(n);
        Render(ItemTicketDocument(number, Radio(), StallConfig(), [] { return "Date:"; }));
        EXPECT_EQ(pages_, 1);
        const int cut = testutil::DashedRow(page_);
        ASSERT_GT(cut, 0);
        const std::string top = dir_.file("top.pbm"), bottom = dir_.file("bottom.pbm");
        ASSERT_TRUE(testutil::WritePbm(top, testutil::Rows(page_, 0, cut - 5)));
        ASSERT_TRUE(testutil::WritePbm(bottom, testutil::Rows(page_, cut + 5, page_.height)));
        const auto read = testutil::ZbarRead({top, bottom});
        EXPECT_EQ(read.count(top) ? read.at(top) : "", number);
        EXPECT_EQ(read.count(bottom) ? read.at(bottom) : "", number);
        EXPECT_NE(text_.find("Price: \u00A3150"), std::string::npos) << text_;
        const std::string itemNumber = "Item Number :" + number;
        const std::size_t first = text_.find(itemNumber);
        ASSERT_NE(first, std::string::npos) << text_;
        EXPECT_NE(text_.find(itemNumber, first + 1), std::string::npos) << text_;
    }
}

TEST_F(PdfPages, AReceiptIsOnePageWithItsText) {
    SaleRecord sale;
    sale.ItemNumber = "42";
    sale.BuyingPrice = "20.00";
    sale.BuyerName = "M0ABC";
    Render(ReceiptDocument(sale, StallConfig()));
    EXPECT_EQ(pages_, 1);
    EXPECT_NE(text_.find("Sold for \u00A320.00"), std::string::npos) << text_;
    EXPECT_NE(text_.find("To M0ABC"), std::string::npos) << text_;
}

TEST_F(PdfPages, AnOwnersStatementIsOnePageWithItsFiguresAndSignatureLine) {
    Render(OwnerStatementDocument(Owner(), StallConfig(), nullptr, [] { return "Date:"; }));
    EXPECT_EQ(pages_, 1);
    // pdftotext lays the words out by their places: compared a blank apart.
    std::string words;
    for (const std::string& word : Words({text_})) words += word + " ";
    for (const char* shown : {"Owner: J. Smith G4XYZ", "price 150.00 commission 15.00 to you 135.00",
                              "Amount due: \u00A3135.00", "Signed: ______"})
        EXPECT_NE(words.find(shown), std::string::npos) << shown << "\n" << text_;
}

}  // namespace
