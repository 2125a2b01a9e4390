/*
 * Converts a channel's HART instrument settings to and from their JSON section in the
 * configuration file. VisitInstrumentSettings walks the fields with either SectionLoader or
 * SectionWriter. SectionLoader checks each field and fills it, or fails with the field's path.
 * SectionWriter inserts only the fields that are set. A left-out field loads as unset, but a name
 * that no field visits is still refused. Floats are written through their shortest text so the
 * file shows 0.1 rather than a widened double.
 */
#include "config/instrument_section.h"

#include <QJsonArray>
#include <QSet>
#include <cfloat>
#include <cmath>

#include "codec/float_text.h"
#include "config/file_keys.h"
#include "config/load_support.h"

namespace kv::config::section {
namespace {

using file::Text;
using load::Fail;
using load::Shown;

// A number the instrument can hold as a single.
std::optional<float> Single(const QJsonValue& v) {
  const double d = v.toDouble();
  if (!v.isDouble() || !std::isfinite(d) || std::fabs(d) > FLT_MAX) return std::nullopt;
  return static_cast<float>(d);
}

class SectionLoader {
 public:
  SectionLoader(const QJsonObject& object, const std::string& path)
      : object_(object), path_(path) {}

  void Packed(std::string_view key, std::optional<std::string>& text, std::size_t length) {
    TextField(key, text, jobs::PackedTextFault, length);
  }
  void Latin1(std::string_view key, std::optional<std::string>& text, std::size_t length) {
    TextField(key, text, jobs::Latin1TextFault, length);
  }
  void Whole(std::string_view key, std::optional<std::uint32_t>& value, std::uint32_t max) {
    const QJsonValue v = Take(key);
    if (v.isNull()) return;
    if (!load::IsWhole(v)) Fail(PathOf(key), Shown(v) + " is not a whole number");
    // Both 0 and max are allowed, and the check comes before the cast to uint32.
    if (v.toDouble() < 0 || v.toDouble() > max)
      Fail(PathOf(key), Shown(v) + QStringLiteral(" is not one of 0..%1").arg(max));
    value = static_cast<std::uint32_t>(v.toDouble());
  }
  void Units(std::string_view key, std::optional<std::uint8_t>& code) {
    const QJsonValue v = Take(key);
    if (v.isNull()) return;
    // A text is looked up in the HART unit table, and a whole number 0..255 is taken as the code
    // itself, so 12 stores 12. A value that matches neither leaves code empty and fails.
    if (v.isString()) code = jobs::UnitNamed(v.toString().toStdString());
    if (load::IsWhole(v) && v.toDouble() >= 0 && v.toDouble() <= 0xFF)
      code = static_cast<std::uint8_t>(v.toDouble());
    if (!code) {
      Fail(PathOf(key), Shown(v) +
                            " is neither a unit of the HART unit table, such as \"bar\", \"KPa\" "
                            "or \"%\", nor a unit code 0..255");
    }
  }
  void Range(std::string_view key, std::optional<jobs::PvRange>& range) {
    const QJsonValue v = Take(key);
    if (v.isNull()) return;
    const QJsonArray pair = v.toArray();
    const auto lower = pair.size() == 2 ? Single(pair[0]) : std::nullopt;
    const auto upper = pair.size() == 2 ? Single(pair[1]) : std::nullopt;
    // toArray of a non-array gives an empty array, so both ends come out empty and one message
    // covers every malformed pair.
    if (!v.isArray() || !lower || !upper) {
      Fail(PathOf(key), Shown(v) + " is not two numbers, [lower, upper], the PV at 4 and 20 mA");
    }
    const jobs::PvRange read{lower.value_or(0), upper.value_or(0)};
    // Once both ends fit a single, UsableRange decides whether the pair is accepted.
    if (!jobs::UsableRange(read))
      Fail(PathOf(key), QStringLiteral("[%1, %2] has no span").arg(read.lower).arg(read.upper));
    range = read;
  }
  void Seconds(std::string_view key, std::optional<float>& seconds) {
    const QJsonValue v = Take(key);
    if (v.isNull()) return;
    seconds = Single(v);
    if (!seconds || !jobs::UsableDamping(*seconds))
      Fail(PathOf(key), Shown(v) + " is not a time in seconds, 0 or more");
  }

