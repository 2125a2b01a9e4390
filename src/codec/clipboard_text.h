// Table cells as clipboard text, for pasting into a spreadsheet: what a device sent must not
// become a formula there, as in the CSV files (codec/csv_writer.h).
#pragma once
#include <string>
#include <vector>

namespace kv {

// Rows of cells as lines of tab-separated cells, each line ending in LF. A cell that is a plain
// number ("-12.5", "1e+20", "-0,5" with the user's decimal comma, "1.5E-5") stays as it is, so
// that it pastes as a number: it cannot be a formula. Any other cell goes through
// FormulaSafeText, and gets the leading "'" too when it begins with a double quote, which a
// spreadsheet would take as the start of a quoted cell, dropping the quotes and reading what was
// inside as a formula. A tab, CR or LF inside a cell becomes a blank: the table keeps its shape
// in whatever it is pasted into (spreadsheets, mail, editors alike), where quoting would hold
// only in the spreadsheets that unquote on paste; the tables show their cells on one line anyway.
std::string ClipboardTableText(const std::vector<std::vector<std::string>>& rows);

}  // namespace kv
