/*
 * Builds the one-line text shown when a serial port does not open. SerialOpenFailure maps the port
 * name to its device path. When the error reports a denied permission, it replaces the system's
 * words with advice from PermissionDeniedAdvice, which on Unix names the group that DeviceGroup
 * reads from the device file's owner. Otherwise it joins the error's message and reason.
 */
#include "link/serial_permission.h"

#include <QtGlobal>

#include "link/serial_link.h"

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#endif

namespace kv {

std::string DeviceGroup(const std::string& devicePath) {
#ifdef Q_OS_UNIX
  struct stat info {};
  if (devicePath.empty() || ::stat(devicePath.c_str(), &info) != 0) return {};
  // getgrgid gives null for a group id with no group entry, and then the result is empty.
  if (const group* owner = ::getgrgid(info.st_gid); owner && owner->gr_name) return owner->gr_name;
#else
  (void)devicePath;
#endif
  return {};
}

std::string PermissionDeniedAdvice(const std::string& devicePath) {
#if defined(Q_OS_WIN)
  // Windows opens a port for one program at a time and denies it to every other.
  return "access denied: another program has " + devicePath +
         " open (a terminal program, another KV730-R window); close it, then try again";
#endif
  // On Windows the function has returned already, so the group lookup runs only on other
  // platforms.
  const std::string group = DeviceGroup(devicePath);
  if (group.empty())
    return "permission denied: ask for the right to open " + devicePath +
           " (on Linux: add your account to the group that owns it), then log in again";
  return "permission denied: add your account to the group \"" + group + "\" that owns " +
         devicePath + " (sudo usermod -aG " + group + " $USER), then log in again";
}

std::string SerialOpenFailure(const std::string& portName, const CommsError& error) {
  const std::string path = SerialDevicePath(portName);
  // On Linux "COM4" maps to "/dev/ttyS3", so the text reads "COM4 (/dev/ttyS3)". When the path
  // equals the name, as with a "/" path or on Windows, nothing is added.
  const std::string device = path == portName ? "" : " (" + path + ")";
  // A denied permission takes precedence. Otherwise an empty reason leaves the message alone, and
  // a non-empty one gives "message: reason".
  const std::string why = error.permissionDenied ? PermissionDeniedAdvice(path)
                          : error.reason.empty() ? error.message
                                                 : error.message + ": " + error.reason;
  return "cannot open serial port " + portName + device + ": " + why;
}

}  // namespace kv
