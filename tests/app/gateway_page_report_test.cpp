// The commissioning report of the "Gateway" page: what it holds after a read and a verified apply,
// and the PDF it is written as.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>

#include "app/gateway/report_builder.h"
#include "app/gateway_page_fixture.h"
#include "support/config_sample.h"

namespace kv::test {
namespace {

// Renders the report's HTML in a QTextDocument and compares its plain text, so the checks see each
// table cell on a line of its own (a label, a newline, its value) rather than HTML markup.
class GatewayReportTest : public GatewayPageTest {
 protected:
  // The report's text as the document lays it out.
  QString reportText() const {
    QTextDocument document;
    document.setHtml(ReportHtml(page->reportContent()));
    return document.toPlainText();
  }
};

// Runs a read, opens the sample file and applies it, and checks the report only once the apply's
// verification has ended as "verified"; the fixture's fixed clock is why the date and the
// verification time both read 10:20:30.
TEST_F(GatewayReportTest, TheReportHoldsTheLinkTheGatewayItsSettingsTheOutcomeAndTheNotes) {
  openLink(true);
  read();
  open(writeFile({SampleConfig(), {}, {}}));
  page->GatewayApply->click();
  ASSERT_TRUE(serveJob());
  ASSERT_EQ(outcome(), "verified");
  // The notes hold angle brackets and a line break, which the report must carry through as typed
  // text.
  page->GatewayReportNotes->setPlainText("Technician: A. Smith <tech 4>\nSite: pump station 2");

  const QString text = reportText();
  for (const QString& expected : {
           QString("KV730-R commissioning report"),
           QString("Date and time: 2026-12-12 10:20:30"),
           QString("Link: Serial Port COM4, 9600 baud, parity None"),
           QString("Gateway version: V1.0-SIM"),
           QString("Settings: applied to the gateway and verified at 10:20:30"),
           QString("MODBUS Slave Address\n17"),
           QString("RS485 Baud Rate\n9600"),  // left as it was
           QString("Registers\n40001-40010\n40011-40020"),
           QString("40071-40080"),
           QString("Instrument Type\n1)Currency_Meter\n2)KROHEN_HIFC070\n0)Custom_Meter"),
           // A custom meter's settings in a table of their own.
           QString("Custom meters\n\nChannel 3\nAddress Bits\n8"),
           QString("Read Meter Command 1 Bytes\n01 03 00"),
           QString("Outcome: verified"),
           QString("the RS485 settings were left as they are"),
           QString("Technician: A. Smith <tech 4>\nSite: pump station 2"),
       })
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\nin\n"
                                         << text.toStdString();
}

// With no openLink and no read, the version and the settings come from the opened file, and the
// link line is marked as not open.
TEST_F(GatewayReportTest, BeforeAnyApplyTheReportSaysNothingWasApplied) {
  open(writeFile({SampleConfig(), {}, {}}));
  const QString text = reportText();
  EXPECT_TRUE(text.contains("Nothing was applied.")) << text.toStdString();
  EXPECT_TRUE(text.contains("Gateway version: KV730-R 1.0 (from the file)")) << text.toStdString();
  EXPECT_TRUE(text.contains("Settings: opened from gateway.json")) << text.toStdString();
  EXPECT_TRUE(text.contains("Link: Serial Port COM4, 9600 baud, parity None (not open)"));
}

TEST_F(GatewayReportTest, ReportWritesAPdfAndTellsWhenItCannot) {
  open(writeFile({SampleConfig(), {}, {}}));
  // The report goes to whatever reportPath names at the moment Report is clicked.
  reportPath = dir.filePath("report.pdf");
  page->GatewayReport->click();
  EXPECT_EQ(outcome(), "report written to " + reportPath);
  QFile pdf(reportPath);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  // Page objects are plain in the file even where the contents are compressed.
  const qsizetype pages = QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page\\b"));
  EXPECT_GE(pages, 1);
  // A report that was written raises no message box of any kind.
  EXPECT_TRUE(messages.entries.empty());

  // A path in a directory that does not exist must give exactly one error naming that path, and
  // must leave no file behind.
  reportPath = dir.filePath("no-such-dir/report.pdf");
  page->GatewayReport->click();
  ASSERT_EQ(messages.errors().size(), 1);
  EXPECT_TRUE(messages.errors()[0].startsWith("cannot write " + reportPath));
  EXPECT_FALSE(QFile::exists(reportPath));
}

}  // namespace
}  // namespace kv::test
