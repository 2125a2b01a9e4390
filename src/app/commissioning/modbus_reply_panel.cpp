/*
 * Shows the check of a MODBUS read reply as a summary label and a register table. showReply stores
 * the kv::modbus::CheckReadReply result in check_ and writes the request, framing, exception and
 * faults to the label. fillTable then builds the rows from the checked registers. Values depend on
 * the channel page's settings, read through settings_ at each fill, so refreshValues can redraw
 * them after the operator changes a format or coefficient, without a new reply.
 * showReplyWithoutRequest clears check_, and refreshValues then does nothing until the next
 * checked reply.
 */
#include "app/commissioning/modbus_reply_panel.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "app/frame_words.h"
#include "modbus/read_request.h"

namespace {

// Columns of the register table; the pair columns span the pair's two rows.
enum Column { kRegister, kRaw, kValueOf, kFormat, kValue, kCoefficient, kUnscaled, kFirstOrder };
// Columns kFirstOrder to kFirstOrder + 3 hold pair.orders[0..3]; with kFirstOrder at 7 the table
// has 11 columns.
constexpr int kColumnCount = kFirstOrder + 4;

// A read-only cell: enabled and selectable, but not editable.
QTableWidgetItem* Cell(const std::string& text) {
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

// The request as the log names it, rebuilt from its fields.
std::string RequestWords(const kv::modbus::ReadRequest& request) {
  // The frame is encoded for the request's transport, RTU or TCP, before it is described.
  const std::string frame =
      request.transport == kv::modbus::Transport::Rtu
          ? kv::modbus::RtuReadRequest(request.unit, request.start, request.quantity)
          : kv::modbus::TcpReadRequest(request.unit, request.start, request.quantity);
  return DescribeFrame(frame);
}

}  // namespace

ModbusReplyPanel::ModbusReplyPanel(SettingsSource settings, char decimalSeparator, QWidget* parent)
    : QGroupBox(QStringLiteral("MODBUS reply"), parent),
      settings_(std::move(settings)),
      decimalSeparator_(decimalSeparator) {
  setObjectName(QStringLiteral("ModbusReplyPanel"));
  ModbusSummary = new QLabel(QStringLiteral("No reply to \"MODBUS Comm Test\" yet."), this);
  ModbusSummary->setObjectName(QStringLiteral("ModbusSummary"));
  ModbusSummary->setWordWrap(true);
  ModbusSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ModbusSummary->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  RegisterTable = new QTableWidget(0, kColumnCount, this);
  RegisterTable->setObjectName(QStringLiteral("RegisterTable"));
  QStringList titles = {"Register", "Raw",         "Value of",           "Format",
                        "Value",    "Coefficient", "Value / coefficient"};
  // The columns from kFirstOrder on take the data format names, in kDataFormats order.
  for (const kv::modbus::DataFormat format : kv::modbus::kDataFormats)
    titles << QString::fromStdString(kv::modbus::DataFormatName(format));
  RegisterTable->setHorizontalHeaderLabels(titles);
  RegisterTable->verticalHeader()->hide();
  RegisterTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  RegisterTable->verticalHeader()->setDefaultSectionSize(RegisterTable->fontMetrics().height() + 4);
  RegisterTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  RegisterTable->setWordWrap(false);
  RegisterTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(ModbusSummary);
  layout->addWidget(RegisterTable, 1);
}

void ModbusReplyPanel::showReply(const kv::modbus::ReadRequest& request, std::string_view reply) {
  // check_ is kept so that refreshValues can redraw the table later from the same registers.
  check_ = kv::modbus::CheckReadReply(request, reply);
  QStringList lines;
  lines << QStringLiteral("Request: %1").arg(QString::fromStdString(RequestWords(request)));
  lines << QStringLiteral("Frame: %1").arg(QString::fromStdString(check_->framing));
  // An exception reply adds its code in words; the faults, or the well-formed line, follow all the
  // same.
  if (check_->exceptionCode)
    lines << QStringLiteral("Exception reply, %1")
                 .arg(QString::fromStdString(kv::modbus::ExceptionText(*check_->exceptionCode)));
  if (check_->wellFormed()) {
    lines << QStringLiteral("Well formed and consistent with the request.");
  } else {
    for (const kv::modbus::Problem& problem : check_->problems)
      lines << QStringLiteral("Fault: %1").arg(QString::fromStdString(problem.words));
  }
  ModbusSummary->setText(lines.join('\n'));
  fillTable();
}

void ModbusReplyPanel::showReplyWithoutRequest() {
  check_.reset();
  ModbusSummary->setText(QStringLiteral(
      "A reply to the MODBUS test arrived, but its request was not seen: it cannot be checked."));
  RegisterTable->setRowCount(0);
}

void ModbusReplyPanel::refreshValues() {
  if (check_) fillTable();
}

void ModbusReplyPanel::fillTable() {
  // Old spans are cleared before the rows are dropped, so no two-row span from the previous fill
  // lies over a new row.
  RegisterTable->clearSpans();
  RegisterTable->setRowCount(0);
  // Without a settings source, default settings are used and the number and raw columns still
  // fill.
  const kv::modbus::ChannelSettings settings =
      settings_ ? settings_() : kv::modbus::ChannelSettings{};
  const std::vector<kv::modbus::RegisterRow> rows =
      kv::modbus::RegisterRows(check_->start, check_->registers, settings, decimalSeparator_);
  RegisterTable->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const kv::modbus::RegisterRow& row = rows[static_cast<std::size_t>(r)];
    RegisterTable->setItem(r, kRegister, Cell(std::to_string(row.number)));
    RegisterTable->setItem(r, kRaw, Cell(row.rawHex));
    // Only the row that starts a pair has pair values; the pair's second register shows only its
    // number and raw value.
    if (!row.pair) continue;
    const kv::modbus::PairValues& pair = *row.pair;
    // After start-up, or a channel switch, the format lists have no selection.
    const std::string format = pair.formatName.empty() ? "not chosen" : pair.formatName;
    const std::string cells[] = {kv::modbus::ValueName(pair.valueIndex),
                                 format,
                                 pair.value,
                                 pair.coefficient,
                                 pair.unscaled,
                                 pair.orders[0],
                                 pair.orders[1],
                                 pair.orders[2],
                                 pair.orders[3]};
    // cells[] runs in column order from kValueOf, so column c takes cells[c - kValueOf]; e.g.
    // kValue (4) takes cells[2], the value.
    for (int c = kValueOf; c < kColumnCount; ++c) {
      RegisterTable->setItem(r, c, Cell(cells[c - kValueOf]));
      // Each pair cell covers its own row and the next, the pair's second register.
      RegisterTable->setSpan(r, c, 2, 1);
    }
  }
}
