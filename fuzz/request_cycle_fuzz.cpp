// The whole request cycle through the window TForm1 on virtual time, with fake links behind the
// logging links as the program wires them. The input is a script of events, each an op byte
// (taken modulo the number of ops) and its arguments:
//   0 click     button (1 byte, into the table of Buttons below)
//   1 pick      combo box (1, into Combos), item (1, modulo its count)
//   2 type      edit (1, into Edits), length (1), Latin-1 text
//   3 type      editable combo box (1), length (1), Latin-1 text
//   4 serial    length (2, at most 2048), chunk bytes: received on the serial port if it is open
//   5 tcp       length (2), bytes: received on the TCP connection if it is connected
//   6 wait      ms (2, modulo 4001)
//   7 socket    event (1: accept, fail, peer disconnect), error code (1)
//   8 lose      the serial device goes away
//   9 hot spot  which (1): double-click on Label8 or Label16
// After every event the request record, the last chunk, the receive display, the message boxes
// and what the event may have done to the request are checked.
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/form.h"
#include "app/window_assembly.h"
#include "checks/byte_reader.h"
#include "checks/control_snapshot.h"
#include "checks/exact_copy.h"
#include "checks/fuzz_inputs.h"
#include "checks/window_invariants.h"
#include "clock/manual_clock.h"
#include "link/request_state.h"
#include "link/traffic_log.h"
#include "modbus/read_request.h"
#include "support/fake_serial_link.h"
#include "support/fake_tcp_client.h"
#include "support/recording_sinks.h"

