#include "support/fake_serial_link.h"

#include "link/errors.h"

namespace kv::test {

void FakeSerialLink::open(const SerialSettings& settings) {
  opens.push_back(settings);
  if (open_) throw CommsError("This serial port already opened");
  if (failOpenWith) throw CommsError(*failOpenWith);
  open_ = true;
}

void FakeSerialLink::close() {
  ++closeCalls;
  open_ = false;
}

bool FakeSerialLink::write(const std::string& bytes) {
  if (!open_ || bytes.empty()) return false;
  writes.push_back(bytes);
  return true;
}

void FakeSerialLink::deliver(const std::string& chunk) {
  if (onReceive) onReceive(chunk);
}

void FakeSerialLink::lose(const std::string& reason) {
  open_ = false;
  if (onLost) onLost(reason);
}

}  // namespace kv::test
