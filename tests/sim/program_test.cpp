// The real kv730r-sim program: started on a free port and its own pseudo-terminal, it answers
// the link check over both. Every wait is bounded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "gateway/channel_frames.h"
#include "hart/hart_frames.h"
#include "hart/hart_reply.h"
#include "sim/gateway_state.h"
#include "sim/line_match.h"
#include "sim/system_commands.h"

namespace {

// Every connect, read, start and exit waits at most this long.
constexpr int kWaitMs = 10000;

// The Qt process and socket classes need a QCoreApplication. It is made static, along with argc
// and argv, so it is built once and its arguments outlive it.
QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "test_sim";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// Reads the program's start-up lines until both transports are announced.
bool ReadStartup(QProcess& process, int& port, std::string& device) {
  const QRegularExpression tcpLine(R"(TCP on 127\.0\.0\.1:(\d+))");
  const QRegularExpression ptyLine(R"(serial port (\S+))");
  QString seen;
  const QDeadlineTimer deadline(kWaitMs);
  // Port 0 and an empty device both mean "not announced yet". Lines are read until both are seen
  // or the deadline passes.
  while (!deadline.hasExpired() && (port == 0 || device.empty())) {
    // It only waits when no whole line is buffered. A timeout or the program's exit ends the loop.
    if (!process.canReadLine() &&
        !process.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
      break;
    while (process.canReadLine()) {
      const QString line = QString::fromLocal8Bit(process.readLine());
      // Every line seen is kept so a failure can show the program's output together with its
      // stderr.
      seen += line;
      if (const auto m = tcpLine.match(line); m.hasMatch()) port = m.captured(1).toInt();
      if (const auto m = ptyLine.match(line); m.hasMatch()) device = m.captured(1).toStdString();
    }
  }
  EXPECT_TRUE(port > 0 && !device.empty())
      << seen.toStdString() << process.readAllStandardError().toStdString();
  return port > 0 && !device.empty();
}

std::string AskOverTcp(int port, const QByteArray& request) {
  QTcpSocket socket;
  socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
  // The error text is returned as the reply, so a caller's search for "QV:" fails with something
  // readable.
  if (!socket.waitForConnected(kWaitMs))
    return "<no connection: " + socket.errorString().toStdString() + ">";
  socket.write(request);
  socket.waitForBytesWritten(kWaitMs);
  QByteArray reply;
  const QDeadlineTimer deadline(kWaitMs);
  // It reads until a '#' arrives, the deadline passes, or a wait ends with no data.
  while (!reply.contains("#") && !deadline.hasExpired() &&
         socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
    reply += socket.readAll();
  }
  return reply.toStdString();
}

// The rate and parity a port is opened at.
struct Port {
  // Without an argument, a port is opened at 9600 with no parity.
  int baud = 9600;
  bool odd = false;
};

// Only 19200 and 38400 are mapped; any other rate, 57600 included, opens at 9600.
speed_t SpeedOf(int baud) {
  switch (baud) {
    case 19200: return B19200;
    case 38400: return B38400;
    default: return B9600;
  }
}

// Opens the port at `port`, then reads until the first "#", or until `size` bytes when given.
std::string AskOverSerial(const std::string& path, const std::string& request, std::size_t size = 0,
                          Port port = {}) {
  // O_NOCTTY keeps the terminal from becoming the test's controlling terminal. O_NONBLOCK keeps
  // open and read from blocking, so poll does all the waiting.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return "<cannot open " + path + ">";
  termios raw{};
  ::tcgetattr(fd, &raw);
  ::cfmakeraw(&raw);
  ::cfsetispeed(&raw, SpeedOf(port.baud));
  ::cfsetospeed(&raw, SpeedOf(port.baud));
  // cfmakeraw passes bytes untranslated. The parity bits are cleared first so that only an odd
  // port sets them. The steps expect a mismatched rate or parity to come back garbled.
  raw.c_cflag &= ~(PARENB | PARODD);
  if (port.odd) raw.c_cflag |= PARENB | PARODD;
  ::tcsetattr(fd, TCSANOW, &raw);
  ::tcflush(fd, TCIFLUSH);
  std::string reply;
  // Nothing is read unless the whole request was written.
  if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
    const QDeadlineTimer deadline(kWaitMs);
    const auto whole = [&] {
      // Garbled text may hold no '#', so callers pass the size they expect and the read stops
      // there.
      return size > 0 ? reply.size() >= size : reply.find('#') != std::string::npos;
    };
    while (!whole() && !deadline.hasExpired()) {
      pollfd p{fd, POLLIN, 0};
      // A timeout or a poll error ends the read with whatever has arrived.
      if (::poll(&p, 1, static_cast<int>(deadline.remainingTime())) <= 0) break;
      char buffer[256];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) reply.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return reply;
}

TEST(SimProgram, AnswersTheLinkCheckOverTcpAndItsPseudoTerminal) {
  App();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The program is asked to make this symlink to its pseudo-terminal. The path lies in a temporary
  // directory so that its removal on exit can be checked.
  const std::string link = dir.filePath(QStringLiteral("tty")).toStdString();

  QProcess process;
  // Port 0 lets the program choose a free port, which ReadStartup reads back from its output.
  process.start(QStringLiteral(KV_SIM_PROGRAM),
                {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--pty-link"),
                 QString::fromStdString(link)});
  ASSERT_TRUE(process.waitForStarted(kWaitMs)) << process.errorString().toStdString();
  int port = 0;
  std::string device;
  if (ReadStartup(process, port, device)) {
    EXPECT_NE(AskOverTcp(port, "PPPPPP#VAR#").find("QV:"), std::string::npos);
    EXPECT_NE(AskOverSerial(link, "PPPPPP#VAR#").find("QV:"), std::string::npos)
        << "through the symlink";
    EXPECT_NE(AskOverSerial(device, "QQQ#QX#").find("QX"), std::string::npos)
        << "through the device";
  }

  // Terminate asks the program to stop, and it is expected to exit normally with code 0.
  process.terminate();
  EXPECT_TRUE(process.waitForFinished(kWaitMs));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0);
  struct stat info {};
  EXPECT_NE(::lstat(link.c_str(), &info), 0) << "the symlink is removed on exit";
  // Kills the program if it is still running, so a hung program does not outlive the test.
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished(kWaitMs);
  }
}

