// The serial devices of this machine, for the port list after its fixed "COM1".."COM12".
#pragma once
#include <string>
#include <vector>

namespace kv {

struct SerialPortEntry {
  std::string path;         // what the list shows and the link opens: "/dev/ttyUSB0"
  std::string description;  // "USB-RS485 adapter (FTDI)"; shown beside it, never in the name
};

// Every serial device the system reports now: on Windows its COM ports by name ("COM4"),
// elsewhere the device paths.
std::vector<SerialPortEntry> DiscoverSerialPorts();

// "USB Serial Port (FTDI)": the device's description with its maker, when it does not name it.
std::string PortDescription(const std::string& description, const std::string& maker);

// The items to list after the fixed names: each path once, sorted, none that is a fixed name
// itself; a device that a fixed name reaches is noted as such ("same device as COM4"), an
// empty description filled in.
std::vector<SerialPortEntry> DiscoveredPortItems(std::vector<SerialPortEntry> found);

// What was found under each fixed name, "COM1" first (Windows names its ports so): twelve
// descriptions, empty for a name no device answers to.
std::vector<std::string> FixedPortDescriptions(const std::vector<SerialPortEntry>& found);

}  // namespace kv
