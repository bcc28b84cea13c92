/*
 * Draws item labels on A4 pages with cairo and returns the PDF as bytes in a string. LabelSheetPdf
 * keeps a running place on the sheet, turns it into a row and column, and gives the corner of that
 * cell to DrawLabel, which works downwards from it. Text goes through Show, which sets font and
 * size on every call, so no step relies on the font the one before it left. cairo writes into the
 * string through pdf::AppendTo, and the string is whole only once the surface is finished.
 */
#include "printing/label_sheet.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>

#include "common/code128.h"
#include "common/print_document.h"
#include "printing/cairo_pdf_text.h"

namespace {

constexpr double kMillimetre = 72.0 / 25.4;
constexpr double kPageWidth = 210 * kMillimetre;
constexpr double kPageHeight = 297 * kMillimetre;
constexpr double kLabelWidth = 70 * kMillimetre;
constexpr double kLabelHeight = 37 * kMillimetre;
// The half millimetre the eight rows leave, above and below.
constexpr double kTop = (kPageHeight - kLabelRows * kLabelHeight) / 2;
// Text keeps this far from the label's edges, which a printer may not reach exactly.
constexpr double kInset = 4 * kMillimetre;
constexpr double kModule = 0.35 * kMillimetre;
constexpr double kBarHeight = 10 * kMillimetre;
constexpr double kNumberSize = 14.0;
constexpr double kTextSize = 8.0;
constexpr std::size_t kDescriptionColumns = 40;  // of the text font across the label

void Show(cairo_t* cr, double x, double y, double size, bool bold, std::string_view text) {
    cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, pdf::Drawable(text).c_str());
}

void DrawLabel(cairo_t* cr, const ItemLabel& label, double left, double top) {
    const double x = left + kInset;
    double y = top + 3 * kMillimetre;
    Show(cr, x, y + kNumberSize, kNumberSize, true, label.number);
    Show(cr, left + kLabelWidth - kInset - 8 * kTextSize * 0.6 - 2, y + kNumberSize, kTextSize + 2, false,
         "\x9C" + label.price.substr(0, 6));
    y += kNumberSize + 2;
    // The bars start after their quiet zone, so the zone lies inside the label.
    const std::vector<bool> modules = code128::Modules(label.number);
    // Taking off 2 mm lets the quiet zone begin 2 mm inside the label's left edge, in the inset
    // that text keeps clear.
    const double barsLeft = x + code128::kQuietModules * kModule - 2 * kMillimetre;
    for (std::size_t m = 0; m < modules.size();) {
        // Neighbouring dark modules become one rectangle, so no seam can show inside a bar: dark,
        // dark, light gives one bar of 0.7 mm and a gap.
        std::size_t run = m;
        while (run < modules.size() && modules[run] == modules[m]) ++run;
        if (modules[m]) cairo_rectangle(cr, barsLeft + m * kModule, y, (run - m) * kModule, kBarHeight);
        m = run;
    }
    cairo_fill(cr);
    y += kBarHeight + 1 * kMillimetre;
    std::vector<std::string> lines = WrappedLines(label.description, kDescriptionColumns);
    // The second line is cut to 37 characters so that the three dots still end within the 40
    // columns.
    if (lines.size() > 2) {
        lines.resize(2);
        lines[1] = lines[1].substr(0, kDescriptionColumns - 3) + "...";
    }
    for (const std::string& line : lines) {
        y += kTextSize + 1;
        Show(cr, x, y, kTextSize, false, line);
    }
}

}  // namespace

std::string LabelSheetPdf(const std::vector<ItemLabel>& labels, int skip) {
    skip = std::clamp(skip, 0, kLabelsPerSheet - 1);
    std::string out;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(pdf::AppendTo, &out, kPageWidth, kPageHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    int place = skip;
    for (const ItemLabel& label : labels) {
        // The page turns only when another label needs room, so a sheet filled exactly is not
        // followed by a blank one. With skip 22 and three labels the places are 22, 23 and, on a
        // new sheet, 0.
        if (place == kLabelsPerSheet) {
            cairo_show_page(cr);
            place = 0;
        }
        // Place 7 is row 2, column 1, both counted from 0.
        const int row = place / kLabelColumns;
        const int column = place % kLabelColumns;
        DrawLabel(cr, label, column * kLabelWidth, kTop + row * kLabelHeight);
        ++place;
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing writes the rest of the PDF into out, so it must come before the return.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return out;
}
