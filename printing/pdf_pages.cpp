/*
 * Lays a print document out on A4 pages with cairo and returns the PDF as bytes. PdfOfDocument
 * turns the margin into a left edge and a column count, then hands each element to a method of
 * Pages. The drawing methods share y_, the top of the free space: each asks Room for its height,
 * draws there and moves y_ down. The destructor of Pages completes the PDF, so the output string
 * must outlive the object and is returned only after it is gone.
 */
#include "printing/pdf_pages.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>

#include "common/code128.h"
#include "printing/cairo_pdf_text.h"

namespace {

// Points (1/72 inch) of A4, its margins, the text and the bars.
constexpr double kPageWidth = 595.276;
constexpr double kPageHeight = 841.89;
constexpr double kPageMargin = 42.5;  // 15 mm
constexpr double kFontSize = 10.0;
constexpr double kLineHeight = 13.0;
constexpr double kModule = 1.0;       // 0.35 mm
constexpr double kBarHeight = 34.0;   // 12 mm
constexpr std::size_t kColumns = 84;  // of the font at this size between the margins

class Pages {
public:
    explicit Pages(std::string& out)
        : surface_(cairo_pdf_surface_create_for_stream(pdf::AppendTo, &out, kPageWidth, kPageHeight)),
          cr_(cairo_create(surface_)) {
        cairo_select_font_face(cr_, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr_, kFontSize);
        cairo_set_source_rgb(cr_, 0, 0, 0);
    }
    ~Pages() {
        cairo_destroy(cr_);
        cairo_surface_finish(surface_);
        cairo_surface_destroy(surface_);
    }
    // A copy would release the same cairo handles a second time.
    Pages(const Pages&) = delete;
    Pages& operator=(const Pages&) = delete;

    void Text(const std::string& utf8, double x) {
        Room(kLineHeight);
        // cairo places text by its baseline, so the baseline goes one font size below the top of
        // the line.
        cairo_move_to(cr_, x, y_ + kFontSize);
        cairo_show_text(cr_, utf8.c_str());
        y_ += kLineHeight;
    }
    void Line(bool dashed, double left, double right) {
        Room(kLineHeight);
        const double dashes[] = {6.0, 4.0};
        // A count of 0 dashes gives a solid line.
        cairo_set_dash(cr_, dashes, dashed ? 2 : 0, 0);
        cairo_set_line_width(cr_, 0.8);
        cairo_move_to(cr_, left, y_ + kLineHeight / 2);
        cairo_line_to(cr_, right, y_ + kLineHeight / 2);
        cairo_stroke(cr_);
        cairo_set_dash(cr_, nullptr, 0, 0);
        y_ += kLineHeight;
    }
    void Bars(const std::vector<bool>& modules, double x) {
        // Room is asked for the whole 40.5 points, so bars never split over two pages: 3 above, 34
        // of bar and 3.5 below.
        Room(kBarHeight + kLineHeight / 2);
        x += code128::kQuietModules * kModule;
        for (std::size_t m = 0; m < modules.size();) {
            std::size_t run = m;
            while (run < modules.size() && modules[run] == modules[m]) ++run;
            if (modules[m]) cairo_rectangle(cr_, x + m * kModule, y_ + 3, (run - m) * kModule, kBarHeight);
            m = run;
        }
        cairo_fill(cr_);
        y_ += kBarHeight + kLineHeight / 2;
    }
    void EndPage() {
        // y_ stands at the margin only while nothing is on the page, so ending a page twice adds
        // no blank one. The exact comparison holds because y_ is set to this very value and
        // otherwise only grows.
        if (y_ == kPageMargin) return;
        cairo_show_page(cr_);
        y_ = kPageMargin;
    }

private:
    void Room(double height) {
        // The limit is 799.39 points, which gives 58 text lines of 13 points from the top margin;
        // the 59th starts a new page.
        if (y_ + height > kPageHeight - kPageMargin) EndPage();
    }

    // Must stay declared before cr_: members are initialised in this order, and cr_ is created
    // from the surface.
    cairo_surface_t* surface_;
    cairo_t* cr_;
    double y_ = kPageMargin;
};

}  // namespace

std::string PdfOfDocument(const PrintDocument& document, int margin) {
    std::string out;
    {
        Pages pages(out);
        // At most 64, so that at least 20 columns remain for wrapping.
        margin = std::clamp(margin, 0, static_cast<int>(kColumns) - 20);
        // 510.276 points over 84 columns is about 6.07 each; a margin of 3 starts the text near
        // 60.7 and leaves 81 columns.
        const double charWidth = (kPageWidth - 2 * kPageMargin) / kColumns;
        const double x = kPageMargin + margin * charWidth;
        const std::size_t width = kColumns - static_cast<std::size_t>(margin);
        for (const PrintElement& element : document.Elements()) {
            switch (element.kind) {
                case PrintElement::Kind::Line:
                    for (const std::string& line : WrappedLines(element.text, width))
                        pages.Text(pdf::Drawable(line), x);
                    break;
                case PrintElement::Kind::Rule: pages.Line(false, x, kPageWidth - kPageMargin); break;
                // The cut line runs from edge to edge, where scissors go.
                case PrintElement::Kind::Tear: pages.Line(true, 10.0, kPageWidth - 10.0); break;
                case PrintElement::Kind::Barcode: pages.Bars(code128::Modules(element.text), x); break;
                case PrintElement::Kind::End: pages.EndPage(); break;
            }
        }
        // Puts out the last page of a document that does not close with an End element.
        pages.EndPage();
    }
    return out;
}
