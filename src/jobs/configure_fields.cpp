/*
 * Maps each configurable instrument field to its command-line name and label. It converts between
 * an InstrumentTarget's settings and the text a user sees, edits and types. SetFieldFromText only
 * parses; CheckTarget applies the write rules afterwards, and StoredAsNotes points out where
 * packed ASCII changes what was typed. FieldText also decides which fields FieldsSet lists and how
 * SameAsStored compares most fields.
 */
#include "jobs/configure_fields.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "codec/float_text.h"

namespace kv::jobs {
namespace {

using F = ConfigureField;

// FieldsSet and ConfigureFields follow this order. Each ConfigureField value needs a row here,
// because Row dereferences what find_if returns.
constexpr ConfigureFieldName kFields[] = {
    {F::Tag, "tag", "Tag"},
    {F::Descriptor, "descriptor", "Descriptor"},
    {F::Date, "date", "Date"},
    {F::Message, "message", "Message"},
    {F::LongTag, "long-tag", "Long tag"},
    {F::FinalAssembly, "final-assembly", "Final assembly number"},
    {F::Units, "units", "PV units"},
    {F::Range, "range", "Range"},
    {F::Damping, "damping", "Damping"},
};

const ConfigureFieldName& Row(ConfigureField field) {
  return *std::find_if(std::begin(kFields), std::end(kFields),
                       [field](const ConfigureFieldName& f) { return f.field == field; });
}

std::string Refused(ConfigureField field, const std::string& why) {
  return std::string(FieldLabel(field)) + ": " + why;
}

// Only a text that is wholly a number passes, so "", " 12" and "12x" are refused. For unsigned
// types a minus sign is refused. For double, from_chars also reads "inf" and "nan", which the
// later checks refuse as not finite.
template <class Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

std::optional<hart::HartDate> ParseDate(std::string_view text) {
  // Only exactly four, two and two digits pass, so "2024-2-5" is refused. The values are not
  // checked here: "2024-13-40" parses and is left for CheckDate.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const auto year = ParseNumber<int>(text.substr(0, 4));
  const auto month = ParseNumber<int>(text.substr(5, 2));
  const auto day = ParseNumber<int>(text.substr(8, 2));
  if (!year || !month || !day) return std::nullopt;
  return hart::HartDate{*day, *month, *year};
}

std::string DateText(const hart::HartDate& date) {
  char text[16];
  // Written zero-padded in the form ParseDate reads, so a shown date can be typed back unchanged.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string UnitText(std::uint8_t code) {
  // An unknown code shows as "unit 200" instead of leaving the field blank.
  return UnitName(code).value_or("unit " + std::to_string(code));
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

std::span<const ConfigureFieldName> ConfigureFields() { return kFields; }

std::optional<ConfigureField> ConfigureFieldNamed(std::string_view name) {
  for (const ConfigureFieldName& f : kFields)
    if (f.name == name) return f.field;
  return std::nullopt;
}

std::string_view FieldName(ConfigureField field) { return Row(field).name; }
std::string_view FieldLabel(ConfigureField field) { return Row(field).label; }

std::vector<ConfigureField> FieldsSet(const InstrumentTarget& target) {
  std::vector<ConfigureField> set;
  for (const ConfigureFieldName& f : kFields)
    if (FieldText(target, f.field)) set.push_back(f.field);
  return set;
}

// Returns none when the field is not set. Packed texts are shown as PackedAsStored gives them; the
// long tag is shown as typed. A range shows as "0 to 16", followed by the PV unit's name when
// pvUnits is set.
std::optional<std::string> FieldText(const InstrumentTarget& target, ConfigureField field,
                                     char decimalSeparator) {
  const InstrumentSettings& s = target.settings;
  const auto number = [decimalSeparator](float v) { return ShortestText(v, decimalSeparator); };
  switch (field) {
    case F::Tag:
      if (s.tag) return PackedAsStored(*s.tag);
      break;
    case F::Descriptor:
      if (s.descriptor) return PackedAsStored(*s.descriptor);
      break;
    case F::Message:
      if (s.message) return PackedAsStored(*s.message);
      break;
    case F::Date:
      if (target.date) return DateText(*target.date);
      break;
    case F::LongTag:
      if (s.longTag) return *s.longTag;
      break;
    case F::FinalAssembly:
      if (s.finalAssembly) return std::to_string(*s.finalAssembly);
      break;
    case F::Units:
      if (s.pvUnits) return UnitText(*s.pvUnits);
      break;
    case F::Range:
      if (s.range) {
        return number(s.range->lower) + " to " + number(s.range->upper) +
               (s.pvUnits ? " " + UnitText(*s.pvUnits) : std::string());
      }
      break;
    case F::Damping:
      if (s.damping) return number(*s.damping) + " s";
      break;
  }
  return std::nullopt;
}

// Gives the text SetFieldFromText reads back. A range shows as "lower:upper" without units, and
// damping without " s". Other fields are shown as FieldText shows them, so packed texts come back
// in their stored form.
std::optional<std::string> FieldEditText(const InstrumentTarget& target, ConfigureField field,
                                         char decimalSeparator) {
  const InstrumentSettings& s = target.settings;
  switch (field) {
    case F::Range:
      if (!s.range) return std::nullopt;
      return ShortestText(s.range->lower, decimalSeparator) + ":" +
             ShortestText(s.range->upper, decimalSeparator);
    case F::Damping:
      if (!s.damping) return std::nullopt;
      return ShortestText(*s.damping, decimalSeparator);
    default:
      return FieldText(target, field, decimalSeparator);
  }
}

bool SameAsStored(const InstrumentTarget& a, const InstrumentTarget& b, ConfigureField field) {
  const InstrumentSettings& x = a.settings;
  const InstrumentSettings& y = b.settings;
  switch (field) {
    case F::Range:
      // A range stands in its units: the same numbers in another unit are another range.
      return x.range && y.range && *x.range == *y.range && x.pvUnits == y.pvUnits;
    case F::Date:
      return a.date && b.date && a.date->day == b.date->day && a.date->month == b.date->month &&
             a.date->year == b.date->year;
    // Other fields are compared by their FieldText with the default separator. Two tags that
    // PackedAsStored shows alike therefore count as the same.
    default: {
      const auto left = FieldText(a, field);
      const auto right = FieldText(b, field);
      return left && right && *left == *right;
    }
  }
}

// Parses without checking. Texts are kept as typed, however long, and out-of-range numbers or
// dates are stored for CheckTarget to refuse. Words are returned only when the text cannot be
// parsed, and then the field keeps its old value.
std::optional<std::string> SetFieldFromText(InstrumentTarget& target, ConfigureField field,
                                            std::string_view text) {
  InstrumentSettings& s = target.settings;
  const std::string typed(text);
  switch (field) {
    case F::Tag:
      s.tag = typed;
      return std::nullopt;
    case F::Descriptor:
      s.descriptor = typed;
      return std::nullopt;
    case F::Message:
      s.message = typed;
      return std::nullopt;
    case F::LongTag:
      s.longTag = typed;
      return std::nullopt;
    case F::Date: {
      const auto date = ParseDate(text);
      if (!date) return Refused(field, "YYYY-MM-DD, not " + Quoted(typed));
      target.date = date;
      return std::nullopt;
    }
    case F::FinalAssembly: {
      const auto number = ParseNumber<std::uint32_t>(text);
      if (!number) return Refused(field, "a whole number, not " + Quoted(typed));
      s.finalAssembly = number;
      return std::nullopt;
    }
    case F::Units: {
      const auto code = UnitNamed(text);
      if (!code) return Refused(field, "no unit is named " + Quoted(typed));
      s.pvUnits = code;
      return std::nullopt;
    }
    case F::Range: {
      // Splits at the first colon: "0:16" gives lower 0 and upper 16. With no colon both stay
      // empty. A second colon fails because the upper part is then not wholly a number.
      const std::size_t colon = text.find(':');
      const auto lower =
          colon == std::string_view::npos ? std::nullopt : ParseNumber<double>(text.substr(0, colon));
      const auto upper =
          colon == std::string_view::npos ? std::nullopt : ParseNumber<double>(text.substr(colon + 1));
      if (!lower || !upper) return Refused(field, "LOWER:UPPER, such as 0:16, not " + Quoted(typed));
      // Narrowed to floats here, so the later checks and the display see the values as the
      // instrument would get them.
      s.range = PvRange{static_cast<float>(*lower), static_cast<float>(*upper)};
      return std::nullopt;
    }
    case F::Damping: {
      const auto seconds = ParseNumber<double>(text);
      if (!seconds) return Refused(field, "seconds, such as 0.5, not " + Quoted(typed));
      s.damping = static_cast<float>(*seconds);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Collects every refusal, not just the first, one line each in a fixed order; an empty result
// means every set field passes. Units are checked only against the table here, not against the
// PV's current unit as CheckUnitForPv does.
std::vector<std::string> CheckTarget(const InstrumentTarget& target) {
  const InstrumentSettings& s = target.settings;
  std::vector<hart::Refusal> refusals;
  if (s.tag) refusals.push_back(hart::CheckTag(*s.tag));
  if (s.descriptor) refusals.push_back(hart::CheckDescriptor(*s.descriptor));
  if (target.date) refusals.push_back(hart::CheckDate(*target.date));
  if (s.message) refusals.push_back(hart::CheckMessage(*s.message));
  if (s.longTag) refusals.push_back(hart::CheckLongTag(*s.longTag));
  if (s.finalAssembly) refusals.push_back(hart::CheckFinalAssemblyNumber(*s.finalAssembly));
  if (s.pvUnits && !UnitName(*s.pvUnits))
    refusals.push_back(Refused(F::Units, "the unit table has no unit code " +
                                             std::to_string(*s.pvUnits)));
  if (s.range) refusals.push_back(hart::CheckRangeValues(s.range->upper, s.range->lower));
  if (s.damping) refusals.push_back(hart::CheckDamping(*s.damping));
  std::vector<std::string> lines;
  for (const hart::Refusal& r : refusals)
    if (r) lines.push_back(*r);
  return lines;
}

// Makes notes only for the packed texts whose stored form differs from what was typed.
std::vector<std::string> StoredAsNotes(const InstrumentTarget& target) {
  const InstrumentSettings& s = target.settings;
  std::vector<std::string> notes;
  auto note = [&notes](ConfigureField field, const std::optional<std::string>& typed) {
    if (!typed) return;
    const std::string stored = PackedAsStored(*typed);
    // Trailing blanks are ignored, since they only pad the field. For an all-blank text
    // find_last_not_of gives npos, and npos + 1 wraps to 0, so kept is empty.
    const std::string kept(*typed, 0, typed->find_last_not_of(' ') + 1);
    if (stored != kept) {
      notes.push_back(std::string(FieldLabel(field)) + ": " + Quoted(*typed) + " is stored as " +
                      Quoted(stored));
    }
  };
  note(F::Tag, s.tag);
  note(F::Descriptor, s.descriptor);
  note(F::Message, s.message);
  return notes;
}

}  // namespace kv::jobs
