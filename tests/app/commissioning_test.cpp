// The "Commissioning" page: the logging links, the traffic log's model and buttons, the MODBUS
// and HART reply parts, the port list; then all of it through the window on fake links.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <initializer_list>
#include <sstream>

#include "app/commissioning/commissioning_page.h"
#include "app/commissioning/port_list.h"
#include "app/frame_words.h"
#include "app/window_assembly.h"
#include "clock/manual_clock.h"
#include "codec/hex_display.h"
#include "hart/hart_frames.h"
#include "hart/long_address.h"
#include "hart/packed_ascii.h"
#include "hart/reply_frames.h"
#include "link/errors.h"
#include "link/logging_links.h"
#include "link/qt_clock.h"
#include "link/qt_tcp_client.h"
#include "link/request_state.h"
#include "modbus/crc16.h"
#include "modbus/read_request.h"
#include "support/fake_serial_link.h"
#include "support/fake_tcp_client.h"
#include "support/form_fixture.h"
#include "support/hex_bytes.h"
#include "support/recording_sinks.h"
#include "support/sim_process.h"
#include "support/wait_until.h"

namespace kv::test {
namespace {

std::string WithCrc(std::string frame) {
  const modbus::Crc16 crc = modbus::ComputeCrc16(frame);
  frame.push_back(static_cast<char>(crc.hi));
  frame.push_back(static_cast<char>(crc.lo));
  return frame;
}

// XOR of every byte, used as the HART checksum; an empty view gives 0.
std::uint8_t Xor(std::string_view bytes) {
  std::uint8_t sum = 0;
  for (char c : bytes) sum ^= static_cast<std::uint8_t>(c);
  return sum;
}

// Channel 1's ten registers: current 4 mA, variable 1 = 200.0, variables 2-4 = 0.
std::string ChannelData() {
  // Twenty bytes, ten 16-bit registers, two registers per value: the current, then variables 1 to
  // 4.
  return Bytes(
      {0x40, 0x80, 0x00, 0x00, 0x43, 0x48, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}
// Slave 1, function 3, byte count 0x14 = 20, which is the ten registers at two bytes each, then
// the data and the CRC.
std::string RtuReply() { return WithCrc(Bytes({0x01, 0x03, 0x14}) + ChannelData()); }
// MBAP header of transaction id 1, protocol 0 and length 0x0017 = 23, which is the unit, function
// and count bytes plus the 20 data bytes; a TCP reply carries no CRC.
std::string TcpReply() {
  return Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x17, 0x01, 0x03, 0x14}) + ChannelData();
}

// A command-3 reply after five preambles: PV 100 in unit 32, SV not used, TV and QV 0.
std::string Command3Reply() {
  // The byte count 26 covers the two status bytes (response code and device status) and the 24
  // bytes after them, in four groups of five plus the leading four.
  const std::string frame =
      Bytes({0x86, 0xA6, 0x06, 0x01, 0x02, 0x03, 0x03, 26, 0x00, 0x00, 0x40, 0x80,
             0x00, 0x00, 32,   0x42, 0xC8, 0x00, 0x00, 57, 0x7F, 0xA0, 0x00, 0x00,
             7,    0,    0,    0,    0,    7,    0,    0,  0,    0});
  // The checksum is taken over the frame alone, from the delimiter to the last data byte; the five
  // 0xFF preambles are left out of it.
  return std::string(5, '\xFF') + frame + static_cast<char>(Xor(frame));
}

// The rows of a two-column table as "item=value".
std::vector<std::string> TableLines(const QTableWidget* table) {
  // Each row must hold an item in both columns, since both are dereferenced; the result keeps the
  // table's row order.
  std::vector<std::string> lines;
  for (int r = 0; r < table->rowCount(); ++r)
    lines.push_back(table->item(r, 0)->text().toStdString() + "=" +
                    table->item(r, 1)->text().toStdString());
  return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string Cell(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item ? item->text().toStdString() : std::string("<none>");
}

// ---- Logging links --------------------------------------------------------------------------

class LoggingLinksTest : public ::testing::Test {
 protected:
  // Virtual time that no test here advances, so the elapsed column reads "0" in every row.
  ManualClock clock;
  // A fixed wall-clock text, so whole rows can be compared exactly.
  TrafficLog log{clock, [] { return std::string("12:00:00.000"); }};
  // What each link's pending source reports; a test changes it between steps to mark which request
  // a received chunk answers.
  RequestKind pending = RequestKind::None;
};

TEST_F(LoggingLinksTest, SerialLinkLogsWhatGoesOutAndEveryChunk) {
  FakeSerialLink inner;
  LoggingSerialLink link(inner, log, DescribeFrame);
  link.setPendingSource([this] { return pending; });
  std::vector<std::string> chunks;
  std::vector<std::string> losses;
  link.onReceive = [&](const std::string& chunk) { chunks.push_back(chunk); };
  link.onLost = [&](const std::string& reason) { losses.push_back(reason); };

  // The link is still closed: write returns false, the inner link sees no bytes and the log stays
  // empty.
  EXPECT_FALSE(link.write("QQQ#QX#"));  // closed: nothing goes out, nothing is logged
  EXPECT_EQ(log.size(), 0u);
  SerialSettings settings;
  settings.portName = "COM4";
  link.open(settings);
  EXPECT_TRUE(link.isOpen());
  EXPECT_TRUE(link.write("QQQ#QX#"));
  // Set after the write and before the delivery: the sent row takes its words from DescribeFrame
  // of the bytes, while the received row takes the kind pending at the moment the chunk arrives.
  pending = RequestKind::SystemQuery;
  inner.deliver("QX BA1:3");
  // DTR reaches the inner link without a log row, which is why the log still holds only two rows.
  link.setDtr(true);
  inner.lose("unplugged");

  EXPECT_EQ(inner.writes, std::vector<std::string>{"QQQ#QX#"});
  EXPECT_EQ(chunks, std::vector<std::string>{"QX BA1:3"});
  EXPECT_EQ(losses, std::vector<std::string>{"unplugged"});
  EXPECT_EQ(inner.dtr, true);
  ASSERT_EQ(log.size(), 2u);
  // Column order is elapsed, wall time, direction, link name from the port settings, request
  // words, hex bytes, text.
  EXPECT_EQ(TrafficColumns(log.at(0)),
            (std::vector<std::string>{"0", "12:00:00.000", "sent", "COM4", "system query",
                                      "51 51 51 23 51 58 23", "QQQ#QX#"}));
  EXPECT_EQ(log.at(1).direction, Direction::Received);
  EXPECT_EQ(log.at(1).pendingRequest, RequestKind::SystemQuery);
  EXPECT_EQ(log.at(1).requestWords, "system query");
  EXPECT_EQ(log.at(1).bytes, "QX BA1:3");
}

// A port that did not open leaves a note with the system's reason; the error itself passes on
// unchanged, for the window's error box.
TEST_F(LoggingLinksTest, APortThatDoesNotOpenLeavesTheSystemsReasonInTheLog) {
  FakeSerialLink inner;
  // The fake's open throws a CommsError with this message, a separate system reason and the
  // permission flag set.
  inner.failOpenWith = "Error opening serial port";
  inner.failOpenReason = "Permission denied";
  inner.failOpenDenied = true;
  LoggingSerialLink link(inner, log, DescribeFrame);
  SerialSettings settings;
  settings.portName = "/dev/ttyUSB0";
  try {
    link.open(settings);
    FAIL() << "the open did not fail";
  } catch (const CommsError& error) {
    EXPECT_EQ(error.message, "Error opening serial port");
    EXPECT_TRUE(error.permissionDenied);
  }
  ASSERT_EQ(log.size(), 1u);
  // The note row carries no hex and joins the message and the system's reason with ": "; its link
  // name is the port the open was tried on.
  EXPECT_EQ(
      TrafficColumns(log.at(0)),
      (std::vector<std::string>{"0", "12:00:00.000", "note", "/dev/ttyUSB0", "port not opened", "",
                                "Error opening serial port: Permission denied"}));
}

TEST_F(LoggingLinksTest, TcpClientLogsSendsAndWhatTheWindowReads) {
  FakeTcpClient inner;
  LoggingTcpClient link(inner, log, DescribeFrame);
  link.setPendingSource([this] { return pending; });
  std::vector<std::string> events;
  link.onConnecting = [&] { events.push_back("connecting"); };
  link.onConnect = [&] { events.push_back("connect"); };
  link.onRead = [&] { events.push_back("read"); };
  link.onDisconnect = [&] { events.push_back("disconnect"); };
  link.onError = [&](int code) { events.push_back("error " + std::to_string(code)); };

  link.setAddress("127.0.0.1");
  link.setPort(502);
  // Not connected yet: the text is dropped and no row is written, so the log's first row is the
  // MODBUS request.
  link.sendText("PPPPPP#VAR#");  // not connected: dropped, not logged
  link.setActive(true);
  inner.acceptConnection();
  // Unit 1, ten registers from offset 0, which the log words show as 40001.
  const std::string request = modbus::TcpReadRequest(1, 0, 10);
  link.sendBuf(request);
  link.sendText("PPPPPP#VAR#");
  pending = RequestKind::ModbusTest;
  inner.arrive(TcpReply());
  // The count of waiting bytes passes straight through the wrapper without a log row.
  EXPECT_EQ(link.bytesAvailable(), TcpReply().size());
  // Each read that returns bytes makes its own received row, so the one reply becomes rows 2 and
  // 3, split at byte 4.
  EXPECT_EQ(link.receiveText(4), TcpReply().substr(0, 4));
  EXPECT_EQ(link.receiveText(1000), TcpReply().substr(4));
  // An empty read writes no row, which keeps the log at four rows: two sends and two reads.
  EXPECT_EQ(link.receiveText(1000), "");  // nothing read: nothing logged
  inner.peerDisconnect();
  // The error code reaches onError unchanged; 10061 is only the number the fake passes on.
  inner.fail(10061);

  EXPECT_EQ(events, (std::vector<std::string>{"connecting", "connect", "read", "disconnect",
                                              "error 10061"}));
  EXPECT_EQ(inner.sentBuf, std::vector<std::string>{request});
  EXPECT_EQ(inner.sentText, std::vector<std::string>{"PPPPPP#VAR#"});
  // The four rows are sendBuf, sendText and the two reads; onRead fired once on arrival, not once
  // per read.
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log.at(0).link, "127.0.0.1:502");
  EXPECT_EQ(log.at(0).requestWords, "MODBUS TCP read: unit 1, 10 registers from 40001");
  EXPECT_EQ(log.at(1).requestWords, "link check");
  EXPECT_EQ(log.at(2).direction, Direction::Received);
  EXPECT_EQ(log.at(2).requestWords, "MODBUS read test");
  EXPECT_EQ(log.at(2).bytes + log.at(3).bytes, TcpReply());
}

TEST_F(LoggingLinksTest, WrappedLinksStopReportingOnceTheWrapperIsGone) {
  FakeSerialLink serial;
  FakeTcpClient tcp;
  int calls = 0;
  {
    LoggingSerialLink serialLog(serial, log, DescribeFrame);
    LoggingTcpClient tcpLog(tcp, log, DescribeFrame);
    serialLog.onReceive = [&](const std::string&) { ++calls; };
    tcpLog.onRead = [&] { ++calls; };
  }
  EXPECT_FALSE(serial.onReceive);
  EXPECT_FALSE(serial.onLost);
  EXPECT_FALSE(tcp.onRead);
  EXPECT_FALSE(tcp.onError);
  // Bytes that arrive after the wrappers are gone reach neither the test's handlers nor the log.
  serial.deliver("late");
  tcp.arrive("late");
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(log.size(), 0u);
}

// ---- The page on its own -----------------------------------------------------------------

class PageTest : public ::testing::Test {
 protected:
  PageTest() {
    // A Qt application must exist before any widget is built.
    EnsureQtApplication();
    // The page keeps the settings source and calls it whenever it shows values, so changing
    // settings later changes what a refresh shows.
    page = std::make_unique<CommissioningPage>(
        log, [this] { return settings; }, '.');
  }
  void sent(const std::string& bytes) {
    // Sent rows take their words from the bytes, the way the logging links describe outgoing
    // frames.
    log.append(Direction::Sent, "COM4", RequestKind::None, DescribeFrame(bytes), bytes);
  }
  void received(RequestKind pendingRequest, const std::string& bytes) {
    // Received rows take their words from the pending request kind, as the logging links do.
    log.append(Direction::Received, "COM4", pendingRequest, DescribeRequest(pendingRequest), bytes);
  }
  QString modbusSummary() const { return page->ModbusReply->ModbusSummary->text(); }
  const QTableWidget* registers() const { return page->ModbusReply->RegisterTable; }

