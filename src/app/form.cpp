// The window's construction, its start-up state and the few handlers that belong to the window
// itself; every control event is wired to its handler here.
#include "app/form.h"

#include <utility>

#include "app/commissioning/commissioning_page.h"
#include "app/commissioning/gateway_finder.h"
#include "app/gateway/gateway_page.h"

namespace {

constexpr kv::Millis kTimer2Interval = 300;
constexpr kv::Millis kTimer3Interval = 1000;
constexpr kv::Millis kTimer4Interval = 1000;

}  // namespace

TForm1::TForm1(const FormDeps& deps, QWidget* parent)
    : QMainWindow(parent),
      Comm1(deps.serial),
      ClientSocket1(deps.tcp),
      Gate(deps.clock),
      Timer2(deps.clock, kTimer2Interval, &Gate),
      Timer3(deps.clock, kTimer3Interval, &Gate),
      Timer4(deps.clock, kTimer4Interval, &Gate),
      Engine(deps.clock),
      messages_(deps.messages),
      launcher_(deps.launcher),
      programDir_(deps.programDir),
      decimalSeparator_(deps.decimalSeparator),
      serialEnginePort_(Engine, deps.serial, deps.clock),
      tcpEnginePort_(Engine, deps.tcp) {
  buildWindowFrame();
  buildCommissioningPage(deps);
  buildGatewayTab();
  buildMonitorPage(deps);
  buildInstrumentsPage();
  connectHandlers();
  FormCreate();
}

TForm1::~TForm1() {
  // A port gives the link back the window's own handlers: it must do so before they go. A job
  // still running reports to its page, which goes next, while the engine still stands.
  giveLinkBack();
  delete Gateway;
  Gateway = nullptr;
  // The links outlive the window: none of their events may reach it any more.
  Comm1.onReceive = nullptr;
  Comm1.onLost = nullptr;
  ClientSocket1.onConnecting = nullptr;
  ClientSocket1.onConnect = nullptr;
  ClientSocket1.onDisconnect = nullptr;
  ClientSocket1.onRead = nullptr;
  ClientSocket1.onError = nullptr;
  Timer2.stop();
  Timer3.stop();
  Timer4.stop();
  // The page follows the traffic log, which may be this window's own member: it goes first.
  delete Commissioning;
  Commissioning = nullptr;
  // Controls are destroyed after this body; signals they send meanwhile must not reach it.
  for (QObject* child : findChildren<QObject*>()) disconnect(child, nullptr, this, nullptr);
}

