// Loading the file: one walk over the settings checks each against its kind and its values, and
// the first thing wrong ends the load with a message that names it.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <cmath>
#include <span>
#include <vector>

#include "config/config_file.h"
#include "config/file_keys.h"
#include "config/instrument_section.h"
#include "config/load_support.h"
#include "gateway/config_layout.h"
#include "gateway/setting_values.h"
#include "gateway/setting_words.h"

namespace kv::config {
namespace {

using file::Text;
using load::Fail;
using load::IsWhole;
using load::LoadError;
using load::Shown;
using Instruments = decltype(ConfigFile::instruments);

// Joins the item names as quoted texts for error messages: the names Odd and Even give "Odd",
// "Even".
QString OneOf(std::span<const std::string_view> names) {
  QStringList quoted;
  for (std::string_view name : names) quoted << "\"" + Text(name) + "\"";
  return quoted.join(", ");
}

// The objects the walk is inside, each with the names it has visited there, so that a name
// that is no setting is found when the walk leaves the object.
class Loader {
 public:
  // The root object is the first open object, so the file's top-level names are taken and checked
  // against it before any group is entered.
  Loader(const QJsonObject& root, int version, Instruments& instruments)
      : version_(version), instruments_(instruments) {
    open_.push_back({root, {}});
  }

  // A nullable group given as null leaves every setting inside it unset. Any other value must be
  // an object: inside() loads its settings while path_ names the group, and Walk refuses the
  // object's unvisited names.
  template <class F>
  void Group(std::string_view key, bool nullable, F inside) {
    const QJsonValue v = Take(key);
    if (nullable && v.isNull()) return;  // every setting in it unknown
    if (!v.isObject()) {
      Fail(path_.Of(key),
           Shown(v) + (nullable ? " is not an object or null" : " is not an object"));
    }
    path_.Enter(key);
    Walk(v.toObject(), inside);
    path_.Leave();
  }
  template <class F>
  void List(std::string_view key, std::size_t count, F each) {
    const QJsonValue v = Take(key);
    if (!v.isArray()) Fail(path_.Of(key), Shown(v) + " is not a list");
    const QJsonArray entries = v.toArray();
    // The list must hold exactly count entries: 7 entries where 8 are expected gives "7 entries,
    // not 8".
    if (static_cast<std::size_t>(entries.size()) != count) {
      Fail(path_.Of(key), QStringLiteral("%1 entries, not %2").arg(entries.size()).arg(count));
    }
    path_.Enter(key);
    for (std::size_t i = 0; i < count; ++i) {
      const QJsonValue entry = entries.at(static_cast<qsizetype>(i));
      path_.Enter(i);
      if (!entry.isObject()) Fail(path_.Text(), Shown(entry) + " is not an object");
      // Instrument runs inside the same Walk as the entry's settings, so its name is marked
      // visited before CheckAllVisited looks for unknown names in the entry.
      Walk(entry.toObject(), [&] {
        each(i);
        Instrument(i);  // the one list is the channels'
      });
      path_.Leave();
    }
    path_.Leave();
  }
  void Choice(std::string_view key, std::optional<int>& index,
              std::span<const std::string_view> names) {
    const QJsonValue v = Take(key);
    if (v.isNull()) return;
    // In a version 1 file a data format is an index, checked by Index. Otherwise the value must be
    // a text equal to one of the names, and its position becomes the stored index.
    if (IndexedHere()) return Index(key, v, names.size(), index);
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (v.isString() && v.toString() == Text(names[i])) {
        index = static_cast<int>(i);
        return;
      }
    }
    Fail(path_.Of(key), Shown(v) + " is not one of " + OneOf(names));
  }
  void Rate(std::string_view key, std::optional<int>& index, std::span<const int> rates) {
    const QJsonValue v = Take(key);
    if (v.isNull()) return;
    // The value must be a whole number equal to one of the rates, and its position is stored: if
    // 19200 stands third, 19200 stores 2. A text or 19200.5 matches nothing and fails.
    for (std::size_t i = 0; IsWhole(v) && i < rates.size(); ++i) {
      if (v.toDouble() == rates[i]) {
        index = static_cast<int>(i);
        return;
      }
    }
    QStringList all;
    for (int r : rates) all << QString::number(r);
    Fail(path_.Of(key), Shown(v) + " is not one of " + all.join(", "));
  }
  void Number(std::string_view key, std::optional<int>& value, int min, int max) {
    const QJsonValue v = Take(key);
    if (v.isNull()) return;
    if (!IsWhole(v)) Fail(path_.Of(key), Shown(v) + " is not a whole number");
    const double number = v.toDouble();
    // The range is checked on the double before the cast, so 1e12 fails here rather than
    // overflowing int. min and max are both allowed.
    if (number < min || number > max) {
      Fail(path_.Of(key), Shown(v) + QStringLiteral(" is not one of %1..%2").arg(min).arg(max));
    }
    value = static_cast<int>(number);
  }
  void Switch(std::string_view key, std::optional<bool>& on) {
    const QJsonValue v = Take(key);
    if (v.isNull()) return;
    if (!v.isBool()) Fail(path_.Of(key), Shown(v) + " is not true or false");
    on = v.toBool();
  }
  void Coefficient(std::string_view key, std::optional<std::string>& text) {
    const QJsonValue v = Take(key);
    if (v.isNull()) return;
    if (!v.isString()) Fail(path_.Of(key), Shown(v) + " is not a text like \"1.000\"");
    const std::string coefficient = v.toString().toStdString();
    // The text is kept as written once CoefficientValue accepts it, so "1.000" stays "1.000" and
    // is written back unchanged.
    if (!gw::CoefficientValue(coefficient)) {
      Fail(path_.Of(key), Shown(v) + " is not a number of at most five characters");
    }
    text = coefficient;
  }
  void Bytes(std::string_view key, std::optional<std::string>& bytes) {
    const QJsonValue v = Take(key);
    if (v.isNull()) return;
    if (!v.isString()) Fail(path_.Of(key), Shown(v) + " is not a text like \"01 03 00\"");
    const auto parsed = gw::CommandBytesFromText(v.toString().toStdString());
    if (!parsed) {
      Fail(path_.Of(key), Shown(v) + " is not hex bytes like \"01 03 00\"");
    }
    if (parsed->size() > gw::kMaxCommandBytes) {
      Fail(path_.Of(key), QStringLiteral("%1 bytes, more than a read command's %2")
                              .arg(static_cast<qulonglong>(parsed->size()))
                              .arg(static_cast<qulonglong>(gw::kMaxCommandBytes)));
    }
    bytes = *parsed;
  }