  ManualClock clock;
  TrafficLog log{clock, [] { return std::string("12:00:00.000"); }};
  // Five values, each with an optional data format and an optional factor: the current as a float
  // with no factor, variable 1 as a float with factor 2.000, and variables 2 to 4 with no format
  // chosen.
  modbus::ChannelSettings settings{{{modbus::DataFormat::FloatHighWordFirst, std::nullopt},
                                    {modbus::DataFormat::FloatHighWordFirst, "2.000"},
                                    {std::nullopt, "1.000"},
                                    {std::nullopt, "1.000"},
                                    {std::nullopt, "1.000"}}};
  std::unique_ptr<CommissioningPage> page;
};

TEST_F(PageTest, ModbusReplyFillsTheRegisterTable) {
  // The reply is read against the last MODBUS request seen in the log, so the request must be
  // logged first.
  sent(modbus::RtuReadRequest(1, 0, 10));
  received(RequestKind::ModbusTest, RtuReply());

  EXPECT_EQ(modbusSummary(),
            "Request: MODBUS RTU read: slave 1, 10 registers from 40001\n"
            "Frame: CRC right\n"
            "Well formed and consistent with the request.");
  // One row per register; the value columns span each value's two rows.
  ASSERT_EQ(registers()->rowCount(), 10);
  const struct {
    int row, column;
    const char* text;
  } cells[] = {
      {0, 0, "40001"},      {0, 1, "4080"},
      {0, 2, "Current"},    {0, 3, "IEEE 754 FF4 FF3 FF2 FF1"},
      {0, 4, "4"},          {0, 5, ""},
      {1, 0, "40002"},      {1, 1, "0000"},
      {2, 2, "Variable_1"}, {2, 4, "200"},
      {2, 5, "2.000"},      {2, 6, "100"},
      {2, 7, "200"},        {2, 9, "1128792064"},
      {4, 3, "not chosen"}, {4, 4, ""},
      {9, 0, "40010"},
  };
  // Worked through row 2 (variable 1): the value is 200, the factor 2.000, and 200 / 2.000 gives
  // 100 in column 6; column 9 holds the same four bytes read as an unsigned 32-bit number.
  for (const auto& c : cells)
    EXPECT_EQ(Cell(registers(), c.row, c.column), c.text) << c.row << "," << c.column;
  // A value spans both registers that hold it, while each register keeps its own row in the
  // address column.
  EXPECT_EQ(registers()->rowSpan(2, 4), 2);
  EXPECT_EQ(registers()->rowSpan(2, 0), 1);

  // The channel page's fields are read again when the values are refreshed.
  settings[1] = {modbus::DataFormat::Uint32HighWordFirst, "4.000"};
  // Refreshing reads the settings source again: as an unsigned 32-bit number the value becomes
  // 1128792064, and 1128792064 / 4.000 gives 282198016.
  page->ModbusReply->refreshValues();
  EXPECT_EQ(Cell(registers(), 2, 4), "1128792064");
  EXPECT_EQ(Cell(registers(), 2, 6), "282198016");
}

TEST_F(PageTest, ModbusFaultsAndExceptionsAreReported) {
  sent(modbus::RtuReadRequest(1, 0, 10));
  // Function 0x83 is function 3 with the exception bit set; code 2 is spelled out, and no register
  // rows are shown.
  received(RequestKind::ModbusTest, WithCrc(Bytes({0x01, 0x83, 0x02})));
  EXPECT_TRUE(modbusSummary().contains("Exception reply, exception 2: illegal data address"))
      << modbusSummary().toStdString();
  EXPECT_EQ(registers()->rowCount(), 0);

  // Count says 10 registers' worth but only 6 arrived, the CRC covers nothing sensible.
  received(RequestKind::ModbusTest, RtuReply().substr(0, 11));
  EXPECT_TRUE(modbusSummary().contains("Fault: byte count 20, 6 data bytes arrived (cut short)"))
      << modbusSummary().toStdString();
  EXPECT_TRUE(modbusSummary().contains("Frame: CRC wrong"));
  EXPECT_EQ(registers()->rowCount(), 3);

  // A TCP request is checked as TCP; a later non-MODBUS frame does not replace it.
  sent(modbus::TcpReadRequest(1, 0, 10));
  // The link-check text is not a MODBUS frame, so the TCP read sent before it stays the request
  // that replies are checked against.
  sent("PPPPPP#VAR#");
  // Only the transaction id differs from the request's, so the fault is reported but all ten
  // registers are still shown.
  received(RequestKind::ModbusTest, Bytes({0x00, 0x02}) + TcpReply().substr(2));
  EXPECT_TRUE(modbusSummary().contains("Fault: transaction id 2, the request had 1"))
      << modbusSummary().toStdString();
  EXPECT_EQ(registers()->rowCount(), 10);
}

TEST_F(PageTest, RepliesToOtherRequestsLeaveThePartsAlone) {
  // A reply with no MODBUS request in the log is still reported, with a note that its request was
  // not seen.
  received(RequestKind::ModbusTest, RtuReply());
  EXPECT_TRUE(modbusSummary().contains("its request was not seen"));
  sent(modbus::RtuReadRequest(1, 0, 10));
  received(RequestKind::ModbusTest, RtuReply());
  const QString shown = modbusSummary();
  // Replies under any kind other than the MODBUS test leave the MODBUS part as it was, even a
  // well-formed exception frame.
  for (RequestKind code :
       {RequestKind::None, RequestKind::SystemQuery, RequestKind::HartManual, RequestKind::Setting})
    received(code, WithCrc(Bytes({0x01, 0x83, 0x02})));
  // A manual HART reply with no typed HART request in the log does not fill the HART part.
  received(RequestKind::HartManual, Command3Reply());
  EXPECT_EQ(modbusSummary(), shown);
  EXPECT_EQ(page->HartReply->HartTable->rowCount(), 0);
}

TEST_F(PageTest, HartReplyInWords) {
  // The request kind picks the command that the reply is read as.
  received(RequestKind::HartCommand3, Command3Reply());
  const std::vector<std::string> lines = TableLines(page->HartReply->HartTable);
  for (const char* line : {"Request=HART command 3", "Frame=long frame, delimiter at byte 5",
                           "Command=3", "Response code=0: success", "Device status=00: no bit set",
                           "Byte count=byte count 26, 26 bytes and the checksum arrived",
                           "PV=100 \u2103 (unit 32)", "SV=not used (unit 57)", "Loop current=4 mA"})
    EXPECT_TRUE(Contains(lines, line)) << line;
  // Only the start is checked, since the rest of the line holds the checksum bytes.
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.rfind("Checksum=right (", 0) == 0;
  }));

  std::string bad = Command3Reply();
  // The last byte is the checksum; flipping it and then cutting the frame short leaves no checksum
  // at all, so the table reads "not received" rather than "wrong".
  bad.back() = static_cast<char>(bad.back() ^ 0xFF);
  // 20 bytes are 5 preambles, delimiter, 5 address bytes, command and byte count (13 in all) plus
  // 7 data bytes, which gives "7 of its 26"; with the data cut short no PV line is shown.
  received(RequestKind::HartCommand3, bad.substr(0, 20));
  const std::vector<std::string> cut = TableLines(page->HartReply->HartTable);
  EXPECT_TRUE(Contains(cut, "Checksum=not received"));
  EXPECT_TRUE(Contains(
      cut, "Byte count=byte count 26, but only 7 of its 26 bytes and the checksum arrived"));
  EXPECT_FALSE(std::any_of(cut.begin(), cut.end(),
                           [](const std::string& l) { return l.rfind("PV=", 0) == 0; }));

  // Two bytes with no preambles or delimiter: the HART part reports that no frame was found, after
  // the request line.
  received(RequestKind::HartCommand0, Bytes({0x01, 0x02}));
  const std::vector<std::string> none = TableLines(page->HartReply->HartTable);
  EXPECT_EQ(none.at(0), "Request=HART command 0");
  EXPECT_EQ(none.at(1).rfind("Fault=no reply frame", 0), 0u) << none.at(1);
}

