// The "Monitor" page in the window, on fake links and the manual clock: Start reads the formats
// the window does not show, then polls at its pace with the job owning the link; the values
// table shows the instruments' values; Stop, and an operator command on the original pages,
// end it and the page says which; the recording gets a line per poll as it comes; the chart's
// lines stay within their bound however many polls come.
#include "app/monitor/monitor_page.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <map>

// The plot as Qt Charts draws it; the Windows build draws its own (tests/app/painter_plot_test).
#if defined(KV_TEST_QT_CHARTS)
#include <QAbstractAxis>
#include <QChartView>
#include <QLineSeries>
#endif

#include "app/monitor/trend_pens.h"
#include "app/widgets/lazy_page.h"
#include "modbus/read_request.h"
#include "support/config_sample.h"
#include "support/form_fixture.h"
#include "support/hex_bytes.h"
#include "support/qt_print.h"

namespace kv::test {
namespace {

// Registers 0..29: channel 1 as its sample settings (DFO0:01230, XISH0:1.000,2.500,-0.50,12345)
// publish 12 mA, 20.5, 100 x 2.5, -60 x -0.5 and "not used"; channel 3 (DFO2:03012, the same
// coefficients) 16 mA and variable 3 = 1 / -0.5. Channel 2's registers are zero.
std::vector<std::uint16_t> SampleRegisters() {
  std::vector<std::uint16_t> r(30, 0);
  const std::uint16_t channel1[] = {0x4140, 0, 0, 0x41A4, 0, 0x00FA, 0x001E, 0, 0x7FA0, 0};
  std::copy(std::begin(channel1), std::end(channel1), r.begin());
  r[20] = 0x4180;  // channel 3's current: 16
  r[27] = 0x3F80;  // its variable 3, low word first: 1
  return r;
}

std::string RegistersHex(const std::vector<std::uint16_t>& registers) {
  char byte[8];
  std::string hex;
  for (std::uint16_t r : registers) {
    std::snprintf(byte, sizeof byte, "%02X %02X ", r >> 8, r & 0xFF);
    hex += byte;
  }
  return hex;
}

std::string RtuReply(const std::vector<std::uint16_t>& registers) {
  char head[16];
  std::snprintf(head, sizeof head, "01 03 %02X ", static_cast<unsigned>(2 * registers.size()));
  return FromHex(WithModbusCrc(head + RegistersHex(registers)));
}

std::string TcpReply(std::uint16_t transaction, const std::vector<std::uint16_t>& registers) {
  char head[40];
  std::snprintf(head, sizeof head, "%02X %02X 00 00 00 %02X 01 03 %02X ", transaction >> 8,
                transaction & 0xFF, static_cast<unsigned>(3 + 2 * registers.size()),
                static_cast<unsigned>(2 * registers.size()));
  return FromHex(head + RegistersHex(registers));
}

class MonitorPageTest : public FormTest {
 protected:
  MonitorPage* page() { return form->Monitor(); }

  void tickOnly(std::initializer_list<int> channels) {
    for (QCheckBox* box : page()->MonitorChannels) box->setChecked(false);
    for (int c : channels) page()->MonitorChannels[static_cast<std::size_t>(c)]->setChecked(true);
  }

  QString value(int channel, int v) { return page()->MonitorValues->valueItem(channel, v)->text(); }

  // A reply for each of the next `polls` reads, as fast as the page asks; the current moves.
  void answerReads(int polls) {
    std::vector<std::uint16_t> registers(10, 0);
    for (const std::size_t last = answered + static_cast<std::size_t>(polls); answered < last;) {
      clock.advance(1);
      if (serial.writes.size() <= answered) continue;
      registers[0] = static_cast<std::uint16_t>(0x4100 + answered % 64);
      serial.deliver(RtuReply(registers));
      ++answered;
    }
  }
  std::size_t answered = 0;

