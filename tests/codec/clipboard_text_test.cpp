#include "codec/clipboard_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv {
namespace {

TEST(ClipboardTableText, EachCellIsSafeToPasteIntoASpreadsheet) {
  const struct {
    const char* text;
    const char* cell;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"a,b \"quoted\"", "a,b \"quoted\""},  // no CSV quoting on the clipboard
      // What a device could send: readable text, never a formula.
      {"=1+2", "'=1+2"},
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"+1+1", "'+1+1"},
      {"-cmd", "'-cmd"},
      {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
      // A quote first would open a quoted cell on paste, and its inside could then be a formula.
      {"\"=1+2\"", "'\"=1+2\""},
      // A plain number stays a number, in the forms the tool writes them.
      {"-12.5", "-12.5"},
      {"1e+20", "1e+20"},
      {"1.5E-5", "1.5E-5"},
      {"-7", "-7"},
      {"-0,5", "-0,5"},  // the user's decimal comma
      {"-.5", "-.5"},
      // Only a whole number is one.
      {"-", "'-"},
      {"-INF", "'-INF"},
      {"-1+2", "'-1+2"},
      {"-1e", "'-1e"},
      {"-1e+", "'-1e+"},
      {"-e5", "'-e5"},
      {"-1.5.5", "'-1.5.5"},
      {"-1,5,5", "'-1,5,5"},
      {"-12.5 ", "'-12.5 "},
      {"-0x10", "'-0x10"},
      {"--1", "'--1"},
      // Tabs and line breaks inside a cell become blanks, after the first character was judged.
      {"a\tb", "a b"},
      {"line\r\nbreak", "line  break"},
      {"\t=1", "' =1"},
      {"\r=1", "' =1"},
      {"12\n", "12 "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClipboardTableText({{c.text}}), std::string(c.cell) + "\n") << c.text;
}

TEST(ClipboardTableText, RowsAreLinesOfTabSeparatedCells) {
  EXPECT_EQ(ClipboardTableText({}), "");
  EXPECT_EQ(ClipboardTableText({{"ms", "text", ""}, {}, {"0", "=1+2", "a\tb"}, {"", "-cmd"}}),
            "ms\ttext\t\n"
            "\n"
            "0\t'=1+2\ta b\n"
            "\t'-cmd\n");
}

}  // namespace
}  // namespace kv
