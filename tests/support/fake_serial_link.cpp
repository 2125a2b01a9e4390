/*
 * Plays a serial port for tests: open, close and write only change recorded state, while deliver,
 * arrive and lose push bytes or a loss into the installed callbacks. With a clock, arrive feeds a
 * read-gap chunker that forwards to onReceive. Close and lose reset the chunker, which drops a
 * chunk still pending.
 */
#include "support/fake_serial_link.h"

#include "link/errors.h"

namespace kv::test {

FakeSerialLink::FakeSerialLink(Clock* clock) {
  if (clock)
    chunker_ = std::make_unique<ReadGapChunker>(*clock, [this](const std::string& chunk) {
      if (onReceive) onReceive(chunk);
    });
}

void FakeSerialLink::open(const SerialSettings& settings) {
  // This is recorded before either check, so a refused or failing open still appears in opens.
  opens.push_back(settings);
  if (open_) throw CommsError("This serial port already opened");
  if (failOpenWith && (failOpenPort.empty() || failOpenPort == settings.portName))
    throw CommsError(*failOpenWith, failOpenReason, failOpenDenied);
  open_ = true;
}

void FakeSerialLink::close() {
  ++closeCalls;
  open_ = false;
  if (chunker_) chunker_->reset();
}

bool FakeSerialLink::write(const std::string& bytes) {
  if (!open_ || bytes.empty()) return false;
  writes.push_back(bytes);
  return true;
}

void FakeSerialLink::deliver(const std::string& chunk) {
  if (onBytes) onBytes(chunk);
  if (onReceive) onReceive(chunk);
}

void FakeSerialLink::arrive(const std::string& bytes) {
  if (onBytes) onBytes(bytes);
  if (chunker_) chunker_->feed(bytes);
}

void FakeSerialLink::lose(const std::string& reason) {
  open_ = false;
  if (chunker_) chunker_->reset();
  if (onLost) onLost(reason);
}

}  // namespace kv::test