TEST(SimProgram, AtTheLinesPaceThePseudoTerminalStillCarriesWholeReplies) {
  App();
  QProcess process;
  process.start(QStringLiteral(KV_SIM_PROGRAM),
                {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--baud"),
                 QStringLiteral("57600"), QStringLiteral("--turnaround"), QStringLiteral("2")});
  ASSERT_TRUE(process.waitForStarted(kWaitMs)) << process.errorString().toStdString();
  int port = 0;
  std::string device;
  if (ReadStartup(process, port, device)) {
    // Byte by byte at the pace, it is the same reply as the one TCP gets at once.
    const std::string whole = AskOverTcp(port, "PPPPPP#VAR#");
    ASSERT_NE(whole.find("QV:"), std::string::npos) << whole;
    // The TCP reply's size tells the serial read when the paced reply is whole.
    EXPECT_EQ(AskOverSerial(device, "PPPPPP#VAR#", whole.size()), whole);
  }
  process.terminate();
  EXPECT_TRUE(process.waitForFinished(kWaitMs));
}

// Each step waits for a reply or garbage of a known size, so no step needs a timed silence.
TEST(SimProgram, ThePseudoTerminalAnswersOnlyAtTheGatewaysRateAndParity) {
  App();
  using kv::sim::Garble;
  const int none = kv::sim::ParityIndex("None");
  const int odd = kv::sim::ParityIndex("Odd");
  const std::string check = "PPPPPP#VAR#";
  const std::string checked = kv::sim::LinkCheckReply(kv::sim::FactoryDefaults());
  // These are the settings the second scenario's options produce, and its last step expects them
  // in the system query reply.
  kv::sim::SystemSettings fast = kv::sim::FactoryDefaults().system;  // as the options set it
  fast.baudIndex = kv::sim::BaudIndexOf(19200).value();
  fast.parityIndex = odd;
  struct Step {
    const char* what;
    Port port;
    std::string request, heard;
  };
  const struct {
    QStringList options;
    std::vector<Step> steps;
  } scenarios[] = {
      {{},
       {
           {"at the factory's 9600 none", {9600, false}, check, checked},
           {"twice too fast", {19200, false}, check, Garble(checked, {9600, none}, {19200, none})},
           {"odd parity", {9600, true}, check, Garble(checked, {9600, none}, {9600, odd})},
           {"the new settings are acknowledged at the old", {9600, false}, "QQS#BA1:40#", "OK"},
           {"then the old are twice too slow",
            {9600, false},
            check,
            Garble(checked, {19200, none}, {9600, none})},
           {"and the new are heard", {19200, false}, check, checked},
       }},
      {{"--rs485-baud", "19200", "--rs485-parity", "odd"},
       {
           {"at the gateway's 19200 odd", {19200, true}, check, checked},
           {"without parity", {19200, false}, check, Garble(checked, {19200, odd}, {19200, none})},
           {"half the rate", {9600, true}, check, Garble(checked, {19200, odd}, {9600, odd})},
           {"a set command at the wrong settings",
            {9600, false},
            "QQS#BA1:30#",
            Garble("OK", {19200, odd}, {9600, none})},
           {"has changed nothing", {19200, true}, "QQQ#QX#", kv::sim::SystemQueryReply(fast)},
       }},
  };
  for (const auto& scenario : scenarios) {
    SCOPED_TRACE(scenario.options.join(' ').toStdString());
    QProcess process;
    process.start(QStringLiteral(KV_SIM_PROGRAM),
                  QStringList{QStringLiteral("--port"), QStringLiteral("0")} + scenario.options);
    ASSERT_TRUE(process.waitForStarted(kWaitMs)) << process.errorString().toStdString();
    int port = 0;
    std::string device;
    if (ReadStartup(process, port, device)) {
      for (const Step& step : scenario.steps) {
        SCOPED_TRACE(step.what);
        // Each step passes the size of the expected text, so a garbled reply is read to its full
        // length.
        EXPECT_EQ(AskOverSerial(device, step.request, step.heard.size(), step.port), step.heard);
      }
      // TCP hears the gateway whatever its line settings.
      EXPECT_EQ(AskOverTcp(port, QByteArray::fromStdString(check)), checked);
    }
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(kWaitMs));
  }
}