// A frame typed on "Transparent Mode" carries its own command: its reply reads as that command's.
TEST_F(PageTest, TypedHartFrameReplyReadsAsItsCommand) {
  const hart::HartIdentity identity{0x26, 0x06, 5, {1, 2, 3}};
  // The last argument is the command number, 13, which the reply is then read as.
  sent(hart::LongCommandFrame(6, true, identity, 13));
  // Packed ASCII fits 8 characters into each 6 bytes: 6 bytes carry the tag and 12 the descriptor,
  // and three more bytes follow them.
  const std::string data =
      hart::PackAscii("PT-101", 6) + hart::PackAscii("INLET PRESSURE", 12) + Bytes({24, 12, 124});
  received(RequestKind::HartManual,
           hart::LongReplyFrame(5, hart::LongAddressOf(true, identity), 13, 0, 0, data));
  const std::vector<std::string> lines = TableLines(page->HartReply->HartTable);
  for (const char* line :
       {"Request=HART command 13", "Command=13", "Tag=PT-101", "Descriptor=INLET PRESSURE"})
    EXPECT_TRUE(Contains(lines, line)) << line;

  // Typed bytes that are no request leave the part as it was.
  sent(Bytes({0xFF, 0xFF, 0x41}));
  received(RequestKind::HartManual, Command3Reply());
  EXPECT_EQ(TableLines(page->HartReply->HartTable), lines);
}

