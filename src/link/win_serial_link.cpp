#include "link/win_serial_link.h"

#include <windows.h>

#include <QMetaObject>
#include <QObject>
#include <QWinEventNotifier>

#include "link/errors.h"
#include "link/link_log.h"
#include "link/system_error_text.h"

namespace kv {
namespace {

// A read waits for one byte (no time-outs: it ends when its byte is there); what has come with
// it is then taken without waiting (the interval time-out alone, at its largest). Both are the
// documented behaviour of Windows' serial driver, and Wine's pseudo-terminal ports keep to them.
const COMMTIMEOUTS kWaitForAByte{0, 0, 0, 0, 0};
const COMMTIMEOUTS kTakeWhatIsThere{MAXDWORD, 0, 0, 0, 0};

bool SetTimeouts(HANDLE handle, COMMTIMEOUTS timeouts) {
  return ::SetCommTimeouts(handle, &timeouts);
}
// Closing waits this long for a write in flight to reach the device, then cancels it.
constexpr DWORD kCloseWriteWaitMs = 500;

BYTE ParityOf(int parity) {
  switch (parity) {
    case 1: return ODDPARITY;
    case 2: return EVENPARITY;
    default: return NOPARITY;
  }
}

// "COM10" opens only as "\\.\COM10"; a name that is a device path already is kept.
std::wstring DeviceName(const std::string& portName) {
  std::wstring name(portName.begin(), portName.end());
  if (name.rfind(L"\\\\", 0) == 0) return name;
  return L"\\\\.\\" + name;
}

// Why an overlapped operation that failed outside close() ends the port. A cancel there came
// from elsewhere (a purge, the end of the thread that started it), and a read cancelled so is
// never started again: the port is as good as lost.
std::string LossReason(const char* what, DWORD error) {
  if (error == ERROR_OPERATION_ABORTED)
    return std::string(what) + " was cancelled (" + SystemErrorText(error) + ")";
  return "the device is no longer available (" + SystemErrorText(error) + ")";
}

}  // namespace

struct WinSerialLink::Port {
  HANDLE handle = INVALID_HANDLE_VALUE;
  OVERLAPPED readOv{};
  OVERLAPPED writeOv{};
  OVERLAPPED takeOv{};  // taking what came with the first byte; waited for at once
  char firstByte = 0;
  std::string writing;  // the bytes of the write in flight
  std::string queued;   // bytes written while another write was in flight
  bool reading = false;
  bool writeInFlight = false;
  QObject context;
  std::unique_ptr<QWinEventNotifier> readDone;
  std::unique_ptr<QWinEventNotifier> writeDone;

  Port() {
    for (OVERLAPPED* ov : {&readOv, &writeOv, &takeOv})
      ov->hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  ~Port() {
    readDone.reset();
    writeDone.reset();
    for (OVERLAPPED* ov : {&readOv, &writeOv, &takeOv}) ::CloseHandle(ov->hEvent);
  }

  // The bytes the driver holds already, taken without waiting for more.
  std::string takeWhatIsThere() {
    COMSTAT status{};
    DWORD errors = 0;
    if (!::ClearCommError(handle, &errors, &status) || status.cbInQue == 0) return {};
    std::string bytes(status.cbInQue, '\0');
    DWORD count = 0;
    SetTimeouts(handle, kTakeWhatIsThere);
    ::ResetEvent(takeOv.hEvent);
    if (::ReadFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &takeOv) ||
        ::GetLastError() == ERROR_IO_PENDING)
      ::GetOverlappedResult(handle, &takeOv, &count, TRUE);
    SetTimeouts(handle, kWaitForAByte);
    bytes.resize(count);
    return bytes;
  }

