/*
 * Asks the operator to confirm writing a configuration into the gateway, built entirely from an
 * ApplyQuestion: the link, a summary of frames and changes, the list of changes and unwritten
 * lines, and an RS485 opt-in. Ask shows it modally and turns the answer into ApplyAnswer: no value
 * on cancel, otherwise the checkbox state as Rs485 Write or Leave. The checkbox starts unchecked,
 * so the RS485 settings are only written when the operator ticks it.
 */
#include "app/gateway/apply_dialog.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// With no RS485 value the text only says they are left alone; otherwise it adds the last read
// value when known and whether the serial link reopens or the TCP link continues.
QString Explanation(const ApplyQuestion& q) {
  if (!q.rs485) {
    return QStringLiteral(
        "The configuration does not know both RS485 settings: they are left as "
        "they are.");
  }
  QString text =
      QStringLiteral("Also writes the gateway's RS485 baud rate and parity: %1").arg(*q.rs485);
  if (q.rs485Now) text += QStringLiteral(" (last read: %1)").arg(*q.rs485Now);
  text += QStringLiteral(". The gateway's RS485 port takes them at once, ");
  text += q.serial ? QStringLiteral(
                         "so the serial link is closed and reopened at the new rate "
                         "and parity before the gateway is read back.")
                   : QStringLiteral("while this TCP link goes on as it is.");
  return text;
}

}  // namespace

ApplyDialog::ApplyDialog(const ApplyQuestion& q, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("GatewayApplyDialog"));
  setWindowTitle(QStringLiteral("KV730-R"));
  auto* layout = new QVBoxLayout(this);

  LinkLine =
      new QLabel(QStringLiteral("Write the configuration into the gateway on %1?").arg(q.link));
  LinkLine->setWordWrap(true);
  layout->addWidget(LinkLine);

  QString summary = QStringLiteral(
                        "%1 settings frames are written; every setting the configuration "
                        "knows is written, also where it equals the gateway's.")
                        .arg(q.frames);
  // Three cases: not compared, so changes are unknown; compared with an empty change list;
  // compared with changes, which the list below shows.
  summary += q.compared ? (q.changes.isEmpty()
                               ? QStringLiteral(" No setting differs from the last reading.")
                               : QStringLiteral(" What changes against the last reading:"))
                        : QStringLiteral(
                              " The gateway has not been read: what changes is not "
                              "known.");
  auto* summaryLabel = new QLabel(summary);
  summaryLabel->setWordWrap(true);
  layout->addWidget(summaryLabel);

  Changes = new QListWidget;
  Changes->setObjectName(QStringLiteral("GatewayApplyChanges"));
  Changes->addItems(q.changes);
  // Unwritten lines follow the changes; with both empty the list is hidden.
  for (const QString& line : q.notWritten) Changes->addItem(line);
  Changes->setVisible(Changes->count() > 0);
  layout->addWidget(Changes);

  Rs485Box = new QCheckBox(QStringLiteral("Write the RS485 settings too"));
  Rs485Box->setObjectName(QStringLiteral("GatewayApplyRs485"));
  Rs485Box->setChecked(false);
  // Without an RS485 value the box stays disabled and unchecked, so rs485() then always gives
  // Leave.
  Rs485Box->setEnabled(q.rs485.has_value());
  layout->addWidget(Rs485Box);
  Rs485Explanation = new QLabel(Explanation(q));
  Rs485Explanation->setWordWrap(true);
  layout->addWidget(Rs485Explanation);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Apply"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(560, 400);
}

kv::gw::Rs485 ApplyDialog::rs485() const {
  return Rs485Box->isChecked() ? kv::gw::Rs485::Write : kv::gw::Rs485::Leave;
}

ApplyAnswer ApplyDialog::Ask(const ApplyQuestion& question, QWidget* parent) {
  ApplyDialog dialog(question, parent);
  // Cancel, or closing the dialog, is not Accepted and yields no value.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.rs485();
}
