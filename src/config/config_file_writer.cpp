// Writing the file: one walk over the settings builds the JSON objects.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <span>
#include <vector>

#include "config/config_file.h"
#include "config/file_keys.h"
#include "config/instrument_section.h"
#include "gateway/config_layout.h"
#include "gateway/setting_values.h"

namespace kv::config {
namespace {

using file::Text;
using Instruments = decltype(ConfigFile::instruments);

class Writer {
 public:
  explicit Writer(const Instruments& instruments) : instruments_(instruments) {
    open_.push_back({});
  }

  // The group is built in a fresh open object. A nullable group with no known setting is written
  // as null, such as an all-unknown customMeter, and the loader reads that back as all unknown.
  template <class F>
  void Group(std::string_view key, bool nullable, F inside) {
    open_.push_back({});
    inside();
    const Open group = Close();
    // A group that may stand for "all unknown" does so when nothing in it is known.
    Put(key, nullable && !group.known ? QJsonValue(QJsonValue::Null) : QJsonValue(group.object),
        group.known);
  }
  template <class F>
  void List(std::string_view key, std::size_t count, F each) {
    QJsonArray entries;
    bool known = false;
    for (std::size_t i = 0; i < count; ++i) {
      open_.push_back({});
      each(i);
      // The one list is the channels': each with its instrument section, if any.
      if (const auto& instrument = instruments_[i]) {
        open_.back().object.insert(Text(gw::key::kInstrument),
                                   section::InstrumentSectionJson(*instrument));
      }
      const Open entry = Close();
      entries.append(entry.object);
      // The list counts as known when any entry has a known setting, but the array is written
      // either way, with count entries.
      known = known || entry.known;
    }
    Put(key, entries, known);
  }
  void Choice(std::string_view key, const std::optional<int>& index,
              std::span<const std::string_view> names) {
    Leaf(key, index, [&](int i) {
      // An index inside the list is written as its name. One outside is written as the bare
      // number, which no load accepts.
      return Inside(i, names.size()) ? QJsonValue(Text(names[i])) : QJsonValue(i);
    });
  }
  void Rate(std::string_view key, const std::optional<int>& index, std::span<const int> rates) {
    // A rate index is likewise written as the rate itself: if 19200 stands third, index 2 becomes
    // 19200.
    Leaf(key, index, [&](int i) { return QJsonValue(Inside(i, rates.size()) ? rates[i] : i); });
  }
  // The bounds are not used when writing; only the loader checks them.
  void Number(std::string_view key, const std::optional<int>& value, int, int) {
    Leaf(key, value, [](int v) { return QJsonValue(v); });
  }
  void Switch(std::string_view key, const std::optional<bool>& on) {
    Leaf(key, on, [](bool b) { return QJsonValue(b); });
  }
  void Coefficient(std::string_view key, const std::optional<std::string>& text) {
    Leaf(key, text, [](const std::string& t) { return QJsonValue(Text(t)); });
  }
  void Bytes(std::string_view key, const std::optional<std::string>& bytes) {
    Leaf(key, bytes,
         [](const std::string& b) { return QJsonValue(Text(gw::CommandBytesText(b))); });
  }

  // The root object, complete once VisitSettings has returned and every group has been closed.
  const QJsonObject& Root() const { return open_.front().object; }

 private:
  struct Open {
    QJsonObject object;
    bool known = false;  // some setting in it is known
  };

  static bool Inside(int i, std::size_t size) {
    return i >= 0 && static_cast<std::size_t>(i) < size;
  }

  Open Close() {
    Open top = std::move(open_.back());
    open_.pop_back();
    return top;
  }
  void Put(std::string_view key, const QJsonValue& value, bool known) {
    open_.back().object.insert(Text(key), value);
    // Known propagates upward, so an enclosing nullable group becomes null only when nothing below
    // it is known.
    open_.back().known = open_.back().known || known;
  }
  template <class T, class F>
  void Leaf(std::string_view key, const std::optional<T>& value, F json) {
    // An unset optional is written as null and leaves the open object's known flag as it was.
    Put(key, value ? json(*value) : QJsonValue(QJsonValue::Null), value.has_value());
  }

  const Instruments& instruments_;
  std::vector<Open> open_;
};

QJsonValue TextOrNull(const QString& text, bool known) {
  return known ? QJsonValue(text) : QJsonValue(QJsonValue::Null);
}

}  // namespace

QByteArray WriteConfigFile(const ConfigFile& file) {
  Writer writer(file.instruments);
  gw::VisitSettings(file.gateway, writer);
  // A copy of the root, to which the file's own names are added beside the settings.
  QJsonObject root = writer.Root();
  root.insert(Text(file::kFormat), QString::fromLatin1(kFormatName));
  root.insert(Text(file::kVersion), kFormatVersion);
  // readAt is written in UTC to the second, and an invalid time is written as null.
  root.insert(Text(file::kReadAt),
              TextOrNull(file.readAt.toUTC().toString(Qt::ISODate), file.readAt.isValid()));
  root.insert(Text(file::kLink), TextOrNull(file.link, !file.link.isEmpty()));
  const auto& version = file.gateway.version;
  root.insert(Text(file::kGatewayVersion),
              TextOrNull(QString::fromStdString(version.value_or("")), version.has_value()));
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString SaveConfigFile(const QString& path, const ConfigFile& file) {
  QSaveFile out(path);
  // QSaveFile replaces the file only on commit, so a failed open, write or commit leaves any
  // existing file as it was.
  if (!out.open(QIODevice::WriteOnly) || out.write(WriteConfigFile(file)) < 0 || !out.commit()) {
    return QStringLiteral("cannot write %1: %2").arg(path, out.errorString());
  }
  return {};
}

}  // namespace kv::config
