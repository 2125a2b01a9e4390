#include "codec/clipboard_text.h"

#include <string_view>

#include "codec/csv_writer.h"

namespace kv {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Counts the digits from `at` on and moves past them.
std::size_t SkipDigits(std::string_view text, std::size_t& at) {
  const std::size_t from = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at - from;
}

// "-12.5", "0,25", "1e+20", "1.5E-5", "7": a minus sign, digits with at most one decimal mark,
// an exponent. Nothing in it can name a cell or a function.
bool IsPlainNumber(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && text[at] == '-') ++at;
  std::size_t digits = SkipDigits(text, at);
  if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
    ++at;
    digits += SkipDigits(text, at);
  }
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (SkipDigits(text, at) == 0) return false;
  }
  return at == text.size();
}

std::string ClipboardCell(std::string_view text) {
  if (IsPlainNumber(text)) return std::string(text);
  std::string cell = FormulaSafeText(text);
  if (!cell.empty() && cell.front() == '"') cell.insert(cell.begin(), '\'');
  for (char& c : cell)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return cell;
}

}  // namespace

std::string ClipboardTableText(const std::vector<std::vector<std::string>>& rows) {
  std::string text;
  for (const std::vector<std::string>& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += '\t';
      text += ClipboardCell(row[i]);
    }
    text += '\n';
  }
  return text;
}

}  // namespace kv
