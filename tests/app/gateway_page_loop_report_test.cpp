// The loop check in the commissioning report of the "Gateway" page: a real loop check against the
// simulator's gateway, kept by the window as its last one, with every loop passing or with one
// channel's data format changed; and the report when no loop check was run.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "app/gateway/report_builder.h"
#include "app/gateway_page_fixture.h"
#include "gateway/system_frames.h"
#include "jobs/instrument_summary.h"
#include "loopcheck/loop_check_job.h"
#include "support/config_sample.h"
#include "support/scripted_gateway.h"

namespace kv::test {
namespace {

const QDateTime kCheckedAt{QDate(2026, 12, 12), QTime(10, 15, 42)};
const QString kCheckLink = "IP Ethernet, 127.0.0.1:502";

// A loop check of all eight channels against a gateway of its own, with `settings` as what the
// registers mean (none: the check reads them).
loopcheck::LoopCheckResult RunLoopCheck(std::optional<gw::GatewayConfig> settings = {}) {
  sim::Gateway gateway;
  ScriptedGateway wire{[&](const std::string& frame) {
    return gateway.Handle(frame, sim::Transport::Tcp, static_cast<double>(wire.clock.now()) / 1000);
  }};
  jobs::TransactionIds ids;
  loopcheck::LoopCheckPlan plan;
  for (int c = 0; c < gw::kChannelCount; ++c) plan.channels.push_back(c);
  plan.settings = std::move(settings);
  std::optional<loopcheck::LoopCheckResult> result;
  wire.run(loopcheck::LoopCheckJob(std::move(plan), jobs::LinkKind::Tcp, 6, ids, nullptr,
                                   [&](const loopcheck::LoopCheckResult& r) { result = r; }));
  EXPECT_TRUE(result);
  return result.value_or(loopcheck::LoopCheckResult{});
}

// The same check with channel 2's variable 2 read in the other of the first two data formats.
loopcheck::LoopCheckResult RunMismatchedCheck() {
  gw::GatewayConfig settings = RunLoopCheck().settings;
  std::optional<int>& format = settings.channels[1].dataFormats[2];
  format = format.value_or(0) == 0 ? 1 : 0;
  return RunLoopCheck(settings);
}

class GatewayLoopReportTest : public GatewayPageTest {
 protected:
  void keep(const loopcheck::LoopCheckResult& result) {
    form->LastLoopCheck = LoopCheckRecord{result, kCheckedAt, kCheckLink};
  }
  QString reportText() const {
    QTextDocument document;
    document.setHtml(ReportHtml(page->reportContent()));
    return document.toPlainText();
  }
  // The text before the report's first page break: what its first page holds at most.
  QString firstPageText() const {
    QTextDocument document;
    document.setHtml(ReportHtml(page->reportContent()));
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      if (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) break;
      text += block.text() + "\n";
    }
    return text;
  }
  static std::string tagOf(const loopcheck::ChannelResult& channel) {
    return jobs::SummaryOf(channel.instrument).tag;
  }
};

#define EXPECT_HOLDS(text, expected)                                                    \
  EXPECT_TRUE((text).contains(expected)) << QString(expected).toStdString() << "\nin\n" \
                                         << (text).toStdString()

TEST_F(GatewayLoopReportTest, APassingCheckIsSummedUpOnTheFirstPageAndDetailedPerChannel) {
  const loopcheck::LoopCheckResult result = RunLoopCheck();
  ASSERT_TRUE(result.status.done()) << result.status.words;
  ASSERT_EQ(result.channels.size(), 8u);
  keep(result);
  open(writeFile({SampleConfig(), {}, {}}));

  EXPECT_HOLDS(firstPageText(), "Loop check: 8 of 8 loops pass (2026-12-12 10:15)");
  const QString text = reportText();
  EXPECT_FALSE(text.contains("Loop check: none was run"));
  EXPECT_HOLDS(text, "Ended at: 2026-12-12 10:15:42");
  EXPECT_HOLDS(text, "Link: " + kCheckLink);
  EXPECT_HOLDS(text,
               "Working mode: " + QString::fromStdString(jobs::ModeOutcomeWords(result.mode)));
  EXPECT_HOLDS(text,
               "Tolerances: PV 0.1 % of span, other variables 0.1 % of the value, "
               "loop current 0.02 mA");
  for (const loopcheck::ChannelResult& channel : result.channels) {
    const jobs::InstrumentSummary s = jobs::SummaryOf(channel.instrument);
    ASSERT_FALSE(s.tag.empty()) << channel.check.channel;
    EXPECT_HOLDS(text, QString("Channel %1, %2: pass")
                           .arg(channel.check.channel + 1)
                           .arg(QString::fromStdString(s.tag)));
    EXPECT_HOLDS(
        text, QString("Instrument: tag %1, descriptor %2, manufacturer %3, device type "
                      "%4, device id %5, range %6")
                  .arg(QString::fromStdString(s.tag), QString::fromStdString(s.descriptor),
                       QString::fromStdString(s.manufacturer), QString::fromStdString(s.deviceType),
                       QString::fromStdString(s.deviceId), QString::fromStdString(s.range)));
  }
  // Each compared value's row: its name, then the HART reading, as many as were compared.
  EXPECT_EQ(text.count("\nLoop current\n"), 8) << text.toStdString();
  EXPECT_EQ(text.count(QRegularExpression(
                "\nVariable 1 \\(PV\\)\n[-+0-9.e]+( to [-+0-9.e]+)?( [^\n]+)?\n")),
            8)
      << text.toStdString();
  for (const char* line : {"Commissioned by", "Accepted by", "Date\n", "Signature"})
    EXPECT_HOLDS(text, line);
  // The sign-off comes last.
  EXPECT_GT(text.lastIndexOf("Signature"), text.lastIndexOf("Channel 8"));
}

TEST_F(GatewayLoopReportTest, AMismatchShowsItsVerdictAndItsCause) {
  const loopcheck::LoopCheckResult result = RunMismatchedCheck();
  ASSERT_TRUE(result.status.done()) << result.status.words;
  ASSERT_EQ(result.channels.size(), 8u);
  const loopcheck::ChannelResult& bad = result.channels[1];
  ASSERT_EQ(bad.check.verdict, loopcheck::Verdict::Mismatch) << bad.check.words;
  const auto failed = std::find_if(bad.check.values.begin(), bad.check.values.end(),
                                   [](const loopcheck::ValueCheck& v) { return !v.pass; });
  ASSERT_NE(failed, bad.check.values.end());
  ASSERT_NE(failed->words.find("data format"), std::string::npos) << failed->words;
  keep(result);
  openLink(true);
  read();

  EXPECT_HOLDS(firstPageText(), "Loop check: 7 of 8 loops pass, 1 mismatch (2026-12-12 10:15)");
  const QString text = reportText();
  EXPECT_HOLDS(text, QString("Channel 2, %1: mismatch").arg(QString::fromStdString(tagOf(bad))));
  EXPECT_HOLDS(
      text, QString("Channel 1, %1: pass").arg(QString::fromStdString(tagOf(result.channels[0]))));
  EXPECT_HOLDS(text, "fail: " + QString::fromStdString(failed->words));
  EXPECT_HOLDS(text, "Verdict: " + QString::fromStdString(bad.check.words));
  EXPECT_EQ(text.count("fail: "), 1) << text.toStdString();
}

TEST_F(GatewayLoopReportTest, WithoutALoopCheckTheReportSaysNoneWasRun) {
  ASSERT_FALSE(form->LastLoopCheck);
  open(writeFile({SampleConfig(), {}, {}}));
  EXPECT_HOLDS(firstPageText(), "Loop check: none was run");
  const QString text = reportText();
  EXPECT_HOLDS(text, "Loop check\nNo loop check was run.");
  EXPECT_FALSE(text.contains("Tolerances:"));
  for (const char* line : {"Commissioned by", "Accepted by", "Date\n", "Signature"})
    EXPECT_HOLDS(text, line);
}

// The PDF with a loop check runs to more pages than without one. KV_REPORT_COPY names where a
// copy is left for a look at its pages.
TEST_F(GatewayLoopReportTest, TheLoopCheckAddsPagesToThePdf) {
  const auto pagesOf = [](const QString& path) {
    QFile pdf(path);
    EXPECT_TRUE(pdf.open(QIODevice::ReadOnly));
    return QString::fromLatin1(pdf.readAll()).count(QRegularExpression("/Type\\s*/Page\\b"));
  };
  open(writeFile({SampleConfig(), {}, {}}));
  reportPath = dir.filePath("without.pdf");
  page->GatewayReport->click();
  ASSERT_EQ(outcome(), "report written to " + reportPath);
  const qsizetype without = pagesOf(reportPath);

  keep(RunMismatchedCheck());
  reportPath = dir.filePath("with.pdf");
  page->GatewayReport->click();
  ASSERT_EQ(outcome(), "report written to " + reportPath);
  EXPECT_GT(pagesOf(reportPath), without);
  if (const QString copy = qEnvironmentVariable("KV_REPORT_COPY"); !copy.isEmpty()) {
    QFile::remove(copy);
    QFile::copy(reportPath, copy);
  }
}

}  // namespace
}  // namespace kv::test
