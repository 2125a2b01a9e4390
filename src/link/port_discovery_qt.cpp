// The serial devices as QSerialPortInfo finds them (Linux: udev and sysfs).
#include <QSerialPortInfo>

#include "link/port_discovery.h"

namespace kv {

std::vector<SerialPortEntry> DiscoverSerialPorts() {
  std::vector<SerialPortEntry> found;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    found.push_back(
        {info.systemLocation().toStdString(),
         PortDescription(info.description().toStdString(), info.manufacturer().toStdString())});
  return found;
}

}  // namespace kv