TEST(SimProgram, UnderTheMalfunctionFaultTheThirdInstrumentSaysSo) {
  App();
  QProcess process;
  process.start(QStringLiteral(KV_SIM_PROGRAM),
                {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--fault"),
                 QStringLiteral("malfunction")});
  ASSERT_TRUE(process.waitForStarted(kWaitMs)) << process.errorString().toStdString();
  int port = 0;
  std::string device;
  if (ReadStartup(process, port, device)) {
    // Five preambles, delimiter, address, command, byte count, 14 bytes, checksum.
    constexpr std::size_t kCommand0ReplySize = 24;
    const struct {
      int channel;
      std::uint8_t status;
    } cases[] = {{0, 0x00}, {2, 0x90}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.channel);
      // The gateway acknowledges the channel switch with the two bytes "OK".
      EXPECT_EQ(AskOverSerial(device, kv::gw::TransparentChannelFrame(c.channel), 2), "OK");
      const std::string reply =
          AskOverSerial(device, kv::hart::Command0Frame(6, true), kCommand0ReplySize);
      // After the last preamble: delimiter, address, command, byte count, the two status bytes.
      const auto k = kv::hart::FindHartMarker(reply, kv::hart::kShortReplyDelimiter);
      // The bound keeps reply[*k + 6] inside a reply that came back short or without the marker.
      ASSERT_TRUE(k && *k + 6 < reply.size()) << reply.size() << " bytes";
      EXPECT_EQ(static_cast<std::uint8_t>(reply[*k + 6]), c.status);
    }
  }
  process.terminate();
  EXPECT_TRUE(process.waitForFinished(kWaitMs));
}

TEST(SimProgram, RefusesAnUnknownOptionAndExplainsItsOptions) {
  App();
  QProcess process;
  // An unknown option must end the program with a nonzero code and be named on stderr. --help must
  // exit 0 and mention --fault.
  process.start(QStringLiteral(KV_SIM_PROGRAM), {QStringLiteral("--bogus")});
  ASSERT_TRUE(process.waitForFinished(kWaitMs));
  EXPECT_NE(process.exitCode(), 0);
  EXPECT_TRUE(process.readAllStandardError().contains("--bogus"));

  process.start(QStringLiteral(KV_SIM_PROGRAM), {QStringLiteral("--help")});
  ASSERT_TRUE(process.waitForFinished(kWaitMs));
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_TRUE(process.readAllStandardOutput().contains("--fault"));
}

}  // namespace
