// The one window of the tool: its controls under their names, the program's shared state, and
// every event handler. Handlers read controls, call the protocol libraries, write controls and
// send; the protocol itself lives in src/gateway, src/hart, src/modbus and src/codec.
#pragma once
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_options.h"
#include "app/launcher.h"
#include "app/configuration_record.h"
#include "app/current_test_record.h"
#include "jobs/fixed_current.h"
#include "app/loop_check_record.h"
#include "app/message_sink.h"
#include "app/widgets/click_label.h"
#include "app/widgets/filtered_edit.h"
#include "app/widgets/vcl_combo_box.h"
#include "clock/clock.h"
#include "engine/exchange_engine.h"
#include "engine/job.h"
#include "hart/hart_identity.h"
#include "jobs/link_kind.h"
#include "jobs/mode_guard.h"
#include "link/engine_port.h"
#include "link/event_gate.h"
#include "link/port_discovery.h"
#include "link/request_state.h"
#include "link/serial_link.h"
#include "link/tcp_client.h"
#include "link/timer.h"
#include "link/traffic_log.h"

class CommissioningPage;
class GatewayFinder;
class GatewayPage;
class InstrumentsPage;
class LazyPage;
class MonitorPage;

// What the window is wired to: the real clock and links in the program, fakes in tests.
struct FormDeps {
  kv::Clock& clock;
  kv::SerialLink& serial;
  kv::TcpClient& tcp;
  MessageSink& messages;
  Launcher& launcher;
  QString programDir;           // where "VXLINK.EXE" is looked for
  char decimalSeparator = '.';  // the user's locale
  // The log that the logging links feed; without one the "Commissioning" page logs nothing.
  kv::TrafficLog* traffic = nullptr;
  // The serial devices for the port list; this machine's when not given.
  std::function<std::vector<kv::SerialPortEntry>()> discoverPorts{};
};

class TForm1 : public QMainWindow {
 public:
  explicit TForm1(const FormDeps& deps, QWidget* parent = nullptr);
  ~TForm1() override;

  // ---- Window frame -------------------------------------------------------------------
  QLabel* Image1 = nullptr;
  QLabel* Label41 = nullptr;
  QLabel* Label76 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label82 = nullptr;
  ClickLabel* Label8 = nullptr;
  ClickLabel* Label16 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QLabel* Label40 = nullptr;
  QLineEdit* Edit8 = nullptr;
  QLabel* Label60 = nullptr;
  QPlainTextEdit* Memo10 = nullptr;
  QPushButton* Button26 = nullptr;

  // ---- Page "System Parameter" ----------------------------------------------------------
  QLabel* Label4 = nullptr;
  VclComboBox* ComboBox2 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  VclComboBox* SPREALCOM = nullptr;
  VclComboBox* ComboBox11 = nullptr;
  VclComboBox* ComboBox10 = nullptr;
  QPushButton* Button1 = nullptr;
  QGroupBox* GroupBox4 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit34 = nullptr;
  QLabel* Label146 = nullptr;
  QPushButton* Button8 = nullptr;
  QPushButton* Button11 = nullptr;
  QPushButton* Button14 = nullptr;
  QGroupBox* GroupBox18 = nullptr;
  VclComboBox* ComboBox8 = nullptr;
  VclComboBox* ComboBox9 = nullptr;
  QPushButton* Button9 = nullptr;
  QGroupBox* GroupBox15 = nullptr;
  QLineEdit* Edit14 = nullptr;
  QPushButton* Button29 = nullptr;
  QGroupBox* GroupBox7 = nullptr;
  VclComboBox* ComboBox7 = nullptr;
  QPushButton* Button24 = nullptr;
  QGroupBox* GroupBox14 = nullptr;
  QLineEdit* Edit6 = nullptr;
  QPushButton* Button27 = nullptr;
  QGroupBox* FactoryGroup = nullptr;  // the unnamed group of PCBSN and JIANZHI
  QLineEdit* PCBSN = nullptr;
  VclComboBox* JIANZHI = nullptr;
  QPushButton* Button60 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QPushButton* Button30 = nullptr;
  QPushButton* Button6 = nullptr;
  QPushButton* Button23 = nullptr;

