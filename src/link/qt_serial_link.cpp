#include "link/qt_serial_link.h"

#include <QFileInfo>
#include <QMetaObject>

#include "link/errors.h"
#include "link/link_log.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kv {
namespace {

// Read errors in a row after which a port that still exists counts as lost rather than
// being retried forever.
constexpr int kReadFailureLimit = 8;

QSerialPort::Parity ParityOf(int parity) {
  switch (parity) {
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    default: return QSerialPort::NoParity;
  }
}

// True when the path opens but is no serial device (a regular file, /dev/null).
bool OpensButIsNoTerminal(const std::string& path) {
#if defined(_WIN32)
  (void)path;
  return true;  // the port's own verdict (unsupported operation) is taken as it stands
#else
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool terminal = ::isatty(fd) == 1;
  ::close(fd);
  return !terminal;
#endif
}

// Without parity the odd-parity flag means nothing to a UART, and Qt leaves it as the device's
// last owner set it; but a pseudo-terminal (the gateway simulator's line) carries it as the only
// parity it can tell, so a port opened without parity says so in full.
void ClearOddParityFlag(int fd) {
#if defined(_WIN32)
  (void)fd;
#else
  termios tio{};
  if (fd < 0 || ::tcgetattr(fd, &tio) != 0 || (tio.c_cflag & PARODD) == 0) return;
  tio.c_cflag &= ~static_cast<tcflag_t>(PARODD);
  ::tcsetattr(fd, TCSANOW, &tio);
#endif
}

}  // namespace

QtSerialLink::QtSerialLink(Clock& clock)
    : chunker_(clock, [this](const std::string& chunk) {
        qCDebug(lcLink).noquote() << "serial" << QString::fromStdString(devicePath_) << "read"
                                  << chunk.size() << "bytes:" << HexForLog(chunk);
        if (onReceive) onReceive(chunk);
      }) {
  QObject::connect(&port_, &QSerialPort::readyRead, &context_, [this] { readArrived(); });
  QObject::connect(&port_, &QSerialPort::errorOccurred, &context_,
                   [this](QSerialPort::SerialPortError error) { portError(error); });
}

QtSerialLink::~QtSerialLink() {
  QObject::disconnect(&port_, nullptr, &context_, nullptr);
  port_.close();
}

void QtSerialLink::open(const SerialSettings& settings) {
  if (port_.isOpen()) throw CommsError("This serial port already opened");
  devicePath_ = SerialDevicePath(settings.portName);
  port_.setPortName(QString::fromStdString(devicePath_));
  port_.setBaudRate(settings.baudRate);
  port_.setParity(ParityOf(settings.parity));
  port_.setDataBits(QSerialPort::Data8);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(settings.outXonXoff || settings.inXonXoff ? QSerialPort::SoftwareControl
                                                                 : QSerialPort::NoFlowControl);
  if (devicePath_.empty() || !port_.open(QIODevice::ReadWrite)) {
    const QSerialPort::SerialPortError error = port_.error();
    const std::string reason =
        devicePath_.empty() ? "no device" : port_.errorString().toStdString();
    port_.clearError();
    if (error == QSerialPort::UnsupportedOperationError && OpensButIsNoTerminal(devicePath_))
      throw CommsError("File handle is not a comm handle ", reason);
    throw CommsError("Error opening serial port", reason, error == QSerialPort::PermissionError);
  }
  port_.clearError();  // a refused request for exclusive use is left behind as an error
  if (settings.parity == 0) ClearOddParityFlag(static_cast<int>(port_.handle()));
  ++session_;
  losing_ = false;
  readFailures_ = 0;
  chunker_.reset();
}

void QtSerialLink::close() {
  if (!port_.isOpen()) return;
  ++session_;
  chunker_.reset();
  port_.flush();  // hand what is queued to the device, without waiting for it
  port_.close();
  port_.clearError();
}

bool QtSerialLink::isOpen() const { return port_.isOpen(); }

bool QtSerialLink::write(const std::string& bytes) {
  if (!port_.isOpen() || bytes.empty()) return false;
  const qint64 written = port_.write(bytes.data(), static_cast<qint64>(bytes.size()));
  qCDebug(lcLink).noquote() << "serial" << QString::fromStdString(devicePath_) << "wrote" << written
                            << "of" << bytes.size() << "bytes:" << HexForLog(bytes);
  return written == static_cast<qint64>(bytes.size());
}

void QtSerialLink::setDtr(bool on) { setLine(true, on); }
void QtSerialLink::setRts(bool on) { setLine(false, on); }

void QtSerialLink::setLine(bool dtr, bool on) {
  if (!port_.isOpen()) return;
  // A device without the line (a pseudo-terminal) refuses the change; that is no error.
  settingLine_ = true;
  if (dtr)
    port_.setDataTerminalReady(on);
  else
    port_.setRequestToSend(on);
  settingLine_ = false;
  port_.clearError();
}

void QtSerialLink::readArrived() {
  const QByteArray data = port_.readAll();
  if (data.isEmpty()) return;
  readFailures_ = 0;
  const std::string bytes(data.constData(), static_cast<std::size_t>(data.size()));
  if (onBytes) {
    const std::uint64_t session = session_;
    onBytes(bytes);
    if (session != session_) return;  // closed meanwhile: no chunk of a closed port
  }
  chunker_.feed(bytes);
}

void QtSerialLink::portError(QSerialPort::SerialPortError error) {
  if (settingLine_ || error == QSerialPort::NoError || !port_.isOpen() || losing_) return;
  std::string reason;
  if (error == QSerialPort::ResourceError) {
    reason = "the device is no longer available (" + port_.errorString().toStdString() + ")";
  } else if (error == QSerialPort::ReadError) {
    // A vanished device may read as end of file, which the port reports as a plain read error
    // and would report again at every turn of the event loop.
    if (!QFileInfo::exists(QString::fromStdString(devicePath_)))
      reason = "the device " + devicePath_ + " is gone";
    else if (++readFailures_ >= kReadFailureLimit)
      reason = "reading from the device keeps failing";
  }
  if (reason.empty()) return;
  losing_ = true;
  // Closed from the event loop, not from inside the port's own notification.
  const std::uint64_t session = session_;
  QMetaObject::invokeMethod(
      &context_, [this, session, reason] { lose(session, reason); }, Qt::QueuedConnection);
}

void QtSerialLink::lose(std::uint64_t session, const std::string& reason) {
  if (session != session_ || !port_.isOpen()) return;  // closed or reopened meanwhile
  close();
  losing_ = false;
  if (onLost) onLost(reason);
}

}  // namespace kv