  // The window shown on the page, built there as a click on its tab builds it (a hidden chart
  // is not drawn); channel 1 alone polled as fast as possible over the serial port.
  void pollChannel1AsFastAsPossibleOnTheShownPage() {
    form->show();
    form->PageControl1->setCurrentWidget(form->MonitorTab);
    openSerial();
    showChannel1OnTheChannelPage();
    tickOnly({0});
    page()->MonitorInterval->setCurrentText("as fast as possible");
    page()->MonitorStart->click();
  }

  // The channel page shows channel 1 with its formats chosen: the page need not ask for them.
  void showChannel1OnTheChannelPage() {
    form->ComboBox41->SetItemIndex(0);
    for (VclComboBox* format :
         {form->FAMOUT1, form->FAMOUT3, form->FAMOUT5, form->FAMOUT7, form->FAMOUT9})
      format->SetItemIndex(0);
  }
};

TEST_F(MonitorPageTest, StartReadsTheFormatsThenPollsAtItsPaceAndStopEndsIt) {
  openSerial();
  tickOnly({0, 2});
  EXPECT_EQ(page()->MonitorSlave->text(), "001");  // from the MODBUS test's field
  page()->MonitorStart->click();
  EXPECT_EQ(page()->MonitorStatus->text(),
            "reading the formats and coefficients of CH1, CH3 from the gateway");
  clock.runDue();
  ASSERT_EQ(serial.writes, std::vector<std::string>{"QQQ#QQ0#"});
  serial.deliver(kSampleChannelReplies[0]);
  clock.advance(150);
  ASSERT_EQ(serial.writes.size(), 2u);
  EXPECT_EQ(serial.writes[1], "QQQ#QQ2#");
  serial.deliver(kSampleChannelReplies[2]);
  for (int ms = 0; ms < 1000 && serial.writes.size() < 3; ++ms) clock.advance(1);
  const Millis firstPoll = clock.now();

  // One read of channels 1 to 3.
  ASSERT_EQ(serial.writes.size(), 3u);
  EXPECT_EQ(serial.writes[2], modbus::RtuReadRequest(1, 0, 30));
  EXPECT_TRUE(page()->polling());
  EXPECT_EQ(page()->MonitorStatus->text(),
            "polling CH1, CH3 of slave 1 every 1000 ms, MODBUS RTU on the serial port");
  clock.advance(20);
  serial.deliver(RtuReply(SampleRegisters()));
  clock.advance(MonitorPage::kRefreshMs);

  EXPECT_EQ(value(0, 0), "12");
  EXPECT_EQ(value(0, 1), "20.5");
  EXPECT_EQ(value(0, 2), "100");
  EXPECT_EQ(value(0, 3), "-60");
  EXPECT_EQ(value(0, 4), "not used");
  EXPECT_EQ(value(2, 0), "16");
  EXPECT_EQ(value(2, 3), "-2");
  const QString tooltip = page()->MonitorValues->valueItem(0, 2)->toolTip();
  EXPECT_TRUE(tooltip.contains("registers 40005-40006: 0000 00FA")) << tooltip.toStdString();
  EXPECT_TRUE(tooltip.contains("published 250, coefficient 2.500")) << tooltip.toStdString();
  EXPECT_TRUE(page()->MonitorStatistics->text().startsWith("Requests 1, good replies 1"));
  // Nothing of it reached the window's own displays or request state.
  EXPECT_TRUE(form->Memo10->toPlainText().isEmpty());

  // The next poll a second after the first went out, not after its reply.
  clock.advance(firstPoll + 999 - clock.now());
  EXPECT_EQ(serial.writes.size(), 3u);
  clock.advance(1);
  EXPECT_EQ(serial.writes.size(), 4u);

  page()->MonitorStop->click();
  EXPECT_EQ(page()->MonitorStatus->text(), "stopped");
  EXPECT_FALSE(form->JobRunning());
  EXPECT_TRUE(page()->MonitorStart->isEnabled());
  clock.advance(5000);
  EXPECT_EQ(serial.writes.size(), 4u);
  // The link is the window's again.
  form->Button23->click();
  EXPECT_EQ(serial.writes.back(), "QQQ#QX#");
}

// Copied values paste into a spreadsheet as numbers, and a text that reads as a formula as
// text; the copy key is not Qt's copy of the current cell's bare text.
TEST_F(MonitorPageTest, CopiedCellsKeepTheirNumbersAndNeutraliseFormulas) {
  openSerial();
  tickOnly({0, 2});
  page()->MonitorStart->click();
  clock.runDue();
  serial.deliver(kSampleChannelReplies[0]);
  clock.advance(150);
  serial.deliver(kSampleChannelReplies[2]);
  for (int ms = 0; ms < 1000 && serial.writes.size() < 3; ++ms) clock.advance(1);
  ASSERT_EQ(serial.writes.size(), 3u);
  clock.advance(20);
  serial.deliver(RtuReply(SampleRegisters()));
  clock.advance(MonitorPage::kRefreshMs);
  page()->MonitorStop->click();
  ValuesTable* table = page()->MonitorValues;
  table->showStatus(0, "=1+2");
  table->showStatus(2, "-cmd");

  const int variable3 = ValuesTable::kFirstValueColumn + 3;
  table->setCurrentCell(0, ValuesTable::kStatusColumn);
  for (const auto& [row, column] : {std::pair{0, ValuesTable::kChannelColumn},
                                    {0, variable3},
                                    {1, variable3},
                                    {1, ValuesTable::kStatusColumn}})
    table->selectionModel()->select(table->model()->index(row, column),
                                    QItemSelectionModel::Select);
  QGuiApplication::clipboard()->setText("before");
  QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "CH1\t-60\t'=1+2\n\t-2\t'-cmd\n");
}

TEST_F(MonitorPageTest, AnOperatorCommandStopsThePollingAndThePageSaysSo) {
  selectLink(TForm1::kTcpLinkItem);
  connectTcp();
  showChannel1OnTheChannelPage();
  tickOnly({0});
  page()->MonitorInterval->setCurrentText("500");
  page()->MonitorStart->click();
  clock.runDue();
  // Its formats come from the channel page: no query, the first read at once.
  ASSERT_EQ(tcp.sentBuf, std::vector<std::string>{modbus::TcpReadRequest(1, 0, 10, 1)});
  tcp.arrive(TcpReply(1, std::vector<std::uint16_t>(10, 0)));
  clock.advance(500);
  ASSERT_EQ(tcp.sentBuf.size(), 2u);
  EXPECT_EQ(tcp.sentBuf[1], modbus::TcpReadRequest(1, 0, 10, 2));  // transaction ids count up

  form->Button23->click();
  EXPECT_EQ(page()->MonitorStatus->text(), TForm1::kStoppedByCommand);
  EXPECT_FALSE(page()->polling());
  EXPECT_TRUE(page()->MonitorStart->isEnabled());
  EXPECT_EQ(form->Edit8->text(), "QQQ#QX#");  // and the command ran as it always does
  clock.advance(5000);
  EXPECT_EQ(tcp.sentBuf.size(), 2u);
}

TEST_F(MonitorPageTest, TheRecordingHasTheTitlesAndALineForEachPollAsItComes) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath("monitor.csv");
  const auto lines = [&path] {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).split("\r\n")
                                          : QStringList();
  };
  openSerial();
  showChannel1OnTheChannelPage();
  tickOnly({0});
  page()->setRecordFileChooser([path] { return path; });
  page()->MonitorRecord->click();
  EXPECT_EQ(page()->MonitorRecord->text(), "Stop recording");
  EXPECT_FALSE(page()->MonitorChannels[0]->isEnabled());  // its columns are its channels
  EXPECT_EQ(lines().value(0),
            "time,CH1 Current,CH1 Variable_1,CH1 Variable_2,CH1 Variable_3,"
            "CH1 Variable_4,status");

  page()->MonitorInterval->setCurrentText("as fast as possible");
  page()->MonitorStart->click();
  for (int poll = 1; poll <= 3; ++poll) {
    clock.runDue();
    ASSERT_EQ(serial.writes.size(), static_cast<std::size_t>(poll));
    const std::uint16_t current = static_cast<std::uint16_t>(0x4100 + 0x10 * poll);  // 9, 10, 11
    std::vector<std::uint16_t> registers(10, 0);
    registers[0] = current;
    serial.deliver(RtuReply(registers));
    // On disk at once, the file still open.
    const QStringList written = lines();
    ASSERT_EQ(written.size(), poll + 2) << written.join('|').toStdString();
    EXPECT_TRUE(written[poll].contains(QString(",%1,0,0,0,0,").arg(8 + poll)))
        << written[poll].toStdString();
  }
  page()->MonitorStop->click();
  page()->MonitorRecord->click();
  EXPECT_EQ(page()->MonitorRecord->text(), "Record...");
  EXPECT_TRUE(page()->MonitorChannels[0]->isEnabled());
  EXPECT_EQ(lines().size(), 5);
}

