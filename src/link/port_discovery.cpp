/*
 * Prepares the serial ports for the port list. The twelve fixed names COM1 to COM12 get
 * descriptions from the devices found. Every other device is listed once, sorted by path, and
 * noted when its path is a fixed name's device path.
 */
#include "link/port_discovery.h"

#include <algorithm>

#include "link/serial_link.h"

namespace kv {
namespace {

constexpr int kFixedPortCount = 12;  // "COM1".."COM12"

}  // namespace

std::string PortDescription(const std::string& description, const std::string& maker) {
  if (description.empty()) return maker;
  // The maker is added only when the description does not already contain it; an empty description
  // gives the maker alone.
  if (maker.empty() || description.find(maker) != std::string::npos) return description;
  return description + " (" + maker + ")";
}

std::vector<std::string> FixedPortDescriptions(const std::vector<SerialPortEntry>& found) {
  // Index n-1 holds COMn; a fixed name with no device found keeps an empty description.
  std::vector<std::string> descriptions(kFixedPortCount);
  for (int n = 1; n <= kFixedPortCount; ++n)
    for (const SerialPortEntry& entry : found)
      if (entry.path == "COM" + std::to_string(n))
        descriptions[n - 1] = entry.description.empty() ? "serial device" : entry.description;
  return descriptions;
}

std::vector<SerialPortEntry> DiscoveredPortItems(std::vector<SerialPortEntry> found) {
  // A device listed under a fixed name already is not listed twice.
  const auto fixedName = [](const std::string& path) {
    for (int n = 1; n <= kFixedPortCount; ++n)
      if (path == "COM" + std::to_string(n)) return true;
    return false;
  };
  found.erase(
      std::remove_if(found.begin(), found.end(),
                     [&](const SerialPortEntry& e) { return e.path.empty() || fixedName(e.path); }),
      found.end());
  // Sorting comes before unique, which drops only adjacent duplicates; the stable sort makes the
  // first-found entry of each path the one kept.
  std::stable_sort(
      found.begin(), found.end(),
      [](const SerialPortEntry& a, const SerialPortEntry& b) { return a.path < b.path; });
  found.erase(std::unique(found.begin(), found.end(),
                          [](const SerialPortEntry& a, const SerialPortEntry& b) {
                            return a.path == b.path;
                          }),
              found.end());
  for (SerialPortEntry& entry : found) {
    if (entry.description.empty()) entry.description = "serial device";
    for (int n = 1; n <= kFixedPortCount; ++n) {
      const std::string name = "COM" + std::to_string(n);
      // Each fixed name whose device path equals this entry's path adds its own note, so one entry
      // can gain more than one.
      if (SerialDevicePath(name) == entry.path) entry.description += ", same device as " + name;
    }
  }
  return found;
}

}  // namespace kv
