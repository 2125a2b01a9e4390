// The window against the gateway simulator, over its pseudo-terminal and over loopback TCP:
// the link check, the system query and set, the channel query, HART command 0 then command 3
// through the chosen channel, and the MODBUS test (RTU on the serial link, TCP on the network).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "e2e/sim_window_fixture.h"
#include "link/request_state.h"
#include "modbus/crc16.h"
#include "sim/gateway_state.h"
#include "sim/hart_instrument.h"
#include "sim/process_values.h"
#include "support/hex_bytes.h"
#include "support/qt_print.h"

namespace kv::test {
namespace {

// The gateway writes its numbers with three digits.
QString ThreeDigits(int value) { return QString("%1").arg(value, 3, 10, QChar('0')); }

std::uint8_t ByteAt(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes.at(at));
}

// Four bytes, most significant first, as an IEEE 754 single.
float SingleAt(const std::string& bytes, std::size_t at) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < 4; ++i) bits = (bits << 8) | ByteAt(bytes, at + i);
  return std::bit_cast<float>(bits);
}

// The least and the greatest value that dynamic variable `variable` of the simulated instrument
// on `channel` takes during the simulator's first `seconds`, widened by what sampling and the
// window's 9-character display lose.
std::pair<double, double> SpanOf(int channel, std::size_t variable, double seconds) {
  constexpr int kSamples = 1000;
  constexpr double kSlack = 0.05;
  double low = std::numeric_limits<double>::max();
  double high = std::numeric_limits<double>::lowest();
  for (int i = 0; i <= kSamples; ++i) {
    const double value =
        sim::ChannelProcessValues(channel, seconds * i / kSamples).variables.at(variable);
    low = std::min(low, value);
    high = std::max(high, value);
  }
  return {low - kSlack, high + kSlack};
}

struct SystemFields {
  int baudIndex;
  int parityIndex;
  int modeIndex;
  QString slaveAddress;
  QString pollingInterval;
};

class SimLinkTest : public SimWindowTest, public ::testing::WithParamInterface<Link> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startSimulator());
    ASSERT_NO_FATAL_FAILURE(openLink(GetParam()));
  }
  // No case here expects a message box: no time-out, no error.
  void TearDown() override { EXPECT_TRUE(messages.entries.empty()) << shown(); }

  // A set command and the gateway's acceptance.
  void set(QPushButton* button) {
    ASSERT_NO_FATAL_FAILURE(press(button));
    ASSERT_EQ(memo(), "OK") << shown();
  }

  void expectSystemFields(const SystemFields& expected) {
    EXPECT_EQ(form->ComboBox8->ItemIndex(), expected.baudIndex);
    EXPECT_EQ(form->ComboBox9->ItemIndex(), expected.parityIndex);
    EXPECT_EQ(form->ComboBox7->ItemIndex(), expected.modeIndex);
    EXPECT_EQ(form->Edit14->text(), expected.slaveAddress);
    EXPECT_EQ(form->Edit18->text(), expected.slaveAddress)
        << "the MODBUS test follows the slave address";
    EXPECT_EQ(form->Edit6->text(), expected.pollingInterval);
  }

  bool serialLink() const { return GetParam() == Link::Serial; }
};

TEST_P(SimLinkTest, LinkCheckIsAnsweredAndDecoded) {
  ASSERT_NO_FATAL_FAILURE(press(form->Button6));
  EXPECT_EQ(form->Edit8->text(), "PPPPPP#VAR#");
  EXPECT_NE(memo().find("QV:"), std::string::npos) << shown();
  // Both are cleared only by the decode of the link-check reply.
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);
  EXPECT_EQ(form->Request.TimeoutKind, Timeout::None);
}

TEST_P(SimLinkTest, SystemQueryShowsTheSettingsAndReadsBackWhatWasSet) {
  const sim::SystemSettings factory = sim::FactoryDefaults().system;
  const SystemFields asShipped{factory.baudIndex, factory.parityIndex,
                               static_cast<int>(factory.mode), ThreeDigits(factory.slaveAddress),
                               ThreeDigits(factory.pollingInterval)};
  constexpr int kModbusRtuMode = 1;
  constexpr int kNewAddress = 17;
  ASSERT_NE(asShipped.modeIndex, kModbusRtuMode);
  ASSERT_NE(factory.slaveAddress, kNewAddress);

  emptySystemFields();
  ASSERT_NO_FATAL_FAILURE(press(form->Button23));
  EXPECT_EQ(form->Edit8->text(), "QQQ#QX#");
  expectSystemFields(asShipped);

  form->Edit14->setText(QString::number(kNewAddress));
  ASSERT_NO_FATAL_FAILURE(set(form->Button29));
  EXPECT_EQ(form->Edit8->text(), "QQS#ADR:017#");
  Pick(form->ComboBox7, kModbusRtuMode);
  ASSERT_NO_FATAL_FAILURE(set(form->Button24));
  EXPECT_EQ(form->Edit8->text(), "QQS#MD:1#");

  emptySystemFields();
  ASSERT_NO_FATAL_FAILURE(press(form->Button23));
  SystemFields afterSet = asShipped;
  afterSet.modeIndex = kModbusRtuMode;
  afterSet.slaveAddress = ThreeDigits(kNewAddress);
  expectSystemFields(afterSet);
}

