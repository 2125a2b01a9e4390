// The "Gateway" page's compare, apply and verify through the window on fake links: highlighted
// cells, the confirmation, the engine's frames, "verified" or what did not take, the serial port
// reopened after new RS485 settings, an operator command that stops a job, and files that do not
// load.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "app/gateway_page_fixture.h"
#include "gateway/config_frames.h"
#include "gateway/config_layout.h"
#include "support/config_sample.h"
#include "support/gateway_texts.h"

namespace kv::test {
namespace {

// A config file whose first member is the sample gateway configuration and whose other two members
// are value-initialized.
config::ConfigFile Sample() { return {SampleConfig(), {}, {}}; }

// The frames of a plan's apply, in order.
std::vector<std::string> PlanFrames(const gw::GatewayConfig& config, gw::Rs485 rs485) {
  // Taking the frames from gw::PlanApply keeps the expected wire traffic tied to the engine's plan
  // rather than to a hand-written list.
  std::vector<std::string> frames;
  for (const gw::SetFrame& frame : gw::PlanApply(config, rs485).frames)
    frames.push_back(frame.bytes);
  return frames;
}

std::vector<std::string> ReadFrames() {
  // What a full read writes: the link check, the system query, then one query per channel, e.g.
  // "QQQ#QQ2#" for index 2. An apply's verification writes the same frames.
  std::vector<std::string> frames = {kLinkCheckFrame, "QQQ#QX#"};
  for (int c = 0; c < gw::kChannelCount; ++c) frames.push_back("QQQ#QQ" + std::to_string(c) + "#");
  return frames;
}

// `a` is taken by value, so the caller's vector is left as it was.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An exact match of a whole listed line, not a substring.
bool Lists(const QStringList& lines, const QString& line) { return lines.contains(line); }

TEST_F(GatewayPageTest, CompareHighlightsExactlyTheDifferingCellsWhicheverCameFirst) {
  openLink(true);
  // The gateway holds the sample; the file differs from it in three settings.
  config::ConfigFile changed = Sample();
  // Channel and parsing indices are zero-based here; the page numbers them from 1, so channels[1]
  // is "channel 2" and parsing[1] is "variable2".
  changed.gateway.system.slaveAddress = 18;
  changed.gateway.channels[1].enable = true;
  changed.gateway.channels[kSampleCustomChannel].customMeter.parsing[1].startAddress = 8;
  const QString path = writeFile(changed, "changed.json");
  // With Write confirmed, the first apply also sets the RS485 settings, so nothing about the port
  // shows up among the differences later.
  answer = gw::Rs485::Write;
  open(writeFile(Sample(), "sample.json"));
  // An apply ends with a verifying read, and that read becomes the last reading Compare uses.
  page->GatewayApply->click();  // the sample into the simulated gateway
  ASSERT_TRUE(serveJob());
  ASSERT_EQ(outcome(), "verified");

  open(path);
  EXPECT_EQ(page->GatewayShown->text(), "opened from changed.json");
  EXPECT_EQ(systemCell(gw::key::kSlaveAddress), "18");  // the tables show the file
  // Compare works against the last reading, not the live gateway, and highlights only the three
  // changed cells, in table order.
  page->GatewayCompare->click();
  const std::vector<std::string> expected = {
      "system.slaveAddress", "channels[1].enable",
      "channels[2].customMeter.parsing.variable2.startAddress"};
  EXPECT_EQ(highlightedPaths(), expected);
  EXPECT_EQ(outcome(), "compare: 3 settings differ from the last reading (at 10:20:30)");
  EXPECT_EQ(listed(), (QStringList{"MODBUS Slave Address: file 18, gateway 17",
                                   "channel 2, Enable: file true, gateway false",
                                   "channel 3, Parsing Variable 2 Start Address: "
                                   "file 8, gateway 7"}));
  // A highlighted cell carries its listed line as a tooltip.
  const QModelIndex enable =
      page->channelModel()->index(1, page->channelModel()->columnOf("enable"));
  EXPECT_EQ(enable.data(Qt::ToolTipRole).toString(), "channel 2, Enable: file true, gateway false");

  // A read after the file was opened keeps the file on the page and compares anew.
  page->GatewayRead->click();
  ASSERT_TRUE(serveJob());
  EXPECT_EQ(outcome(),
            "read: done; the tables keep the configuration opened from changed.json: "
            "Compare shows how the gateway differs");
  EXPECT_EQ(highlightedPaths(), expected);

  // An edit that undoes a difference takes its highlight away.
  ASSERT_TRUE(page->channelModel()->setData(enable, QString("Close")));
  EXPECT_EQ(highlightedPaths(), (std::vector<std::string>{expected[0], expected[2]}));
  EXPECT_EQ(page->GatewayShown->text(), "opened from changed.json, edited");
}

// The page reads the gateway, not its instruments: a file's instrument sections are listed as
// not compared, the apply says that it does not write them, and they stay for Save.
TEST_F(GatewayPageTest, AFilesInstrumentSectionsAreListedNotComparedAndKeptThroughAnApply) {
  openLink(true);
  read();
  // The gateway part is taken from the reading so it compares equal; only the instrument sections
  // differ from what the gateway reports.
  config::ConfigFile file;
  file.gateway = *page->reading();
  // Channel 1 gets a whole instrument section and channel 3 only its PV units; together they make
  // the nine listed fields.
  file.instruments[0] = SampleInstrument();
  file.instruments[2].emplace().pvUnits = 7;
  open(writeFile(file));
  page->GatewayCompare->click();
  EXPECT_TRUE(highlightedPaths().empty());
  EXPECT_EQ(outcome(),
            "compare: the configuration equals the last reading; 9 instrument fields not "
            "compared: the instruments were not read");
  const QStringList listedNow = listed();
  ASSERT_EQ(listedNow.size(), 9) << listedNow.join('\n').toStdString();
  EXPECT_EQ(listedNow.front(),
            "channel 1, Instrument Tag: file \"pt-101\", not compared: the instruments were not "
            "read");
  EXPECT_EQ(listedNow.back(),
            "channel 3, Instrument PV Units: file \"bar\", not compared: the instruments were "
            "not read");

  // The confirmation names the instrument sections as not written, and the apply goes ahead for
  // the gateway part.
  page->GatewayApply->click();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].notWritten,
            QStringList{"the instrument sections (channels 1, 3) are not written here: the "
                        "\"Instruments\" page configures an instrument, kv730r-cli apply writes "
                        "the sections"});
  ASSERT_TRUE(serveJob());
  EXPECT_EQ(outcome(), "verified");
  // The apply leaves the file's instrument sections in the page's configuration, so a later Save
  // still writes them.
  EXPECT_TRUE(page->configuration().instruments == file.instruments);
}

