#include "link/port_discovery.h"

#include <QSerialPortInfo>
#include <algorithm>

#include "link/serial_link.h"

namespace kv {
namespace {

constexpr int kFixedPortCount = 12;  // "COM1".."COM12"

std::string Describe(const QSerialPortInfo& info) {
  const QString description = info.description();
  const QString maker = info.manufacturer();
  if (description.isEmpty()) return maker.toStdString();
  if (maker.isEmpty() || description.contains(maker)) return description.toStdString();
  return (description + " (" + maker + ")").toStdString();
}

}  // namespace

std::vector<SerialPortEntry> DiscoverSerialPorts() {
  std::vector<SerialPortEntry> found;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
#if defined(_WIN32)
    const QString path = info.portName();
#else
    const QString path = info.systemLocation();
#endif
    found.push_back({path.toStdString(), Describe(info)});
  }
  return found;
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
      if (SerialDevicePath(name) == entry.path) entry.description += ", same device as " + name;
    }
  }
  return found;
}

}  // namespace kv
