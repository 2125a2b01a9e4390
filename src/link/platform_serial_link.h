// The serial link of the platform the program is built for: the Win32 communications API on
// Windows, QSerialPort elsewhere. Both speak SerialLink; nothing above this layer knows which.
#pragma once

#if defined(_WIN32)
#include "link/win_serial_link.h"
namespace kv {
using PlatformSerialLink = WinSerialLink;
}
#else
#include "link/qt_serial_link.h"
namespace kv {
using PlatformSerialLink = QtSerialLink;
}
#endif