TEST_P(SimLinkTest, ChannelQueryFillsTheChannelPage) {
  // The third channel set apart from the factory settings over a connection of the test's own,
  // so that every field below can only come from that channel's reply.
  for (const char* command :
       {"QQS#HART2:0,0,05,7,123#", "QQS#DFOT2:10231#", "QQS#XISH2:2.500,0.125,-1.00,10.25#"}) {
    ASSERT_EQ(sim.ask(command), "OK") << command;
  }
  constexpr int kThirdChannel = 2;
  if (serialLink()) {
    // With the serial port open, picking the channel sends the query.
    ASSERT_NO_FATAL_FAILURE(pickAndWait(form->ComboBox41, kThirdChannel));
    const std::pair<QLabel*, QString> registers[] = {{form->Label19, "40021"},
                                                     {form->Label24, "40023"},
                                                     {form->Label27, "40025"},
                                                     {form->Label28, "40027"},
                                                     {form->Label29, "40029"}};
    for (const auto& [label, text] : registers)
      EXPECT_EQ(label->text(), text) << label->objectName().toStdString();
    EXPECT_EQ(form->Edit19->text(), "20");
    EXPECT_EQ(form->Edit20->text(), "10");
  } else {
    Pick(form->ComboBox41, kThirdChannel);  // the serial port is closed: only the selection changes
    ASSERT_TRUE(settled());
    ASSERT_NO_FATAL_FAILURE(press(form->Button31));
  }
  EXPECT_EQ(form->Edit8->text(), "QQQ#QQ2#");
  EXPECT_NE(memo().find("HART2:"), std::string::npos) << shown();

  const std::pair<VclComboBox*, int> selections[] = {
      {form->ComboBox6, 0},   // "Close"
      {form->ComboBox16, 0},  // "Second"
      {form->ComboBox17, 5},  // "5)Siemens_MG500"
      {form->ComboBox34, 3},  // "7"
      {form->FAMOUT1, 1},    {form->FAMOUT3, 0}, {form->FAMOUT5, 2},
      {form->FAMOUT7, 3},    {form->FAMOUT9, 1},
  };
  for (const auto& [box, index] : selections)
    EXPECT_EQ(box->ItemIndex(), index) << box->objectName().toStdString();
  EXPECT_EQ(form->ComboBox34->Text(), "7");
  const std::pair<QLineEdit*, QString> texts[] = {
      {form->Edit1, "123"},    {form->XISHU1, "2.500"}, {form->XISHU2, "0.125"},
      {form->XISHU3, "-1.00"}, {form->XISHU4, "10.25"},
  };
  for (const auto& [edit, text] : texts)
    EXPECT_EQ(edit->text(), text) << edit->objectName().toStdString();
  EXPECT_TRUE(form->GroupBox13->isHidden()) << "not a custom meter";
}