// The values table is the chart's legend: a charted value shows its line's swatch, and each
// line is drawn with its channel's colour and its value's dashes.
TEST_F(MonitorPageTest, EachChartedValueShowsItsLineBesideItsTick) {
  pollChannel1AsFastAsPossibleOnTheShownPage();
  QTableWidgetItem* current = page()->MonitorValues->valueItem(0, 0);
  QTableWidgetItem* variable2 = page()->MonitorValues->valueItem(0, 2);
  EXPECT_FALSE(current->icon().isNull());  // the current is charted at first
  EXPECT_TRUE(variable2->icon().isNull());
  variable2->setCheckState(Qt::Checked);
  EXPECT_FALSE(variable2->icon().isNull());

#if defined(KV_TEST_QT_CHARTS)
  auto* view = page()->findChild<QChartView*>("MonitorChart");
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->chart()->legend()->isVisible());
  std::map<QString, QPen> pens;
  for (QAbstractSeries* series : view->chart()->series())
    pens[series->name()] = static_cast<QLineSeries*>(series)->pen();
  ASSERT_EQ(pens.size(), 2u);
  EXPECT_EQ(pens.at("CH1 Current").style(), Qt::SolidLine);
  EXPECT_EQ(pens.at("CH1 Variable_2").style(), Qt::DotLine);
  EXPECT_EQ(pens.at("CH1 Current").color(), pens.at("CH1 Variable_2").color());
  EXPECT_EQ(pens.at("CH1 Current").color(), TrendPen(0, 0).color());
  EXPECT_NE(TrendPen(0, 0).color(), TrendPen(1, 0).color());

  // The page was built while shown: the time axis still has its labels below the plot.
  answerReads(3);
  clock.advance(MonitorPage::kChartRefreshMs);
  QCoreApplication::processEvents();
  const auto* timeAxis = view->chart()->axes(Qt::Horizontal).value(0);
  ASSERT_NE(timeAxis, nullptr);
  // Below the plot there is room for a line of labels more than above it.
  const QRectF plot = view->chart()->plotArea();
  const double below = view->chart()->size().height() - plot.bottom();
  EXPECT_GT(below - plot.top(), QFontMetricsF(timeAxis->labelsFont()).height() / 2)
      << "below " << below << ", above " << plot.top();

  current->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(current->icon().isNull());
  EXPECT_EQ(view->chart()->series().size(), 1);
