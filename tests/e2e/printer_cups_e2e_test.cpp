// A real CUPS queue, as a stall with an ordinary USB or network printer uses one: a cupsd of the
// test's own (private configuration, socket, spool and logs, never the machine's) with a queue
// that writes PDF to a file through the generic PDF driver. The program prints a ticket and a
// receipt through `|lp -d kesbo` in UTF-8; each becomes a job of its own that completes, one
// page per form feed. What lp says goes to PRINTER.LOG; a queue it cannot find is named in the
// reminder. With KESBO_PRINTER_KIND=pdf the program sends its own A4 pages: each job's page is
// rendered again by pdftoppm and scanned above and below its dashed cut line.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/barcode_images.h"
#include "tests/support/tmux_session.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using shell_e2e::WaitUntil;

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kGenericPdf = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// cupsd in the foreground on a socket in its own directory; stopped at the end.
class PrivateCups {
public:
    PrivateCups() {
        // The filters run as the user lp: they must reach the temporary and output directories.
        std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all |
                                                      std::filesystem::perms::group_exec |
                                                      std::filesystem::perms::others_exec);
        for (const char* sub : {"etc", "etc/ppd", "spool", "tmp", "cache", "state", "log", "out"})
            std::filesystem::create_directories(dir_.file(sub));
        std::filesystem::permissions(dir_.file("out"),
                                     std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
        std::filesystem::permissions(dir_.file("tmp"),
                                     std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
        e2e::WriteBytes(
            dir_.file("etc/cupsd.conf"),
            "Listen " + Socket() +
                "\nLogLevel info\nWebInterface No\nBrowsing Off\n"
                "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
        e2e::WriteBytes(dir_.file("etc/cups-files.conf"),
                        "FileDevice Yes\nServerRoot " + dir_.file("etc") + "\nRequestRoot " +
                            dir_.file("spool") + "\nTempDir " + dir_.file("tmp") + "\nCacheDir " +
                            dir_.file("cache") + "\nStateDir " + dir_.file("state") + "\nErrorLog " +
                            dir_.file("log/error_log") + "\nAccessLog " + dir_.file("log/access_log") +
                            "\nPageLog " + dir_.file("log/page_log") + "\nPrintcap " +
                            dir_.file("state/printcap") + "\n");
    }
    ~PrivateCups() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // `options` go to lpadmin as they are (for example "-o", "PageSize=A4").
    ::testing::AssertionResult Start(const std::vector<std::string>& options = {}) {
        const std::string conf = dir_.file("etc/cupsd.conf");
        const std::string files = dir_.file("etc/cups-files.conf");
        const char* argv[] = {kCupsd, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
        if (::posix_spawn(&pid_, kCupsd, nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
            return ::testing::AssertionFailure() << "cannot start cupsd";
        if (!WaitUntil([&] { return std::filesystem::exists(Socket()); }))
            return ::testing::AssertionFailure() << "cupsd did not come up:\n" << Log();
        // The clients of this test (lpadmin, lpstat, and the program's lp) talk to this cupsd.
        ::setenv("CUPS_SERVER", Socket().c_str(), 1);
        const std::string device = "file://" + Output();
        std::vector<std::string> lpadmin = {"lpadmin", "-p", "kesbo", "-E", "-v", device, "-P", kGenericPdf};
        lpadmin.insert(lpadmin.end(), options.begin(), options.end());
        if (e2e::RunProgram(lpadmin) != 0)
            return ::testing::AssertionFailure() << "lpadmin failed:\n" << Log();
        return ::testing::AssertionSuccess();
    }

    std::string Socket() const { return dir_.file("cups.sock"); }
    std::string Output() const { return dir_.file("out/job.pdf"); }  // each job writes it anew
    std::string Log() const { return e2e::ReadFileBytes(dir_.file("log/error_log")).value_or("(no log)"); }

    // The jobs of the queue that have completed.
    std::size_t CompletedJobs() const {
        std::string out;
        if (e2e::RunProgram({"lpstat", "-W", "completed", "-o", "kesbo"}, &out) != 0) return 0;
        return shell_e2e::CountOf(out, "\n");
    }
    bool JobsWaiting() const {
        std::string out;
        return e2e::RunProgram({"lpstat", "-o", "kesbo"}, &out) != 0 || !out.empty();
    }

private:
    e2e::TempDir dir_{"kesbo-cups"};
    pid_t pid_ = -1;
};

int PdfPages(const std::string& pdf) {
    std::string info;
    if (e2e::RunProgram({"pdfinfo", pdf}, &info) != 0) return -1;
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

TEST(PrinterCupsE2E, ATicketAndAReceiptEachPrintAsAJobOfOnePage) {
    PrivateCups cups;
    ASSERT_TRUE(cups.Start());
    shell_e2e::PreparedRun run;  // printing on, a form feed ends each document
    ASSERT_TRUE(run.tmux.start("exec '" KESBO_BINARY "'", run.dir.path(),
                               {{"KESBO_PRINTER", "|lp -d kesbo"},
                                {"KESBO_PRINTER_CHARSET", "utf-8"},
                                {"CUPS_SERVER", cups.Socket()}}));
    ASSERT_TRUE(shell_e2e::CloseAbout(run.tmux));

    // The ticket: a job once the queue has run dry, while the program goes on.
    run.Open("M-F1", " Item [1] ");
    for (const char* text : {"J. Smith", "12 High St", "01234", "G4XYZ", "FT-101", "150", "120"})
        run.NextField(text);
    run.PressEnterUntilGone(" Item [1] ");
    ASSERT_TRUE(WaitUntil([&] { return cups.CompletedJobs() == 1 && !cups.JobsWaiting(); }, 30s))
        << cups.Log();
    EXPECT_EQ(PdfPages(cups.Output()), 1);

    // The receipt of its sale: a second job.
    run.Open("M-F2", " Sold Item ");
    for (const char* text : {"1", "A. Buyer", "0700 900", "3 Low Road", "20"}) run.NextField(text);
    run.PressEnterUntilGone(" Sold Item ");
    run.Open("M-F5", " Check Item ");
    run.NextField("1");
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText("See Sale"));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText("Reciept"));
    run.PressEnterUntilGone("Customer Balance");
    ASSERT_TRUE(WaitUntil([&] { return cups.CompletedJobs() == 2 && !cups.JobsWaiting(); }, 30s))
        << cups.Log();
    EXPECT_EQ(PdfPages(cups.Output()), 1);

    ASSERT_TRUE(run.Exit());
    EXPECT_EQ(cups.CompletedJobs(), 2u);
    // lp's word on each job went to the log, none of it over the screen.
    EXPECT_EQ(shell_e2e::CountOf(run.File("PRINTER.LOG"), "request id is kesbo-"), 2u)
        << run.File("PRINTER.LOG");
    EXPECT_EQ(run.tmux.screen().find("request id"), std::string::npos) << run.tmux.screen();
}

// The last line of a text, without its line end.
std::string LastLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

// lp naming a queue the cupsd does not have: it refuses every job. Its error goes to the log,
// never over the screen, and the reminder says it; the operator still quits at once.
TEST(PrinterCupsE2E, AQueueThatDoesNotExistIsNamedInTheReminderAndNeverDrawnOverTheScreen) {
    PrivateCups cups;
    ASSERT_TRUE(cups.Start());
    shell_e2e::PreparedRun run;
    ASSERT_TRUE(run.tmux.start("exec '" KESBO_BINARY "'", run.dir.path(),
                               {{"KESBO_PRINTER", "|lp -d nosuchqueue"}, {"CUPS_SERVER", cups.Socket()}}));
    ASSERT_TRUE(shell_e2e::CloseAbout(run.tmux));
    run.Open("M-F1", " Item [1] ");
    run.PressEnterUntilGone(" Item [1] ");
    ASSERT_TRUE(run.tmux.waitForText("Printer not ready!!", 20s));
    ASSERT_TRUE(WaitUntil([&] { return run.File("PRINTER.LOG").find("lp:") != std::string::npos; }));
    const std::string error = LastLine(run.File("PRINTER.LOG"));
    ASSERT_EQ(error.rfind("lp:", 0), 0u) << run.File("PRINTER.LOG");
    const std::string screen = run.tmux.screen();
    EXPECT_NE(screen.find(error), std::string::npos) << "the reminder names lp's error:\n" << screen;
    EXPECT_EQ(shell_e2e::CountOf(screen, "lp:"), 1u) << screen;
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone("Printer not ready!!"));
    EXPECT_EQ(run.tmux.screen().find("lp:"), std::string::npos) << run.tmux.screen();
    EXPECT_EQ(run.tmux.screen().find("request id"), std::string::npos) << run.tmux.screen();
    ASSERT_TRUE(run.tmux.sendKeys("M-x"));
    ASSERT_TRUE(run.tmux.waitForText("still to print. Exit anyway?"));
    ASSERT_TRUE(run.tmux.sendKeys("y"));
    int status = -1;
    ASSERT_TRUE(run.tmux.waitForExit(&status));
    EXPECT_EQ(status, 0);
}

// The page of the last job at 300 dpi; the number zbarimg reads above and below the dashed cut
// line (empty where it reads none), and the text pdftotext finds.
struct ScannedPage {
    std::string above, below, text;
    int pages = 0;
    std::string size;
};

ScannedPage Scan(const std::string& pdf, const e2e::TempDir& dir) {
    ScannedPage scanned;
    scanned.pages = PdfPages(pdf);
    std::string info;
    e2e::RunProgram({"pdfinfo", pdf}, &info);
    const auto at = info.find("Page size:");
    if (at != std::string::npos) scanned.size = info.substr(at, info.find('\n', at) - at);
    e2e::RunProgram({"pdftotext", "-layout", pdf, "-"}, &scanned.text);
    if (e2e::RunProgram({"pdftoppm", "-r", "300", "-mono", "-singlefile", pdf, dir.file("page")}) != 0)
        return scanned;
    const testutil::Bitmap page = testutil::ReadPbm(e2e::ReadFileBytes(dir.file("page.pbm")).value_or(""));
    const int cut = testutil::DashedRow(page);
    const std::string top = dir.file("above.pbm"), bottom = dir.file("below.pbm");
    testutil::WritePbm(top, testutil::Rows(page, 0, std::max(cut - 5, 1)));
    testutil::WritePbm(bottom, testutil::Rows(page, std::min(cut + 5, page.height - 1), page.height));
    const auto read = testutil::ZbarRead({top, bottom});
    if (read.count(top)) scanned.above = read.at(top);
    if (read.count(bottom)) scanned.below = read.at(bottom);
    return scanned;
}

TEST(PrinterCupsE2E, PdfPagesOfTheProgramsOwnScanOnEachHalfOfTheTicket) {
    PrivateCups cups;
    // The generic PDF driver defaults to Letter and would shrink an A4 page to fit.
    ASSERT_TRUE(cups.Start({"-o", "PageSize=A4"}));
    shell_e2e::PreparedRun run;
    ASSERT_TRUE(run.tmux.start(
        "exec '" KESBO_BINARY "'", run.dir.path(),
        {{"KESBO_PRINTER", "|lp -d kesbo"}, {"KESBO_PRINTER_KIND", "pdf"}, {"CUPS_SERVER", cups.Socket()}}));
    ASSERT_TRUE(shell_e2e::CloseAbout(run.tmux));
    e2e::TempDir pages("kesbo-pages");

    run.Open("M-F1", " Item [1] ");
    for (const char* text : {"J. Smith", "12 High St", "01234", "G4XYZ", "FT-101", "150", "120"})
        run.NextField(text);
    run.PressEnterUntilGone(" Item [1] ");
    ASSERT_TRUE(WaitUntil([&] { return cups.CompletedJobs() == 1 && !cups.JobsWaiting(); }, 30s))
        << cups.Log();
    const ScannedPage ticket = Scan(cups.Output(), pages);
    EXPECT_EQ(ticket.pages, 1);
    EXPECT_NE(ticket.size.find("(A4)"), std::string::npos) << ticket.size;
    EXPECT_EQ(ticket.above, "1");
    EXPECT_EQ(ticket.below, "1");
    EXPECT_NE(ticket.text.find("Price: \u00A3150"), std::string::npos) << ticket.text;
    EXPECT_EQ(shell_e2e::CountOf(ticket.text, "Item Number :1"), 2u) << ticket.text;

    run.Open("M-F2", " Sold Item ");
    for (const char* text : {"1", "A. Buyer", "0700 900", "3 Low Road", "20"}) run.NextField(text);
    run.PressEnterUntilGone(" Sold Item ");
    run.Open("M-F5", " Check Item ");
    run.NextField("1");
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText("See Sale"));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText("Reciept"));
    run.PressEnterUntilGone("Customer Balance");
    ASSERT_TRUE(WaitUntil([&] { return cups.CompletedJobs() == 2 && !cups.JobsWaiting(); }, 30s))
        << cups.Log();
    const ScannedPage receipt = Scan(cups.Output(), pages);
    EXPECT_EQ(receipt.pages, 1);
    EXPECT_NE(receipt.text.find("Sold for \u00A320"), std::string::npos) << receipt.text;
    EXPECT_NE(receipt.text.find("Customer Balance = \u00A3"), std::string::npos) << receipt.text;

    ASSERT_TRUE(run.Exit());
}

// The numbers zbarimg reads on one page of a PDF at 300 dpi, each once, in the order it gives.
std::vector<std::string> NumbersOnPage(const std::string& pdf, int page, const e2e::TempDir& dir) {
    const std::string base = dir.file("labels" + std::to_string(page));
    const std::string number = std::to_string(page);
    if (e2e::RunProgram(
            {"pdftoppm", "-r", "300", "-mono", "-f", number, "-l", number, "-singlefile", pdf, base}) != 0)
        return {};
    const auto read = testutil::ZbarRead({base + ".pbm"});
    std::vector<std::string> numbers;
    if (read.count(base + ".pbm") == 0) return numbers;
    std::string all = read.at(base + ".pbm") + "\n";
    for (std::size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
        if (end > at) numbers.push_back(all.substr(at, end - at));
    std::sort(numbers.begin(), numbers.end(),
              [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); });
    return numbers;
}

// Three items taken in at Owner Intake, each ticket a job the queue finishes, then their label
// sheet on an A4 sheet whose first 22 labels are gone: two left on the first page and one on a
// second, every number read from the bars.
TEST(PrinterCupsE2E, TheLabelSheetOfAnIntakeScansEveryNumber) {
    PrivateCups cups;
    ASSERT_TRUE(cups.Start({"-o", "PageSize=A4"}));
    shell_e2e::PreparedRun run("1\r\n0\r\n");
    ASSERT_TRUE(run.tmux.start(
        "exec '" KESBO_BINARY "'", run.dir.path(),
        {{"KESBO_PRINTER", "|lp -d kesbo"}, {"KESBO_PRINTER_KIND", "pdf"}, {"CUPS_SERVER", cups.Socket()}}));
    ASSERT_TRUE(shell_e2e::CloseAbout(run.tmux));
    run.Open("M-F7", " Owner Intake ");
    ASSERT_TRUE(run.tmux.sendText("M0ABC"));
    run.NextField("A. Jones");
    run.NextField("3 Low Road");
    run.NextField("0700");
    ASSERT_TRUE(run.tmux.sendKeys("Tab"));
    for (std::size_t i = 1; i <= 3; ++i) {
        ASSERT_TRUE(run.tmux.sendText("Valve, type " + std::to_string(i)));
        run.NextField(std::to_string(i));
        ASSERT_TRUE(run.tmux.sendKeys("Enter"));
        ASSERT_TRUE(WaitUntil([&] { return cups.CompletedJobs() == i && !cups.JobsWaiting(); }, 30s))
            << cups.Log();
    }
    ASSERT_TRUE(run.tmux.sendKeys("M-s"));
    ASSERT_TRUE(run.tmux.sendText("22"));
    ASSERT_TRUE(run.tmux.sendKeys("M-b"));
    ASSERT_TRUE(WaitUntil([&] { return cups.CompletedJobs() == 4 && !cups.JobsWaiting(); }, 30s))
        << cups.Log();
    const std::string labels = cups.Output();
    e2e::TempDir pages("kesbo-labels");
    ASSERT_EQ(PdfPages(labels), 2);
    std::string info;
    e2e::RunProgram({"pdfinfo", labels}, &info);
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    EXPECT_EQ(NumbersOnPage(labels, 1, pages), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(NumbersOnPage(labels, 2, pages), (std::vector<std::string>{"3"}));
    std::string text;
    e2e::RunProgram({"pdftotext", labels, "-"}, &text);
    EXPECT_NE(text.find("Valve, type 3"), std::string::npos) << text;
    EXPECT_NE(text.find("\u00A33"), std::string::npos) << text;

    ASSERT_TRUE(run.tmux.sendKeys("M-e"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Owner Intake "));
    // The owner's intake sheet, a job of its own.
    ASSERT_TRUE(WaitUntil([&] { return cups.CompletedJobs() == 5 && !cups.JobsWaiting(); }, 30s))
        << cups.Log();
    ASSERT_TRUE(run.Exit());
}

// A list of ten loaded at Owner Intake queues ten tickets at once: each becomes a job of its
// own, one whole page each, however fast they follow one another.
TEST(PrinterCupsE2E, TheTicketsOfALoadedListAreEachAJobOfOnePage) {
    PrivateCups cups;
    ASSERT_TRUE(cups.Start({"-o", "PageSize=A4"}));
    shell_e2e::PreparedRun run("1\r\n0\r\n");
    std::string csv = "callsign,name,address,telephone,description,asking,lowest,paykind\r\n";
    for (int i = 1; i <= 10; ++i)
        csv += "M0ABC,A. Jones,3 Low Road,0700,Valve " + std::to_string(i) + ",5,1,0\r\n";
    e2e::WriteBytes(run.dir.file("list.csv"), csv);
    ASSERT_TRUE(run.tmux.start(
        "exec '" KESBO_BINARY "'", run.dir.path(),
        {{"KESBO_PRINTER", "|lp -d kesbo"}, {"KESBO_PRINTER_KIND", "pdf"}, {"CUPS_SERVER", cups.Socket()}}));
    ASSERT_TRUE(shell_e2e::CloseAbout(run.tmux));
    run.Open("M-F7", " Owner Intake ");
    ASSERT_TRUE(run.tmux.sendKeys("M-f"));
    ASSERT_TRUE(run.tmux.sendText("list.csv"));
    ASSERT_TRUE(run.tmux.sendKeys("M-o"));
    ASSERT_TRUE(run.tmux.waitForText("10 items registered: 1 to 10")) << run.tmux.screen();
    ASSERT_TRUE(WaitUntil([&] { return cups.CompletedJobs() == 10 && !cups.JobsWaiting(); }, 60s))
        << cups.CompletedJobs() << " jobs\n"
        << cups.Log();
    // No job was a run of two documents: the spooler found no document damaged.
    EXPECT_EQ(cups.Log().find("damaged"), std::string::npos) << cups.Log();
    EXPECT_EQ(PdfPages(cups.Output()), 1);
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone("items registered"));
    ASSERT_TRUE(run.tmux.sendKeys("M-e"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Owner Intake "));
    ASSERT_TRUE(WaitUntil([&] { return cups.CompletedJobs() == 11 && !cups.JobsWaiting(); }, 30s))
        << cups.Log();
    ASSERT_TRUE(run.Exit());
}

}  // namespace