  // ---- Page "Transparent Mode" -----------------------------------------------------------
  QGroupBox* GroupBox5 = nullptr;
  VclComboBox* ComboBox30 = nullptr;
  QPushButton* Button3 = nullptr;
  VclComboBox* ComboBox42 = nullptr;
  QLineEdit* Edit9 = nullptr;
  QGroupBox* GroupBox8 = nullptr;
  QLineEdit* Edit28 = nullptr;
  QLineEdit* Edit29 = nullptr;
  QLineEdit* Edit31 = nullptr;
  QLineEdit* Edit32 = nullptr;
  QPushButton* Button7 = nullptr;
  QGroupBox* GroupBox10 = nullptr;
  QLineEdit* Edit25 = nullptr;
  QLineEdit* Edit26 = nullptr;
  QLineEdit* Edit27 = nullptr;
  QLineEdit* Edit30 = nullptr;
  VclComboBox* ComboBox3 = nullptr;
  VclComboBox* ComboBox31 = nullptr;
  VclComboBox* ComboBox32 = nullptr;
  VclComboBox* ComboBox33 = nullptr;
  QPushButton* Button16 = nullptr;
  QGroupBox* GroupBox20 = nullptr;
  QLineEdit* Edit10 = nullptr;
  QPushButton* Button20 = nullptr;

  // ---- Page "MODBUS Parameter Configuration" --------------------------------------------
  QGroupBox* GroupBox3 = nullptr;
  VclComboBox* ComboBox41 = nullptr;
  QPushButton* Button5 = nullptr;
  VclComboBox* ComboBox6 = nullptr;
  VclComboBox* ComboBox16 = nullptr;
  VclComboBox* ComboBox17 = nullptr;  // not editable
  VclComboBox* ComboBox34 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* Button10 = nullptr;
  QLabel* Label68 = nullptr;
  QLabel* Label19 = nullptr;
  QLabel* Label69 = nullptr;
  QLabel* Label24 = nullptr;
  QLabel* Label70 = nullptr;
  QLabel* Label27 = nullptr;
  QLabel* Label71 = nullptr;
  QLabel* Label28 = nullptr;
  QLabel* Label72 = nullptr;
  QLabel* Label29 = nullptr;
  VclComboBox* FAMOUT1 = nullptr;
  VclComboBox* FAMOUT3 = nullptr;
  VclComboBox* FAMOUT5 = nullptr;
  VclComboBox* FAMOUT7 = nullptr;
  VclComboBox* FAMOUT9 = nullptr;
  QPushButton* Button21 = nullptr;
  FilteredEdit* XISHU1 = nullptr;
  FilteredEdit* XISHU2 = nullptr;
  FilteredEdit* XISHU3 = nullptr;
  FilteredEdit* XISHU4 = nullptr;
  QPushButton* Button15 = nullptr;
  QGroupBox* GroupBox13 = nullptr;
  VclComboBox* ComboBox28 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QPushButton* Button17 = nullptr;
  VclComboBox* ComboBox29 = nullptr;
  QLineEdit* Edit5 = nullptr;
  QPushButton* Button18 = nullptr;
  QGroupBox* GroupBox16 = nullptr;
  VclComboBox* RADCOM1 = nullptr;
  VclComboBox* RADCOM3 = nullptr;
  VclComboBox* RADCOM5 = nullptr;
  VclComboBox* RADCOM7 = nullptr;
  QLineEdit* READADR1 = nullptr;
  QLineEdit* READADR3 = nullptr;
  QLineEdit* READADR5 = nullptr;
  QLineEdit* READADR7 = nullptr;
  VclComboBox* READLG1 = nullptr;
  VclComboBox* READLG3 = nullptr;
  VclComboBox* READLG5 = nullptr;
  VclComboBox* READLG7 = nullptr;
  VclComboBox* ComboBox15 = nullptr;
  QPushButton* Button12 = nullptr;
  QGroupBox* GroupBox19 = nullptr;
  QLineEdit* Edit18 = nullptr;
  QLineEdit* Edit19 = nullptr;
  QLineEdit* Edit20 = nullptr;
  QPushButton* Button4 = nullptr;
  QGroupBox* GroupBox12 = nullptr;
  QLineEdit* Edit7 = nullptr;
  QLineEdit* Edit22 = nullptr;
  QPushButton* Button13 = nullptr;
  QPushButton* Button31 = nullptr;

  // ---- Pages "4-Wiring Diagram" and "2-Wiring Diagram" ----------------------------------
  QLabel* Image2 = nullptr;
  QLabel* Image3 = nullptr;

  // ---- Page "Commissioning": traffic log, decoded MODBUS and HART replies ----------------
  CommissioningPage* Commissioning = nullptr;
  // Its "Find gateway": the search for the gateway's port, rate and parity.
  std::unique_ptr<GatewayFinder> Finder;

  // ---- Page "Gateway": the whole gateway read, saved, compared, applied and reported ---------
  // Built the first time the page is shown; null until then.
  GatewayPage* Gateway = nullptr;
  // Builds the page now if it was never shown.
  GatewayPage* EnsureGatewayPage();

  // ---- Page "Monitor": the registers live (app/monitor), built when first shown ------------
  LazyPage* MonitorTab = nullptr;
  MonitorPage* Monitor();  // the page, built now if it was not yet