  // Waits for an operation that was cancelled or is about to end; its buffer stays valid until
  // it has.
  void settle(OVERLAPPED& ov, bool& inFlight) {
    if (!inFlight) return;
    DWORD done = 0;
    ::GetOverlappedResult(handle, &ov, &done, TRUE);
    inFlight = false;
  }
};

WinSerialLink::WinSerialLink(Clock& clock)
    : chunker_(clock, [this](const std::string& chunk) {
        qCDebug(lcLink).noquote() << "serial" << QString::fromStdString(portName_) << "read"
                                  << chunk.size() << "bytes:" << HexForLog(chunk);
        if (onReceive) onReceive(chunk);
      }) {}

WinSerialLink::~WinSerialLink() { close(); }

void WinSerialLink::open(const SerialSettings& settings) {
  if (port_) throw CommsError("This serial port already opened");
  const std::string path = SerialDevicePath(settings.portName);
  if (path.empty()) throw CommsError("Error opening serial port", "no device");

  const HANDLE handle = ::CreateFileW(DeviceName(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // Windows denies a port that another program holds open.
    throw CommsError("Error opening serial port", SystemErrorText(error),
                     error == ERROR_ACCESS_DENIED);
  }
  const auto fail = [&](const char* text) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    throw CommsError(text, SystemErrorText(error));
  };
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!::GetCommState(handle, &dcb)) fail("File handle is not a comm handle ");
  dcb.BaudRate = static_cast<DWORD>(settings.baudRate);
  dcb.ByteSize = 8;
  dcb.StopBits = ONESTOPBIT;
  dcb.Parity = ParityOf(settings.parity);
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;  // parity is sent, never checked
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  // Both lines off until the window switches them, right after the open.
  dcb.fDtrControl = DTR_CONTROL_DISABLE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  dcb.fOutX = settings.outXonXoff ? TRUE : FALSE;
  dcb.fInX = settings.inXonXoff ? TRUE : FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fAbortOnError = FALSE;  // a framing or parity error leaves the bytes readable
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
  if (!::SetCommState(handle, &dcb)) fail("Error opening serial port");
  if (!SetTimeouts(handle, kWaitForAByte)) fail("Error opening serial port");
  adopt(handle, path);
}

void WinSerialLink::adopt(void* handle, const std::string& name) {
  if (port_) throw CommsError("This serial port already opened");
  auto port = std::make_unique<Port>();
  port->handle = handle;
  port->readDone = std::make_unique<QWinEventNotifier>(port->readOv.hEvent);
  port->writeDone = std::make_unique<QWinEventNotifier>(port->writeOv.hEvent);
  QObject::connect(port->readDone.get(), &QWinEventNotifier::activated, &port->context,
                   [this] { readDone(); });
  QObject::connect(port->writeDone.get(), &QWinEventNotifier::activated, &port->context,
                   [this] { writeDone(); });
  port_ = std::move(port);
  portName_ = name;
  ++session_;
  losing_ = false;
  chunker_.reset();
  startRead();
}

void WinSerialLink::close() {
  if (!port_) return;
  ++session_;
  chunker_.reset();
  Port& port = *port_;
  port.readDone->setEnabled(false);
  port.writeDone->setEnabled(false);
  // What was written reaches the device, unless it cannot within a moment.
  if (!port.writeInFlight && !port.queued.empty()) startWrite();
  if (port.writeInFlight &&
      ::WaitForSingleObject(port.writeOv.hEvent, kCloseWriteWaitMs) != WAIT_OBJECT_0)
    ::CancelIoEx(port.handle, &port.writeOv);
  port.settle(port.writeOv, port.writeInFlight);
  if (port.reading) ::CancelIoEx(port.handle, &port.readOv);
  port.settle(port.readOv, port.reading);
  ::CloseHandle(port.handle);
  port_.reset();
}

bool WinSerialLink::isOpen() const { return port_ != nullptr; }

bool WinSerialLink::write(const std::string& bytes) {
  if (!port_ || bytes.empty()) return false;
  qCDebug(lcLink).noquote() << "serial" << QString::fromStdString(portName_) << "wrote"
                            << bytes.size() << "bytes:" << HexForLog(bytes);
  port_->queued += bytes;
  if (!port_->writeInFlight) startWrite();
  return true;
}

