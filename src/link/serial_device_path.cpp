#include <charconv>

#include "link/serial_link.h"

namespace kv {

std::string SerialDevicePath(const std::string& portName) {
#if defined(_WIN32)
  return portName;
#else
  if (!portName.empty() && portName.front() == '/') return portName;
  // "COM<n>", n from 1 to 12, is the n-th serial device of the machine.
  if (portName.size() > 3 && portName.compare(0, 3, "COM") == 0) {
    int number = 0;
    const char* first = portName.data() + 3;
    const char* last = portName.data() + portName.size();
    auto [end, ec] = std::from_chars(first, last, number);
    if (ec == std::errc() && end == last && *first != '0' && number >= 1 && number <= 12)
      return "/dev/ttyS" + std::to_string(number - 1);
  }
  return portName;
#endif
}

}  // namespace kv