  // ---- Page "Instruments": the HART instruments behind the channels, built when first shown --
  LazyPage* InstrumentsTab = nullptr;
  InstrumentsPage* Instruments();  // the page, built now if it was not yet
  // The last loop check that page ran, for the "Gateway" page's report.
  std::optional<LoopCheckRecord> LastLoopCheck;
  // The last loop current test the window ran, for the report.
  std::optional<CurrentTestRecord> LastCurrentTest;
  // Every instrument configured since the window opened, for the report.
  std::vector<ConfigurationRecord> Configurations;

  // ---- Non-visual parts ------------------------------------------------------------------
  kv::SerialLink& Comm1;
  kv::TcpClient& ClientSocket1;
  kv::EventGate Gate;  // defers program events while an intake waits
  kv::Timer Timer2;    // 300 ms: reply intake to decoding
  kv::Timer Timer3;    // reply time-out: 1000 ms as created, 3000 ms once a sender set it
  kv::Timer Timer4;    // closes the serial port after the RS485 command
  // Runs multi-step jobs (a whole gateway read, an apply) on the window's link; see RunJob.
  kv::engine::ExchangeEngine Engine;

  // ---- Shared state ------------------------------------------------------------------------
  kv::RequestState Request;  // PendingRequest, TimeoutKind, RxText, RxBytes
  bool SerialOpen = false;
  kv::hart::HartIdentity HartIdentity;
  std::string TxFrame;  // the last frame built

  // ---- Handlers: window and links ------------------------------------------------------
  void FormCreate();
  void PageControl1Change();
  void Button26Click();
  void ComboBox2Change();
  void Button1Click();
  void Timer4Timer();
  void Button8Click();
  void Button11Click();
  void ClientSocket1Connecting();
  void ClientSocket1Connect();
  void ClientSocket1Disconnect();
  void ClientSocket1Error(int errorCode);
  void ClientSocket1Read();
  void Button14Click();
  void Comm1ReceiveData(const std::string& chunk);
  void Comm1Lost(const std::string& reason);  // the open serial device went away
  void Timer2Timer();
  void Timer3Timer();
  void Button6Click();
  void DecodeLinkCheckReply();

  // ---- Handlers: system settings -------------------------------------------------------
  void Button23Click();
  void Button24Click();
  void Button29Click();
  void Button27Click();
  void Button9Click();
  void Button30Click();
  void Label8DblClick();
  void Label16DblClick();
  void Button60Click();
  void Edit14Change();
  void DecodeSystemReply();

  // ---- Handlers: channel settings ------------------------------------------------------
  void ComboBox41Change();
  void ComboBox30Change();
  void Button31Click();
  void Button10Click();
  void Button21Click();
  void Button15Click();
  void Button12Click();
  void Button17Click();
  void Button18Click();
  void Button5Click();
  void Button3Click();
  void ComboBox17Change();
  void XISHU1KeyPress(QChar& key);
  void XISHU2KeyPress(QChar& key);
  void XISHU3KeyPress(QChar& key);
  void XISHU4KeyPress(QChar& key);
  void DecodeChannelReply();

  // ---- Handlers: HART, MODBUS test, calculator -----------------------------------------
  void Button7Click();
  void Button16Click();
  void Button20Click();
  void DecodeIdentityReply();
  void DecodeDynamicVariablesReply();
  void Button4Click();
  void Button13Click();

  // ---- Helpers shared by the handlers ----------------------------------------------------
  // Runs a handler; a kv::UserError it throws ends it and shows the standard error box.
  // Whatever the handler did before the error stays done.
  void Guard(const std::function<void()>& handler);
  // The text of an edit or combo as a 32-bit integer; throws kv::ConversionError
  // "'<text>' is not a valid integer value".
  std::int32_t IntOf(const QString& text) const;
  // Controls hold text; frames are bytes, one char per byte (Latin-1 both ways).
  static std::string Bytes(const QString& text);
  static QString Text(const std::string& bytes);
  // The link ComboBox2 selects. Sending and the layout ask for the serial item; the TCP
  // intake asks for the TCP item. With no item selected, neither holds.
  static constexpr int kSerialLinkItem = 0;  // "Serial Port"
  static constexpr int kTcpLinkItem = 1;     // "IP Ethernet"
  bool SerialSelected() const;
  bool TcpSelected() const;
  // Empties Edit8 and Memo10.
  void ClearDisplays();
  // Writes the frame to the serial port when SerialSelected(), else to the TCP connection.
  void SendFrame(const std::string& frame);
  // The time-out of every request whose sender sets Timer3's interval.
  static constexpr kv::Millis kReplyTimeout = 3000;
  // Records the request: PendingRequest, TimeoutKind, and Timer3 started (its interval set to
  // kReplyTimeout first when setInterval).
  void RecordRequest(kv::RequestKind pendingRequest, kv::Timeout timeoutKind,
                     bool setInterval = true);
  // One command: the usual cycle (see CommandOptions) or the departures `options` names. A
  // conversion error thrown by `build` passes through, with nothing sent or recorded.
  void RunCommand(const FrameBuilder& build, const CommandOptions& options);
  // Shows a plain message box.
  void ShowMessage(const QString& text);
  // Makes ClientSocket1 active or inactive. The events the client raises inside this call
  // (connecting, the disconnect) belong to the operator's action and run at once.
  void SetSocketActive(bool active);
  // Decimal text of the user's locale for floating values.
  char DecimalSeparator() const { return decimalSeparator_; }

