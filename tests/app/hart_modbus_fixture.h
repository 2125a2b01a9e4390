// The window on virtual time with fake links, plus what the HART and MODBUS handler tests share:
// a fresh window with another decimal separator, and a reply played through the serial intake.
#pragma once
#include <memory>
#include <string>

#include "support/form_fixture.h"

namespace kv::test {

class HandlerTest : public FormTest {
 protected:
  // A fresh window: state learned by earlier requests is gone.
  void newWindow(char decimalSeparator = '.') {
    form.reset();
    form = std::make_unique<TForm1>(
        FormDeps{clock, serial, tcp, messages, launcher, QString(kProgramDir), decimalSeparator});
  }

  // A serial chunk, the intake wait (300 ms) and the decoder tick (300 ms).
  void serialReply(const std::string& chunk) {
    serial.deliver(chunk);
    clock.advance(600);
  }
};

}  // namespace kv::test
