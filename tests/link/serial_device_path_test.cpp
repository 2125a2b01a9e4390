/*
 * Checks SerialDevicePath. On Windows a port name passes through unchanged. Elsewhere COM1 to
 * COM12 map to /dev/ttyS0 to /dev/ttyS11, the number less one. Any other name is returned as
 * given: COM0, COM13, a leading zero, lower case, a trailing letter, an empty string or a path.
 */
#include <gtest/gtest.h>

#include <string>

#include "link/serial_link.h"

namespace kv {
namespace {

// A port name and the path expected for it.
struct PathCase {
  std::string portName;
  std::string path;
};

class DevicePath : public ::testing::TestWithParam<PathCase> {};

TEST_P(DevicePath, MapsThePortName) {
  EXPECT_EQ(SerialDevicePath(GetParam().portName), GetParam().path);
}

#if defined(_WIN32)
INSTANTIATE_TEST_SUITE_P(Names, DevicePath,
                         ::testing::Values(PathCase{"COM1", "COM1"}, PathCase{"COM12", "COM12"}));
#else
INSTANTIATE_TEST_SUITE_P(Names, DevicePath,
                         ::testing::Values(PathCase{"COM1", "/dev/ttyS0"},
                                           PathCase{"COM4", "/dev/ttyS3"},
                                           PathCase{"COM10", "/dev/ttyS9"},
                                           PathCase{"COM12", "/dev/ttyS11"},
                                           PathCase{"/dev/pts/7", "/dev/pts/7"},
                                           PathCase{"/tmp/kv730r-sim-tty", "/tmp/kv730r-sim-tty"},
                                           PathCase{"COM13", "COM13"}, PathCase{"COM0", "COM0"},
                                           PathCase{"COM01", "COM01"}, PathCase{"COM1x", "COM1x"},
                                           PathCase{"com1", "com1"}, PathCase{"COM", "COM"},
                                           PathCase{"", ""}, PathCase{"ttyUSB0", "ttyUSB0"}));
#endif

}  // namespace
}  // namespace kv
