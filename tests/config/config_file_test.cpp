// The configuration file: what it looks like, the round trip, and every reason a load fails.
#include "config/config_file.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <optional>

#include "gateway/config_compare.h"
#include "support/config_sample.h"
#include "support/qt_print.h"

namespace kv::config {
namespace {

using V = QJsonValue;

// The fixed sample used by every round trip: the shared gateway settings plus a read time in UTC
// and a link text. The read time has whole seconds, because the file keeps nothing finer.
ConfigFile SampleFile() {
  ConfigFile file;
  file.gateway = test::SampleConfig();
  file.readAt = QDateTime(QDate(2024, 5, 1), QTime(10, 20, 30), Qt::UTC);
  file.link = QStringLiteral("tcp 127.0.0.1:7000");
  return file;
}

// The sample with an instrument section on channel 1, a partial one on channel 5 and an empty
// one on channel 8.
ConfigFile WithInstruments() {
  ConfigFile file = SampleFile();
  // Channel 1 gets the full sample instrument. Channel 5 gets only a tag and the unit code 39,
  // which the writer puts as a number. Channel 8 gets a section with nothing set. Together they
  // cover a full, a partial and an empty section.
  file.instruments[0] = test::SampleInstrument();
  file.instruments[4].emplace().tag = "TT-105";
  file.instruments[4]->pvUnits = 39;  // "other"
  file.instruments[7].emplace();
  return file;
}

QJsonObject Json(const ConfigFile& file) {
  // The written bytes parsed back as plain JSON, so tests can look at names and values without
  // going through the loader.
  return QJsonDocument::fromJson(WriteConfigFile(file)).object();
}

// The value at a path of names and list positions ("channels.2.dataFormats.current") replaced,
// or removed when `value` is empty.
QJsonValue With(const QJsonValue& node, QStringList path, const std::optional<QJsonValue>& value) {
  // The first name picks either a list position or an object key, and the rest of the path is
  // applied to that child. Qt JSON values are copies, so each level stores the edited child back
  // and returns the rebuilt node. For example, "channels.2.dataFormats.current" goes key, position
  // 2, key, key.
  const QString head = path.takeFirst();
  if (node.isArray()) {
    QJsonArray entries = node.toArray();
    // A name that is not a number reads as position 0 here.
    const int i = head.toInt();
    if (path.isEmpty() && !value) {
      entries.removeAt(i);
    } else {
      entries[i] = path.isEmpty() ? *value : With(entries[i], path, value);
    }
    return entries;
  }
  QJsonObject object = node.toObject();
  // At the last step an empty value removes the key instead of writing null. This is what produces
  // the loader's "missing" messages, as opposed to its null messages.
  if (path.isEmpty() && !value) {
    object.remove(head);
  } else {
    object[head] = path.isEmpty() ? *value : With(object.value(head), path, value);
  }
  return object;
}

// The whole file text with one setting replaced or removed. The default file is the sample. The
// path is split on dots, so it cannot name a key that contains a dot.
QByteArray Edited(const QString& path, const std::optional<QJsonValue>& value,
                  const ConfigFile& file = SampleFile()) {
  const QJsonValue edited = With(Json(file), path.split('.'), value);
  return QJsonDocument(edited.toObject()).toJson();
}

// The data formats a variable may take, as a load error lists them.
const QString kFormats =
    "\"0 IEE754 (FF4 FF3 FF2 FF1)\", \"1 IEE754 (FF2 FF1 FF4 FF3)\", \"2 Uint32 (FF4 FF3 FF2 "
    "FF1)\", "
    "\"3 Uint32 (FF2 FF1 FF4 FF3)\"";

// The sample as the first version of the file wrote it: each data format as its index.
QJsonObject FirstVersion() {
  // Rebuilds the version 1 form from what the current writer produces. Each data format text found
  // in this list is replaced by its position, so "1 IEE754 (FF2 FF1 FF4 FF3)" becomes 1. A text
  // not in the list stays as it is.
  const QStringList formats = {"0 IEE754 (FF4 FF3 FF2 FF1)", "1 IEE754 (FF2 FF1 FF4 FF3)",
                               "2 Uint32 (FF4 FF3 FF2 FF1)", "3 Uint32 (FF2 FF1 FF4 FF3)"};
  QJsonObject root = Json(SampleFile());
  // Only the version number and the data formats change; everything else stays as the current
  // writer puts it.
  root["version"] = 1;
  QJsonArray channels = root["channels"].toArray();
  for (qsizetype c = 0; c < channels.size(); ++c) {
    QJsonObject channel = channels[c].toObject();
    QJsonObject inWords = channel["dataFormats"].toObject();
    for (const QString& name : inWords.keys()) {
      const qsizetype index = formats.indexOf(inWords[name].toString());
      if (index >= 0) inWords[name] = static_cast<int>(index);
    }
    channel["dataFormats"] = inWords;
    // The edited channel and the edited list must be stored back into their parents, because the
    // objects taken out of them are copies.
    channels[c] = channel;
  }
  root["channels"] = channels;
  return root;
}

// Checks a load against what was written. If the gateway parts differ, CompareConfigs lists each
// differing setting under the labels "loaded" and "written", so the failure names it. Version,
// read time, link and instrument sections are then compared one by one, so a failure also points
// at the field.
void ExpectSame(const ConfigFile& loaded, const ConfigFile& written) {
  std::string lines;
  for (const auto& d : gw::CompareConfigs(loaded.gateway, written.gateway, "loaded", "written")) {
    lines += d.text + "\n";
  }
  EXPECT_TRUE(loaded == written) << lines;
  EXPECT_EQ(loaded.gateway.version, written.gateway.version);
  EXPECT_EQ(loaded.readAt, written.readAt);
  EXPECT_EQ(loaded.link, written.link);
  EXPECT_TRUE(loaded.instruments == written.instruments);
}

TEST(ConfigFile, ShowsTheGatewaysNamesAndValues) {
  // Choices are written by their list text, such as "MODBUS_RTU Mode" and "Odd", and numbers by
  // their value. The read time is written in UTC with a Z and no fraction.
  const QJsonObject json = Json(SampleFile());
  EXPECT_EQ(json["format"], "kv730r-gateway");
  EXPECT_EQ(json["version"], 3);
  EXPECT_EQ(json["readAt"], "2024-05-01T10:20:30Z");
  EXPECT_EQ(json["link"], "tcp 127.0.0.1:7000");
  EXPECT_EQ(json["gatewayVersion"], "KV730-R 1.0");
  const QJsonObject system = json["system"].toObject();
  EXPECT_EQ(system["workingMode"], "MODBUS_RTU Mode");
  EXPECT_EQ(system["slaveAddress"], 17);
  EXPECT_EQ(system["pollingInterval"], 50);
  EXPECT_EQ(system["rs485BaudRate"], 19200);
  EXPECT_EQ(system["rs485Parity"], "Odd");

  const QJsonArray channels = json["channels"].toArray();
  // Exactly eight channel objects, one for each channel the file describes.
  ASSERT_EQ(channels.size(), 8);
  const QJsonObject second = channels[1].toObject();
  EXPECT_EQ(second["enable"], false);
  EXPECT_EQ(second["readMode"], "first");
  EXPECT_EQ(second["instrumentType"], "2)KROHEN_HIFC070");
  EXPECT_EQ(second["preambleLength"], 9);
  EXPECT_EQ(second["bufferClearTime"], 15);
  // A data format by the list item's words, not its index.
  EXPECT_EQ(second["dataFormats"].toObject()["current"], "1 IEE754 (FF2 FF1 FF4 FF3)");
  EXPECT_EQ(second["dataFormats"].toObject()["variable4"], "1 IEE754 (FF2 FF1 FF4 FF3)");
  // Coefficients stay texts, so written digits such as "2.500" are kept exactly.
  EXPECT_EQ(second["coefficients"].toObject()["variable2"], "2.500");
  // This channel is not of the custom instrument type, so its custom meter settings are written as
  // null.
  EXPECT_EQ(second["customMeter"], QJsonValue(QJsonValue::Null));

  const QJsonObject custom =
      channels[test::kSampleCustomChannel].toObject()["customMeter"].toObject();
  EXPECT_EQ(custom["addressBits"], 8);
  const QJsonObject row = custom["parsing"].toObject()["variable3"].toObject();
  EXPECT_EQ(row["command"], "2 Command 2");
  EXPECT_EQ(row["startAddress"], 3);
  EXPECT_EQ(row["dataLength"], "8 byte");
  EXPECT_EQ(custom["readCommand1"].toObject()["enable"], true);
  // Read command bytes use the blank-separated hex groups, with no closing blank.
  EXPECT_EQ(custom["readCommand1"].toObject()["bytes"], "01 03 00");
  EXPECT_EQ(custom["readCommand2"].toObject()["bytes"], "21 02 00 01");
}

TEST(ConfigFile, UnknownIsNull) {
  // An unknown setting, an empty optional, is written as null at any depth, while its neighbours
  // keep their values. The default ConfigFile shows the same thing for every top-level text, every
  // choice and every custom meter section.
  ConfigFile file = SampleFile();
  file.gateway.system.slaveAddress.reset();
  file.gateway.channels[0].coefficients[3].reset();
  file.gateway.channels[2].customMeter.parsing[1].command.reset();
  const QJsonObject json = Json(file);
  const QJsonValue null(QJsonValue::Null);
  EXPECT_EQ(json["system"].toObject()["slaveAddress"], null);
  const QJsonArray channels = json["channels"].toArray();
  EXPECT_EQ(channels[0].toObject()["coefficients"].toObject()["variable4"], null);
  const QJsonObject custom = channels[2].toObject()["customMeter"].toObject();
  EXPECT_EQ(custom["parsing"].toObject()["variable2"].toObject()["command"], null);
  EXPECT_EQ(custom["parsing"].toObject()["variable2"].toObject()["startAddress"], 7);

  const QJsonObject nothing = Json(ConfigFile{});
  for (const char* key : {"readAt", "link", "gatewayVersion"}) EXPECT_EQ(nothing[key], null) << key;
  EXPECT_EQ(nothing["system"].toObject()["workingMode"], null);
  EXPECT_EQ(nothing["channels"].toArray()[7].toObject()["customMeter"], null);
}

TEST(ConfigFile, LoadsWhatItWrote) {
  ConfigFile partly = SampleFile();
  partly.gateway.version.reset();
  partly.gateway.system.rs485Parity.reset();
  partly.gateway.channels[5].instrumentType.reset();
  partly.gateway.channels[5].customMeter.addressBits = 3;  // the type is unknown: it may apply
  // An empty read command must come back unchanged, and so must coefficient texts with blanks, a
  // minus sign or a bare trailing point.
  partly.gateway.channels[2].customMeter.readCommands[1] = {};
  partly.gateway.channels[2].coefficients = {" 2.5 ", "-1", "12345", "0."};
  partly.link.clear();

  ConfigFile fourteen = SampleFile();
  // Fourteen bytes is the most a read command takes. The error table shows fifteen being refused.
  fourteen.gateway.channels[2].customMeter.readCommands[0].bytes = std::string(14, '\xA5');

  const struct {
    const char* name;
    ConfigFile file;
  } cases[] = {{"every setting known", SampleFile()},
               {"some settings unknown", partly},
               {"nothing known", ConfigFile{}},
               {"a read command of fourteen bytes", fourteen},
               {"instrument sections", WithInstruments()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadResult loaded = LoadConfigFile(WriteConfigFile(c.file));
    // On success the error text must be empty as well, not just the file present.
    ASSERT_TRUE(loaded.file.has_value()) << loaded.error.toStdString();
    EXPECT_EQ(loaded.error, QString());
    ExpectSame(*loaded.file, c.file);
  }
}

// Files written before the data formats were words load as they always did, and are written anew
// in words.
TEST(ConfigFile, AFileOfTheFirstVersionWithDataFormatsAsNumbersStillLoads) {
  const QJsonObject first = FirstVersion();
  // Guards the fixture itself. If the conversion had not turned the text into its position, this
  // test would only be loading a current file.
  ASSERT_EQ(first["channels"][1]["dataFormats"]["variable4"], 1);
  const LoadResult loaded = LoadConfigFile(QJsonDocument(first).toJson());
  ASSERT_TRUE(loaded.file.has_value()) << loaded.error.toStdString();
  ExpectSame(*loaded.file, SampleFile());
  // Loading a version 1 file and writing it again gives the data format in words.
  EXPECT_EQ(Json(*loaded.file)["channels"][1]["dataFormats"]["variable4"],
            "1 IEE754 (FF2 FF1 FF4 FF3)");

  // In version 1 only a position 0..3 is accepted. A position that is too large, a fraction and
  // even the current word form are all refused with the same range message.
  const struct {
    QJsonValue format;
    QString message;
  } cases[] = {
      {4, "4 is not one of 0..3"},
      {1.5, "1.5 is not one of 0..3"},
      {"1 IEE754 (FF2 FF1 FF4 FF3)", "\"1 IEE754 (FF2 FF1 FF4 FF3)\" is not one of 0..3"},
  };
  for (const auto& c : cases) {
    const QJsonValue edited = With(first, {"channels", "5", "dataFormats", "variable3"}, c.format);
    const LoadResult bad = LoadConfigFile(QJsonDocument(edited.toObject()).toJson());
    EXPECT_FALSE(bad.file.has_value());
    // The message counts channels from 1 and uses the setting's display name, then gives the path
    // counted from 0 in parentheses. So channel position 5 is "channel 6".
    EXPECT_EQ(bad.error,
              "channel 6, Format Variable 3 (channels[5].dataFormats.variable3): " + c.message);
  }
  // The current takes the first two formats only, in either version.
  const QJsonValue current = With(first, {"channels", "0", "dataFormats", "current"}, 2);
  EXPECT_EQ(LoadConfigFile(QJsonDocument(current.toObject()).toJson()).error,
            "channel 1, Format Current (channels[0].dataFormats.current): 2 is not one of 0..1");
}

TEST(ConfigFile, ReadAtIsKeptToTheSecondInAnyZone) {
  // The time carries milliseconds and a +02:00 offset. The loader keeps the same instant cut to
  // whole seconds, so 12:20:30.750+02:00 becomes 10:20:30 UTC and is written back with a Z.
  const LoadResult loaded = LoadConfigFile(Edited("readAt", "2024-05-01T12:20:30.750+02:00"));
  ASSERT_TRUE(loaded.file.has_value()) << loaded.error.toStdString();
  EXPECT_EQ(loaded.file->readAt, SampleFile().readAt);
  EXPECT_EQ(Json(*loaded.file)["readAt"], "2024-05-01T10:20:30Z");
}

TEST(ConfigFile, SavesAndReadsThroughAPath) {
  // The temporary directory is removed together with its files when the test ends.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("gateway.json");
  // An empty text from SaveConfigFile means the file was written.
  EXPECT_EQ(SaveConfigFile(path, SampleFile()), QString());
  const LoadResult read = ReadConfigFile(path);
  ASSERT_TRUE(read.file.has_value()) << read.error.toStdString();
  ExpectSame(*read.file, SampleFile());

  const QString missing = dir.filePath("none.json");
  const LoadResult none = ReadConfigFile(missing);
  EXPECT_FALSE(none.file.has_value());
  // Only the start of the message is fixed here: the word, then the path. The reason that follows
  // is not checked.
  EXPECT_TRUE(none.error.startsWith("cannot read " + missing + ": ")) << none.error.toStdString();
  // Folders that do not exist, so the write has to fail.
  const QString unwritable = dir.filePath("no/such/dir/gateway.json");
  EXPECT_TRUE(
      SaveConfigFile(unwritable, SampleFile()).startsWith("cannot write " + unwritable + ": "));
}

// Each case is a whole file text that must be refused with exactly the given message and no file.
// Most cases are the sample with one setting edited, so that setting alone is at fault.
TEST(ConfigFile, EveryLoadErrorNamesTheSettingAndWhatIsWrong) {
  // An empty optional: Edited then removes the setting instead of setting it to null.
  const std::optional<QJsonValue> removed;
  const V null(V::Null);
  // The channel list one entry short, which trips the count check.
  QJsonArray seven = Json(SampleFile())["channels"].toArray();
  seven.removeLast();
  // Fifteen groups, one more than a read command takes.
  const QString fifteen = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E";
  // Extra text after a valid document is reported at the document's length, the offset where the
  // extra byte starts.
  const QByteArray whole = WriteConfigFile(SampleFile());
  // A known setting's message gives its display name with the path in parentheses. A name the
  // loader does not know gets the bare path and "no such setting". Whole numbers are checked
  // before ranges: "17" and 17.5 fail the whole-number check, while 1e10 fails the range and is
  // printed in full. A version given as the text "2" gets the range message instead.
  const struct {
    QByteArray json;
    QString message;
  } cases[] = {
      {"", "not JSON: illegal value at offset 0"},
      {"{\"format\": ", "not JSON: unterminated object at offset 11"},
      {whole + "x",
       "not JSON: garbage at the end of the document at offset " + QString::number(whole.size())},
      {"[1, 2]", "not a JSON object"},
      {Edited("format", removed), "format: missing, this is no \"kv730r-gateway\" file"},
      {Edited("format", "kv730r-config"), "format: \"kv730r-config\" is not \"kv730r-gateway\""},
      {Edited("format", null), "format: null is not \"kv730r-gateway\""},
      {Edited("version", removed), "version: missing"},
      {Edited("version", 4), "version: 4 is not one of 1..3, the versions this program reads"},
      {Edited("version", 0), "version: 0 is not one of 1..3, the versions this program reads"},
      {Edited("version", "2"),
       "version: \"2\" is not one of 1..3, the versions this program reads"},
      {Edited("readAt", "yesterday"),
       "readAt: \"yesterday\" is not a date and time like \"2024-05-01T10:20:30Z\""},
      {Edited("readAt", removed), "readAt: missing (null stands for unknown)"},
      {Edited("link", 7000), "link: 7000 is not a text or null"},
      {Edited("gatewayVersion", true), "gatewayVersion: true is not a text or null"},
      {Edited("comment", "read on site"), "comment: no such setting"},
      {Edited("system", removed), "system: missing (null stands for unknown)"},
      {Edited("system", null), "system: null is not an object"},
      {Edited("system.workingMode", "RTU"),
       "Working Mode (system.workingMode): \"RTU\" is not one of \"Transparent Mode\", "
       "\"MODBUS_RTU Mode\""},
      {Edited("system.workingMode", 1),
       "Working Mode (system.workingMode): 1 is not one of \"Transparent Mode\", \"MODBUS_RTU "
       "Mode\""},
      {Edited("system.slaveAddress", 0),
       "MODBUS Slave Address (system.slaveAddress): 0 is not one of 1..247"},
      {Edited("system.slaveAddress", 248),
       "MODBUS Slave Address (system.slaveAddress): 248 is not one of 1..247"},
      {Edited("system.slaveAddress", "17"),
       "MODBUS Slave Address (system.slaveAddress): \"17\" is not a whole number"},
      {Edited("system.slaveAddress", 17.5),
       "MODBUS Slave Address (system.slaveAddress): 17.5 is not a whole number"},
      {Edited("system.slaveAddress", 1e10),
       "MODBUS Slave Address (system.slaveAddress): 10000000000 is not one of 1..247"},
      {Edited("system.slaveAddress", -0.5),
       "MODBUS Slave Address (system.slaveAddress): -0.5 is not a whole number"},
      {Edited("system.pollingInterval", 1000),
       "Meter Polling Interval (x10 ms) (system.pollingInterval): 1000 is not one of 0..999"},
      {Edited("system.pollingInterval", -1),
       "Meter Polling Interval (x10 ms) (system.pollingInterval): -1 is not one of 0..999"},
      {Edited("system.rs485BaudRate", 115200),
       "RS485 Baud Rate (system.rs485BaudRate): 115200 is not one of 1200, 2400, 4800, 9600, "
       "19200, 38400, 57600"},
      {Edited("system.rs485BaudRate", "19200"),
       "RS485 Baud Rate (system.rs485BaudRate): \"19200\" is not one of 1200, 2400, 4800, 9600, "
       "19200, 38400, 57600"},
      {Edited("system.rs485Parity", "odd"),
       "RS485 Parity (system.rs485Parity): \"odd\" is not one of \"None\", \"Odd\", \"Even\""},
      {Edited("system.slaveAdress", 17), "system.slaveAdress: no such setting"},
      {Edited("channels", "all"), "channels: \"all\" is not a list"},
      {Edited("channels", seven), "channels: 7 entries, not 8"},
      {Edited("channels.3", 5), "channel 4 (channels[3]): 5 is not an object"},
      {Edited("channels.0.enable", "yes"),
       "channel 1, Enable (channels[0].enable): \"yes\" is not true or false"},
      {Edited("channels.0.enable", removed),
       "channel 1, Enable (channels[0].enable): missing (null stands for unknown)"},
      {Edited("channels.0.readMode", "First"),
       "channel 1, Read Mode (channels[0].readMode): \"First\" is not one of \"Second\", "
       "\"first\""},
      {Edited("channels.0.preambleLength", 3),
       "channel 1, Preamble Length (channels[0].preambleLength): 3 is not one of 4..9"},
      {Edited("channels.0.bufferClearTime", 1000),
       "channel 1, Buffer Clear Time (s) (channels[0].bufferClearTime): 1000 is not one of 0..999"},
      {Edited("channels.3.dataFormats.variable2", 7),
       "channel 4, Format Variable 2 (channels[3].dataFormats.variable2): 7 is not one of " +
           kFormats},
      {Edited("channels.3.dataFormats.variable2", "IEEE754 FF2 FF1 FF4 FF3"),
       "channel 4, Format Variable 2 (channels[3].dataFormats.variable2): \"IEEE754 FF2 FF1 FF4 "
       "FF3\" is not one of " +
           kFormats},
      {Edited("channels.3.dataFormats.current", 2),
       "channel 4, Format Current (channels[3].dataFormats.current): 2 is not one of "
       "\"0 IEE754 (FF4 FF3 FF2 FF1)\", \"1 IEE754 (FF2 FF1 FF4 FF3)\""},
      {Edited("channels.3.dataFormats.current", "2 Uint32 (FF4 FF3 FF2 FF1)"),
       "channel 4, Format Current (channels[3].dataFormats.current): \"2 Uint32 (FF4 FF3 FF2 "
       "FF1)\" is not one of \"0 IEE754 (FF4 FF3 FF2 FF1)\", \"1 IEE754 (FF2 FF1 FF4 FF3)\""},
      {Edited("channels.0.dataFormats.variable4", removed),
       "channel 1, Format Variable 4 (channels[0].dataFormats.variable4): missing (null stands for "
       "unknown)"},
      {Edited("channels.0.dataFormats", null),
       "channel 1, Format (channels[0].dataFormats): null is not an object"},
      {Edited("channels.0.dataFormats.voltage", 0),
       "channels[0].dataFormats.voltage: no such setting"},
      {Edited("channels.0.coefficients.variable1", "1.0000"),
       "channel 1, Coefficient Variable 1 (channels[0].coefficients.variable1): \"1.0000\" is not "
       "a number of at most five characters"},
      {Edited("channels.0.coefficients.variable1", "1e3"),
       "channel 1, Coefficient Variable 1 (channels[0].coefficients.variable1): \"1e3\" is not a "
       "number of at most five characters"},
      {Edited("channels.0.coefficients.variable1", 1),
       "channel 1, Coefficient Variable 1 (channels[0].coefficients.variable1): 1 is not a text "
       "like \"1.000\""},
      {Edited("channels.0.customMeter", Json(SampleFile())["channels"][2]["customMeter"]),
       "channel 1, Custom Meter (channels[0].customMeter): only the instrument type "
       "\"0)Custom_Meter\" has these settings, "
       "this channel's is \"1)Currency_Meter\""},
      {Edited("channels.2.customMeter", 5),
       "channel 3, Custom Meter (channels[2].customMeter): 5 is not an object or null"},
      {Edited("channels.2.customMeter.addressBits", 10),
       "channel 3, Address Bits (channels[2].customMeter.addressBits): 10 is not one of 3..9"},
      {Edited("channels.2.customMeter.parsing.variable1.command", "1 command 1"),
       "channel 3, Parsing Variable 1 Command (channels[2].customMeter.parsing.variable1.command): "
       "\"1 command 1\" is not one of "
       "\"0 Not analytic\", \"1 Command 1\", \"2 Command 2\""},
      {Edited("channels.2.customMeter.parsing.variable2.startAddress", 100),
       "channel 3, Parsing Variable 2 Start Address "
       "(channels[2].customMeter.parsing.variable2.startAddress): 100 is not one of 0..99"},
      {Edited("channels.2.customMeter.parsing.variable3.dataLength", 4),
       "channel 3, Parsing Variable 3 Data Length "
       "(channels[2].customMeter.parsing.variable3.dataLength): 4 is not one of \"4 byte\", \"8 "
       "byte\""},
      {Edited("channels.2.customMeter.parsing.variable5", null),
       "channels[2].customMeter.parsing.variable5: no such setting"},
      {Edited("channels.2.customMeter.readCommand1.bytes", "01 3 00"),
       "channel 3, Read Meter Command 1 Bytes (channels[2].customMeter.readCommand1.bytes): \"01 3 "
       "00\" is not hex bytes like \"01 03 "
       "00\""},
      {Edited("channels.2.customMeter.readCommand1.bytes", "01 03 00 "),
       "channel 3, Read Meter Command 1 Bytes (channels[2].customMeter.readCommand1.bytes): \"01 "
       "03 00 \" is not hex bytes like \"01 03 "
       "00\""},
      {Edited("channels.2.customMeter.readCommand1.bytes", fifteen),
       "channel 3, Read Meter Command 1 Bytes (channels[2].customMeter.readCommand1.bytes): 15 "
       "bytes, more than a read command's 14"},
      {Edited("channels.2.customMeter.readCommand1.bytes", 10),
       "channel 3, Read Meter Command 1 Bytes (channels[2].customMeter.readCommand1.bytes): 10 is "
       "not a text like \"01 03 00\""},
      {Edited("channels.2.customMeter.readCommand2.enable", 1),
       "channel 3, Read Meter Command 2 Enable (channels[2].customMeter.readCommand2.enable): 1 is "
       "not true or false"},
      {Edited("channels.2.customMeter.readCommand2", removed),
       "channel 3, Read Meter Command 2 (channels[2].customMeter.readCommand2): missing (null "
       "stands for unknown)"},
  };
  for (const auto& c : cases) {
    // The expected message serves as the trace label, since the cases have no names.
    SCOPED_TRACE(c.message.toStdString());
    const LoadResult loaded = LoadConfigFile(c.json);
    EXPECT_EQ(loaded.error, c.message);
    // A refused load returns no file at all, not a partly filled one.
    EXPECT_FALSE(loaded.file.has_value());
  }
}

TEST(ConfigFile, AnInstrumentSectionStandsInItsChannelWithTheUnitsByName) {
  // An instrument section is written inside its own channel object. The unit appears as its table
  // name where there is one, and the range as a two-number list.
  const QJsonArray channels = Json(WithInstruments())["channels"].toArray();
  const QJsonObject first = channels[0]["instrument"].toObject();
  EXPECT_EQ(first["tag"], "pt-101");
  // Text fields keep their blanks and their case as set, such as a lower-case tag and a padded
  // descriptor.
  EXPECT_EQ(first["descriptor"], "FEED PRESSURE   ");
  EXPECT_EQ(first["longTag"], "PT-101 Zulauf, Pumpe 1 (Ø 50)");
  EXPECT_EQ(first["finalAssembly"], 12345);
  EXPECT_EQ(first["units"], "bar");
  EXPECT_EQ(first["range"], (QJsonArray{0, 16}));
  EXPECT_EQ(first["damping"], 0.1);  // the single's shortest text, not 0.100000001
  // A unit the table lacks by its code; a field not set is left out, and so is a section.
  const QJsonObject fifth = channels[4]["instrument"].toObject();
  EXPECT_EQ(fifth["units"], 39);
  EXPECT_EQ(fifth.keys(), (QStringList{"tag", "units"}));
  // A section with nothing set is still written, as an empty object.
  EXPECT_EQ(channels[7]["instrument"], QJsonObject());
  EXPECT_FALSE(channels[1].toObject().contains("instrument"));
}

TEST(ConfigFile, AnInstrumentSectionTakesUnitCodesAndNullForAFieldLeftOut) {
  // The loader also takes a unit given as a code, a range whose first number is above its second,
  // trailing blanks in a tag, and null for a field left out.
  const QJsonObject typed{{"tag", "ft-7  "},
                          {"units", 7},
                          {"range", QJsonArray{16, -1.5}},
                          {"damping", 0},
                          {"message", V(V::Null)}};
  const LoadResult loaded = LoadConfigFile(Edited("channels.2.instrument", typed));
  ASSERT_TRUE(loaded.file) << loaded.error.toStdString();
  jobs::InstrumentSettings expected;
  expected.tag = "ft-7  ";
  expected.pvUnits = 7;
  expected.range = jobs::PvRange{16, -1.5};
  expected.damping = 0;
  EXPECT_TRUE(loaded.file->instruments[2] == expected);
  // A null section loads as no section at all.
  const LoadResult none = LoadConfigFile(Edited("channels.2.instrument", V(V::Null)));
  ASSERT_TRUE(none.file) << none.error.toStdString();
  EXPECT_FALSE(none.file->instruments[2]);
}

// Files written before the instrument sections load as they always did.
TEST(ConfigFile, AFileOfVersionTwoLoadsWithoutInstrumentSectionsAndRefusesOne) {
  // A version 2 file without sections loads as the sample. If it holds a section, the load is
  // refused, naming the first channel that has one.
  const LoadResult loaded = LoadConfigFile(Edited("version", 2));
  ASSERT_TRUE(loaded.file) << loaded.error.toStdString();
  ExpectSame(*loaded.file, SampleFile());
  const LoadResult refused = LoadConfigFile(
      QJsonDocument(With(Json(WithInstruments()), {"version"}, 2).toObject()).toJson());
  EXPECT_EQ(refused.error,
            "channel 1, Instrument (channels[0].instrument): instrument sections came with "
            "version 3; this file is of version 2");
}

TEST(ConfigFile, EveryInstrumentFieldAtFaultIsNamed) {
  // Edits one field of channel 1's section in the file that carries instrument sections.
  const auto edited = [](const QString& field, const std::optional<QJsonValue>& value) {
    return Edited("channels.0.instrument." + field, value, WithInstruments());
  };
  // The common end of the messages for fields that take the packed character set.
  const QString packed =
      "which packed ASCII has not (capitals, digits, blanks and "
      "!\"#$%&'()*+,-./:;<=>?@[\\]^_)";
  // Lengths are counted in characters: 8 for the tag, 16 for the descriptor and 32 for the long
  // tag. The long tag takes Latin-1, so "Ø" passes there but "€" does not, while the message field
  // refuses "Ø". The range must be two numbers with different ends, and 1e39 is refused as well.
  // The final assembly number must lie within 0..16777215.
  const struct {
    QByteArray json;
    QString message;
  } cases[] = {
      {Edited("channels.0.instrument", 5),
       "channel 1, Instrument (channels[0].instrument): 5 is not an object or null"},
      {edited("tag", "PT-101-AB"),
       "channel 1, Instrument Tag (channels[0].instrument.tag): \"PT-101-AB\" has 9 characters, "
       "more than the 8 the instrument keeps"},
      {edited("tag", "PT~101"),
       "channel 1, Instrument Tag (channels[0].instrument.tag): \"PT~101\" holds \"~\", " + packed},
      {edited("tag", 101),
       "channel 1, Instrument Tag (channels[0].instrument.tag): 101 is not a text"},
      {edited("descriptor", "FEED PRESSURE P-1"),
       "channel 1, Instrument Descriptor (channels[0].instrument.descriptor): \"FEED PRESSURE "
       "P-1\" has 17 characters, more than the 16 the instrument keeps"},
      {edited("message", "Pumpe 1, Zulauf Ø 50"),
       "channel 1, Instrument Message (channels[0].instrument.message): \"Pumpe 1, Zulauf Ø 50\" "
       "holds \"Ø\", " +
           packed},
      {edited("longTag", QString(33, 'x')),
       "channel 1, Instrument Long Tag (channels[0].instrument.longTag): \"" + QString(33, 'x') +
           "\" has 33 characters, more than the 32 the instrument keeps"},
      {edited("longTag", "PT-101 5 €"),
       "channel 1, Instrument Long Tag (channels[0].instrument.longTag): \"PT-101 5 €\" holds "
       "\"€\", which ISO Latin-1 text has not"},
      {edited("finalAssembly", 16777216),
       "channel 1, Instrument Final Assembly Number (channels[0].instrument.finalAssembly): "
       "16777216 is not one of 0..16777215"},
      {edited("finalAssembly", -1),
       "channel 1, Instrument Final Assembly Number (channels[0].instrument.finalAssembly): -1 is "
       "not one of 0..16777215"},
      {edited("finalAssembly", "12345"),
       "channel 1, Instrument Final Assembly Number (channels[0].instrument.finalAssembly): "
       "\"12345\" is not a whole number"},
      {edited("units", "bars"),
       "channel 1, Instrument PV Units (channels[0].instrument.units): \"bars\" is neither a unit "
       "of the HART unit table, such as \"bar\", \"KPa\" or \"%\", nor a unit code 0..255"},
      {edited("units", 256),
       "channel 1, Instrument PV Units (channels[0].instrument.units): 256 is neither a unit of "
       "the HART unit table, such as \"bar\", \"KPa\" or \"%\", nor a unit code 0..255"},
      {edited("range", QJsonArray{0}),
       "channel 1, Instrument Range (channels[0].instrument.range): a list is not two numbers, "
       "[lower, upper], the PV at 4 and 20 mA"},
      {edited("range", QJsonArray{0, "16"}),
       "channel 1, Instrument Range (channels[0].instrument.range): a list is not two numbers, "
       "[lower, upper], the PV at 4 and 20 mA"},
      {edited("range", QJsonArray{0, 1e39}),
       "channel 1, Instrument Range (channels[0].instrument.range): a list is not two numbers, "
       "[lower, upper], the PV at 4 and 20 mA"},
      {edited("range", 16),
       "channel 1, Instrument Range (channels[0].instrument.range): 16 is not two numbers, "
       "[lower, upper], the PV at 4 and 20 mA"},
      {edited("range", QJsonArray{5, 5}),
       "channel 1, Instrument Range (channels[0].instrument.range): [5, 5] has no span"},
      {edited("damping", -0.5),
       "channel 1, Instrument Damping (s) (channels[0].instrument.damping): -0.5 is not a time in "
       "seconds, 0 or more"},
      {edited("damping", "0.5"),
       "channel 1, Instrument Damping (s) (channels[0].instrument.damping): \"0.5\" is not a time "
       "in seconds, 0 or more"},
      {edited("serialNumber", 310101), "channels[0].instrument.serialNumber: no such setting"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    const LoadResult loaded = LoadConfigFile(c.json);
    // As in the other tables, the refusal must carry exactly this message.
    EXPECT_EQ(loaded.error, c.message);
    EXPECT_FALSE(loaded.file.has_value());
  }
}

}  // namespace
}  // namespace kv::config
