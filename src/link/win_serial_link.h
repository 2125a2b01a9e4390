// The serial link on Windows, on the Win32 communications API: overlapped reads and writes whose
// completions come through the owning thread's event loop, as every other event of the links.
// A read waits for the first byte and returns what has come, so bytes reach the window as they
// arrive; the read gap that ends a chunk is timed on the clock, as on Linux.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "clock/clock.h"
#include "clock/read_gap_chunker.h"
#include "link/serial_link.h"

struct _OVERLAPPED;  // <windows.h>'s OVERLAPPED

namespace kv {

class WinSerialLink : public SerialLink {
 public:
  explicit WinSerialLink(Clock& clock);
  ~WinSerialLink() override;
  WinSerialLink(const WinSerialLink&) = delete;
  WinSerialLink& operator=(const WinSerialLink&) = delete;

  void open(const SerialSettings& settings) override;
  // Takes a handle opened for overlapped reads and writes (a port set up elsewhere, a named
  // pipe) as the open port, named `name` in the log; the link closes it. A port already open
  // throws as open() does, and the handle stays the caller's.
  void adopt(void* handle, const std::string& name);
  void close() override;
  bool isOpen() const override;
  bool write(const std::string& bytes) override;
  void setDtr(bool on) override;
  void setRts(bool on) override;

 private:
  struct Port;  // the handle and its overlapped operations, away from <windows.h>

  // The bytes an overlapped operation moved once it is over; nothing while it is under way or
  // when it failed. Any failure, a cancel included, loses the port: close() settles its own
  // cancels without coming here. `what` ("reading from the device") names the operation in the
  // reason.
  std::optional<unsigned long> finished(::_OVERLAPPED& operation, bool& inFlight, const char* what);
  void startRead();
  void readDone();
  void startWrite();
  void writeDone();
  void setLine(const char* line, bool on);
  // Reports the loss from the event loop, not from inside the port's own notification.
  void fail(const std::string& reason);
  void lose(std::uint64_t session, const std::string& reason);

  ReadGapChunker chunker_;
  std::unique_ptr<Port> port_;
  std::string portName_;
  std::uint64_t session_ = 0;  // counts opens, so a late notice about an earlier one is dropped
  bool losing_ = false;
};

}  // namespace kv
