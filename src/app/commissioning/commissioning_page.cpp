/*
 * Lays out the traffic log above the MODBUS and HART reply panels, with the finder panel on top
 * and a version label below, and registers the page as a traffic-log listener until it is
 * destroyed. Each sent entry updates the remembered MODBUS read request and HART command. Each
 * received entry goes to the panel that decodes the request kind pending when it arrived.
 */
#include "app/commissioning/commissioning_page.h"

#include <QSplitter>
#include <QVBoxLayout>

#include "hart/frame_words.h"
#include "kv_version.h"
#include "link/request_kind.h"

CommissioningPage::CommissioningPage(kv::TrafficLog& log,
                                     ModbusReplyPanel::SettingsSource channelSettings,
                                     char decimalSeparator, QWidget* parent)
    : QWidget(parent), log_(log) {
  setObjectName(QStringLiteral("CommissioningPage"));
  Traffic = new TrafficPanel(log_);
  ModbusReply = new ModbusReplyPanel(std::move(channelSettings), decimalSeparator);
  HartReply = new HartReplyPanel(decimalSeparator);

  auto* replies = new QSplitter(Qt::Horizontal);
  replies->addWidget(ModbusReply);
  replies->addWidget(HartReply);
  // The replies row splits 3:2 towards the MODBUS panel; the vertical split gives log and replies
  // equal shares.
  replies->setStretchFactor(0, 3);
  replies->setStretchFactor(1, 2);
  auto* split = new QSplitter(Qt::Vertical);
  split->addWidget(Traffic);
  split->addWidget(replies);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  Finder = new FinderPanel;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(Finder);
  layout->addWidget(split);
  About = new QLabel(QStringLiteral("KV730-R %1, commissioning tool for the KV730-R HART-to-MODBUS "
                                    "gateway")
                         .arg(QLatin1String(kv::kVersion)));
  About->setObjectName(QStringLiteral("CommissioningAbout"));
  layout->addWidget(About);

  log_.addListener(this);
}

CommissioningPage::~CommissioningPage() { log_.removeListener(this); }

void CommissioningPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ModbusReply->refreshValues();
}

void CommissioningPage::appended(const kv::TrafficEntry& entry) {
  // Note entries neither change the remembered request nor show a reply.
  if (entry.direction == kv::Direction::Note) return;
  if (entry.direction == kv::Direction::Sent) {
    // Only a MODBUS read replaces the request that MODBUS replies are checked against.
    if (auto request = kv::modbus::ParseReadRequest(entry.bytes)) modbusRequest_ = request;
    // A typed HART frame's reply is read as the reply to the command the frame carried.
    hartCommand_ = kv::hart::RequestCommand(entry.bytes);
    return;
  }
  // Replies are routed by the request kind pending when they arrived, not by their own bytes;
  // commands 0 and 3 are fixed numbers here.
  switch (entry.pendingRequest) {
    case kv::RequestKind::ModbusTest:
      // A test reply with no read request sent yet is still shown, as a reply without a request.
      if (modbusRequest_)
        ModbusReply->showReply(*modbusRequest_, entry.bytes);
      else
        ModbusReply->showReplyWithoutRequest();
      break;
    case kv::RequestKind::HartCommand0: HartReply->showReply(entry.bytes, 0); break;
    case kv::RequestKind::HartCommand3: HartReply->showReply(entry.bytes, 3); break;
    case kv::RequestKind::HartManual:
      if (hartCommand_) HartReply->showReply(entry.bytes, *hartCommand_);
      break;
    case kv::RequestKind::None:
    case kv::RequestKind::Setting:
    case kv::RequestKind::LinkCheck:
    case kv::RequestKind::SystemQuery:
    case kv::RequestKind::ChannelQuery: break;  // not decoded on this page
  }
}
