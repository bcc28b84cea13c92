// Documents for an office printer, as PDF on A4 (the Linux build only: it draws with cairo).
// A document is one page, or more when its text does not fit: the lines in DejaVu Sans Mono, a
// rule as a line, a tear as a dashed cut line across the sheet, an item number as Code 128 bars
// (modules of 0.35 mm, 12 mm high, with quiet zones). A spooler such as CUPS (`|lp -d QUEUE`)
// takes each document as a job of its own.
#pragma once
#include <string>

#include "common/print_document.h"

// The PDF file of the document, `margin` blanks in front of every line.
std::string PdfOfDocument(const PrintDocument& document, int margin);
