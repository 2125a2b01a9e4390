// The window on virtual time, wired to fake links, recorded message boxes and a recorded
// launcher. Nothing reaches a device or the network.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "app/form.h"
#include "clock/manual_clock.h"
#include "support/fake_serial_link.h"
#include "support/fake_tcp_client.h"
#include "support/recording_sinks.h"
#include "support/request_print.h"

namespace kv::test {

// The one QApplication of a test program, created on first use (offscreen unless the
// environment names a platform).
void EnsureQtApplication();

class FormTest : public ::testing::Test {
 protected:
  FormTest();
  ~FormTest() override;

  static constexpr const char* kProgramDir = "/opt/kv730r";

  // Opens the serial port with the window's defaults ("COM4", 9600, no parity).
  void openSerial();
  // Connects the TCP client to 127.0.0.1 and lets the fake accept.
  void connectTcp();
  // Selects a link in ComboBox2 the way the operator does (runs ComboBox2Change).
  void selectLink(int position);

  ManualClock clock;
  FakeSerialLink serial;
  FakeTcpClient tcp{&clock};
  RecordingMessageSink messages;
  RecordingLauncher launcher;
  std::unique_ptr<TForm1> form;
};

}  // namespace kv::test
