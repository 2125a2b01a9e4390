// Why an account may not open a serial device, in words a technician can act on. On Linux a
// USB-RS485 adapter belongs to a group (usually "dialout") that a new account is not in; on
// Windows a port is denied while another program holds it open.
#pragma once
#include <string>

#include "link/errors.h"

namespace kv {

// The group that owns the device file ("dialout"); empty when it cannot be told.
std::string DeviceGroup(const std::string& devicePath);

// "permission denied: add your account to the group "dialout" that owns /dev/ttyUSB0 (sudo
// usermod -aG dialout $USER), then log in again". Without a known group it names the fix
// in general terms.
std::string PermissionDeniedAdvice(const std::string& devicePath);

// Why `portName` did not open, in one line: "cannot open serial port COM4 (/dev/ttyS3): ...",
// with the permission advice when the account may not open it.
std::string SerialOpenFailure(const std::string& portName, const CommsError& error);

}  // namespace kv