  // The value under `key` in the current object; a setting that is not there is an error.
  QJsonValue Take(std::string_view key) {
    // Each call marks the name visited in the innermost open object, which CheckAllVisited relies
    // on. A null that is present is returned, and callers treat it as unknown.
    Open& top = open_.back();
    const QString name = Text(key);
    if (!top.object.contains(name)) Fail(path_.Of(key), "missing (null stands for unknown)");
    top.visited.insert(name);
    return top.object.value(name);
  }
  // A text of the file's own; a null QString when null.
  QString FileText(std::string_view key) {
    const QJsonValue v = Take(key);
    if (!v.isNull() && !v.isString()) Fail(std::string(key), Shown(v) + " is not a text or null");
    return v.toString();
  }
  // Every name of the object the walk stands in has been visited.
  void CheckAllVisited() {
    const Open& top = open_.back();
    // Any name in the object that no Take or Instrument marked is reported as "no such setting"
    // under its full path, such as a misspelled name inside channels[0].
    for (const QString& name : top.object.keys()) {
      if (!top.visited.contains(name)) Fail(path_.Of(name.toStdString()), "no such setting");
    }
  }

 private:
  struct Open {
    QJsonObject object;
    QSet<QString> visited;
  };

  // The channel's instrument section, which may be left out.
  void Instrument(std::size_t channel) {
    Open& top = open_.back();
    const QString name = Text(gw::key::kInstrument);
    // A channel without the name has no section and loads in any version. With the name, a file
    // older than kInstrumentVersion fails even when the value is null.
    if (!top.object.contains(name)) return;
    top.visited.insert(name);
    const std::string path = path_.Of(gw::key::kInstrument);
    if (version_ < kInstrumentVersion) {
      Fail(path, QStringLiteral("instrument sections came with version %1; this file is of "
                                "version %2")
                     .arg(kInstrumentVersion)
                     .arg(version_));
    }
    const QJsonValue v = top.object.value(name);
    if (v.isNull()) return;
    if (!v.isObject()) Fail(path, Shown(v) + " is not an object or null");
    // The section's own loader checks its fields and reports errors under this channel's path,
    // such as channels[2].instrument.
    instruments_[channel] = section::LoadInstrumentSection(v.toObject(), path);
  }

  // Version 1 wrote a data format as its index in the list.
  bool IndexedHere() const {
    // True only in a version 1 file while the walk is in a channel's data formats, whose path ends
    // in ".dataFormats".
    return version_ == kFirstVersion &&
           path_.Text().ends_with("." + std::string(gw::key::kDataFormats));
  }
  void Index(std::string_view key, const QJsonValue& v, std::size_t count,
             std::optional<int>& index) {
    const double i = v.toDouble();
    // A version 1 index must be whole and inside the list. With four formats, 3 stores 3, while 4
    // or -1 fail as "not one of 0..3".
    if (!IsWhole(v) || i < 0 || i >= static_cast<double>(count)) {
      Fail(path_.Of(key), Shown(v) + QStringLiteral(" is not one of 0..%1").arg(count - 1));
    }
    index = static_cast<int>(i);
  }

  template <class F>
  void Walk(const QJsonObject& object, F inside) {
    open_.push_back({object, {}});
    inside();
    // Unknown names are checked only after inside() has taken every setting. The object is popped
    // only then, so nested walks leave the stack as they found it.
    CheckAllVisited();
    open_.pop_back();
  }

