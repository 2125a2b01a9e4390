// The COM ports as Windows reports them: every port the serial drivers have made (the registry's
// SERIALCOMM map, which holds virtual and Wine's ports too), described by the Device Manager's
// "Ports (COM & LPT)" class where it knows the device.
// clang-format off
#include <windows.h>
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>
// clang-format on

#include <QString>
#include <map>

#include "link/port_discovery.h"

namespace kv {
namespace {

std::string Utf8(const wchar_t* text) { return QString::fromWCharArray(text).toStdString(); }

std::string RegistryText(HKEY key, const wchar_t* name) {
  wchar_t value[256] = {};
  DWORD size = sizeof value - sizeof(wchar_t);
  DWORD type = 0;
  if (::RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ)
    return {};
  return Utf8(value);
}

std::string DeviceProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
  wchar_t value[256] = {};
  if (!::SetupDiGetDeviceRegistryPropertyW(set, &device, property, nullptr,
                                           reinterpret_cast<BYTE*>(value),
                                           sizeof value - sizeof(wchar_t), nullptr))
    return {};
  return Utf8(value);
}

// Port name to description, from the Device Manager's class of ports.
std::map<std::string, std::string> DescribedPorts() {
  std::map<std::string, std::string> described;
  const HDEVINFO set =
      ::SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return described;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD i = 0; ::SetupDiEnumDeviceInfo(set, i, &device); ++i) {
    const HKEY key = ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) continue;
    const std::string name = RegistryText(key, L"PortName");
    ::RegCloseKey(key);
    if (name.rfind("COM", 0) != 0) continue;  // a printer port (LPT1) is in the class too
    described[name] = PortDescription(DeviceProperty(set, device, SPDRP_DEVICEDESC),
                                      DeviceProperty(set, device, SPDRP_MFG));
  }
  ::SetupDiDestroyDeviceInfoList(set);
  return described;
}

// Every COM port a serial driver has made now.
std::vector<std::string> MappedPorts() {
  std::vector<std::string> names;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return names;
  for (DWORD i = 0;; ++i) {
    wchar_t valueName[256] = {};
    DWORD valueNameSize = 255;
    wchar_t data[256] = {};
    DWORD dataSize = sizeof data - sizeof(wchar_t);
    DWORD type = 0;
    const LONG status = ::RegEnumValueW(key, i, valueName, &valueNameSize, nullptr, &type,
                                        reinterpret_cast<BYTE*>(data), &dataSize);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status == ERROR_SUCCESS && type == REG_SZ) names.push_back(Utf8(data));
  }
  ::RegCloseKey(key);
  return names;
}

}  // namespace

std::vector<SerialPortEntry> DiscoverSerialPorts() {
  std::map<std::string, std::string> ports = DescribedPorts();
  for (const std::string& name : MappedPorts()) ports.try_emplace(name);
  std::vector<SerialPortEntry> found;
  for (const auto& [name, description] : ports) found.push_back({name, description});
  return found;
}

}  // namespace kv