namespace {

using kv::fuzz::Append;
using kv::fuzz::Expect;
using kv::fuzz::SenderRecord;
using kv::fuzz::Violations;

constexpr int kMaxEvents = 256;
constexpr std::size_t kMaxSerialChunk = 2048;
constexpr kv::Millis kMaxWait = 4000;
constexpr kv::Millis kDrain = 10000;  // lets every hold, decoder tick and time-out run out

void EnsureApplication() {
  if (QApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "request_cycle_fuzz";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives for the whole run, as the program's does
}

// The TCP fake, remembering the last text the window read.
class ReadRecordingTcp : public kv::test::FakeTcpClient {
 public:
  using FakeTcpClient::FakeTcpClient;
  std::string receiveText(std::size_t max) override {
    std::string text = FakeTcpClient::receiveText(max);
    if (!text.empty()) lastRead = text;
    return text;
  }
  std::string lastRead;
};

// What a click or pick does to the request record when its handler runs to the end.
enum class Effect { None, Records, LinkKindOnly };

struct Button {
  QPushButton* button;
  Effect effect;
  SenderRecord record;
};

// The window on virtual time, assembled as the program assembles it, on fake links.
// Building a window takes longer than most inputs, so one window serves them all: reset() puts
// back everything an input can change, and each input starts from the same state.
struct Rig {
  Rig() {
    // Tests never dial out: the address stays on this machine.
    form->Edit2->setText(QStringLiteral("127.0.0.1"));
    QObject::connect(form->Memo10, &QPlainTextEdit::textChanged, form, [this] { memoWritten(); });
    controls = std::make_unique<kv::fuzz::ControlSnapshot>(*form);
    timer3Interval = form->Timer3.interval();
    timer4Interval = form->Timer4.interval();
  }

  // Everything as built. Returns what would leak into the next input if it cannot be reset.
  Violations reset() {
    Violations v;
    clock.advance(kDrain);
    // Qt's own housekeeping (layout requests and the like) waits for an event loop: it runs here.
    QCoreApplication::processEvents();
    if (tcp.active()) tcp.setActive(false);  // the window hears of it, as of any disconnect
    tcp.receiveText(SIZE_MAX);
    tcp.setAddress("");
    tcp.setPort(0);
    tcp.lastRead.clear();
    tcp.sentText.clear();
    tcp.sentBuf.clear();
    // The commissioning page remembers the last MODBUS read it saw go out: always the same one.
    serial.close();
    serial.open({});
    window.loggedSerial().write(kv::modbus::RtuReadRequest(1, 0, 10));
    serial.close();
    serial.opens.clear();
    serial.closeCalls = 0;
    serial.writes.clear();
    serial.dtr.reset();
    serial.rts.reset();

    TForm1& f = *form;
    f.Timer2.stop();
    f.Timer3.stop();
    f.Timer4.stop();
    f.Timer3.setInterval(timer3Interval);
    f.Timer4.setInterval(timer4Interval);
    f.Request = kv::RequestState{};
    f.SerialOpen = false;
    f.HartIdentity = kv::hart::HartIdentity{};
    f.TxFrame.clear();
    controls->restore();
    window.traffic().clear();
    messages.clear();
    launcher.opened.clear();
    memoFromIntake = false;
    expectedMemo.clear();
    intakeViolations.clear();
    messagesSeen = 0;
    Expect(v, !f.Gate.held() && clock.pendingTasks() == 0, "events still due after the last input");
    return v;
  }

  // Memo10 is written by the intake (the chunk) and emptied by the senders.
  void memoWritten() {
    if (form->Memo10->toPlainText().isEmpty()) {
      memoFromIntake = false;
      return;
    }
    memoFromIntake = true;
    const kv::RequestState& r = form->Request;
    const int code = kv::CodeOf(r.PendingRequest);
    expectedMemo = kv::fuzz::ExpectedReceiveDisplay(code, r.RxText, r.RxBytes);
    Expect(intakeViolations, expectedMemo == kv::ReceiveDisplayText(r, r.PendingRequest),
           "ReceiveDisplayText disagrees with the display rule for code " + std::to_string(code));
    Append(intakeViolations, kv::fuzz::CheckLastChunk(r.RxText, r.RxBytes, tcp.lastRead));
  }

  kv::ManualClock clock;
  kv::test::FakeSerialLink serial;
  ReadRecordingTcp tcp{&clock};
  kv::test::RecordingMessageSink messages;
  kv::test::RecordingLauncher launcher;
  WindowAssembly window{{.clock = clock,
                         .serial = serial,
                         .tcp = tcp,
                         .messages = messages,
                         .launcher = launcher,
                         .programDir = QStringLiteral("/opt/kv730r"),
                         .wallClock = [] { return std::string("00:00:00.000"); }}};
  TForm1* form = &window.form();
  std::unique_ptr<kv::fuzz::ControlSnapshot> controls;
  kv::Millis timer3Interval = 0;
  kv::Millis timer4Interval = 0;

  bool memoFromIntake = false;
  std::string expectedMemo;
  Violations intakeViolations;
  std::size_t messagesSeen = 0;
};

// Lives for the whole run, like the application.
Rig& TheRig() {
  static Rig* rig = new Rig;
  return *rig;
}

std::vector<Button> Buttons(TForm1& f) {
  const auto rec = [](int code, int kind, bool interval3000 = true) {
    return SenderRecord{code, kind, interval3000};
  };
  const SenderRecord setting = rec(200, 3);
  return {
      {f.Button1, Effect::None, {}},
      {f.Button8, Effect::None, {}},
      {f.Button11, Effect::None, {}},
      {f.Button6, Effect::Records, rec(201, 1)},
      {f.Button23, Effect::Records, rec(202, 2)},
      {f.Button31, Effect::Records, rec(301, 2)},
      {f.Button7, Effect::Records, rec(100, 3, false)},
      {f.Button16, Effect::Records, rec(103, 3, false)},
      {f.Button20, Effect::Records, rec(104, 3, false)},
      {f.Button4, Effect::Records, rec(302, 1)},
      {f.Button13, Effect::None, {}},
      {f.Button24, Effect::Records, setting},
      {f.Button29, Effect::Records, setting},
      {f.Button27, Effect::Records, setting},
      {f.Button9, Effect::Records, setting},
      {f.Button30, Effect::Records, setting},
      {f.Button60, Effect::None, {}},
      {f.Button10, Effect::Records, setting},
      {f.Button21, Effect::Records, setting},
      {f.Button15, Effect::LinkKindOnly, {}},
      {f.Button12, Effect::Records, setting},
      {f.Button17, Effect::Records, setting},
      {f.Button18, Effect::Records, setting},
      {f.Button5, Effect::Records, setting},
      {f.Button3, Effect::Records, setting},
      {f.Button26, Effect::None, {}},
      {f.Button14, Effect::None, {}},
  };
}

std::vector<VclComboBox*> Combos(TForm1& f) {
  return {f.ComboBox2,  f.ComboBox41, f.ComboBox30, f.ComboBox17, f.ComboBox42, f.ComboBox7,
          f.ComboBox8,  f.ComboBox9,  f.ComboBox10, f.ComboBox11, f.SPREALCOM,  f.ComboBox6,
          f.ComboBox16, f.ComboBox34, f.ComboBox15, f.ComboBox28, f.ComboBox29, f.FAMOUT1,
          f.FAMOUT3,    f.FAMOUT5,    f.FAMOUT7,    f.FAMOUT9,    f.RADCOM1,    f.RADCOM3,
          f.READLG1,    f.READLG3,    f.JIANZHI,    f.ComboBox3};
}

std::vector<QLineEdit*> Edits(TForm1& f) {
  return {f.Edit18,   f.Edit19,   f.Edit20, f.Edit9,  f.Edit10, f.Edit7,    f.Edit14,
          f.Edit6,    f.Edit1,    f.PCBSN,  f.Edit4,  f.Edit5,  f.READADR1, f.READADR3,
          f.READADR5, f.READADR7, f.Edit34, f.XISHU1, f.XISHU2, f.XISHU3,   f.XISHU4};
}

QString Latin1(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The operator types the text: a filtered edit sees every key, any other takes the text.
void Type(QLineEdit* edit, std::string_view text) {
  if (!edit->isEnabled()) return;
  auto* filtered = dynamic_cast<FilteredEdit*>(edit);
  if (!filtered) {
    edit->setText(Latin1(text));
    return;
  }
  edit->clear();
  for (char c : text) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                  Latin1(std::string_view(&c, 1)));
    QCoreApplication::sendEvent(edit, &key);
  }
}

// The receive display as the window shows a text: through a display of the same kind.
QString Displayed(const std::string& text) {
  static QPlainTextEdit* scratch = new QPlainTextEdit;  // one for the run
  scratch->setPlainText(Latin1(text));
  return scratch->toPlainText();
}

Violations CheckWindow(Rig& rig) {
  TForm1& f = *rig.form;
  Violations v = std::move(rig.intakeViolations);
  rig.intakeViolations.clear();
  Append(v, kv::fuzz::CheckRequestRecord(kv::CodeOf(f.Request.PendingRequest),
                                         kv::CodeOf(f.Request.TimeoutKind)));
  Append(v, kv::fuzz::CheckLastChunk(f.Request.RxText, f.Request.RxBytes, rig.tcp.lastRead));
  if (rig.memoFromIntake) {
    Expect(v, f.Memo10->toPlainText() == Displayed(rig.expectedMemo),
           "Memo10 does not show the last chunk taken in as its request code asks");
  }
  const auto& entries = rig.messages.entries;
  for (; rig.messagesSeen < entries.size(); ++rig.messagesSeen) {
    const auto& entry = entries[rig.messagesSeen];
    const bool error = entry.kind == kv::test::RecordingMessageSink::Kind::Error;
    Expect(v, kv::fuzz::IsDefinedMessage(entry.text.toStdString(), error),
           std::string(error ? "error box" : "message box") + " [" +
               kv::fuzz::HexDump(entry.text.toStdString()) + "]");
  }
  return v;
}

}  // namespace