// ---- The traffic log part ---------------------------------------------------------------

TEST_F(PageTest, LogTableFollowsTheLogWithinItsBound) {
  TrafficModel* model = page->Traffic->model();
  int inserted = 0;
  int removed = 0;
  // Counts the model's insert and remove signals, to check that it follows the log one row at a
  // time.
  QObject::connect(model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
  // Two past the log's capacity; the checks below show the capacity is 10000.
  const std::size_t total = TrafficLog::kCapacity + 2;
  for (std::size_t i = 0; i < total; ++i) sent("frame " + std::to_string(i));
  EXPECT_EQ(model->rowCount(), 10000);
  EXPECT_EQ(inserted, static_cast<int>(total));
  // Each append past capacity drops the oldest row, so two removals leave "frame 2" at the top.
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(model->index(0, 6).data().toString(), "frame 2");
  EXPECT_EQ(model->index(9999, 6).data().toString(),
            QString::fromStdString("frame " + std::to_string(total - 1)));
  EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), "request");

  // A long chunk is cut in its cell; the tooltip holds all of it.
  received(RequestKind::None, std::string(1000, 'A'));
  const QModelIndex text = model->index(model->rowCount() - 1, 6);
  // Cells show at most 256 characters followed by " …"; the tooltip keeps the whole text.
  EXPECT_EQ(text.data().toString(), QString(256, 'A') + QStringLiteral(" \u2026"));
  EXPECT_EQ(text.data(Qt::ToolTipRole).toString(), QString(1000, 'A'));

  // Clearing empties both the model and the log behind it.
  page->Traffic->ClearLogButton->click();
  EXPECT_EQ(model->rowCount(), 0);
  EXPECT_EQ(log.size(), 0u);
}

