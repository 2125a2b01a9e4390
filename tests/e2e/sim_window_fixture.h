// The real window (offscreen) on the real clock and real links, against a fresh gateway
// simulator per test. It is driven the way the operator drives it: buttons are clicked, list
// entries picked, and every wait for a reply is bounded.
#pragma once
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/form.h"
#include "link/platform_serial_link.h"
#include "link/qt_clock.h"
#include "link/qt_tcp_client.h"
#include "support/recording_sinks.h"
#include "support/request_print.h"
#include "support/sim_process.h"
#include "support/test_links.h"

namespace kv::test {

enum class Link { Serial, Tcp };
std::ostream& operator<<(std::ostream& os, Link link);

// Picks entry `index` as the operator does: the selection changes and the change handler runs.
void Pick(VclComboBox* box, int index);

class SimWindowTest : public ::testing::Test {
 protected:
  static constexpr int kReplyWaitMs = 5000;

  SimWindowTest();
  ~SimWindowTest() override;

  // Starts the simulator; use with ASSERT_NO_FATAL_FAILURE.
  void startSimulator(const QStringList& extraOptions = {});
  // Opens the pseudo-terminal as the serial port, or connects to the simulator's TCP port
  // with "IP Ethernet" selected. Use with ASSERT_NO_FATAL_FAILURE.
  void openLink(Link link);
  // Clicks `button` and waits until its reply has been taken in and decoded. Use with
  // ASSERT_NO_FATAL_FAILURE.
  void press(QPushButton* button);
  // Picks a list entry whose change handler sends a request, and waits like press().
  void pickAndWait(VclComboBox* box, int index);
  // No request waits for its reply, no intake holds and no decoding is due.
  bool settled() const;
  // Waits until `done` holds or kReplyWaitMs passed; says what the window shows on failure.
  void waitFor(const std::function<bool()>& done, const char* what);

  // The system fields emptied, as a channel switch leaves them, so that a query must refill them.
  void emptySystemFields();
  std::string memo() const { return form->Memo10->toPlainText().toStdString(); }
  std::string shown() const;  // both displays and the message boxes, for failure output

  SimProcess sim;
  QTemporaryDir simDir;
  // A symlink to the simulator's pseudo-terminal: what the operator types as the serial port.
  QString ptyLink;
  QtClock clock;
  PlatformSerialLink serial{clock};
  QtTcpClient tcp;
  RecordingMessageSink messages;
  RecordingLauncher launcher;
  std::unique_ptr<TForm1> form;
};

}  // namespace kv::test