#else
  current->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(current->icon().isNull());
#endif
  page()->MonitorStop->click();
}

TEST_F(MonitorPageTest, TheChartsLinesStayWithinTheirBoundHoweverManyPollsCome) {
  pollChannel1AsFastAsPossibleOnTheShownPage();
  const int polls = 3 * static_cast<int>(monitor::TrendLine::kDefaultCapacity);
  answerReads(polls);
  clock.advance(MonitorPage::kRefreshMs);

  const monitor::TrendLine* current = page()->Trend->line(0, 0);
  ASSERT_NE(current, nullptr);
  EXPECT_LE(current->points().size(), current->capacity());
  EXPECT_GE(current->points().size(), current->capacity() / 2);
  ASSERT_TRUE(page()->Trend->plotted());
  // The current is charted at first.
  EXPECT_LE(page()->Trend->pointsShown(0, 0), static_cast<int>(current->capacity()));
  EXPECT_GT(page()->Trend->pointsShown(0, 0), 0);
  EXPECT_EQ(page()->statistics().good, polls);
  // A value ticked off leaves the chart, ticked on comes back with its history.
  page()->MonitorValues->valueItem(0, 0)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(page()->Trend->pointsShown(0, 0), -1);
  page()->MonitorValues->valueItem(0, 0)->setCheckState(Qt::Checked);
  EXPECT_GT(page()->Trend->pointsShown(0, 0), 0);
  // Every value of the channel charted: a redraw's points are shared among the lines.
  for (int v = 0; v < monitor::kValuesPerChannel; ++v)
    page()->MonitorValues->valueItem(0, v)->setCheckState(Qt::Checked);
  const auto share = TrendChart::kPointsPerRedraw / monitor::kValuesPerChannel;
  EXPECT_LE(page()->Trend->pointsShown(0, 0), static_cast<int>(share));
  EXPECT_GT(page()->Trend->pointsShown(0, 0), static_cast<int>(share / 2));
  page()->MonitorStop->click();
}

