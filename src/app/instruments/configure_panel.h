// The "Configure" panel of the "Instruments" page: one channel's instrument as found, a new value
// to type beside each field, and after a write each field as left with what became of it
// ("written", "refused: ...", "reads back ..."). The page runs the reads and the writes.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <QWidget>
#include <functional>
#include <optional>

#include "jobs/configure_job.h"

class ConfigurePanel : public QWidget {
 public:
  enum Column { kField, kFound, kNew, kLeft, kOutcome, kColumnCount };

  explicit ConfigurePanel(char decimalSeparator, QWidget* parent = nullptr);

  QComboBox* ConfigureChannel = nullptr;  // "1".."8"
  QPushButton* ConfigureRead = nullptr;   // reads the fields as found
  QPushButton* ConfigureWrite = nullptr;
  QCheckBox* ConfigureResetChanged = nullptr;  // command 38 after the writes
  QTableWidget* ConfigureFields = nullptr;     // one row per field

  std::function<void(int channel)> onRead;
  std::function<void()> onWrite;

  // The instrument as a read found it: the "As found" column, and the new values to edit.
  void showFound(int channel, const kv::jobs::InstrumentTarget& found);
  // A write's outcome: "As left" and what became of each field; the new values start again from
  // what the instrument holds.
  void showResult(const kv::jobs::InstrumentConfiguration& configuration);

  // The request the typed values make: the fields whose new value differs from what the
  // instrument holds. None, with the refusal's words (naming the field), when a value cannot be
  // stored or nothing differs.
  std::optional<kv::jobs::ConfigureRequest> request(QString& why) const;
  // The request's changes in words for the question: "Tag: PT-101 → PT-201".
  QStringList changes(const kv::jobs::ConfigureRequest& request) const;

 private:
  void setCell(int row, int column, const QString& text);

  char decimalSeparator_;
  int channel_ = -1;                 // whose fields are shown; -1: none read yet
  kv::jobs::InstrumentTarget held_;  // what the instrument holds as far as known
};
