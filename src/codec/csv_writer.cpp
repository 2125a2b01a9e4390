#include "codec/csv_writer.h"

#include "codec/float_text.h"

namespace kv {

std::string FormulaSafeText(std::string_view text) {
  std::string safe;
  // Spreadsheets take a cell that starts with one of these as a formula (or as the start of one).
  if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
    safe += '\'';
  safe += text;
  return safe;
}

std::string CsvTextField(std::string_view text) {
  const std::string field = FormulaSafeText(text);
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

CsvWriter& CsvWriter::text(std::string_view text) { return field(CsvTextField(text)); }

CsvWriter& CsvWriter::nonFinite(double value) { return text(FloatText(value)); }

CsvWriter& CsvWriter::field(std::string_view field) {
  if (lineStarted_) out_ << ',';
  out_ << field;
  lineStarted_ = true;
  return *this;
}

void CsvWriter::endLine() {
  out_ << "\r\n";
  lineStarted_ = false;
  if (flush_ == CsvFlush::EachLine) out_.flush();
}

}  // namespace kv