TEST_F(MonitorPageTest, PauseHoldsTheChartWhileThePollsGoOnAndAZoomPausesIt) {
  pollChannel1AsFastAsPossibleOnTheShownPage();
  answerReads(50);
  clock.advance(MonitorPage::kChartRefreshMs);
  const int before = page()->Trend->pointsShown(0, 0);
  ASSERT_GT(before, 0);

  page()->Trend->MonitorPause->click();
  EXPECT_EQ(page()->Trend->MonitorPause->text(), "Resume");
  answerReads(50);
  clock.advance(2 * MonitorPage::kChartRefreshMs);
  EXPECT_EQ(page()->Trend->pointsShown(0, 0), before);
  EXPECT_EQ(page()->statistics().good, 100);  // polled all the same
  page()->Trend->MonitorPause->click();
  EXPECT_GT(page()->Trend->pointsShown(0, 0), before);

  // The operator drags across the chart to zoom in: it stays where it was put.
  auto* view = page()->findChild<QWidget*>("MonitorChart");
  ASSERT_NE(view, nullptr);
  auto* area = qobject_cast<QAbstractScrollArea*>(view);
  QWidget* surface = area ? area->viewport() : view;  // a graphics view takes the mouse there
  const QPoint middle = surface->rect().center();
  QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, middle - QPoint(60, 0));
  QTest::mouseMove(surface, middle);
  QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, middle + QPoint(60, 0));
  EXPECT_TRUE(page()->Trend->paused());
  page()->MonitorStop->click();
}

TEST_F(MonitorPageTest, IsBuiltWhenFirstAskedForAndStartsOnlyWithWhatItNeeds) {
  EXPECT_FALSE(form->MonitorTab->built());
  EXPECT_EQ(form->PageControl1->tabText(7), "Monitor");
  EXPECT_EQ(form->PageControl1->widget(7), form->MonitorTab);
  const struct {
    const char* name;
    std::function<void()> prepare;
    const char* status;
  } cases[] = {
      {"no link", [] {}, "the serial port is not open: open it on \"System Parameter\""},
      {"no channel", [this] { tickOnly({}); }, "tick at least one channel"},
      {"slave 256", [this] { page()->MonitorSlave->setText("256"); },
       "the slave address is a number from 0 to 255"},
      {"interval no number", [this] { page()->MonitorInterval->setCurrentText("often"); },
       "the poll interval is a number of milliseconds, such as 1000, or \"as fast as possible\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tickOnly({0});
    page()->MonitorSlave->setText("1");
    page()->MonitorInterval->setCurrentText("1000 ms");
    if (std::string(c.name) != "no link" && !form->SerialOpen) openSerial();
    c.prepare();
    page()->MonitorStart->click();
    EXPECT_EQ(page()->MonitorStatus->text(), c.status);
    EXPECT_FALSE(form->JobRunning());
  }
  EXPECT_TRUE(serial.writes.empty());
  // The slave address follows the window's.
  form->Edit18->setText("017");
  EXPECT_EQ(page()->MonitorSlave->text(), "017");
}

}  // namespace
}  // namespace kv::test