  int version_;
  Instruments& instruments_;
  std::vector<Open> open_;
  // The position of the walk, such as channels[3].dataFormats, which names the setting in every
  // error.
  gw::SettingPath path_;
};

// What kind of file it is comes first: a later version may name its settings otherwise. The
// version the file has.
int CheckFormat(const QJsonObject& root) {
  // Read with value rather than Take because the Loader does not exist yet. Load takes both names
  // afterwards, so they count as visited.
  const QJsonValue format = root.value(Text(file::kFormat));
  const std::string path(file::kFormat);
  const QString expected = "\"" + QString::fromLatin1(kFormatName) + "\"";
  if (format.isUndefined()) Fail(path, "missing, this is no " + expected + " file");
  if (format.toString() != QString::fromLatin1(kFormatName))
    Fail(path, Shown(format) + " is not " + expected);
  const QJsonValue version = root.value(Text(file::kVersion));
  if (version.isUndefined()) Fail(std::string(file::kVersion), "missing");
  // The version must be a whole number from kFirstVersion to kFormatVersion. So 2.5, 0 or 4 fail,
  // and toInt below gets 1, 2 or 3.
  if (!IsWhole(version) || version.toDouble() < kFirstVersion ||
      version.toDouble() > kFormatVersion) {
    Fail(std::string(file::kVersion),
         Shown(version) + QStringLiteral(" is not one of %1..%2, the versions this program reads")
                              .arg(kFirstVersion)
                              .arg(kFormatVersion));
  }
  return version.toInt();
}

// The custom meter's settings belong to a channel of that type only.
void CheckCustomMeters(const gw::GatewayConfig& config) {
  for (std::size_t c = 0; c < config.channels.size(); ++c) {
    const gw::ChannelConfig& channel = config.channels[c];
    const auto type = channel.instrumentType;
    // A channel passes when its type is unknown, when it is the custom meter type, or when its
    // custom meter equals a default CustomMeterConfig. Any other type that carries custom meter
    // settings fails.
    if (!type || *type == gw::kCustomMeter || channel.customMeter == gw::CustomMeterConfig{}) {
      continue;
    }
    Fail(gw::ChannelPath(c, gw::key::kCustomMeter),
         "only the instrument type \"" + Text(gw::kInstrumentTypeNames[gw::kCustomMeter]) +
             "\" has these settings, this channel's is \"" + Text(gw::kInstrumentTypeNames[*type]) +
             "\"");
  }
}

// A parse error or a non-object throws LoadError directly. After that come the format and version,
// then the file's own fields, then every gateway setting, and last the custom meter rule.
ConfigFile Load(const QByteArray& json) {
  QJsonParseError parse;
  const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
  if (parse.error != QJsonParseError::NoError) {
    throw LoadError{
        QStringLiteral("not JSON: %1 at offset %2").arg(parse.errorString()).arg(parse.offset)};
  }
  if (!document.isObject()) throw LoadError{QStringLiteral("not a JSON object")};

  ConfigFile out;
  // CheckFormat runs while the arguments are evaluated, before the Loader exists. The version it
  // returns decides how data formats and instrument sections are read.
  Loader loader(document.object(), CheckFormat(document.object()), out.instruments);
  loader.Take(file::kFormat);
  loader.Take(file::kVersion);
  const QString readAt = loader.FileText(file::kReadAt);
  if (!readAt.isNull()) {
    out.readAt = QDateTime::fromString(readAt, Qt::ISODate);
    if (!out.readAt.isValid()) {
      Fail(std::string(file::kReadAt),
           "\"" + readAt + "\" is not a date and time like \"2024-05-01T10:20:30Z\"");
    }
    // Milliseconds are dropped, so 10:20:30.500 becomes 10:20:30. This matches the seconds-only
    // text the writer produces, so a loaded file equals the one it writes.
    out.readAt = out.readAt.addMSecs(-out.readAt.time().msec());  // the file keeps seconds
  }
  out.link = loader.FileText(file::kLink);
  const QString version = loader.FileText(file::kGatewayVersion);
  if (!version.isNull()) out.gateway.version = version.toStdString();
  // VisitSettings calls the Loader's Group, List, Choice and the other members for each gateway
  // setting; the writer is driven by the same visitor.
  gw::VisitSettings(out.gateway, loader);
  loader.CheckAllVisited();
  CheckCustomMeters(out.gateway);
  return out;
}

}  // namespace

LoadResult LoadConfigFile(const QByteArray& json) {
  try {
    return {Load(json), {}};
  } catch (const LoadError& error) {
    return {std::nullopt, error.message};
  }
}

LoadResult ReadConfigFile(const QString& path) {
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) {
    return {std::nullopt, QStringLiteral("cannot read %1: %2").arg(path, in.errorString())};
  }
  return LoadConfigFile(in.readAll());
}

}  // namespace kv::config
