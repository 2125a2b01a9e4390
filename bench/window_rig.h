// The window wired as the program wires it (real clock, serial port, TCP client, traffic log
// and its logging links), except that message boxes are recorded instead of shown, so that a
// time-out cannot stop a run.
#pragma once
#include <QStringList>
#include <memory>

#include "app/form.h"
#include "app/launcher.h"
#include "app/message_sink.h"
#include "app/window_assembly.h"
#include "link/qt_clock.h"
#include "link/qt_serial_link.h"
#include "link/qt_tcp_client.h"

namespace kv::bench {

class RecordedMessages : public MessageSink {
 public:
  void showMessage(const QString& text) override { texts.push_back(text); }
  void showError(const QString& text) override { texts.push_back(text); }
  QStringList texts;
};

class NoLauncher : public Launcher {
 public:
  void open(const QString&) override {}
};

class WindowRig {
 public:
  // holdMs > 0: every reply holds the window's thread that long before the window sees it.
  explicit WindowRig(Millis holdMs = 0);
  WindowRig(const WindowRig&) = delete;
  WindowRig& operator=(const WindowRig&) = delete;

  TForm1& form() { return window_.form(); }
  const QStringList& messages() const { return messages_.texts; }

 private:
  QtClock clock_;
  QtSerialLink serial_{clock_};
  QtTcpClient tcp_;
  RecordedMessages messages_;
  NoLauncher launcher_;
  WindowAssembly window_;
};

}  // namespace kv::bench
