// A ticket and a receipt turned into what each kind of printer gets, as QueueDocument does when
// they are printed: the text printer's lines, the ESC/POS bytes with their barcode images, the
// PDF page drawn by cairo. Each iteration queues one document into an empty queue.
#include <benchmark/benchmark.h>

#include "items/item_operations.h"
#include "items/lookup_operations.h"
#include "printing/printer_profile.h"

namespace {

TConfig Stall() {
    TConfig config;
    config.RallyName = "Dayton";
    config.OrganiserName = "G3ABC";
    config.CommissionPercent = "10";
    config.ChargeBreak = "5";
    return config;
}

ItemRecord Radio() {
    ItemRecord r;
    r.OwnerName = "J. Smith";
    r.OwnerAddress = "12 High Street, Little Wittering";
    r.OwnerTel = "01234 567890";
    r.OwnerCallsign = "G4XYZ";
    r.Description = "FT-101ZD transceiver with the matching speaker and a box of spares";
    r.AskingPrice = "150";
    return r;
}

void Queue(benchmark::State& state, const PrintDocument& document) {
    TPrinterConnection connection;
    connection.kind = static_cast<PrinterKind>(state.range(0));
    const TPrinterConfig printer{0, "0"};
    std::size_t bytes = 0;
    for (auto _ : state) {
        PrintQueue queue;
        QueueDocument(queue, document, printer, connection);
        while (queue.Waiting()) bytes += queue.TakeNextLine().size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.SetLabel(std::string(PrinterKindName(connection.kind)));
}

void BM_TicketToPrinter(benchmark::State& state) {
    Queue(state,
          ItemTicketDocument("123", Radio(), Stall(), [] { return "Date: Saturday December 21, 1991"; }));
}
void BM_ReceiptToPrinter(benchmark::State& state) {
    SaleRecord sale;
    sale.ItemNumber = "123";
    sale.BuyingPrice = "140";
    sale.BuyerName = "M0ABC";
    Queue(state, ReceiptDocument(sale, Stall()));
}

constexpr int kText = static_cast<int>(PrinterKind::Text);
constexpr int kPdf = static_cast<int>(PrinterKind::Pdf);
BENCHMARK(BM_TicketToPrinter)->DenseRange(kText, kPdf)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReceiptToPrinter)->DenseRange(kText, kPdf)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
