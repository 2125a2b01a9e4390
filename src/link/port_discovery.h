// The serial devices of this machine, for the port list after its fixed "COM1".."COM12".
#pragma once
#include <string>
#include <vector>

namespace kv {

struct SerialPortEntry {
  std::string path;         // what the list shows and the link opens: "/dev/ttyUSB0"
  std::string description;  // "USB-RS485 adapter (FTDI)"; shown beside it, never in the name
};

// Every serial device the system reports now.
std::vector<SerialPortEntry> DiscoverSerialPorts();

// The items to list after the fixed names: each path once, sorted, none that is a fixed name
// itself; a device that a fixed name reaches is noted as such ("same device as COM4"), an
// empty description filled in.
std::vector<SerialPortEntry> DiscoveredPortItems(std::vector<SerialPortEntry> found);

}  // namespace kv