  // ---- Jobs of the exchange engine (link_jobs.cpp) ----------------------------------------
  // The reason a job gives when an operator command on the original pages stopped it.
  static constexpr const char* kStoppedByCommand = "stopped by a command on another page";
  static constexpr const char* kStoppedByClosing = "stopped: the window is closing";
  // Runs `job` on the link ComboBox2 selects (the serial port when SerialSelected(), else the
  // TCP connection). Until the job ends, the link is the job's: the window's intake sees none
  // of its replies, while the traffic log still records every frame. Any operator command on
  // the original pages stops the job first (kStoppedByCommand) and then runs as it always does.
  // False, and nothing happens, while another job runs.
  bool RunJob(kv::engine::Job job);
  bool JobRunning() const { return Engine.running(); }
  // Stops the running job with `reason` (its report says so) and gives the link back. A mode
  // restore under way is not stopped.
  void StopJob(const std::string& reason);
  // What every operator command that sends or changes a link does first: stops a running job.
  // True when the link is the operator's now; false while the gateway's working mode is being
  // put back, and then `command` runs (through Guard) once that has ended.
  bool TakeLinkFor(std::function<void()> command);
  // Puts back the working mode a stopped guarded job left to restore (ModeOutcome::Restore::
  // Pending): at once, on the window's link; operator commands wait for it, and a restore that
  // fails is also shown in a message box. `onDone` gets the outcome, Done or Failed.
  void RestoreMode(const kv::jobs::ModeOutcome& outcome,
                   std::function<void(const kv::jobs::ModeOutcome&)> onDone);
  // The same for a stopped loop current test: the instruments still fixed are given back to live
  // current first, then the mode is set back; an instrument that may still be fixed is shown in
  // a message box too.
  void GiveBack(std::vector<kv::jobs::FixedInstrument> fixed, const kv::jobs::ModeOutcome& outcome,
                int preambleSetting, std::function<void(const kv::jobs::GiveBack&)> onDone);
  bool Restoring() const { return restoring_; }
  // The link ComboBox2 selects, for a job; whether it is open or connected; in words: "Serial
  // Port COM4, 9600 baud, parity None" or "IP Ethernet 127.0.0.1:7000", with "(not open)" or
  // "(not connected)".
  kv::jobs::LinkKind JobLink() const;
  bool LinkOpen() const;
  QString LinkWords() const;

 protected:
  // Closing stops a job; the window waits for a mode restore that this starts or that runs.
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildWindowFrame();
  void buildSystemPage(QWidget* page);
  void buildTransparentPage(QWidget* page);
  void buildModbusPage(QWidget* page);
  void buildWiringPages();
  void buildCommissioningPage(const FormDeps& deps);
  void buildGatewayTab();
  void buildMonitorPage(const FormDeps& deps);
  void buildInstrumentsPage();
  void connectHandlers();
  void takeIn();  // the intake after its wait: dispatch on PendingRequest
  // Sets PendingRequest back to None once its reply is done with; `why` goes to kv.request.
  void clearPendingRequest(const char* why);
  // The frames of the channel commands whose settings are read into the gateway's structs.
  std::string BasicSettingsFrameFromControls();
  std::string ParsingFormatFrameFromControls();

  MessageSink& messages_;
  Launcher& launcher_;
  QString programDir_;
  char decimalSeparator_;
  std::string openPortName_;       // the serial port as it was opened
  int socketCallDepth_ = 0;        // inside SetSocketActive
  int serialChunksWaiting_ = 0;    // received chunks not yet handed to Comm1ReceiveData
  unsigned socketConnection_ = 0;  // counts connects: late events of an earlier one are dropped
  std::unique_ptr<kv::TrafficLog> ownTraffic_;  // when the program gave none
  LazyPage* gatewayTab_ = nullptr;
  // Lend the window's links to Engine while a job runs.
  kv::SerialEnginePort serialEnginePort_;
  kv::TcpEnginePort tcpEnginePort_;
  void giveLinkBack();
  bool restoring_ = false;
  std::vector<std::function<void()>> afterRestore_;  // operator commands waiting for it
};
