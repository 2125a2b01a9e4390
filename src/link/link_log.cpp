/*
 * Defines the link category, its debug messages off by default, and the hex dump.
 */
#include "link/link_log.h"

namespace kv {

Q_LOGGING_CATEGORY(lcLink, "kv.link", QtInfoMsg)

QByteArray HexForLog(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex(' ').toUpper();
}

}  // namespace kv
