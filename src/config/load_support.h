// What the loader's parts share (internal to the loader): the error that ends a load, naming the
// setting, and how a JSON value is shown in it.
#pragma once
#include <QJsonValue>
#include <QString>
#include <string>

namespace kv::config::load {

struct LoadError {
  QString message;
};

// Ends the load: the setting in words first, then its path, by which it is found in the file.
[[noreturn]] void Fail(const std::string& path, const QString& what);

// A JSON value as the message shows it.
QString Shown(const QJsonValue& v);

// A number without a fraction.
bool IsWhole(const QJsonValue& v);

}  // namespace kv::config::load