void WinSerialLink::startWrite() {
  Port& port = *port_;
  port.writing = std::move(port.queued);
  port.queued.clear();
  ::ResetEvent(port.writeOv.hEvent);
  if (!::WriteFile(port.handle, port.writing.data(), static_cast<DWORD>(port.writing.size()),
                   nullptr, &port.writeOv) &&
      ::GetLastError() != ERROR_IO_PENDING) {
    fail("writing to the device failed (" + SystemErrorText(::GetLastError()) + ")");
    return;
  }
  port.writeInFlight = true;  // done or not, the event tells: it is set when the write is over
}

std::optional<unsigned long> WinSerialLink::finished(OVERLAPPED& operation, bool& inFlight,
                                                     const char* what) {
  DWORD count = 0;
  const bool done = ::GetOverlappedResult(port_->handle, &operation, &count, FALSE);
  const DWORD error = done ? ERROR_SUCCESS : ::GetLastError();
  if (error == ERROR_IO_INCOMPLETE) return std::nullopt;
  inFlight = false;
  // The event is manual-reset: left signalled, its notifier would fire again at once, and
  // again, until the next operation of its kind starts.
  ::ResetEvent(operation.hEvent);
  if (done) return count;
  fail(LossReason(what, error));
  return std::nullopt;
}

void WinSerialLink::writeDone() {
  if (!port_ || !port_->writeInFlight) return;
  Port& port = *port_;
  const std::optional<unsigned long> written =
      finished(port.writeOv, port.writeInFlight, "writing to the device");
  if (!written) return;
  if (*written < port.writing.size()) port.queued.insert(0, port.writing.substr(*written));
  if (!port.queued.empty()) startWrite();
}

void WinSerialLink::startRead() {
  Port& port = *port_;
  ::ResetEvent(port.readOv.hEvent);
  if (!::ReadFile(port.handle, &port.firstByte, 1, nullptr, &port.readOv) &&
      ::GetLastError() != ERROR_IO_PENDING) {
    fail("the device is no longer available (" + SystemErrorText(::GetLastError()) + ")");
    return;
  }
  port.reading = true;
}

void WinSerialLink::readDone() {
  if (!port_ || !port_->reading) return;
  Port& port = *port_;
  const std::optional<unsigned long> count =
      finished(port.readOv, port.reading, "reading from the device");
  if (!count) return;
  if (*count > 0) {
    const std::string bytes = port.firstByte + port.takeWhatIsThere();
    const std::uint64_t session = session_;
    if (onBytes) {
      onBytes(bytes);
      if (session != session_) return;  // closed meanwhile: no chunk of a closed port
    }
    chunker_.feed(bytes);
    if (session != session_) return;
  }
  startRead();
}

void WinSerialLink::setDtr(bool on) { setLine("DTR", on); }
void WinSerialLink::setRts(bool on) { setLine("RTS", on); }

void WinSerialLink::setLine(const char* line, bool on) {
  if (!port_) return;
  const bool dtr = line[0] == 'D';
  const DWORD function = dtr ? (on ? SETDTR : CLRDTR) : (on ? SETRTS : CLRRTS);
  if (::EscapeCommFunction(port_->handle, function)) return;
  const DWORD error = ::GetLastError();
  if (onLineRefused)
    onLineRefused(std::string(line) + (on ? " on" : " off") +
                  " refused by the device: " + SystemErrorText(error));
}

void WinSerialLink::fail(const std::string& reason) {
  if (losing_ || !port_) return;
  losing_ = true;
  const std::uint64_t session = session_;
  QMetaObject::invokeMethod(
      &port_->context, [this, session, reason] { lose(session, reason); }, Qt::QueuedConnection);
}

void WinSerialLink::lose(std::uint64_t session, const std::string& reason) {
  if (session != session_ || !port_) return;  // closed or reopened meanwhile
  close();
  losing_ = false;
  if (onLost) onLost(reason);
}

}  // namespace kv