// The parameter picks the link: true for the serial port, false for TCP.
class GatewayPageApplyTest : public GatewayPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GatewayPageApplyTest, ApplyConfirmsThenSendsTheEnginesFramesAndReportsVerified) {
  openLink(GetParam());
  read();
  open(writeFile(Sample()));
  // Counting the frames before the click lets framesFrom hold only the apply and its verification.
  const std::size_t before = framesFrom(0).size();
  page->GatewayApply->click();

  ASSERT_EQ(questions.size(), 1u);
  const ApplyQuestion& q = questions[0];
  EXPECT_EQ(q.link,
            GetParam() ? "Serial Port COM4, 9600 baud, parity None" : "IP Ethernet 127.0.0.1:7000");
  EXPECT_TRUE(q.compared);
  // The frame count is that of the plan that leaves RS485 alone, because the RS485 box is not
  // ticked here.
  EXPECT_EQ(q.frames, static_cast<int>(PlanFrames(SampleConfig(), gw::Rs485::Leave).size()));
  EXPECT_TRUE(q.changes.contains("channel 1, Read Mode: file \"Second\", gateway \"first\""))
      << q.changes.join('\n').toStdString();
  // RS485 changes are kept out of the list; the dialog shows them in their own box.
  EXPECT_FALSE(q.changes.join('\n').contains("rs485"));  // the RS485 settings have their own box
  EXPECT_EQ(q.rs485, "19200 baud, parity Odd");
  EXPECT_EQ(q.rs485Now, "9600 baud, parity None");
  EXPECT_EQ(q.serial, GetParam());
  EXPECT_TRUE(q.notWritten.isEmpty());

  ASSERT_TRUE(serveJob());
  // On the wire: each planned frame in order, then the full read that verifies them.
  EXPECT_EQ(framesFrom(before), Concat(PlanFrames(SampleConfig(), gw::Rs485::Leave), ReadFrames()));
  EXPECT_EQ(outcome(), "verified");
  EXPECT_EQ(page->GatewayShown->text(), "applied to the gateway and verified at 10:20:30");
  EXPECT_TRUE(highlightedPaths().empty());
  EXPECT_TRUE(Lists(listed(), "the RS485 settings were left as they are"));
  // The gateway holds what was written; its RS485 port is as it was.
  EXPECT_EQ(gateway.State().system.slaveAddress, 17);
  EXPECT_FALSE(gateway.State().channels[1].enabled);
  EXPECT_EQ(gateway.State().system.baudIndex, 3);
  // A successful apply raises no message box.
  EXPECT_TRUE(messages.entries.empty());
}

