/*
 * Builds a group box that sends one HART read command to an instrument channel and shows the
 * checked reply as a field, value and unit table. The constructor fills the command list with
 * command 0 and each universal command that does not change the instrument, and each item carries
 * its command number as data. send() turns the selections into a CommandRequest and hands it to
 * onSend, or reports unparsable command 9 variable codes through onRefused. showReply() rebuilds
 * the table from a reply check, or empties it when given null.
 */
#include "app/instruments/command_panel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <vector>

#include "hart/universal_commands.h"
#include "hart/variable_codes.h"

namespace {

// One table line; unit stays empty for rows that have none.
struct Row {
  std::string field, value, unit;
};

constexpr int kIdentityCommand = 0;
constexpr int kDeviceVariablesCommand = 9;

// Comma-joins the words: {"a","b"} gives "a, b", and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
  return text;
}

// Rows come in a fixed order: response code, device status, faults, decoded fields, then the
// universal reply's missing fields and its count of undecoded bytes.
std::vector<Row> RowsOf(const kv::hart::HartReplyCheck& check) {
  std::vector<Row> rows;
  if (check.responseCode)
    rows.push_back(
        {"Response code", std::to_string(*check.responseCode) + ": " + check.responseWords, {}});
  if (check.deviceStatus)
    rows.push_back({"Device status",
                    check.statusWords.empty() ? "no bit set" : Joined(check.statusWords),
                    {}});
  for (const std::string& note : check.notes) rows.push_back({"Fault", note, {}});
  if (!check.universal) {
    // Command 0 is not a row of the universal table: its fields carry no unit.
    for (const kv::hart::ReplyField& f : check.fields) rows.push_back({f.name, f.value, {}});
    return rows;
  }
  const kv::hart::UniversalReply& reply = *check.universal;
  for (const kv::hart::UniversalField& f : reply.fields) rows.push_back({f.name, f.value, f.unit});
  // An error reply without data is told by its response code.
  const bool dataArrived = !reply.fields.empty() || reply.extraBytes > 0;
  // An error reply with response code 5, no fields and no extra bytes shows only its code, not
  // every field as missing. A reply with code 0 still lists what is missing.
  if (!reply.missing.empty() && (dataArrived || check.responseCode == 0))
    rows.push_back({"Not in the reply", Joined(reply.missing), {}});
  if (reply.extraBytes > 0)
    rows.push_back({"Data not decoded", std::to_string(reply.extraBytes) + " bytes", {}});
  return rows;
}

}  // namespace

CommandPanel::CommandPanel(QWidget* parent) : QGroupBox(QStringLiteral("Command"), parent) {
  setObjectName(QStringLiteral("InstrumentCommandPanel"));
  InstrumentChannel = new QComboBox;
  InstrumentChannel->setObjectName(QStringLiteral("InstrumentChannel"));
  // The items read 1 to 8, but send() uses the index, so item "1" sends channel 0.
  for (int c = 1; c <= 8; ++c) InstrumentChannel->addItem(QString::number(c));
  InstrumentCommand = new QComboBox;
  InstrumentCommand->setObjectName(QStringLiteral("InstrumentCommand"));
  InstrumentCommand->addItem(QStringLiteral("0  Read unique identifier"), kIdentityCommand);
  // The panel reads: the commands that change the instrument are not offered.
  for (const kv::hart::UniversalCommand& c : kv::hart::UniversalCommands())
    if (!c.changesInstrument)
      InstrumentCommand->addItem(QStringLiteral("%1  %2").arg(c.number).arg(c.name), c.number);
  InstrumentVariables = new QLineEdit(QStringLiteral("0,1,2,3"));
  InstrumentVariables->setObjectName(QStringLiteral("InstrumentVariables"));
  InstrumentVariables->setToolTip(QString::fromLatin1(kv::hart::kVariableCodesWords));
  InstrumentSend = new QPushButton(QStringLiteral("Send"));
  InstrumentSend->setObjectName(QStringLiteral("InstrumentSend"));

  InstrumentReply = new QTableWidget(0, 3);
  InstrumentReply->setObjectName(QStringLiteral("InstrumentReply"));
  InstrumentReply->setHorizontalHeaderLabels(
      {QStringLiteral("Field"), QStringLiteral("Value"), QStringLiteral("Unit")});
  InstrumentReply->verticalHeader()->hide();
  InstrumentReply->setEditTriggers(QAbstractItemView::NoEditTriggers);
  InstrumentReply->setWordWrap(false);
  InstrumentReply->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  InstrumentReply->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  InstrumentReply->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);

  // Rows are fixed at one font line plus 4 pixels, matching the unwrapped single-line cells.
  InstrumentReply->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  InstrumentReply->verticalHeader()->setDefaultSectionSize(InstrumentReply->fontMetrics().height() +
                                                           4);

  // What to send on the left, the reply beside it.
  auto* what = new QGridLayout;
  what->addWidget(new QLabel(QStringLiteral("Channel:")), 0, 0);
  what->addWidget(InstrumentChannel, 0, 1);
  what->addWidget(new QLabel(QStringLiteral("Command:")), 1, 0);
  what->addWidget(InstrumentCommand, 1, 1);
  what->addWidget(new QLabel(QStringLiteral("Command 9 variables:")), 2, 0);
  what->addWidget(InstrumentVariables, 2, 1);
  what->addWidget(InstrumentSend, 3, 1, Qt::AlignLeft);
  what->setRowStretch(4, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(what);
  layout->addWidget(InstrumentReply, 1);

  // The codes matter to command 9 alone.
  const auto offerVariables = [this] {
    InstrumentVariables->setEnabled(InstrumentCommand->currentData().toInt() ==
                                    kDeviceVariablesCommand);
  };
  connect(InstrumentCommand, &QComboBox::currentIndexChanged, this, offerVariables);
  // Run once directly so the edit starts disabled, because the first item is command 0.
  offerVariables();
  connect(InstrumentSend, &QPushButton::clicked, this, [this] { send(); });
}

void CommandPanel::send() {
  CommandRequest request;
  // The index, not the item text: item "1" gives channel 0.
  request.channel = InstrumentChannel->currentIndex();
  request.command = InstrumentCommand->currentData().toInt();
  // Only command 9 carries data. When its codes fail to parse, nothing is sent.
  if (request.command == kDeviceVariablesCommand) {
    const auto codes = kv::hart::ParseVariableCodes(InstrumentVariables->text().toStdString());
    if (!codes) {
      // With no onRefused set, a refused request is dropped without a message. Likewise, with no
      // onSend, a valid request goes nowhere.
      if (onRefused)
        onRefused(QStringLiteral("Command 9 takes %1.").arg(kv::hart::kVariableCodesWords));
      return;
    }
    request.command9Data = *codes;
  }
  if (onSend) onSend(request);
}

void CommandPanel::showReply(const kv::hart::HartReplyCheck* reply) {
  const std::vector<Row> rows = reply ? RowsOf(*reply) : std::vector<Row>{};
  // setRowCount drops rows beyond the new count, and each kept cell gets a fresh read-only item,
  // so no text from an earlier reply remains.
  InstrumentReply->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const Row& row = rows[static_cast<std::size_t>(r)];
    int c = 0;
    for (const std::string* text : {&row.field, &row.value, &row.unit}) {
      auto* item = new QTableWidgetItem(QString::fromStdString(*text));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      InstrumentReply->setItem(r, c++, item);
    }
  }
}
