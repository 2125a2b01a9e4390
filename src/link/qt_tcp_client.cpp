#include "link/qt_tcp_client.h"

#include <QMetaObject>
#include <QTcpSocket>
#include <QTimer>
#include <cerrno>
#include <cstring>

#if defined(_WIN32)
#include <winsock2.h>

#include "link/system_error_text.h"
#endif

#include "link/errors.h"
#include "link/link_log.h"
#include "link/request_state.h"

namespace kv {
namespace {

// How long a dropped connection may take to send what it still holds before it is cut.
constexpr int kLingerMs = 3000;

}  // namespace

int SystemSocketError(QAbstractSocket::SocketError error) {
#if defined(_WIN32)
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return WSAECONNREFUSED;
    case QAbstractSocket::RemoteHostClosedError: return WSAECONNRESET;
    case QAbstractSocket::HostNotFoundError: return WSAHOST_NOT_FOUND;
    case QAbstractSocket::SocketTimeoutError: return WSAETIMEDOUT;
    case QAbstractSocket::NetworkError: return WSAENETUNREACH;
    default: return WSAECONNABORTED;
  }
#else
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return ECONNREFUSED;
    case QAbstractSocket::RemoteHostClosedError: return ECONNRESET;
    case QAbstractSocket::HostNotFoundError: return EHOSTUNREACH;
    case QAbstractSocket::SocketTimeoutError: return ETIMEDOUT;
    case QAbstractSocket::NetworkError: return ENETUNREACH;
    default: return EIO;
  }
#endif
}

std::string SystemSocketErrorWords(int code) {
#if defined(_WIN32)
  return SystemErrorWords(static_cast<unsigned long>(code));
#else
  return std::strerror(code);
#endif
}

QtTcpClient::QtTcpClient() = default;

QString QtTcpClient::linkName() const {
  return QString::fromStdString(address_) + ':' + QString::number(port_);
}

QtTcpClient::~QtTcpClient() {
  if (socket_) {
    QObject::disconnect(socket_, nullptr, &context_, nullptr);
    socket_->abort();
    delete socket_;
  }
}

void QtTcpClient::setAddress(const std::string& address) {
  if (address == address_) return;
  if (active_) throw SocketError("Can't change value while socket is active");
  address_ = address;
}

void QtTcpClient::setPort(std::int32_t port) {
  if (port == port_) return;
  if (active_) throw SocketError("Can't change value while socket is active");
  port_ = port;
}

void QtTcpClient::setActive(bool active) {
  if (active == active_) return;
  if (active) {
    if (address_.empty()) throw SocketError("No address specified");
    startConnecting();
    return;
  }
  active_ = false;
  connected_ = false;
  dropSocket(true);
  if (onDisconnect) onDisconnect();
}

void QtTcpClient::startConnecting() {
  dropSocket(false);  // what is left of an earlier connection
  active_ = true;
  connected_ = false;
  const std::uint64_t session = ++session_;
  socket_ = new QTcpSocket();
  // A flood from the peer waits in the system's buffers, not in ours.
  socket_->setReadBufferSize(static_cast<qint64>(kTcpIntakeLimit));
  // Queued: the outcome of connecting always arrives later, never inside setActive.
  QObject::connect(
      socket_, &QTcpSocket::connected, &context_, [this, session] { socketConnected(session); },
      Qt::QueuedConnection);
  QObject::connect(
      socket_, &QTcpSocket::readyRead, &context_, [this, session] { socketReadyRead(session); },
      Qt::QueuedConnection);
  QObject::connect(
      socket_, &QTcpSocket::disconnected, &context_,
      [this, session] { socketDisconnected(session); }, Qt::QueuedConnection);
  QObject::connect(
      socket_, &QTcpSocket::errorOccurred, &context_,
      [this, session](QAbstractSocket::SocketError error) { socketError(session, error); },
      Qt::QueuedConnection);
  socket_->connectToHost(QString::fromStdString(address_), static_cast<quint16>(port_));
  if (onConnecting) onConnecting();
}

void QtTcpClient::dropSocket(bool graceful) {
  readCheckQueued_ = false;
  if (!socket_) return;
  QTcpSocket* socket = std::exchange(socket_, nullptr);
  ++session_;
  QObject::disconnect(socket, nullptr, &context_, nullptr);
  if (!graceful || socket->state() != QAbstractSocket::ConnectedState) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  // Closed in order, after what is still queued has gone out, but not waited for for ever.
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  QTimer::singleShot(kLingerMs, socket, [socket] {
    socket->abort();
    socket->deleteLater();
  });
  socket->disconnectFromHost();
  if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
}

void QtTcpClient::sendText(const std::string& bytes) {
  if (!connected_ || !socket_ || bytes.empty()) return;
  const qint64 written = socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  qCDebug(lcLink).noquote() << "tcp" << linkName() << "wrote" << written << "of" << bytes.size()
                            << "bytes:" << HexForLog(bytes);
}

void QtTcpClient::sendBuf(const std::string& bytes) { sendText(bytes); }

std::string QtTcpClient::receiveText(std::size_t max) {
  if (!socket_ || max == 0) return {};
  const QByteArray data = socket_->read(static_cast<qint64>(std::min<std::size_t>(max, INT32_MAX)));
  if (!data.isEmpty()) {
    qCDebug(lcLink).noquote() << "tcp" << linkName() << "read" << data.size()
                              << "bytes:" << data.toHex(' ').toUpper();
  }
  // What is left must be announced again, as no further data may come to do it.
  if (socket_->bytesAvailable() > 0) queueReadCheck();
  return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

std::size_t QtTcpClient::bytesAvailable() const {
  return socket_ ? static_cast<std::size_t>(socket_->bytesAvailable()) : 0;
}

void QtTcpClient::queueReadCheck() {
  if (readCheckQueued_) return;
  readCheckQueued_ = true;
  // Tied to the socket, not the session: leftovers stay readable after the peer closed.
  QMetaObject::invokeMethod(
      &context_,
      [this, socket = socket_] {
        if (socket != socket_) return;  // dropped meanwhile; dropSocket cleared the flag
        readCheckQueued_ = false;
        if (bytesAvailable() > 0 && onRead) onRead();
      },
      Qt::QueuedConnection);
}

void QtTcpClient::socketConnected(std::uint64_t session) {
  if (session != session_) return;
  connected_ = true;
  if (onConnect) onConnect();
}

void QtTcpClient::socketReadyRead(std::uint64_t session) {
  if (session != session_) return;
  if (bytesAvailable() > 0 && onRead) onRead();
}

void QtTcpClient::socketDisconnected(std::uint64_t session) {
  if (session != session_) return;
  // The peer closed. The client goes inactive first, so the handler's own setActive(false)
  // does not report the disconnect twice. Data already received stays readable; nothing
  // else of this connection is reported.
  active_ = false;
  connected_ = false;
  ++session_;
  if (onDisconnect) onDisconnect();
}

void QtTcpClient::socketError(std::uint64_t session, QAbstractSocket::SocketError error) {
  if (session != session_) return;
  // A peer that closes is a disconnect, reported by socketDisconnected, not an error.
  if (error == QAbstractSocket::RemoteHostClosedError && connected_) return;
  active_ = false;
  connected_ = false;
  dropSocket(false);
  if (onError) onError(SystemSocketError(error));
}

}  // namespace kv