void TForm1::connectHandlers() {
  // Every handler runs under Guard, so an error ends only that handler.
  const auto guarded = [this](void (TForm1::*handler)()) {
    return [this, handler] { Guard([this, handler] { (this->*handler)(); }); };
  };

  const std::pair<QPushButton*, void (TForm1::*)()> clicks[] = {
      {Button26, &TForm1::Button26Click}, {Button1, &TForm1::Button1Click},
      {Button8, &TForm1::Button8Click},   {Button11, &TForm1::Button11Click},
      {Button14, &TForm1::Button14Click}, {Button6, &TForm1::Button6Click},
      {Button23, &TForm1::Button23Click}, {Button24, &TForm1::Button24Click},
      {Button29, &TForm1::Button29Click}, {Button27, &TForm1::Button27Click},
      {Button9, &TForm1::Button9Click},   {Button30, &TForm1::Button30Click},
      {Button60, &TForm1::Button60Click}, {Button31, &TForm1::Button31Click},
      {Button10, &TForm1::Button10Click}, {Button21, &TForm1::Button21Click},
      {Button15, &TForm1::Button15Click}, {Button12, &TForm1::Button12Click},
      {Button17, &TForm1::Button17Click}, {Button18, &TForm1::Button18Click},
      {Button5, &TForm1::Button5Click},   {Button3, &TForm1::Button3Click},
      {Button7, &TForm1::Button7Click},   {Button16, &TForm1::Button16Click},
      {Button20, &TForm1::Button20Click}, {Button4, &TForm1::Button4Click},
      {Button13, &TForm1::Button13Click},
  };
  for (const auto& [button, handler] : clicks)
    connect(button, &QPushButton::clicked, this, guarded(handler));

  ComboBox2->OnChange = guarded(&TForm1::ComboBox2Change);
  ComboBox41->OnChange = guarded(&TForm1::ComboBox41Change);
  ComboBox30->OnChange = guarded(&TForm1::ComboBox30Change);
  ComboBox17->OnChange = guarded(&TForm1::ComboBox17Change);
  connect(Edit14, &QLineEdit::textChanged, this, guarded(&TForm1::Edit14Change));
  connect(PageControl1, &QTabWidget::currentChanged, this, guarded(&TForm1::PageControl1Change));
  Label8->OnDblClick = guarded(&TForm1::Label8DblClick);
  Label16->OnDblClick = guarded(&TForm1::Label16DblClick);

  const std::pair<FilteredEdit*, void (TForm1::*)(QChar&)> filters[] = {
      {XISHU1, &TForm1::XISHU1KeyPress},
      {XISHU2, &TForm1::XISHU2KeyPress},
      {XISHU3, &TForm1::XISHU3KeyPress},
      {XISHU4, &TForm1::XISHU4KeyPress},
  };
  for (const auto& [edit, filter] : filters)
    edit->OnKeyPress = [this, filter = filter](QChar& key) {
      Guard([&] { (this->*filter)(key); });
    };

  Timer2.onTimer = guarded(&TForm1::Timer2Timer);
  Timer3.onTimer = guarded(&TForm1::Timer3Timer);
  Timer4.onTimer = guarded(&TForm1::Timer4Timer);

  // Link events wait, like the timer ticks, while an intake holds.
  Comm1.onReceive = [this](const std::string& chunk) {
    ++serialChunksWaiting_;
    Gate.post([this, chunk] {
      --serialChunksWaiting_;
      Guard([&] { Comm1ReceiveData(chunk); });
    });
  };
  Comm1.onLost = [this](const std::string& reason) {
    Gate.post([this, reason] { Guard([&] { Comm1Lost(reason); }); });
  };
  // Socket events raised inside the window's own call run at once; events from the network
  // wait while an intake holds, and are dropped when the operator has connected anew since.
  const auto socketEvent = [this](std::function<void()> run) {
    if (socketCallDepth_ > 0) return run();
    Gate.post([this, run, connection = socketConnection_] {
      if (connection == socketConnection_) run();
    });
  };
  const auto onSocket = [socketEvent, guarded](void (TForm1::*handler)()) {
    return [socketEvent, run = guarded(handler)] { socketEvent(run); };
  };
  ClientSocket1.onConnecting = onSocket(&TForm1::ClientSocket1Connecting);
  ClientSocket1.onConnect = onSocket(&TForm1::ClientSocket1Connect);
  ClientSocket1.onDisconnect = onSocket(&TForm1::ClientSocket1Disconnect);
  ClientSocket1.onRead = onSocket(&TForm1::ClientSocket1Read);
  ClientSocket1.onError = [this, socketEvent](int errorCode) {
    socketEvent([this, errorCode] { Guard([&] { ClientSocket1Error(errorCode); }); });
  };
}

void TForm1::FormCreate() {
  Button6->setEnabled(true);

  Timer2.stop();
  Timer3.stop();
  Timer4.stop();

  Edit1->clear();

  for (VclComboBox* combo : {ComboBox6, RADCOM1, RADCOM3, RADCOM5, RADCOM7, READLG1, READLG3,
                             READLG5, READLG7, FAMOUT1, FAMOUT3, FAMOUT5, FAMOUT7, FAMOUT9})
    combo->SetItemIndex(-1);

  ComboBox2->SetItemIndex(kSerialLinkItem);

  for (QLineEdit* edit : {READADR1, READADR3, READADR5, READADR7}) edit->clear();

  GroupBox1->setEnabled(true);
  GroupBox4->setEnabled(false);
  Button1->setEnabled(true);
  Button8->setEnabled(false);
  Button11->setEnabled(false);
  Button14->setEnabled(false);

  ComboBox28->SetItemIndex(-1);
  ComboBox29->SetItemIndex(-1);
  Edit4->clear();
  Edit5->clear();
}

void TForm1::PageControl1Change() {}

void TForm1::Button26Click() { Memo10->clear(); }

void TForm1::ComboBox2Change() {
  const bool serial = SerialSelected();
  GroupBox1->setEnabled(serial);
  Button1->setEnabled(serial);
  GroupBox4->setEnabled(!serial);
  Button8->setEnabled(!serial);
  Button11->setEnabled(!serial);
  Button14->setEnabled(!serial);
}
