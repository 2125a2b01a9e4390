// The frames that write a configuration are the frames the window's "Set" buttons send for the
// same values: the window is filled from each value of a table, every "Set" is pressed, and the
// bytes that reach the serial port are compared with PlanApply's.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gateway/config_frames.h"
#include "gateway/setting_values.h"
#include "support/config_sample.h"
#include "support/form_fixture.h"
#include "support/hex_bytes.h"

namespace kv::test {
namespace {

// Converts byte by byte through Latin-1, so every byte 0 to 255 becomes one character of the same
// code. The spaced coefficients and the 0xFF command bytes of Extremes therefore reach the edits
// unchanged.
QString Text(const std::string& s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// Fills the window from a gw::ChannelConfig or gw::SystemConfig and presses the matching "Set"
// buttons. The form, serial and messages come from FormTest.
class ConfigFramesWindowTest : public FormTest {
 protected:
  // Sets the channel page for one channel of the value and presses its "Set" buttons in the
  // order an apply writes them.
  void pressChannel(int index, const gw::ChannelConfig& c) {
    TForm1& f = *form;
    f.ComboBox41->SetItemIndex(index);  // runs no channel switch: nothing else is sent
    // The enable flag is chosen as item 1 when true and item 0 when false.
    f.ComboBox6->SetItemIndex(*c.enable ? 1 : 0);
    f.ComboBox16->SetItemIndex(*c.readMode);
    f.ComboBox17->SetItemIndex(*c.instrumentType);
    // The preamble box counts from kFirstPreambleLength, so a length equal to it selects item 0
    // and each further step selects the next item.
    f.ComboBox34->SetItemIndex(*c.preambleLength - gw::kFirstPreambleLength);
    f.Edit1->setText(QString::number(*c.bufferClearTime));
    // Button10 sends one frame built from the five basic values set above. It is pressed before
    // the formats and coefficients, the order the comparison with PlanApply expects.
    f.Button10->click();

    // The five odd-numbered format boxes take dataFormats[0] to dataFormats[4] in this order.
    VclComboBox* formats[] = {f.FAMOUT1, f.FAMOUT3, f.FAMOUT5, f.FAMOUT7, f.FAMOUT9};
    for (std::size_t i = 0; i < 5; ++i) formats[i]->SetItemIndex(*c.dataFormats[i]);
    f.Button21->click();

    QLineEdit* coefficients[] = {f.XISHU1, f.XISHU2, f.XISHU3, f.XISHU4};
    // Coefficients are typed as their stored text, spaces included (" 2.5 " in Extremes), so the
    // comparison covers the exact characters and not a parsed number.
    for (std::size_t i = 0; i < 4; ++i) coefficients[i]->setText(Text(*c.coefficients[i]));
    f.Button15->click();

    // The parsing and read-command presses happen only for kCustomMeter. The frame count asserted
    // later needs PlanApply to plan those frames for the same channels.
    if (*c.instrumentType != gw::kCustomMeter) return;
    const gw::CustomMeterConfig& m = c.customMeter;
    // The address-bits box counts from kFirstAddressBits, just as the preamble box counts from its
    // first length.
    f.ComboBox15->SetItemIndex(*m.addressBits - gw::kFirstAddressBits);
    VclComboBox* commands[] = {f.RADCOM1, f.RADCOM3, f.RADCOM5, f.RADCOM7};
    QLineEdit* starts[] = {f.READADR1, f.READADR3, f.READADR5, f.READADR7};
    VclComboBox* lengths[] = {f.READLG1, f.READLG3, f.READLG5, f.READLG7};
    // Each of the four parsing rows sets its command, start address and data length before the
    // single Button12 press.
    for (std::size_t r = 0; r < 4; ++r) {
      commands[r]->SetItemIndex(*m.parsing[r].command);
      starts[r]->setText(QString::number(*m.parsing[r].startAddress));
      lengths[r]->SetItemIndex(*m.parsing[r].dataLength);
    }
    f.Button12->click();
    f.ComboBox28->SetItemIndex(*m.readCommands[0].enable ? 1 : 0);
    // The stored command bytes become the text the edit takes through gw::CommandBytesText. Each
    // command has its own enable box and its own "Set" button.
    f.Edit4->setText(Text(gw::CommandBytesText(*m.readCommands[0].bytes)));
    f.Button17->click();
    f.ComboBox29->SetItemIndex(*m.readCommands[1].enable ? 1 : 0);
    f.Edit5->setText(Text(gw::CommandBytesText(*m.readCommands[1].bytes)));
    f.Button18->click();
  }

  // System frames are pressed in this order: working mode, slave address, polling interval, then
  // RS-485. Rate and parity are both chosen before Button9, since one frame carries both.
  void pressSystem(const gw::SystemConfig& s) {
    TForm1& f = *form;
    f.ComboBox7->SetItemIndex(*s.workingMode);
    f.Button24->click();
    f.Edit14->setText(QString::number(*s.slaveAddress));
    f.Button29->click();
    f.Edit6->setText(QString::number(*s.pollingInterval));
    f.Button27->click();
    f.ComboBox8->SetItemIndex(*s.rs485BaudRate);
    f.ComboBox9->SetItemIndex(*s.rs485Parity);
    f.Button9->click();
  }
};

// The sample, and one with every list and number at its other end.
gw::GatewayConfig Extremes() {
  // Starts from the sample and overwrites the system values and every channel.
  gw::GatewayConfig config = SampleConfig();
  config.system = {.workingMode = 0,
                   .slaveAddress = gw::kMaxSlaveAddress,
                   .pollingInterval = 0,
                   .rs485BaudRate = 0,
                   .rs485Parity = 2};
  for (int c = 0; c < gw::kChannelCount; ++c) {
    gw::ChannelConfig& channel = config.channels[c];
    // Even channels take the custom meter, the longest preamble and the largest buffer clear time.
    // Odd channels take type 13, the shortest preamble and zero, so pressChannel runs both its
    // branches.
    channel.instrumentType = c % 2 == 0 ? gw::kCustomMeter : 13;
    channel.preambleLength = c % 2 == 0 ? gw::kLastPreambleLength : gw::kFirstPreambleLength;
    channel.bufferClearTime = c % 2 == 0 ? gw::kMaxThreeDigits : 0;
    channel.dataFormats = {1, 3, 3, 2, 2};
    channel.coefficients = {" 2.5 ", "-9.50", "0", "99999"};
    // Every channel's custom meter is reset first. Odd channels keep the default, and even
    // channels are filled below.
    channel.customMeter = {};
    if (c % 2 != 0) continue;
    gw::CustomMeterConfig& m = channel.customMeter;
    // Channel 0 takes the first address-bits value; the other even channels take the last.
    m.addressBits = c == 0 ? gw::kFirstAddressBits : gw::kLastAddressBits;
    // The parsing rows mix the largest start address with all-zero rows.
    m.parsing = {{{2, gw::kMaxStartAddress, 1}, {0, 0, 0}, {1, 10, 1}, {2, 1, 0}}};
    // The first read command is enabled and holds kMaxCommandBytes bytes of 0xFF. The second is
    // disabled and holds three bytes.
    m.readCommands = {
        {{true, std::string(gw::kMaxCommandBytes, '\xFF')}, {false, Bytes({0x00, 0x23, 0x2C})}}};
  }
  return config;
}

TEST_F(ConfigFramesWindowTest, SetButtonsSendThePlannedFrames) {
  const struct {
    const char* name;
    gw::GatewayConfig config;
  } cases[] = {{"sample", SampleConfig()}, {"other ends", Extremes()}};
  // The port is opened once. Writes are cleared per case so each case compares only its own
  // frames.
  openSerial();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serial.writes.clear();
    for (int channel = 0; channel < gw::kChannelCount; ++channel) {
      pressChannel(channel, c.config.channels[channel]);
    }
    pressSystem(c.config.system);
    // Any message box fails the case. The streamed front() is evaluated only when the assertion
    // fails, so an empty list is never read.
    ASSERT_TRUE(messages.entries.empty()) << messages.entries.front().text.toStdString();

    // An empty skipped list means every planned frame has a button that should have produced it.
    const gw::ApplyPlan plan = gw::PlanApply(c.config, gw::Rs485::Write);
    ASSERT_TRUE(plan.skipped.empty());
    std::vector<std::string> planned;
    for (const gw::SetFrame& frame : plan.frames) planned.push_back(frame.bytes);
    // Count first, then byte by byte in order. Hex gives readable differences, and Describe names
    // the step and channel of a mismatch.
    ASSERT_EQ(serial.writes.size(), planned.size());
    for (std::size_t i = 0; i < planned.size(); ++i) {
      EXPECT_EQ(Hex(serial.writes[i]), Hex(planned[i]))
          << gw::Describe(plan.frames[i].step, plan.frames[i].channel);
    }
  }
}

}  // namespace
}  // namespace kv::test
