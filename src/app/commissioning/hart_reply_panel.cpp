/*
 * Shows a HART reply as a two-column table of labelled lines. showReply runs
 * kv::hart::CheckHartReply on the bytes, Lines turns the check into (item, text) pairs, and the
 * table is refilled with one read-only row per pair. When no frame was found, only the request and
 * the faults are listed. Otherwise the frame, the header fields that were decoded, the checksum,
 * the faults and the named fields follow in that order.
 */
#include "app/commissioning/hart_reply_panel.h"

#include <QHeaderView>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "codec/hex_display.h"
#include "hart/reply_check.h"

namespace {

using Line = std::pair<std::string, std::string>;

std::string Hex(std::uint8_t byte) { return kv::ByteToHex(byte); }

// Comma-separated: {"a", "b"} gives "a, b", and an empty list gives an empty string.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
  return text;
}

// Right shows the received byte, Wrong shows both the computed and the received one; NotReceived,
// and any value not in the switch, falls through to "not received".
std::string ChecksumText(const kv::hart::HartReplyCheck& check) {
  switch (check.checksum) {
    case kv::hart::ChecksumVerdict::Right: return "right (" + Hex(check.checksumReceived) + ")";
    case kv::hart::ChecksumVerdict::Wrong:
      return "wrong: computed " + Hex(check.checksumComputed) + ", received " +
             Hex(check.checksumReceived);
    case kv::hart::ChecksumVerdict::NotReceived: break;
  }
  return "not received";
}

std::vector<Line> Lines(const kv::hart::HartReplyCheck& check, int command) {
  std::vector<Line> lines;
  // The request row comes first in every case, so the table is never empty.
  lines.emplace_back("Request", "HART command " + std::to_string(command));
  if (!check.found) {
    for (const std::string& note : check.notes) lines.emplace_back("Fault", note);
    return lines;
  }
  lines.emplace_back("Frame", std::string(check.longFrame ? "long frame" : "short frame") +
                                  ", delimiter at byte " + std::to_string(check.delimiterAt));
  // Optional header parts appear only when the check decoded them, so a cut-short reply gives
  // fewer rows.
  if (check.command) lines.emplace_back("Command", std::to_string(*check.command));
  if (check.responseCode)
    lines.emplace_back("Response code",
                       std::to_string(*check.responseCode) + ": " + check.responseWords);
  if (check.deviceStatus)
    lines.emplace_back("Device status",
                       Hex(*check.deviceStatus) + ": " +
                           (check.statusWords.empty() ? "no bit set" : Joined(check.statusWords)));
  if (check.byteCount) lines.emplace_back("Byte count", check.byteCountWords);
  // The checksum row is present whenever a frame was found, with "not received" when the byte is
  // missing.
  lines.emplace_back("Checksum", ChecksumText(check));
  for (const std::string& note : check.notes) lines.emplace_back("Fault", note);
  for (const kv::hart::ReplyField& field : check.fields)
    lines.emplace_back(field.name, field.value);
  return lines;
}

}  // namespace

HartReplyPanel::HartReplyPanel(char decimalSeparator, QWidget* parent)
    : QGroupBox(QStringLiteral("HART reply"), parent), decimalSeparator_(decimalSeparator) {
  setObjectName(QStringLiteral("HartReplyPanel"));
  HartTable = new QTableWidget(0, 2, this);
  HartTable->setObjectName(QStringLiteral("HartTable"));
  HartTable->setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Reply")});
  HartTable->verticalHeader()->hide();
  HartTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Row height is fixed from the font, so rows are never measured.
  HartTable->verticalHeader()->setDefaultSectionSize(HartTable->fontMetrics().height() + 4);
  HartTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  HartTable->setWordWrap(false);
  HartTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  HartTable->horizontalHeader()->setStretchLastSection(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(HartTable);
}

void HartReplyPanel::showReply(std::string_view reply, int command) {
  const std::vector<Line> lines =
      Lines(kv::hart::CheckHartReply(reply, command, decimalSeparator_), command);
  // Setting the count first drops the rows of a longer earlier reply; setItem then replaces the
  // cells that remain.
  HartTable->setRowCount(static_cast<int>(lines.size()));
  for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
    const auto& [what, text] = lines[static_cast<std::size_t>(r)];
    for (int c = 0; c < 2; ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(c == 0 ? what : text));
      // Without ItemIsEditable the cells stay read-only, as NoEditTriggers already makes them.
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      HartTable->setItem(r, c, item);
    }
  }
}
