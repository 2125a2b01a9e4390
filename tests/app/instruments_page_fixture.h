// The "Instruments" page in the window on fake links and the manual clock, against the
// simulator's gateway in process, with the operator's answers to its questions recorded.
#pragma once
#include <QCheckBox>
#include <QPalette>
#include <QString>
#include <QStringList>

#include "app/gateway_page_fixture.h"
#include "app/instruments/instruments_page.h"
#include "gateway/system_frames.h"

namespace kv::test {

// Gives the Instruments page tests a handle on the page and a scripted operator: the confirm hook
// records each question's title and text and answers with agree. serveRead runs the fake links
// until the page has stopped and any mode restore is over, and on failure it reports the page's
// status text.
class InstrumentsPageTest : public GatewayPageTest {
 protected:
  InstrumentsPageTest() {
    instruments = form->Instruments();
    instruments->confirm = [this](const QString& title, const QString& question) {
      titles.push_back(title);
      questions.push_back(question);
      return agree;
    };
  }

  // Puts the simulator in the given mode by handing it the mode frame directly, without going
  // through the page or the link.
  void startIn(sim::WorkingMode mode) {
    gateway.Handle(gw::WorkingModeFrame(static_cast<int>(mode)), sim::Transport::Tcp, 0);
    ASSERT_EQ(gateway.State().system.mode, mode);
  }
  bool idle() const { return !instruments->running() && !form->Restoring(); }
  ::testing::AssertionResult serveRead() {
    if (serveUntil([&] { return idle(); })) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << instruments->InstrumentsStatus->text().toStdString();
  }
  QString cell(int channel, int column) const {
    return instruments->InstrumentsTable->item(channel, column)->text();
  }
  QString status() const { return instruments->InstrumentsStatus->text(); }
  QString mode() const { return instruments->InstrumentsMode->text(); }
  // Each row reads name=value, with the third column added after a space only when it is not
  // empty.
  QStringList replyRows() const {
    QStringList rows;
    const QTableWidget* table = instruments->Command->InstrumentReply;
    for (int r = 0; r < table->rowCount(); ++r)
      rows << table->item(r, 0)->text() + "=" + table->item(r, 1)->text() +
                  (table->item(r, 2)->text().isEmpty() ? "" : " " + table->item(r, 2)->text());
    return rows;
  }
  // Unticks every channel, then ticks just this one; channel is a 0-based index.
  void only(int channel) {
    for (QCheckBox* box : instruments->InstrumentChannels) box->setChecked(false);
    instruments->InstrumentChannels[static_cast<std::size_t>(channel)]->setChecked(true);
  }
  bool redMode() const {
    return instruments->InstrumentsMode->palette().color(QPalette::WindowText).red() > 0x80;
  }

  InstrumentsPage* instruments = nullptr;
  QStringList titles, questions;
  bool agree = true;
};

}  // namespace kv::test