TEST_F(PageTest, CopiesTheSelectedRows) {
  sent("PPPPPP#VAR#");
  received(RequestKind::LinkCheck, "QV:1.0");
  sent("QQQ#QX#");
  QTableView* view = page->Traffic->TrafficView;
  // Rows are selected out of order, 2 then 0, and copied in log order.
  view->selectionModel()->select(page->Traffic->model()->index(2, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  view->selectionModel()->select(page->Traffic->model()->index(0, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  page->Traffic->CopyLogButton->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
            TrafficRowsText({&log.at(0), &log.at(2)}));
}

// A device's text reaches the clipboard as text a spreadsheet will not evaluate, by the copy key
// as by the button; the key is not Qt's copy of the current cell's bare text.
TEST_F(PageTest, CopiedRowsKeepADevicesTextFromBecomingAFormula) {
  received(RequestKind::None, "=1+2");
  sent("QQQ#QX#");
  received(RequestKind::None, "-cmd");
  QTableView* view = page->Traffic->TrafficView;
  // Setting the current index selects row 0, so rows 0 and 2 are copied and the sent row 1 is left
  // out.
  view->setCurrentIndex(page->Traffic->model()->index(0, static_cast<int>(kTextColumn)));
  view->selectionModel()->select(page->Traffic->model()->index(2, 0),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // Each row is tab-separated and ends in "\n"; text that starts with "=" or "-" gets a leading
  // apostrophe so a spreadsheet keeps it as text.
  const std::string copied =
      "0\t12:00:00.000\treceived\tCOM4\tno request pending\t3D 31 2B 32\t'=1+2\n"
      "0\t12:00:00.000\treceived\tCOM4\tno request pending\t2D 63 6D 64\t'-cmd\n";
  QClipboard* clipboard = QGuiApplication::clipboard();

  // The clipboard is set first, so a copy that did nothing would fail the check.
  clipboard->setText("before");
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text().toStdString(), copied);

  clipboard->setText("before");
  page->Traffic->CopyLogButton->click();
  EXPECT_EQ(clipboard->text().toStdString(), copied);
}

TEST_F(PageTest, SavesTheLogAsCsv) {
  sent(modbus::RtuReadRequest(1, 0, 10));
  received(RequestKind::ModbusTest, RtuReply());
  received(RequestKind::None, "=HYPERLINK(\"http://x\",\"click\")");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("traffic.csv");
  // The save dialog and the error box are replaced through these hooks, so the test needs no user.
  page->Traffic->askSavePath = [&] { return path; };
  std::vector<QString> errors;
  page->Traffic->showError = [&](const QString& e) { errors.push_back(e); };
  page->Traffic->SaveLogButton->click();

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  std::ostringstream expected;
  WriteTrafficCsv(expected, log.entries());
  const std::string saved = file.readAll().toStdString();
  // The file holds exactly what WriteTrafficCsv writes for the log's entries.
  EXPECT_EQ(saved, expected.str());
  // The device's text lands in the file as text, not as a formula.
  EXPECT_NE(saved.find(",\"'=HYPERLINK(\"\"http://x\"\",\"\"click\"\")\"\r\n"), std::string::npos)
      << saved;
  EXPECT_TRUE(errors.empty());

  // A folder that does not exist makes the save fail and show one error.
  page->Traffic->askSavePath = [&] { return dir.filePath("missing/folder/traffic.csv"); };
  page->Traffic->SaveLogButton->click();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].startsWith("The traffic log could not be saved to "))
      << errors[0].toStdString();

  // An empty path counts as a cancelled dialog: nothing is written and no error is shown.
  page->Traffic->askSavePath = [] { return QString(); };  // cancelled
  page->Traffic->SaveLogButton->click();
  EXPECT_EQ(errors.size(), 1u);
}

// ---- Port list ------------------------------------------------------------------------------

class PortListTest : public ::testing::Test {
 protected:
  PortListTest() {
    EnsureQtApplication();
    // Twelve fixed names, COM1 to COM12, with COM4 (index 3) selected.
    for (int n = 1; n <= 12; ++n) box.addItem(QString("COM%1").arg(n));
    box.SetItemIndex(3);
    // Counts change events, so the tests can check that a refresh fires none.
    box.OnChange = [this] { ++changes; };
  }
  QStringList items() const {
    QStringList list;
    for (int i = 0; i < box.count(); ++i) list << box.itemText(i);
    return list;
  }
  VclComboBox box;
  int changes = 0;
};

TEST_F(PortListTest, AddsTheDevicesAfterTheFixedNamesAndKeepsTheSelection) {
  // The list holds a path listed twice, a fixed name and an empty path: duplicates keep their
  // first description, the empty path is dropped, and the devices go after the fixed names in
  // sorted order.
  RefreshPortList(&box, {{"/dev/ttyUSB1", ""},
                         {"/dev/ttyUSB0", "USB-RS485 adapter (FTDI)"},
                         {"/dev/ttyUSB0", "again"},
                         {"COM3", "already listed"},
                         {"", "no path"}});
  const QStringList expected = {"COM1",  "COM2",  "COM3",         "COM4",        "COM5",
                                "COM6",  "COM7",  "COM8",         "COM9",        "COM10",
                                "COM11", "COM12", "/dev/ttyUSB0", "/dev/ttyUSB1"};
  EXPECT_EQ(items(), expected);
  EXPECT_EQ(box.itemData(12, Qt::ToolTipRole).toString(), "USB-RS485 adapter (FTDI)");
  // A device with no description gets the tooltip "serial device".
  EXPECT_EQ(box.itemData(13, Qt::ToolTipRole).toString(), "serial device");
  // A fixed name the system reports, as Windows names its ports, shows what it is.
  EXPECT_EQ(box.itemData(2, Qt::ToolTipRole).toString(), "already listed");
  // A fixed name the system does not report gets no tooltip.
  EXPECT_FALSE(box.itemData(3, Qt::ToolTipRole).isValid());
  EXPECT_EQ(box.ItemIndex(), 3);
  EXPECT_EQ(box.Text(), "COM4");

  // A discovered device stays selected while it is there; once gone its name stays as text.
  box.SetItemIndex(13);
  // The selected device is found again by name, although sorting moves /dev/ttyACM0 in ahead of
  // it.
  RefreshPortList(&box, {{"/dev/ttyUSB1", "x"}, {"/dev/ttyACM0", "y"}});
  EXPECT_EQ(box.Text(), "/dev/ttyUSB1");
  EXPECT_EQ(box.itemText(box.ItemIndex()), "/dev/ttyUSB1");
  // With no devices the list is back to the twelve fixed names, the fixed name's tooltip is gone
  // and nothing is selected, yet the text still names the device.
  RefreshPortList(&box, {});
  EXPECT_EQ(box.count(), 12);
  EXPECT_FALSE(box.itemData(2, Qt::ToolTipRole).isValid());
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_EQ(box.Text(), "/dev/ttyUSB1");
  EXPECT_EQ(changes, 0);
}

TEST_F(PortListTest, ATypedNameStaysAsTyped) {
  box.SetText("/dev/ttyS7");
  // Setting the text may fire a change, so the counter is reset before the refresh is checked.
  changes = 0;
  RefreshPortList(&box, {{"/dev/ttyS7", "built-in port"}});
  EXPECT_EQ(box.Text(), "/dev/ttyS7");
  // The typed name is added as an item but not selected; the text stays as typed.
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_EQ(box.count(), 13);
  EXPECT_EQ(changes, 0);
}

TEST(DiscoveredPortItems, NotesDevicesThatAFixedNameReaches) {
#if !defined(_WIN32)
  const std::vector<SerialPortEntry> items = DiscoveredPortItems({{"/dev/ttyS3", "16550A UART"}});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].path, "/dev/ttyS3");
  // On this platform the path /dev/ttyS3 is noted as the same device as COM4.
  EXPECT_EQ(items[0].description, "16550A UART, same device as COM4");
