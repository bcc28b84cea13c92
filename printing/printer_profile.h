// The printer profile: the one place where a document becomes what the kind of printer gets.
// - A text printer gets the document's text lines (common/print_document.h), the form feed
//   at the end when PRINTER.CFG's FormFeed is 0; the feed puts the margin in front of each line
//   and the printer turns it into the charset with CR LF, exactly as for every line before.
// - An ESC/POS printer (printing/escpos.h) and a PDF printer (printing/pdf_pages.h) get bytes,
//   made whole when the document is queued and queued in slices; the margin goes in front of
//   each line, the form feed is the cut or the end of the page.
#pragma once
#include <string>
#include <vector>

#include "common/print_document.h"
#include "printing/label_sheet.h"
#include "printing/print_queue.h"
#include "settings/config.h"
#include "settings/printer_connection.h"

// Queues the document behind what is waiting, as the connection's kind of printer prints it.
void QueueDocument(PrintQueue& queue, const PrintDocument& document, const TPrinterConfig& printer,
                   const TPrinterConnection& connection);

// The bytes an ESC/POS or PDF printer gets for the document, in the slices the queue holds.
// Empty for a text printer, whose lines are text.
std::vector<std::string> DocumentSlices(const PrintDocument& document, const TPrinterConfig& printer,
                                        const TPrinterConnection& connection);

// Queues a label sheet (printing/label_sheet.h) as one job. False, and nothing queued, when the
// connection's printer is no PDF printer (or this build draws no PDF): labels need the sheet.
bool QueueLabelSheet(PrintQueue& queue, const std::vector<ItemLabel>& labels, int skip,
                     const TPrinterConnection& connection);
