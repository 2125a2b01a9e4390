// A serial device the technician's account may not open: kv730r-cli names the device, says
// "permission denied" and how to fix it, in one line. The device is a pseudo-terminal that the
// account may not open: as root the tool runs as the unprivileged user "nobody" against a
// device of the group "dialout"; otherwise the device's mode forbids opening it.
#include "link/serial_permission.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <string>

#include "cli_process.h"

namespace kv::cli::test {
namespace {

constexpr int kNobody = 65534;

// The far side of a pseudo-terminal: its device stays until this ends.
struct Pty {
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    if (const char* name = ::ptsname(master)) device = name;
  }
  ~Pty() {
    if (master >= 0) ::close(master);
  }
  int master = -1;
  std::string device;
};

TEST(CliSerialPermission, ADeviceTheAccountMayNotOpenIsNamedWithTheFix) {
  Pty pty;
  ASSERT_FALSE(pty.device.empty());
  QStringList command{"read", "--serial", QString::fromStdString(pty.device)};
  QString program = QStringLiteral(KV_CLI_PROGRAM);
  if (::geteuid() == 0) {
    // As a technician's new account meets a USB-RS485 adapter: owned by "dialout", mode 0660.
    const group* dialout = ::getgrnam("dialout");
    const gid_t gid = dialout ? dialout->gr_gid : 20;
    ASSERT_EQ(::chown(pty.device.c_str(), 0, gid), 0);
    ASSERT_EQ(::chmod(pty.device.c_str(), 0660), 0);
    command = QStringList{"--reuid=" + QString::number(kNobody),
                          "--regid=" + QString::number(kNobody), "--clear-groups", program} +
              command;
    program = "setpriv";
  } else {
    ASSERT_EQ(::chmod(pty.device.c_str(), 0), 0);
  }
  QProcess process;
  process.start(program, command);
  ASSERT_TRUE(process.waitForFinished(30000)) << "kv730r-cli did not end";
  const std::string err = process.readAllStandardError().toStdString();
  EXPECT_EQ(process.exitCode(), 3) << err;
  EXPECT_EQ(process.readAllStandardOutput().toStdString(), "");
  const std::string group = DeviceGroup(pty.device);
  ASSERT_FALSE(group.empty());
  EXPECT_EQ(err, "kv730r-cli: cannot open serial port " + pty.device +
                     ": permission denied: add your account to the group \"" + group +
                     "\" that owns " + pty.device + " (sudo usermod -aG " + group +
                     " $USER), then log in again\n");
}

}  // namespace
}  // namespace kv::cli::test