#endif
  // The machine's own devices come back with a path each.
  for (const SerialPortEntry& entry : DiscoverSerialPorts()) EXPECT_FALSE(entry.path.empty());
}

// ---- Through the window --------------------------------------------------------------------

std::unique_ptr<WindowAssembly> Assemble(WindowAssembly::Parts parts) {
  // A Qt application must exist before the window's widgets are built.
  EnsureQtApplication();
  return std::make_unique<WindowAssembly>(std::move(parts));
}

// The window on virtual time, assembled as the program assembles it, on fake links.
class WindowTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the clock, links, sinks and ports already exist
  // when they are passed by reference here; log and form come from the window and must stay
  // declared after it.
  WindowTest()
      : window(Assemble({.clock = clock,
                         .serial = serial,
                         .tcp = tcp,
                         .messages = messages,
                         .launcher = launcher,
                         .programDir = QStringLiteral("/opt/kv730r"),
                         .wallClock = [] { return std::string("12:00:00.000"); },
                         .discoverPorts = [this] { return ports; }})),
        log(window->traffic()),
        form(&window->form()) {}
  void openSerial() {
    // Opens the serial link with the selected port, COM4 at start-up.
    form->Button1Click();
    ASSERT_TRUE(form->SerialOpen);
  }
  void connectTcp() {
    // Index 1 selects TCP; the TCP link is idle until Button8Click connects it and the fake
    // accepts.
    form->ComboBox2->SetItemIndex(1);
    form->ComboBox2Change();
    form->Edit2->setText("127.0.0.1");
    form->Button8Click();
    tcp.acceptConnection();
    ASSERT_TRUE(tcp.connected());
  }
  const QTableWidget* registers() const { return form->Commissioning->ModbusReply->RegisterTable; }
  QString modbusSummary() const { return form->Commissioning->ModbusReply->ModbusSummary->text(); }
  std::vector<std::string> logWords() const {
    std::vector<std::string> words;
    for (const TrafficEntry& e : log.entries())
      words.push_back(std::string(DirectionText(e.direction)) + " " + e.link + " " +
                      e.requestWords);
    return words;
  }

  ManualClock clock;
  FakeSerialLink serial;
  // The fake TCP client runs on the same manual clock as the window.
  FakeTcpClient tcp{&clock};
  RecordingMessageSink messages;
  RecordingLauncher launcher;
  std::vector<SerialPortEntry> ports;
  std::unique_ptr<WindowAssembly> window;
  TrafficLog& log;
  TForm1* form;
};

TEST_F(WindowTest, SixthPageAfterTheWiringDiagrams) {
  // Nine pages, with the commissioning page at index 5; the window still opens on page 0.
  ASSERT_EQ(form->PageControl1->count(), 9);  // "Gateway", "Monitor", "Instruments" follow
  EXPECT_EQ(form->PageControl1->tabText(4), "2-Wiring Diagram");
  EXPECT_EQ(form->PageControl1->tabText(5), "Commissioning");
  EXPECT_EQ(form->PageControl1->widget(5), form->Commissioning);
  EXPECT_EQ(form->PageControl1->currentIndex(), 0);
  EXPECT_EQ(form->SPREALCOM->count(), 12);
  EXPECT_EQ(form->SPREALCOM->Text(), "COM4");
  EXPECT_EQ(form->Commissioning->Traffic->model()->rowCount(), 0);
}