  void CheckAllVisited() const {
    for (const QString& name : object_.keys())
      if (!visited_.contains(name)) Fail(PathOf(name.toStdString()), "no such setting");
  }

 private:
  std::string PathOf(std::string_view key) const { return path_ + "." + std::string(key); }

  // The field's value; null when the section leaves it out.
  QJsonValue Take(std::string_view key) {
    const QString name = Text(key);
    visited_.insert(name);
    const QJsonValue v = object_.value(name);
    // A left-out field reads as null and stays unset, unlike the main file, where every setting
    // must stand. Its name is marked visited either way.
    return v.isUndefined() ? QJsonValue(QJsonValue::Null) : v;
  }

  template <class Fault>
  void TextField(std::string_view key, std::optional<std::string>& text, Fault fault,
                 std::size_t length) {
    const QJsonValue v = Take(key);
    if (v.isNull()) return;
    if (!v.isString()) Fail(PathOf(key), Shown(v) + " is not a text");
    const std::string value = v.toString().toStdString();
    // The fault check returns an empty text when the value is acceptable for length; otherwise the
    // reason is appended to the message.
    if (const std::string why = fault(value, length); !why.empty())
      Fail(PathOf(key), Shown(v) + " " + QString::fromStdString(why));
    text = value;
  }

  const QJsonObject& object_;
  std::string path_;
  QSet<QString> visited_;
};

// The single by its shortest text, so that 0.1 stands in the file as 0.1.
QJsonValue Json(float value) { return QByteArray::fromStdString(ShortestText(value)).toDouble(); }

class SectionWriter {
 public:
  void Packed(std::string_view key, const std::optional<std::string>& text, std::size_t) {
    if (text) object.insert(Text(key), QString::fromStdString(*text));
  }
  void Latin1(std::string_view key, const std::optional<std::string>& text, std::size_t length) {
    // Written the same as packed text; the text's rules are checked only on load.
    Packed(key, text, length);
  }
  void Whole(std::string_view key, const std::optional<std::uint32_t>& value, std::uint32_t) {
    // The max is checked only on load.
    if (value) object.insert(Text(key), static_cast<double>(*value));
  }
  void Units(std::string_view key, const std::optional<std::uint8_t>& code) {
    if (!code) return;
    const auto name = jobs::UnitName(*code);
    // A code that has a name in the unit table is written by name, any other as its number, and
    // the loader accepts both forms.
    object.insert(Text(key), name ? QJsonValue(QString::fromStdString(*name)) : QJsonValue(*code));
  }
  void Range(std::string_view key, const std::optional<jobs::PvRange>& range) {
    if (range) object.insert(Text(key), QJsonArray{Json(range->lower), Json(range->upper)});
  }
  void Seconds(std::string_view key, const std::optional<float>& seconds) {
    if (seconds) object.insert(Text(key), Json(*seconds));
  }

  QJsonObject object;
};

}  // namespace

jobs::InstrumentSettings LoadInstrumentSection(const QJsonObject& section,
                                               const std::string& path) {
  jobs::InstrumentSettings settings;
  SectionLoader loader(section, path);
  // The same visitor as the writer's drives the loader over every field, and unknown names are
  // checked only after it.
  jobs::VisitInstrumentSettings(settings, loader);
  loader.CheckAllVisited();
  return settings;
}

QJsonObject InstrumentSectionJson(const jobs::InstrumentSettings& settings) {
  SectionWriter writer;
  jobs::VisitInstrumentSettings(settings, writer);
  return writer.object;
}

}  // namespace kv::config::section
