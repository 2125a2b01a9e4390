// The fields a technician sets in an instrument through the gateway: their names on the command
// line, their labels in the window, what each holds in words, and whether two readings of one
// agree as the instrument stores it.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "hart/write_checks.h"
#include "jobs/instrument_settings.h"

namespace kv::jobs {

enum class ConfigureField {
  Tag,
  Descriptor,
  Date,
  Message,
  LongTag,
  FinalAssembly,
  Units,
  Range,
  Damping,
};

// What an instrument holds of the fields, or what a technician wants them to be. Absent: not
// told, or to be left as it is. The date is the instrument's own (command 13); a configuration
// file does not keep it.
struct InstrumentTarget {
  InstrumentSettings settings;
  std::optional<hart::HartDate> date;
};

struct ConfigureFieldName {
  ConfigureField field;
  std::string_view name;   // "long-tag": the command line's
  std::string_view label;  // "Long tag": the window's and the report's
};

// Every field, in the order a report lists them.
std::span<const ConfigureFieldName> ConfigureFields();
std::optional<ConfigureField> ConfigureFieldNamed(std::string_view name);
std::string_view FieldName(ConfigureField field);
std::string_view FieldLabel(ConfigureField field);

// The fields `target` sets, in ConfigureFields' order.
std::vector<ConfigureField> FieldsSet(const InstrumentTarget& target);

// The field's value in words ("PT-101", "0 to 16 bar", "0.5 s", "2026-12-14"); none when the
// target does not hold it. Packed-ASCII texts show as the instrument stores them (capitals).
std::optional<std::string> FieldText(const InstrumentTarget& target, ConfigureField field,
                                     char decimalSeparator = '.');

// The field's value as SetFieldFromText takes it back ("0:16", "0.5", "bar"); none when the
// target does not hold it.
std::optional<std::string> FieldEditText(const InstrumentTarget& target, ConfigureField field,
                                         char decimalSeparator = '.');

// Both hold the field and the instrument would store them alike: packed-ASCII texts as
// capitals without trailing blanks, numbers as singles. A range compares with its units.
bool SameAsStored(const InstrumentTarget& a, const InstrumentTarget& b, ConfigureField field);

// Sets `field` from what a person typed: a text as it stands; a date as YYYY-MM-DD; a whole
// number; units by name ("bar", "degC"); a range as LOWER:UPPER; damping in seconds. The words
// of the refusal, which name the field; none when taken. Nothing is checked against the
// instrument yet: CheckTarget does what can be checked before anything is sent.
std::optional<std::string> SetFieldFromText(InstrumentTarget& target, ConfigureField field,
                                            std::string_view text);

// Every check that needs no instrument: lengths and characters, a real date, finite values, a
// range with a span, damping not negative, a unit the table knows. One line per refusal, each
// naming its field; empty when all may be sent.
std::vector<std::string> CheckTarget(const InstrumentTarget& target);

// What the instrument will store where it differs from what was typed ("Tag: "pt-101" is stored
// as "PT-101""): packed ASCII has no lower case.
std::vector<std::string> StoredAsNotes(const InstrumentTarget& target);

}  // namespace kv::jobs
