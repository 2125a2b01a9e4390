// The window as the program builds it: real clock, serial link and TCP client wrapped by the
// logging links that feed the traffic log, shown offscreen; message boxes are recorded.
// Every wait is a bounded poll of the event loop.
#pragma once
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QRegularExpression>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "app/form.h"
#include "app/window_assembly.h"
#include "link/qt_clock.h"
#include "link/qt_serial_link.h"
#include "link/qt_tcp_client.h"
#include "link/traffic_log.h"
#include "support/gateway_texts.h"
#include "support/recording_sinks.h"
#include "support/request_print.h"

namespace kv::test {

// Long enough for any intake, decoder tick and 3 s time-out on a loaded machine.
constexpr int kWaitMs = 10000;

class RealWindow {
 public:
  RealWindow();
  ~RealWindow();
  RealWindow(const RealWindow&) = delete;
  RealWindow& operator=(const RealWindow&) = delete;

  // The link the operator picks in ComboBox2: 0 serial, 1 TCP.
  void selectLink(int position);
  // Opens the serial device at `path` with Button1.
  ::testing::AssertionResult openSerial(const std::string& path);
  // Closes the serial port with Button1 when the window holds it open.
  void closeSerial();
  // Starts connecting to 127.0.0.1:`port` with Button8.
  void startConnecting(quint16 port);
  // Connects to 127.0.0.1:`port` and waits for "connected".
  ::testing::AssertionResult connectTcp(quint16 port);
  // The link check from its button to its decoded good reply.
  ::testing::AssertionResult linkCheckSucceeds();
  // No request waits and nothing of a reply is still on its way through the window.
  bool settled() const;

  // The received entries of the traffic log: every chunk or intake the window took in.
  std::vector<const TrafficEntry*> receivedEntries() const;
  std::size_t receivedBytes() const;

  QtClock clock;
  QtSerialLink serial{clock};
  QtTcpClient tcp;
  RecordingMessageSink messages;
  RecordingLauncher launcher;

 private:
  std::unique_ptr<WindowAssembly> window_;

 public:
  TrafficLog& log;
  TForm1* form;
};

// The message boxes that match none of the patterns, each as "message: text" or "error: text".
QStringList UnexpectedBoxes(const RecordingMessageSink& sink,
                            const std::vector<QRegularExpression>& allowedMessages,
                            const std::vector<QRegularExpression>& allowedErrors);

// The error box of a field that did not convert: "'<field>' is not a valid integer value."
QRegularExpression ConversionErrorPattern();

// The boxes in the order shown, as "message: text" or "error: text".
QStringList Boxes(const RecordingMessageSink& sink);

}  // namespace kv::test
