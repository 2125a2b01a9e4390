// modbus and hart against the simulator on both links: the registers with the meaning their
// channel's formats give them, and the instrument behind a channel through transparent mode.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sstream>

#include "cli_process.h"
#include "gateway/channel_frames.h"
#include "gateway/system_frames.h"
#include "hart/hart_reply.h"
#include "sim/hart_instrument.h"

namespace kv::cli::test {
namespace {

class CliField : public CliOnLink {};

// The line of the table that begins with the register's number.
std::string RowOf(const std::string& out, const std::string& number) {
  // Returns the first line that begins with the number followed by a space, so "40001" does not
  // match a row for "400010".
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(number + " ", 0) == 0) return line;
  // A missing row gives a marker text, so the find checks fail and the marker shows up in their
  // messages.
  return "<no row " + number + ">";
}

TEST_P(CliField, ModbusShowsTheRegistersInTheFormatsOfTheirChannel) {
  // Mode 1 is set first, because the format setup below changes the gateway's configuration.
  ASSERT_EQ(sim.ask(gw::WorkingModeFrame(1)), "OK");
  // Channel 1's current in the second float order, its variables as they leave the factory.
  ASSERT_EQ(sim.ask(gw::DataFormatsFrame(0, {1, 0, 0, 0, 0})), "OK");
  const QString file = readInto("gw.json");
  ASSERT_EQ(sim.ask(gw::DataFormatsFrame(0, {0, 0, 0, 0, 0})), "OK");

  const struct {
    const char* name;
    QStringList options;
    std::string source;
    std::string currentFormat;
  } cases[] = {
      {"formats from the gateway",
       {},
       "from the gateway's channel queries",
       "IEEE 754 FF4 FF3 FF2 FF1"},
      {"formats from a file",
       {"--config", file},
       "from " + file.toStdString(),
       "IEEE 754 FF2 FF1 FF4 FF3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Four registers are 40001 to 40004. The current's float takes 40001 and 40002, so 40003 is
    // the first row of Variable_1.
    const CliRun run = RunCli(QStringList{"modbus", "--count", "4"} + c.options + link());
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    // The header names a unit and a transaction over TCP, and a slave over RTU.
    const std::string header = GetParam() == Link::Tcp
                                   ? "MODBUS TCP, unit 1, transaction 1: 4 registers from 40001"
                                   : "MODBUS RTU, slave 1: 4 registers from 40001";
    EXPECT_EQ(run.out.rfind(header, 0), 0u) << run.out;
    EXPECT_NE(run.out.find("formats and coefficients of channel 1 " + c.source), std::string::npos)
        << run.out;
    const std::string current = RowOf(run.out, "40001");
    EXPECT_NE(current.find("channel 1  Current     " + c.currentFormat), std::string::npos)
        << run.out;
    EXPECT_NE(RowOf(run.out, "40003").find("Variable_1"), std::string::npos) << run.out;
  }
}

TEST_P(CliField, HartGivesTheIdentityAndTheFourVariablesOfTheChosenChannel) {
  // The simulator's instrument at index 2 is the one on channel 3, which is asked below.
  const hart::HartIdentity expected = sim::InstrumentIdentity(2);
  const CliRun json = RunCli(QStringList{"hart", "--channel", "3", "--json"} + link());
  ASSERT_EQ(json.exitCode, 0) << Describe(json);
  QJsonParseError error;
  const QJsonObject root =
      QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error).object();
  // Checking the parse error reports non-JSON output with its text, instead of as a row of empty
  // fields.
  ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
  EXPECT_EQ(root["channel"].toInt(), 3);
  const QJsonObject identity = root["identity"].toObject();
  EXPECT_EQ(identity["manufacturerId"].toInt(), expected.manufacturerId);
  EXPECT_EQ(identity["deviceType"].toInt(), expected.deviceType);
  // The JSON integer is turned into decimal text so it can be compared with the text form of the
  // expected device id.
  EXPECT_EQ(std::to_string(identity["deviceId"].toInt()), hart::DeviceIdText(expected.deviceId));
  const QJsonArray variables = root["variables"].toArray();
  ASSERT_EQ(variables.size(), 4);
  // Each of the four variables needs a unit and a value whose text parses as a number.
  for (const QJsonValue& v : variables) {
    EXPECT_FALSE(v.toObject()["unit"].toString().isEmpty()) << json.out;
    bool number = false;
    v.toObject()["value"].toString().toDouble(&number);
    EXPECT_TRUE(number) << json.out;
  }
  EXPECT_EQ(root["command3"].toString(), "success");

  const CliRun text = RunCli(QStringList{"hart", "--channel", "3"} + link());
  ASSERT_EQ(text.exitCode, 0) << Describe(text);
  EXPECT_EQ(text.out.rfind("HART instrument on channel 3, through transparent mode\n", 0), 0u);
  EXPECT_NE(text.out.find("Device id            " + hart::DeviceIdText(expected.deviceId)),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("  QV  "), std::string::npos) << text.out;
}

// The field of a command's reply in the JSON, by its name.
QString FieldOf(const QJsonArray& commands, int command, const QString& name) {
  // Scans every reply with the given command number and returns the first field with that name; a
  // miss returns a marker text naming both.
  for (const QJsonValue& c : commands) {
    if (c["command"].toInt() != command) continue;
    for (const QJsonValue& f : c["fields"].toArray())
      if (f["name"].toString() == name) return f["value"].toString();
  }
  return "<no " + name + " in command " + QString::number(command) + ">";
}

TEST_P(CliField, HartAsksTheCommandsItIsToldAndPutsTheGatewaysModeBack) {
  ASSERT_EQ(sim.ask(gw::WorkingModeFrame(1)), "OK");
  const CliRun run =
      RunCli(QStringList{"hart", "--channel", "1", "--command", "13,15,48", "--json"} + link());
  ASSERT_EQ(run.exitCode, 0) << Describe(run);
  const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
  const QJsonArray commands = root["commands"].toArray();
  ASSERT_EQ(commands.size(), 3) << run.out;
  // The expected values are what the simulator's instrument on channel 1 holds.
  EXPECT_EQ(FieldOf(commands, 13, "Tag"), "PT-101");
  EXPECT_EQ(FieldOf(commands, 13, "Descriptor"), "INLET PRESSURE");
  EXPECT_EQ(FieldOf(commands, 15, "Upper range value"), "200");
  EXPECT_EQ(commands[2]["command"].toInt(), 48);
  EXPECT_EQ(commands[2]["response"].toString(), "success");
  EXPECT_EQ(root["workingMode"].toString(),
            "the gateway was in \"MODBUS_RTU Mode\", set to \"Transparent Mode\" and back");
  EXPECT_NE(sim.ask(gw::SystemQueryFrame()).find("MD:1"), std::string::npos);

  // The HART 5 instrument on channel 8 has no command 20: it answers, with an error.
  const CliRun refused = RunCli(QStringList{"hart", "--channel", "8", "--command", "20"} + link());
  // Exit 1, not 4: the instrument answered, but with an error code.
  EXPECT_EQ(refused.exitCode, 1) << Describe(refused);
  EXPECT_NE(refused.out.find("command 20: command not implemented"), std::string::npos)
      << refused.out;
  // The working mode is put back even when the instrument refuses the command.
  EXPECT_NE(sim.ask(gw::SystemQueryFrame()).find("MD:1"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Links, CliField,
                         ::testing::ValuesIn(kv::test::LinksHere(Link::Pty, Link::Tcp)), LinkName);

}  // namespace
}  // namespace kv::cli::test