TEST_P(SimLinkTest, HartCommand0ThenCommand3ThroughTheChosenChannel) {
  constexpr int kThirdChannel = 2;
  Pick(form->ComboBox7, 0);  // "Transparent Mode"
  ASSERT_NO_FATAL_FAILURE(set(form->Button24));
  Pick(form->ComboBox30, kThirdChannel);
  EXPECT_EQ(form->ComboBox41->ItemIndex(), kThirdChannel);
  ASSERT_NO_FATAL_FAILURE(set(form->Button3));
  EXPECT_EQ(form->Edit8->text(), "QQS#HCS:3#");

  ASSERT_NO_FATAL_FAILURE(press(form->Button7));
  const hart::HartIdentity expected = sim::InstrumentIdentity(kThirdChannel);
  EXPECT_EQ(form->Edit28->text(), QString::number(expected.manufacturerId));
  EXPECT_EQ(form->Edit29->text(), QString::number(expected.deviceType));
  EXPECT_EQ(form->Edit31->text(), QString::number(expected.preambleCount));
  EXPECT_EQ(form->Edit32->text(),
            QString::number(expected.deviceId[0] << 16 | expected.deviceId[1] << 8 |
                            expected.deviceId[2]));
  EXPECT_EQ(form->HartIdentity.manufacturerId, expected.manufacturerId);
  EXPECT_EQ(form->HartIdentity.deviceType, expected.deviceType);
  EXPECT_EQ(form->HartIdentity.deviceId, expected.deviceId);

  // Command 3 goes to the long address that command 0 taught; an instrument that does not
  // recognise it stays silent and the request would time out.
  ASSERT_NO_FATAL_FAILURE(press(form->Button16));
  const QLineEdit* const values[] = {form->Edit25, form->Edit26, form->Edit27, form->Edit30};
  const double seconds = sim.secondsSinceStart();
  for (std::size_t i = 0; i < std::size(values); ++i) {
    bool number = false;
    const double value = values[i]->text().toDouble(&number);
    ASSERT_TRUE(number) << values[i]->objectName().toStdString() << " '"
                        << values[i]->text().toStdString() << "'";
    const auto [low, high] = SpanOf(kThirdChannel, i, seconds);
    EXPECT_GE(value, low) << values[i]->objectName().toStdString();
    EXPECT_LE(value, high) << values[i]->objectName().toStdString();
  }
  // The third channel's instrument: a temperature in degrees Celsius, its secondary
  // temperature, a temperature in kelvin, and the percent of range.
  const std::pair<VclComboBox*, QString> units[] = {
      {form->ComboBox3, QString::fromUtf8("\u2103  ")},
      {form->ComboBox31, QString::fromUtf8("\u2103  ")},
      {form->ComboBox32, "Kelvin "},
      {form->ComboBox33, "%"}};
  for (const auto& [box, text] : units)
    EXPECT_EQ(box->Text(), text) << box->objectName().toStdString();
}

TEST_P(SimLinkTest, ModbusTestShowsAWellFormedReply) {
  Pick(form->ComboBox7, 1);  // "MODBUS_RTU Mode"
  ASSERT_NO_FATAL_FAILURE(set(form->Button24));
  emptySystemFields();
  ASSERT_NO_FATAL_FAILURE(press(form->Button23));
  const int slave = sim::FactoryDefaults().system.slaveAddress;
  ASSERT_EQ(form->Edit18->text(), ThreeDigits(slave)) << "taken from the system query";

  ASSERT_NO_FATAL_FAILURE(press(form->Button4));
  const std::string reply = FromHex(memo());
  EXPECT_EQ(memo().size(), 3 * reply.size()) << "each byte as two hex digits and a blank";
  const std::size_t dataBytes = 2 * static_cast<std::size_t>(form->Edit20->text().toInt());
  ASSERT_GT(dataBytes, 0u);
  std::size_t unitAt = 0;
  if (serialLink()) {
    ASSERT_EQ(reply.size(), 1 + 2 + dataBytes + 2) << shown();
    const modbus::Crc16 crc =
        modbus::ComputeCrc16(std::string_view(reply).substr(0, reply.size() - 2));
    EXPECT_EQ(ByteAt(reply, reply.size() - 2), crc.hi);
    EXPECT_EQ(ByteAt(reply, reply.size() - 1), crc.lo);
  } else {
    ASSERT_EQ(reply.size(), 7 + 2 + dataBytes) << shown();
    EXPECT_EQ(reply.substr(0, 4), FromHex("00 01 00 00")) << "the transaction id 1 echoed";
    const auto restLength = static_cast<std::size_t>(ByteAt(reply, 4) << 8 | ByteAt(reply, 5));
    EXPECT_EQ(restLength, 3 + dataBytes) << "unit id, function, byte count and the data";
    unitAt = 6;
  }
  EXPECT_EQ(ByteAt(reply, unitAt), slave);
  EXPECT_EQ(ByteAt(reply, unitAt + 1), 0x03) << "read holding registers, no exception";
  EXPECT_EQ(static_cast<std::size_t>(ByteAt(reply, unitAt + 2)), dataBytes);
  // The first channel's first register pair is its loop current, a float of 4 to 20 mA.
  const float current = SingleAt(reply, unitAt + 3);
  EXPECT_GE(current, 4.0F);
  EXPECT_LE(current, 20.0F);
}

INSTANTIATE_TEST_SUITE_P(BothLinks, SimLinkTest,
                         ::testing::ValuesIn(LinksHere(Link::Serial, Link::Tcp)),
                         [](const ::testing::TestParamInfo<Link>& info) {
                           return info.param == Link::Serial ? std::string("Pty")
                                                             : std::string("Tcp");
                         });

}  // namespace
}  // namespace kv::test
