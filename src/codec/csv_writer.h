// The one CSV writer of the tool: every file it saves or records goes through it, so that text
// from a device can never reach a spreadsheet as a formula.
#pragma once
#include <charconv>
#include <cmath>
#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

namespace kv {

// The text of a cell a spreadsheet will read, made safe: a text beginning with "=", "+", "-",
// "@", a tab or a carriage return gets a leading "'" so that a spreadsheet shows it instead of
// evaluating it. The CSV files and the clipboard (codec/clipboard_text.h) both go through it.
std::string FormulaSafeText(std::string_view text);

// A text cell as it goes into the file: FormulaSafeText, then quoted if it holds a comma, quote,
// CR or LF, with its quotes doubled.
std::string CsvTextField(std::string_view text);

enum class CsvFlush {
  AtEnd,     // the stream flushes when it likes: a file saved in one go
  EachLine,  // after every line, so a recording keeps its lines if the program is killed
};

// Writes cells left to right; endLine() ends each line with CR LF.
class CsvWriter {
 public:
  explicit CsvWriter(std::ostream& out, CsvFlush flush = CsvFlush::AtEnd)
      : out_(out), flush_(flush) {}

  // Anything that is a name or came from a device.
  CsvWriter& text(std::string_view text);
  // A number the tool itself holds, written plainly (no prefix, no quotes) so that it stays a
  // number in a spreadsheet: integers in decimal, floating values in their shortest exact form
  // with "." ("-12.5", "1e+20"). A NaN or an infinity has no number form and goes as the text
  // the tool shows for it.
  template <typename T>
  requires std::integral<T> || std::floating_point<T> CsvWriter& number(T value);
  void endLine();

 private:
  CsvWriter& field(std::string_view field);
  CsvWriter& nonFinite(double value);

  std::ostream& out_;
  CsvFlush flush_;
  bool lineStarted_ = false;
};

template <typename T>
requires std::integral<T> || std::floating_point<T> CsvWriter& CsvWriter::number(T value) {
  if constexpr (std::floating_point<T>) {
    if (!std::isfinite(value)) return nonFinite(static_cast<double>(value));
  }
  char digits[64];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return field(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

}  // namespace kv
