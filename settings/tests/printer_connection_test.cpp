// PRINTCON.CFG: written and read back, a line that cannot be used named with its file and field
// and the rest used, and the environment's overrides for one run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/printer_connection.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test gets a directory of its own as the current one, since the code under test opens the
// file by its bare name.
class Connection : public testing::Test {
protected:
    // Starts from the default connection each time, so a field no line sets shows its default.
    // Messages gather in `problems_` over several calls.
    TPrinterConnection Read() {
        TPrinterConnection connection;
        ReadPrinterConnection(connection, problems_);
        return connection;
    }
    // Must come before `in_`, which takes its path from it.
    testutil::TempDir dir_{"kesbo-printcon"};
    testutil::ScopedChdir in_{dir_.path()};
    testutil::ScopedEnv printer_{"KESBO_PRINTER", nullptr};
    testutil::ScopedEnv kind_{"KESBO_PRINTER_KIND", nullptr};
    testutil::ScopedEnv charset_{"KESBO_PRINTER_CHARSET", nullptr};
    std::vector<std::string> problems_;
};

// With no file the reader returns at once, so these are the defaults of the struct.
TEST_F(Connection, WithoutTheFileItIsTheFirstParallelTextPrinter) {
    const TPrinterConnection c = Read();
    EXPECT_EQ(c.target, "");
    EXPECT_EQ(c.kind, PrinterKind::Text);
    EXPECT_EQ(c.charset, os::PrinterCharset::Cp437);
    EXPECT_TRUE(problems_.empty());
}

TEST_F(Connection, IsSavedAsFourLinesAndReadBack) {
    TPrinterConnection c;
    // Every field gets a value other than its default; a reader that skipped a line would be
    // caught when the file is read back.
    c.target = "|lp -d Office";
    c.kind = PrinterKind::EscPos58;
    c.charset = os::PrinterCharset::Utf8;
    c.barcode = BarcodeMode::PrinterCommand;
    ASSERT_TRUE(SavePrinterConnection(c));
    // The exact bytes are compared, which fixes the order of the lines, the spelling of the names
    // and the CR LF endings.
    EXPECT_EQ(testutil::ReadBytes(dir_.file("PRINTCON.CFG")),
              "Target=|lp -d Office\r\nKind=escpos58\r\nCharset=utf-8\r\nBarcode=printer\r\n");
    const TPrinterConnection back = Read();
    EXPECT_EQ(back.target, c.target);
    EXPECT_EQ(back.kind, c.kind);
    EXPECT_EQ(back.charset, c.charset);
    EXPECT_EQ(back.barcode, c.barcode);
    EXPECT_TRUE(problems_.empty());
}

TEST_F(Connection, ALineThatCannotBeUsedIsNamedAndTheRestIsUsed) {
    // "Thermal" is refused and the kind stays Text until the last line sets EscPos80. The spaces
    // around the target are trimmed, and "latin1" leaves the charset at cp437. The four bad lines
    // give four messages in file order.
    ASSERT_TRUE(testutil::WriteBytes(dir_.file("PRINTCON.CFG"),
                                     "kind=Thermal\r\nTarget= /dev/usb/lp0 \r\nCharset=latin1\r\nnonsense\r\n"
                                     "Colour=red\r\nKIND=ESCPOS80\r\n"));
    const TPrinterConnection c = Read();
    EXPECT_EQ(c.target, "/dev/usb/lp0");
    EXPECT_EQ(c.kind, PrinterKind::EscPos80);
    EXPECT_EQ(c.charset, os::PrinterCharset::Cp437);
    // An ASSERT, because the lines below index into the vector.
    ASSERT_EQ(problems_.size(), 4u);
    EXPECT_EQ(problems_[0],
              "PRINTCON.CFG: Kind \"Thermal\" is not one of text, escpos58, escpos80, pdf; left as it was");
    EXPECT_EQ(problems_[1], "PRINTCON.CFG: Charset \"latin1\" is not one of cp437, utf-8; left as it was");
    EXPECT_EQ(problems_[2], "PRINTCON.CFG: \"nonsense\" is not Name=value; left out");
    // For an unknown name the message quotes the part before '=' only, so "red" does not appear.
    EXPECT_EQ(problems_[3], "PRINTCON.CFG: unknown line \"Colour\"; left out");
}

TEST_F(Connection, TheEnvironmentOverridesTheFileForTheRun) {
    TPrinterConnection c;
    c.target = "/dev/usb/lp0";
    c.kind = PrinterKind::EscPos58;
    c.charset = os::PrinterCharset::Utf8;
    // Each override differs from the value already in `c`, so the checks show that it was
    // replaced.
    testutil::ScopedEnv printer("KESBO_PRINTER", "/tmp/out.prn");
    testutil::ScopedEnv kind("KESBO_PRINTER_KIND", "EscPos80");
    testutil::ScopedEnv charset("KESBO_PRINTER_CHARSET", "CP437");
    ApplyPrinterEnvironment(c, problems_);
    EXPECT_EQ(c.target, "/tmp/out.prn");
    EXPECT_EQ(c.kind, PrinterKind::EscPos80);
    EXPECT_EQ(c.charset, os::PrinterCharset::Cp437);
    EXPECT_TRUE(problems_.empty());

    // The kind is EscPos80 from the first call. A refused word must leave it so and not fall back
    // to Text; the other two overrides are applied again with the same result.
    testutil::ScopedEnv badKind("KESBO_PRINTER_KIND", "laser");
    ApplyPrinterEnvironment(c, problems_);
    EXPECT_EQ(c.kind, PrinterKind::EscPos80);
    ASSERT_EQ(problems_.size(), 1u);
    EXPECT_EQ(problems_[0],
              "KESBO_PRINTER_KIND \"laser\" is not one of text, escpos58, escpos80, pdf; not used");
}

}  // namespace