TEST_F(WindowTest, ModbusTestReplyOverSerialFillsTheRegisterTable) {
  openSerial();
  form->FAMOUT1->SetItemIndex(0);
  form->FAMOUT3->SetItemIndex(0);
  // The factor field for variable 1, which gives 100 in column 6.
  form->XISHU1->setText("2.000");
  form->Button4->click();
  serial.deliver(RtuReply());
  // The reply is read only after the intake's wait ends on virtual time.
  clock.advance(300);  // the intake's wait

  // The window's own hex view shows the same bytes the log holds.
  EXPECT_EQ(form->Memo10->toPlainText().toStdString(), BytesToHexText(RtuReply()));
  EXPECT_EQ(logWords(),
            (std::vector<std::string>{"sent COM4 MODBUS RTU read: slave 1, 10 registers from 40001",
                                      "received COM4 MODBUS read test"}));
  EXPECT_EQ(log.at(0).bytes, serial.writes.at(0));
  EXPECT_EQ(log.at(1).bytes, RtuReply());
  EXPECT_TRUE(modbusSummary().contains("Frame: CRC right")) << modbusSummary().toStdString();
  ASSERT_EQ(registers()->rowCount(), 10);
  EXPECT_EQ(Cell(registers(), 2, 2), "Variable_1");
  EXPECT_EQ(Cell(registers(), 2, 4), "200");
  EXPECT_EQ(Cell(registers(), 2, 6), "100");
  EXPECT_EQ(Cell(registers(), 4, 3), "not chosen");  // FAMOUT5 has no selection after start-up

  // The channel page's fields are read again when the page is shown.
  form->FAMOUT3->SetItemIndex(2);
  form->show();
  form->PageControl1->setCurrentIndex(5);
  EXPECT_EQ(Cell(registers(), 2, 4), "1128792064");
}

TEST_F(WindowTest, ModbusTestReplyOverTcpIsLoggedAsTheWindowReadsIt) {
  connectTcp();
  // A start offset of 10 makes the request start at 40011, the first row's address below.
  form->Edit19->setText("10");
  form->Button4->click();
  ASSERT_EQ(tcp.sentBuf.size(), 1u);
  const std::string reply =
      Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x17, 0x01, 0x03, 0x14}) + ChannelData();
  tcp.arrive(reply);
  // Bytes wait in the client until the window reads them after its wait, and only a read writes a
  // received row.
  EXPECT_EQ(log.size(), 1u);  // nothing is read before the intake's wait ends
  clock.advance(500);

  // Port 7000 comes from the window's defaults, since the test sets only the address.
  EXPECT_EQ(logWords(), (std::vector<std::string>{
                            "sent 127.0.0.1:7000 MODBUS TCP read: unit 1, 10 registers from 40011",
                            "received 127.0.0.1:7000 MODBUS read test"}));
  EXPECT_TRUE(modbusSummary().contains("MBAP header consistent")) << modbusSummary().toStdString();
  ASSERT_EQ(registers()->rowCount(), 10);
  EXPECT_EQ(Cell(registers(), 0, 0), "40011");
  EXPECT_EQ(Cell(registers(), 0, 2), "Current");
}

TEST_F(WindowTest, HartReplyFillsTheHartPart) {
  openSerial();
  form->Button16->click();
  serial.deliver(Command3Reply());
  // The first advance ends the intake's wait, the second the window's decode, after which Edit25
  // shows the PV.
  clock.advance(300);
  clock.advance(300);  // the window's own decoding

  EXPECT_EQ(form->Edit25->text(), "100");
  EXPECT_EQ(logWords(),
            (std::vector<std::string>{"sent COM4 HART command 3", "received COM4 HART command 3"}));
  const std::vector<std::string> lines = TableLines(form->Commissioning->HartReply->HartTable);
  EXPECT_TRUE(Contains(lines, "PV=100 \u2103 (unit 32)"));
  EXPECT_TRUE(Contains(lines, "SV=not used (unit 57)"));
  EXPECT_TRUE(Contains(lines, "Response code=0: success"));

  // A chunk after the decode belongs to no request: the HART part keeps the reply.
  serial.deliver("late");
  EXPECT_EQ(log.at(2).requestWords, "no request pending");
  EXPECT_EQ(TableLines(form->Commissioning->HartReply->HartTable), lines);
}

TEST_F(WindowTest, EveryCommandIsLoggedWithItsWords) {
  openSerial();
  form->Button6->click();
  serial.deliver("QV:1.0");
  // Moves virtual time on by 1000 ms before the next command, which shows in the elapsed column.
  clock.advance(1000);
  form->Button23->click();
  // With TCP selected but not connected, the next link check sends nothing and no row is written.
  form->ComboBox2->SetItemIndex(1);  // nothing goes out over the idle TCP link, nothing is logged
  form->Button6->click();
  EXPECT_EQ(logWords(),
            (std::vector<std::string>{"sent COM4 link check", "received COM4 link check",
                                      "sent COM4 system query"}));
  // Elapsed counts on the manual clock: the reply came before any advance, and the system query
  // 1000 ms later.
  EXPECT_EQ(log.at(1).elapsed, 0);  // the chunk came at once on virtual time
  EXPECT_EQ(log.at(2).elapsed, 1000);
}