// The font library keeps caches it never frees; only leaks of the window's own code count.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  EnsureApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::fuzz;
  EnsureApplication();  // the replay does not call LLVMFuzzerInitialize
  const std::string_view input = AsText(data, size);
  const ExactCopy script(input);
  ByteReader reader(script.view());

  Rig& rig = TheRig();
  AbortOn(rig.reset(), "the window's reset", input);
  TForm1& f = *rig.form;
  const std::vector<Button> buttons = Buttons(f);
  const std::vector<VclComboBox*> combos = Combos(f);
  const std::vector<QLineEdit*> edits = Edits(f);

  for (int event = 0; event < kMaxEvents && !reader.empty(); ++event) {
    const int pendingBefore = kv::CodeOf(f.Request.PendingRequest);
    const int kindBefore = kv::CodeOf(f.Request.TimeoutKind);
    const std::size_t messagesBefore = rig.messages.entries.size();
    const Button* sender = nullptr;
    bool waited = false;
    std::optional<SenderRecord> records;  // a pick or hot spot that sends

    switch (reader.u8() % 10) {
      case 0: {
        const Button& b = buttons[reader.u8() % buttons.size()];
        if (b.button->isEnabled()) sender = &b;
        b.button->click();  // does nothing when disabled, as for the operator
        break;
      }
      case 1: {
        VclComboBox* combo = combos[reader.u8() % combos.size()];
        const std::uint8_t item = reader.u8();
        if (!combo->isEnabled() || combo->count() == 0) break;
        if (combo == f.ComboBox41 && f.SerialOpen) records = SenderRecord{301, 2, true};
        combo->SetItemIndex(item % combo->count());
        if (combo->OnChange) combo->OnChange();
        break;
      }
      case 2: {
        QLineEdit* edit = edits[reader.u8() % edits.size()];
        Type(edit, reader.bytes(reader.u8()));
        break;
      }
      case 3: {
        VclComboBox* combo = combos[reader.u8() % combos.size()];
        const std::string_view text = reader.bytes(reader.u8());
        if (combo->isEnabled() && combo->isEditable()) {
          if (combo == f.ComboBox41 && f.SerialOpen) records = SenderRecord{301, 2, true};
          combo->SetText(Latin1(text));
        }
        break;
      }
      case 4: {
        const std::string chunk(reader.bytes(std::min<std::size_t>(reader.u16(), kMaxSerialChunk)));
        if (rig.serial.isOpen() && !chunk.empty()) rig.serial.deliver(chunk);
        break;
      }
      case 5: {
        const std::string bytes(reader.bytes(reader.u16()));
        if (rig.tcp.connected() && !bytes.empty()) rig.tcp.arrive(bytes);
        break;
      }
      case 6:
        rig.clock.advance(reader.u16() % (kMaxWait + 1));
        waited = true;
        break;
      case 7: {
        const std::uint8_t what = reader.u8();
        const std::uint8_t code = reader.u8();
        if (!rig.tcp.active()) break;
        if (what % 3 == 0 && !rig.tcp.connected()) rig.tcp.acceptConnection();
        if (what % 3 == 1) rig.tcp.fail(10000 + code);
        if (what % 3 == 2) rig.tcp.peerDisconnect();
        break;
      }
      case 8:
        if (rig.serial.isOpen()) rig.serial.lose("device removed");
        break;
      case 9: {
        ClickLabel* label = reader.u8() % 2 ? f.Label16 : f.Label8;
        if (label->OnDblClick) label->OnDblClick();
        records = SenderRecord{200, 3, true};
        break;
      }
    }

    Violations v = CheckWindow(rig);
    // Only a sender changes the request, and only a wait lets a reply or a decoder clear it.
    const bool stopped =
        rig.messages.entries.size() != messagesBefore;  // a message or an error ended it
    const int pending = kv::CodeOf(f.Request.PendingRequest);
    const int kind = kv::CodeOf(f.Request.TimeoutKind);
    std::optional<SenderRecord> recorded = records;
    if (sender && sender->effect == Effect::Records) recorded = sender->record;
    if (recorded && !stopped) {
      Append(v, CheckSenderRecorded(*recorded, pending, kind, f.Timer3.enabled(),
                                    f.Timer3.interval()));
    } else if (waited) {
      Expect(v, pending == pendingBefore || pending == 0,
             "a wait changed the request to " + std::to_string(pending));
      Expect(v, kind == kindBefore || kind == 0,
             "a wait changed the time-out kind to " + std::to_string(kind));
    } else {
      Expect(v, pending == pendingBefore, "an event that sends nothing changed the request");
      const bool linkKind = sender && sender->effect == Effect::LinkKindOnly && !stopped;
      Expect(v, kind == (linkKind ? 1 : kindBefore),
             "the time-out kind changed to " + std::to_string(kind));
    }
    AbortOn(v, "the request cycle", input);
  }

  rig.clock.advance(kDrain);
  Violations v = CheckWindow(rig);
  Expect(v, !f.Gate.held(), "the window still holds after every wait ran out");
  Expect(v, !f.Timer2.enabled(), "the decoder tick is still due after every wait ran out");
  AbortOn(v, "the request cycle", input);
  // What the input left (log entries, messages, rows) goes now rather than in the next input.
  AbortOn(rig.reset(), "the window's reset", input);
  return 0;
}
