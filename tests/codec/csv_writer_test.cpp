/*
 * Tests the CSV encoding of cells. CsvTextField turns text into a field a spreadsheet shows as
 * text. CsvWriter chains text and number cells, separated by commas, ends each line with CR LF,
 * and with CsvFlush::EachLine flushes the stream after every complete line.
 */
#include "codec/csv_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace kv {
namespace {

// A first character of =, +, -, @, tab or CR gets a leading apostrophe. A field holding a comma,
// quote, CR or LF is then wrapped in quotes, with inner quotes doubled, so the apostrophe lands
// inside the quotes, as in the CR and HYPERLINK cases.
TEST(CsvTextField, NeutralisesFormulaStartsAndQuotesSeparators) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"cr\r", "\"cr\r\""},
      {"semi;colon 'quote'", "semi;colon 'quote'"},
      // Payloads a device or a man in the middle could send; they must stay readable text.
      {"=HYPERLINK(\"http://x\",\"click\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"click\"\")\""},
      {"=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
      {"=", "'="},
      {"+1+1", "'+1+1"},
      {"-12.5", "'-12.5"},  // a device's text stays text even when it looks like a number
      {"@SUM(A1:A9)", "'@SUM(A1:A9)"},
      {"\t=1", "'\t=1"},
      {"\r=1", "\"'\r=1\""},
      // Only the first character counts.
      {"a=b", "a=b"},
      {"1-2", "1-2"},
      {"'=1", "'=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(CsvTextField(c.text), c.field) << c.text;
}

// Finite numbers keep their minus sign with no apostrophe, unlike the same text passed through
// CsvTextField; -INF is the one case here that gets one. A float prints at float precision, so
// 1.1f shows as 1.1.
TEST(CsvWriter, NumberCellsStayPlainNumbers) {
  const struct {
    const char* name;
    std::function<void(CsvWriter&)> write;
    const char* line;
  } cases[] = {
      {"negative double", [](CsvWriter& w) { w.number(-12.5); }, "-12.5\r\n"},
      {"negative float", [](CsvWriter& w) { w.number(-12.5f); }, "-12.5\r\n"},
      {"float in its own precision", [](CsvWriter& w) { w.number(1.1f); }, "1.1\r\n"},
      {"large", [](CsvWriter& w) { w.number(1e20); }, "1e+20\r\n"},
      {"milliseconds", [](CsvWriter& w) { w.number(std::int64_t{320}); }, "320\r\n"},
      {"negative integer", [](CsvWriter& w) { w.number(-7); }, "-7\r\n"},
      {"unsigned", [](CsvWriter& w) { w.number(std::uint8_t{255}); }, "255\r\n"},
      {"NaN", [](CsvWriter& w) { w.number(std::numeric_limits<float>::quiet_NaN()); }, "NAN\r\n"},
      {"infinity", [](CsvWriter& w) { w.number(std::numeric_limits<double>::infinity()); },
       "INF\r\n"},
      // Written as text, the minus sign must not open a formula.
      {"minus infinity", [](CsvWriter& w) { w.number(-std::numeric_limits<double>::infinity()); },
       "'-INF\r\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    CsvWriter writer(out);
    c.write(writer);
    writer.endLine();
    EXPECT_EQ(out.str(), c.line) << c.name;
  }
}

// Cells chain because each call returns the writer. An empty text cell still keeps its place
// between commas, and endLine with no cells writes an empty CR LF line.
TEST(CsvWriter, WritesCellsLeftToRightAndEndsLinesWithCrLf) {
  std::ostringstream out;
  CsvWriter writer(out);
  writer.text("ms").text("value").text("").text("text");
  writer.endLine();
  writer.number(0).number(-12.5).text("").text("=1+1");
  writer.endLine();
  writer.endLine();  // a line without cells
  writer.text("a,b").number(3);
  writer.endLine();
  EXPECT_EQ(out.str(), "ms,value,,text\r\n0,-12.5,,'=1+1\r\n\r\n\"a,b\",3\r\n");
}

// Keeps what the stream had handed on each time it was flushed.
class FlushRecorder : public std::stringbuf {
 public:
  // Holds the whole buffer as it stood at each sync, so each entry shows everything written up to
  // that flush.
  std::vector<std::string> flushed;

 protected:
  // Flushing the stream reaches this through pubsync. Returning 0 reports success, so the stream
  // stays good.
  int sync() override {
    flushed.push_back(str());
    return 0;
  }
};

// With EachLine the first flush comes only at endLine, and every snapshot ends on a line break.
// The default writer never flushes by itself, though its text sits in the buffer.
TEST(CsvWriter, FlushesAfterEveryLineOnlyWhenAskedTo) {
  FlushRecorder eachLine;
  std::ostream recording(&eachLine);
  CsvWriter recorder(recording, CsvFlush::EachLine);
  recorder.number(0).text("a");
  EXPECT_TRUE(eachLine.flushed.empty());  // never half a line
  recorder.endLine();
  recorder.number(1).text("b").endLine();
  EXPECT_EQ(eachLine.flushed, (std::vector<std::string>{"0,a\r\n", "0,a\r\n1,b\r\n"}));

  FlushRecorder atEnd;
  std::ostream file(&atEnd);
  CsvWriter saver(file);
  saver.number(0).text("a").endLine();
  EXPECT_TRUE(atEnd.flushed.empty());
  EXPECT_EQ(atEnd.str(), "0,a\r\n");
}

}  // namespace
}  // namespace kv