TEST_F(WindowTest, PortListAddsTheMachinesDevicesWhenItDropsDown) {
  ports = {{"/dev/ttyUSB0", "USB-RS485 adapter"}};
  form->show();
  // Opening the drop-down runs discovery through the fixture's ports.
  form->SPREALCOM->showPopup();
  form->SPREALCOM->hidePopup();
  ASSERT_EQ(form->SPREALCOM->count(), 13);
  EXPECT_EQ(form->SPREALCOM->itemText(12), "/dev/ttyUSB0");
  EXPECT_EQ(form->SPREALCOM->itemData(12, Qt::ToolTipRole).toString(), "USB-RS485 adapter");
  EXPECT_EQ(form->SPREALCOM->Text(), "COM4");
  EXPECT_EQ(form->SPREALCOM->ItemIndex(), 3);

  // The device picked is the port opened.
  form->SPREALCOM->SetItemIndex(12);
  ports.clear();
  form->SPREALCOM->showPopup();
  form->SPREALCOM->hidePopup();
  // The device is gone from the list, but its name stays as the text, and the open uses that text.
  EXPECT_EQ(form->SPREALCOM->count(), 12);
  openSerial();
  EXPECT_EQ(serial.opens.back().portName, "/dev/ttyUSB0");
}

TEST_F(WindowTest, SaveFailureIsShownToTheOperator) {
  // An absolute path whose folder does not exist, so the save fails.
  form->Commissioning->Traffic->askSavePath = [] {
    return QStringLiteral("/nonexistent-kv730r/traffic.csv");
  };
  form->Commissioning->Traffic->SaveLogButton->click();
  // Through the window, the error goes to the message sink and names the path.
  ASSERT_EQ(messages.errors().size(), 1);
  EXPECT_TRUE(messages.errors()[0].contains("/nonexistent-kv730r/traffic.csv"));
}

// ---- End to end against the gateway simulator over loopback TCP ---------------------------

constexpr int kWaitMs = 10000;

class SimulatorTest : public ::testing::Test {
 protected:
  // Unlike WindowTest, this uses a real clock and a real TCP client against a simulator process.
  SimulatorTest()
      : window(Assemble({clock, serial, tcp, messages, launcher, QString(), '.'})),
        log(window->traffic()),
        form(&window->form()) {}
  ~SimulatorTest() override {
    // The window goes first, so its TCP connection is dropped before the simulator stops.
    window.reset();
    sim.stop();
  }
  // Counts received rows, which shows how many replies have arrived so far.
  std::size_t received() const {
    return static_cast<std::size_t>(
        std::count_if(log.entries().begin(), log.entries().end(),
                      [](const TrafficEntry& e) { return e.direction == Direction::Received; }));
  }

  QtClock clock;
  FakeSerialLink serial;
  QtTcpClient tcp;
  RecordingMessageSink messages;
  RecordingLauncher launcher;
  SimProcess sim;
  std::unique_ptr<WindowAssembly> window;
  TrafficLog& log;
  TForm1* form;
};

TEST_F(SimulatorTest, HartAndModbusRepliesOverLoopbackTcp) {
  // Starts the simulator with "--no-pty", which then reports the port it listens on.
  ASSERT_TRUE(sim.start({QStringLiteral("--no-pty")})) << sim.error();
  const int port = sim.port();
  form->ComboBox2->SetItemIndex(1);
  form->ComboBox2Change();
  form->Edit2->setText("127.0.0.1");
  form->Edit34->setText(QString::number(port));
  form->Button8Click();
  // The status label turns "connected" once the client has connected.
  ASSERT_TRUE(WaitUntil([&] { return form->Label146->text() == "connected"; }, kWaitMs));

  // Transparent mode: the channel's HART instrument answers command 0, then command 3.
  const QTableWidget* hart = form->Commissioning->HartReply->HartTable;
  form->Button7->click();
  ASSERT_TRUE(WaitUntil([&] { return received() == 1; }, kWaitMs));
  std::vector<std::string> lines = TableLines(hart);
  EXPECT_TRUE(Contains(lines, "Command=0"));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("Checksum=right", 0) == 0; }));
  // Decoded:
  ASSERT_TRUE(
      WaitUntil([&] { return form->Request.PendingRequest == RequestKind::None; }, kWaitMs));
  form->Button16->click();
  ASSERT_TRUE(WaitUntil([&] { return received() == 2; }, kWaitMs));
  lines = TableLines(hart);
  EXPECT_TRUE(Contains(lines, "Command=3"));
  EXPECT_TRUE(Contains(lines, "Response code=0: success"));
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("PV=", 0) == 0; }));

  // MODBUS mode, then the MODBUS test: a MODBUS TCP reply with ten registers.
  form->ComboBox7->SetItemIndex(1);
  form->Button24->click();
  ASSERT_TRUE(WaitUntil([&] { return received() == 3; }, kWaitMs));
  form->Button4->click();
  ASSERT_TRUE(WaitUntil([&] { return received() == 4; }, kWaitMs));
  const QString summary = form->Commissioning->ModbusReply->ModbusSummary->text();
  EXPECT_TRUE(summary.contains("MBAP header consistent")) << summary.toStdString();
  EXPECT_TRUE(summary.contains("Well formed and consistent with the request."))
      << summary.toStdString();
  EXPECT_EQ(form->Commissioning->ModbusReply->RegisterTable->rowCount(), 10);

  std::vector<std::string> words;
  for (const TrafficEntry& e : log.entries())
    words.push_back(std::string(DirectionText(e.direction)) + " " + e.requestWords);
  // The request words of each reply come from its pending kind, so a set command's reply reads
  // "set command" while its sent row carries the full words.
  EXPECT_EQ(
      words,
      (std::vector<std::string>{
          "sent HART command 0", "received HART command 0", "sent HART command 3",
          "received HART command 3", "sent set command MD (working mode)", "received set command",
          "sent MODBUS TCP read: unit 1, 10 registers from 40001", "received MODBUS read test"}));
  form->Button11Click();
}

}  // namespace
}  // namespace kv::test
