/*
 * Each override sleeps the receiving thread for its hold, then passes the chunk or readiness on
 * unchanged.
 */
#include "holding_links.h"

#include <QThread>

namespace kv::bench {

void HoldingSerialLink::received(const std::string& chunk) {
  QThread::msleep(static_cast<unsigned long>(hold_));
  ForwardingSerialLink::received(chunk);
}

void HoldingTcpClient::readReady() {
  QThread::msleep(static_cast<unsigned long>(hold_));
  ForwardingTcpClient::readReady();
}

}  // namespace kv::bench
