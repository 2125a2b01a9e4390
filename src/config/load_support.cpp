/*
 * Builds the loader's error messages: Fail turns a setting's path into words and throws LoadError,
 * Shown renders a JSON value for such a message, and IsWhole tests for a whole number.
 */
#include "config/load_support.h"

#include <cmath>

#include "gateway/setting_words.h"

namespace kv::config::load {

void Fail(const std::string& path, const QString& what) {
  const std::string words = gw::PathWords(path);
  // When the words equal the path, the path appears once; otherwise it appears as "words (path)".
  const std::string where = words == path ? path : words + " (" + path + ")";
  throw LoadError{QString::fromStdString(where) + ": " + what};
}

QString Shown(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return QString::number(v.toDouble(), 'g', 15);
    case QJsonValue::String: return "\"" + v.toString() + "\"";
    case QJsonValue::Array: return QStringLiteral("a list");
    case QJsonValue::Object: return QStringLiteral("an object");
    case QJsonValue::Undefined: break;
  }
  return QStringLiteral("nothing");
}

bool IsWhole(const QJsonValue& v) {
  const double d = v.toDouble();
  return v.isDouble() && std::isfinite(d) && std::floor(d) == d;
}

}  // namespace kv::config::load
