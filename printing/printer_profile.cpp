/*
 * Turns a document or a label sheet into entries of the print queue to suit the connected kind of
 * printer. QueueDocument queues text lines, or has DocumentSlices make all the bytes first and
 * queues the slices in order. The last slice of a PDF carries the end-of-job mark, on which the
 * feed ends the job even while more lines wait behind it.
 */
#include "printing/printer_profile.h"

#include "printing/escpos.h"
#include "printing/print_feed.h"
#ifndef KESBO_NO_PDF
#include "printing/label_sheet.h"
#include "printing/pdf_pages.h"
#endif

std::vector<std::string> DocumentSlices(const PrintDocument& document, const TPrinterConfig& printer,
                                        const TPrinterConnection& connection) {
    // The feed puts no margin before bytes, so it has to be worked into them here.
    const int margin = MarginOf(printer.Margin);
    switch (connection.kind) {
        case PrinterKind::Text: return {};
        case PrinterKind::EscPos58:
            return escpos::DocumentPieces(document, escpos::k58mm, margin, connection.barcode,
                                          PrintQueue::kSliceBytes);
        case PrinterKind::EscPos80:
            return escpos::DocumentPieces(document, escpos::k80mm, margin, connection.barcode,
                                          PrintQueue::kSliceBytes);
        case PrinterKind::Pdf: break;
    }
    std::vector<std::string> slices;
#ifndef KESBO_NO_PDF
    const std::string pdf = PdfOfDocument(document, margin);
    // A PDF of 2500 bytes becomes slices of 1024, 1024 and 452.
    for (std::size_t at = 0; at < pdf.size(); at += PrintQueue::kSliceBytes)
        slices.push_back(pdf.substr(at, PrintQueue::kSliceBytes));
#endif
    return slices;
}

void QueueDocument(PrintQueue& queue, const PrintDocument& document, const TPrinterConfig& printer,
                   const TPrinterConnection& connection) {
    // A kind that is not built in falls back to text lines, so the document is still queued.
    if (connection.kind == PrinterKind::Text || !PrinterKindBuilt(connection.kind)) {
        for (const std::string& line : TextPrinterLines(document, printer.FormFeed == 0))
            queue.QueueLine(line);
        return;
    }
    const std::vector<std::string> slices = DocumentSlices(document, printer, connection);
    // Each PDF document is a job of its own: a spooler prints the first PDF of a stream only.
    const bool jobPerDocument = connection.kind == PrinterKind::Pdf;
    for (std::size_t i = 0; i < slices.size(); ++i)
        queue.QueueBytes(slices[i], jobPerDocument && i + 1 == slices.size());
}

bool QueueLabelSheet(PrintQueue& queue, const std::vector<ItemLabel>& labels, int skip,
                     const TPrinterConnection& connection) {
    if (connection.kind != PrinterKind::Pdf || !PrinterKindBuilt(PrinterKind::Pdf)) return false;
#ifndef KESBO_NO_PDF
    const std::string pdf = LabelSheetPdf(labels, skip);
    // The mark is true for the last slice only. At exactly 2048 bytes the slice at 1024 gets it,
    // and no empty slice follows.
    for (std::size_t at = 0; at < pdf.size(); at += PrintQueue::kSliceBytes)
        queue.QueueBytes(pdf.substr(at, PrintQueue::kSliceBytes), at + PrintQueue::kSliceBytes >= pdf.size());
#else
    (void)queue;
    (void)labels;
    (void)skip;
#endif
    return true;
}