TEST_P(GatewayPageApplyTest, NewRs485SettingsReopenTheSerialPortAtTheirRateButLeaveTcpAlone) {
  openLink(GetParam());
  read();
  open(writeFile(Sample()));
  const std::size_t before = framesFrom(0).size();
  // Serial opens are counted so the test can tell whether the apply reopened the port.
  const std::size_t opensBefore = serial.opens.size();
  answer = gw::Rs485::Write;
  page->GatewayApply->click();
  ASSERT_TRUE(serveJob());

  const std::vector<std::string> applied = PlanFrames(SampleConfig(), gw::Rs485::Write);
  // With RS485 written, its frame is last in the plan, after every other setting, and the
  // verifying read follows it.
  EXPECT_EQ(applied.back(), "QQS#BA1:41#");
  EXPECT_EQ(framesFrom(before), Concat(applied, ReadFrames()));
  EXPECT_EQ(outcome(), "verified");
  EXPECT_EQ(gateway.State().system.baudIndex, 4);
  EXPECT_EQ(gateway.State().system.parityIndex, 1);
  // Baud index 4 and parity index 1 are the gateway's 19200 baud, parity Odd.
  if (GetParam()) {
    // Closed and opened again by the window's own "Open", at the gateway's new rate and parity.
    ASSERT_EQ(serial.opens.size(), opensBefore + 1);
    EXPECT_EQ(serial.opens.back().baudRate, 19200);
    EXPECT_EQ(serial.opens.back().parity, 1);
    EXPECT_EQ(form->ComboBox11->Text(), "19200");
    EXPECT_EQ(form->ComboBox10->Text(), "Odd");
    EXPECT_EQ(form->Button1->text(), "close");
    EXPECT_TRUE(form->SerialOpen);
    EXPECT_TRUE(Lists(listed(),
                      "the gateway's RS485 port now runs at 19200 baud, parity Odd: the "
                      "serial port was reopened at that rate and parity"));
    EXPECT_TRUE(page->GatewayLink->text().contains("19200 baud, parity Odd"));
  } else {
    // A TCP link does not depend on the RS485 port, so the serial port is not opened.
    EXPECT_EQ(serial.opens.size(), opensBefore);
    EXPECT_TRUE(Lists(listed(),
                      "the gateway's RS485 port now runs at 19200 baud, parity Odd; the "
                      "TCP link goes on as it is"));
  }
}

