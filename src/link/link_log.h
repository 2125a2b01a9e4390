// Developer logging of the links: every frame written and every chunk or intake read, as hex.
// Silent unless switched on: QT_LOGGING_RULES="kv.link.debug=true".
#pragma once
#include <QByteArray>
#include <QLoggingCategory>
#include <string_view>

namespace kv {

Q_DECLARE_LOGGING_CATEGORY(lcLink)

// "51 51 51 23": the bytes as the log shows them.
QByteArray HexForLog(std::string_view bytes);

}  // namespace kv
