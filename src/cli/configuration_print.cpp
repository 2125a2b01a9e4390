/*
 * Builds the text table and the JSON object for an InstrumentConfiguration. Both walk
 * ConfigureFields() in its order and take each field as found and as left through FieldText. Each
 * field's outcome is a write's own words, the "as wanted already" line when the field is listed as
 * unchanged, or nothing. The table measures column widths in UTF-8 characters, so values with
 * non-ASCII signs stay lined up. The JSON leaves out fields without text, where the table shows
 * "-".
 */
#include "cli/configuration_print.h"

#include <QJsonArray>
#include <algorithm>

namespace kv::cli {
namespace {

using jobs::ConfigureField;
using jobs::InstrumentConfiguration;

QString Text(const std::string& text) { return QString::fromStdString(text); }
QString Text(std::string_view text) {
  // Built from data and size, so a view that is not null-terminated is read only to its length.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// What happened to a field: its write's words, "as wanted already", or nothing when not asked.
std::string Outcome(const InstrumentConfiguration& c, ConfigureField field) {
  // A write is checked before unchanged, so if a field appears in both, the first matching write's
  // words are returned.
  for (const jobs::FieldWrite& w : c.writes)
    if (w.field == field) return w.words;
  if (std::find(c.unchanged.begin(), c.unchanged.end(), field) != c.unchanged.end())
    return "as wanted already: not written";
  return {};
}

// Characters as a person counts them in UTF-8.
std::size_t Width(const std::string& text) {
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). For "20 °C", which is 6
  // bytes with the degree sign taking two, the count is 5.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::string Padded(std::string text, std::size_t width) {
  const std::size_t has = Width(text);
  // Never truncates: a longer text runs past its column.
  if (has < width) text.append(width - has, ' ');
  return text;
}

std::string Shown(const jobs::InstrumentTarget& target, ConfigureField field) {
  return jobs::FieldText(target, field).value_or("-");
}

}  // namespace

const char* VerdictWord(jobs::WriteVerdict verdict) {
  switch (verdict) {
    case jobs::WriteVerdict::Written: return "written";
    case jobs::WriteVerdict::Refused: return "refused";
    case jobs::WriteVerdict::ReadsBackOther: return "reads back otherwise";
    case jobs::WriteVerdict::NotVerified: return "not verified";
    case jobs::WriteVerdict::NotSent: return "not sent";
  }
  // Reached only for a value outside the named cases, and gives an empty word.
  return "";
}

std::vector<std::string> ConfigurationLines(const InstrumentConfiguration& c) {
  std::vector<std::string> lines;
  // The channel is zero-based inside, so channel 0 prints as 1. The optional compared with true
  // adds the suffix only when it is known and true.
  lines.push_back("HART instrument on channel " + std::to_string(c.channel + 1) +
                  ", through transparent mode" +
                  (c.writeProtected == true ? ": write-protected" : ""));
  // The starting widths are the headings' lengths ("Field" 5, "As found" 8, "As left" 7), so no
  // column is narrower than its heading.
  std::size_t label = 5, found = 8, left = 7;
  for (const jobs::ConfigureFieldName& f : jobs::ConfigureFields()) {
    label = std::max(label, f.label.size());
    found = std::max(found, Width(Shown(c.asFound, f.field)));
    left = std::max(left, Width(Shown(c.asLeft, f.field)));
  }
  auto row = [&](const std::string& a, const std::string& b, const std::string& d,
                 const std::string& e) {
    // Each of the first three columns gets its widest value plus two spaces of gap.
    std::string line = "  " + Padded(a, label + 2) + Padded(b, found + 2) + Padded(d, left + 2) + e;
    // Drops the padding that an empty last column leaves, as in the heading row. The label is
    // never empty, so the line is never wiped.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
  };
  lines.push_back(row("Field", "As found", "As left", ""));
  for (const jobs::ConfigureFieldName& f : jobs::ConfigureFields()) {
    lines.push_back(row(std::string(f.label), Shown(c.asFound, f.field), Shown(c.asLeft, f.field),
                        Outcome(c, f.field)));
  }
  if (c.flagReset) lines.push_back("  configuration changed flag: " + *c.flagReset);
  for (const std::string& note : c.notes) lines.push_back("  note: " + note);
  // The job's status words are printed only when it did not finish.
  if (!c.status.done()) lines.push_back("  " + c.status.words);
  return lines;
}

QJsonObject ConfigurationJson(const InstrumentConfiguration& c) {
  QJsonObject found, left;
  for (const jobs::ConfigureFieldName& f : jobs::ConfigureFields()) {
    // A field without text is left out of the object, instead of shown as "-" as in the table.
    if (const auto text = jobs::FieldText(c.asFound, f.field)) found.insert(Text(f.name), Text(*text));
    if (const auto text = jobs::FieldText(c.asLeft, f.field)) left.insert(Text(f.name), Text(*text));
  }
  QJsonArray writes;
  for (const jobs::FieldWrite& w : c.writes) {
    writes.append(QJsonObject{{"field", Text(jobs::FieldName(w.field))},
                              {"wanted", Text(w.wanted)},
                              {"verdict", QString::fromLatin1(VerdictWord(w.verdict))},
                              {"words", Text(w.words)}});
  }
  QJsonArray unchanged;
  for (ConfigureField field : c.unchanged) unchanged.append(Text(jobs::FieldName(field)));
  QJsonArray notes;
  for (const std::string& note : c.notes) notes.append(Text(note));
  QJsonObject out{{"channel", c.channel + 1},
                  {"asFound", found},
                  {"asLeft", left},
                  {"writes", writes},
                  {"unchanged", unchanged},
                  {"notes", notes},
                  {"asWished", jobs::AsWished(c)}};
  // Written only when known, with false included, while the text line shows only true.
  if (c.writeProtected) out.insert("writeProtected", *c.writeProtected);
  if (c.flagReset) out.insert("configurationChangedFlag", Text(*c.flagReset));
  if (!c.status.done()) out.insert("error", Text(c.status.words));
  return out;
}

}  // namespace kv::cli