// The name generator adds "Serial" or "Tcp" to each test name.
INSTANTIATE_TEST_SUITE_P(OnEitherLink, GatewayPageApplyTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Serial" : "Tcp"; });

TEST_F(GatewayPageTest, SettingsTheGatewayDoesNotTakeAreNamedAndHighlighted) {
  openLink(true);
  read();
  open(writeFile(Sample()));
  // The gateway says "OK" to channel 1's basic settings and keeps its own.
  reply = [this](const std::string& frame) -> std::optional<std::string> {
    if (frame.starts_with("QQS#HART0")) return std::string("OK");
    return simReply(frame);
  };
  page->GatewayApply->click();
  ASSERT_TRUE(serveJob());
  EXPECT_EQ(outcome(),
            "not verified: 3 settings did not take: channel 1, Read Mode; "
            "channel 1, Preamble Length; channel 1, Buffer Clear Time (s)");
  EXPECT_EQ(highlightedPaths(),
            (std::vector<std::string>{"channels[0].readMode", "channels[0].preambleLength",
                                      "channels[0].bufferClearTime"}));
  // The listed line shows both values: 8 from the file, 5 still in the gateway.
  EXPECT_TRUE(Lists(listed(), "channel 1, Preamble Length: file 8, gateway 5"));
  // The verification's reading is the last reading now.
  ASSERT_TRUE(page->reading());
  EXPECT_EQ(page->reading()->channels[0].preambleLength, 5);
  EXPECT_EQ(page->reading()->channels[1].enable, false);
}

TEST_F(GatewayPageTest, ARefusedApplyStopsAtTheRefusalAndIsNotVerified) {
  openLink(true);
  read();
  open(writeFile(Sample()));
  // Every set command is now answered "ERR".
  gateway.RefuseSetCommands(true);
  const std::size_t before = framesFrom(0).size();
  page->GatewayApply->click();
  ASSERT_TRUE(serveJob());
  const std::size_t frames = PlanFrames(SampleConfig(), gw::Rs485::Leave).size();
  EXPECT_EQ(outcome(), QString("not applied: channel 1 basic settings: the gateway answered "
                               "\"ERR\"; 0 of %1 frames written before it")
                           .arg(frames));
  // One frame in all: the first set frame, which was refused. No further frames and no verifying
  // read follow.
  EXPECT_EQ(framesFrom(before).size(), 1u);
}

TEST_F(GatewayPageTest, WithoutConfirmationNothingIsWritten) {
  openLink(true);
  open(writeFile(Sample()));
  // nullopt stands for a dialog that was not confirmed.
  answer = std::nullopt;
  page->GatewayApply->click();
  ASSERT_EQ(questions.size(), 1u);
  // No read was done, so the dialog cannot list any changes.
  EXPECT_FALSE(questions[0].compared);  // nothing read: what changes is not known
  EXPECT_TRUE(questions[0].changes.isEmpty());
  EXPECT_EQ(outcome(), "apply: not confirmed; nothing was written");
  // Five seconds later no job has started and nothing was written on the link.
  clock.advance(5000);
  EXPECT_FALSE(form->JobRunning());
  EXPECT_TRUE(serial.writes.empty());
}

TEST(GatewayApplyDialog, TheRs485BoxIsOffByDefaultAndSaysWhatItDoesToTheLink) {
  // A plain TEST has no fixture, so the Qt application the widgets need is made here.
  EnsureQtApplication();
  ApplyQuestion q;
  q.link = "Serial Port COM4, 9600 baud, parity None";
  q.compared = true;
  q.changes = {"channel 1, Read Mode: file \"Second\", gateway \"first\""};
  q.frames = 30;
  q.rs485 = "19200 baud, parity Odd";
  q.rs485Now = "9600 baud, parity None";
  ApplyDialog serialDialog(q);
  EXPECT_TRUE(serialDialog.LinkLine->text().contains(q.link));
  ASSERT_EQ(serialDialog.Changes->count(), 1);
  EXPECT_EQ(serialDialog.Changes->item(0)->text(), q.changes[0]);
  EXPECT_EQ(serialDialog.Rs485Box->objectName(), "GatewayApplyRs485");
  // Unticked by default, which gives Leave: the RS485 settings are written only when the operator
  // ticks the box.
  EXPECT_FALSE(serialDialog.Rs485Box->isChecked());
  EXPECT_TRUE(serialDialog.Rs485Box->isEnabled());
  EXPECT_EQ(serialDialog.rs485(), gw::Rs485::Leave);
  const QString explained = serialDialog.Rs485Explanation->text();
  EXPECT_TRUE(explained.contains("19200 baud, parity Odd (last read: 9600 baud, parity None)"));
  EXPECT_TRUE(
      explained.contains("the serial link is closed and reopened at the new rate and parity"))
      << explained.toStdString();
  serialDialog.Rs485Box->setChecked(true);
  EXPECT_EQ(serialDialog.rs485(), gw::Rs485::Write);

  // On TCP the explanation says the link goes on as it is, not that it is reopened.
  q.serial = false;
  EXPECT_TRUE(ApplyDialog(q).Rs485Explanation->text().contains("this TCP link goes on as it is"));
  // Without RS485 values in the configuration there is nothing to write, so the box is disabled.
  q.rs485.reset();  // a configuration that does not know them cannot write them
  EXPECT_FALSE(ApplyDialog(q).Rs485Box->isEnabled());
}

TEST_F(GatewayPageTest, AnOperatorCommandOnAnotherPageStopsTheReadAndThenRunsAsAlways) {
  openLink(true);
  page->GatewayRead->click();
  // The read is left part-way through its frames.
  ASSERT_TRUE(serveFrames(2));
  // Cleared so that the "050" checked below can only come from the operator command's reply.
  form->Edit6->clear();
  // An operator command stops the page's read, and the form then sends its own frame.
  form->Button23->click();  // "System Parameters"
  EXPECT_EQ(outcome(), "read: stopped by a command on another page");
  EXPECT_FALSE(page->runner().running());
  EXPECT_TRUE(page->GatewayRead->isEnabled());
  EXPECT_EQ(serial.writes.back(), "QQQ#QX#");
  EXPECT_EQ(form->Edit8->text(), "QQQ#QX#");
  // The reply to the operator's frame is decoded by the form as it is when no page job is running.
  ASSERT_TRUE(serveUntil([&] { return form->Edit6->text() == "050"; }));  // decoded as always
}

TEST_F(GatewayPageTest, AnOperatorCommandOnAnotherPageStopsTheApply) {
  openLink(true);
  open(writeFile(Sample()));
  page->GatewayApply->click();
  // The apply is left part-way through its frames.
  ASSERT_TRUE(serveFrames(3));
  form->Button6->click();  // "Communication Query"
  const std::size_t frames = PlanFrames(SampleConfig(), gw::Rs485::Leave).size();
  EXPECT_EQ(outcome(), QString("apply: stopped by a command on another page; 2 of %1 frames "
                               "written before it")
                           .arg(frames));
  // The operator's command was the last frame written; the apply wrote nothing after it.
  EXPECT_EQ(serial.writes.back(), kLinkCheckFrame);
  clock.advance(5000);
  EXPECT_FALSE(form->JobRunning());
}

// A file that does not load names the setting at fault, and the page keeps what it showed.
TEST_F(GatewayPageTest, AFileThatDoesNotLoadIsRefusedWithTheLoadersMessage) {
  openLink(true);
  read();
  const gw::GatewayConfig before = page->configuration().gateway;
  // Builds a valid file, then sets channels[3].dataFormats.variable2 to 7, which is none of the
  // four format items (0 to 3).
  QJsonObject root = QJsonDocument::fromJson(config::WriteConfigFile(Sample())).object();
  QJsonArray channels = root["channels"].toArray();
  QJsonObject channel = channels[3].toObject();
  QJsonObject formats = channel["dataFormats"].toObject();
  formats["variable2"] = 7;
  channel["dataFormats"] = formats;
  channels[3] = channel;
  root["channels"] = channels;
  const struct {
    QString name;
    QByteArray text;
    QString error;
  } cases[] = {
      {"bad-format.json", QJsonDocument(root).toJson(),
       "bad-format.json was not opened: channel 4, Format Variable 2 "
       "(channels[3].dataFormats.variable2): 7 is not one of \"0 IEE754 (FF4 FF3 FF2 FF1)\", "
       "\"1 IEE754 (FF2 FF1 FF4 FF3)\", \"2 Uint32 (FF4 FF3 FF2 FF1)\", \"3 Uint32 (FF2 FF1 FF4 "
       "FF3)\""},
      {"cut.json", config::WriteConfigFile(Sample()).left(200), "cut.json was not opened: "},
  };
  for (const auto& c : cases) {
    // Cleared each pass so that each case must raise exactly one error of its own.
    messages.clear();
    open(writeText(c.text, c.name));
    ASSERT_EQ(messages.errors().size(), 1) << c.name.toStdString();
    EXPECT_TRUE(messages.errors()[0].startsWith(c.error)) << messages.errors()[0].toStdString();
    EXPECT_EQ(outcome(), "open: " + messages.errors()[0]);
    // A refused file changes neither the page's configuration nor its "shown" line.
    EXPECT_EQ(page->configuration().gateway, before);
    EXPECT_EQ(page->GatewayShown->text(), "read from the gateway at 10:20:30");
  }
}

TEST_F(GatewayPageTest, SaveWritesTheConfigurationOnThePageAsAFileThatOpensAgain) {
  openLink(true);
  read();
  savePath = dir.filePath("read.json");
  page->GatewaySave->click();
  EXPECT_EQ(outcome(), "saved to " + savePath);
  // Reading the saved file back checks the round trip: the gateway part, the reading's time and
  // the link it came from.
  const config::LoadResult loaded = config::ReadConfigFile(savePath);
  ASSERT_TRUE(loaded.file) << loaded.error.toStdString();
  EXPECT_EQ(loaded.file->gateway, page->configuration().gateway);
  EXPECT_EQ(loaded.file->readAt, at);
  EXPECT_EQ(loaded.file->link, "Serial Port COM4, 9600 baud, parity None");

  // The folder does not exist, so writing fails and one error names the path.
  savePath = dir.filePath("no-such-dir/read.json");
  page->GatewaySave->click();
  ASSERT_EQ(messages.errors().size(), 1);
  EXPECT_TRUE(messages.errors()[0].startsWith("cannot write " + savePath));
}

}  // namespace
}  // namespace kv::test
