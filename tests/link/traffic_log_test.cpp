/*
 * Checks TrafficLog, the record of bytes sent and received, and the three ways its entries are
 * written out. Each append stamps the entry with its milliseconds since the first entry, or since
 * the last clear, and with the wall-clock text. The log keeps at most kCapacity entries, dropping
 * the oldest, and tells listeners before and after every change. TrafficColumns, WriteTrafficCsv
 * and TrafficRowsText render entries as columns, CSV lines or tab-separated rows. Each shows every
 * byte in hex, and the text with unprintable bytes as dots.
 */
#include "link/traffic_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "clock/manual_clock.h"
#include "link/request_state.h"
#include "support/request_print.h"

namespace kv {
namespace {

// Numbered wall-clock texts, so every entry's time is known.
TrafficLog::WallClock Counter() {
  // Each call returns the next of T1, T2 and so on. The mutable lambda owns its counter, so each
  // fresh Counter starts again at T1.
  return [n = 0]() mutable { return "T" + std::to_string(++n); };
}

// Records the listener calls with the log's size at that moment, to show that each change is
// announced before it happens and reported after.
struct Recorder : TrafficLog::Listener {
  explicit Recorder(const TrafficLog& log) : log(log) {}
  // Every record names the event and, after "@", the log's size at that moment.
  void aboutToAppend(std::size_t row) override {
    calls.push_back("+" + std::to_string(row) + "@" + size());
  }
  void appended(const TrafficEntry& entry) override {
    calls.push_back("appended " + entry.bytes + "@" + size());
  }
  void aboutToDropOldest() override { calls.push_back("-@" + size()); }
  void droppedOldest() override { calls.push_back("dropped@" + size()); }
  void aboutToClear() override { calls.push_back("clear@" + size()); }
  void cleared() override { calls.push_back("cleared@" + size()); }
  std::string size() const { return std::to_string(log.size()); }
  const TrafficLog& log;
  std::vector<std::string> calls;
};

TEST(TrafficLog, KeepsEntriesInOrderWithTheirTimes) {
  ManualClock clock;
  clock.advance(5000);
  TrafficLog log(clock, Counter());
  // The clock already reads 5000, yet this entry's time is 0, since times count from the first
  // append.
  log.append(Direction::Sent, "COM4", RequestKind::None, "system query", "QQQ#QX#");
  clock.advance(320);
  log.append(Direction::Received, "COM4", RequestKind::SystemQuery, "system query",
             std::string("QX\0\xFF", 4));
  clock.advance(1000);
  log.append(Direction::Sent, "127.0.0.1:7000", RequestKind::None, "link check", "PPPPPP#VAR#");

  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(TrafficColumns(log.at(0)),
            (std::vector<std::string>{"0", "T1", "sent", "COM4", "system query",
                                      "51 51 51 23 51 58 23", "QQQ#QX#"}));
  // NUL and 0xFF become dots in the text column, while the hex keeps them as 00 and FF.
  EXPECT_EQ(TrafficColumns(log.at(1)),
            (std::vector<std::string>{"320", "T2", "received", "COM4", "system query",
                                      "51 58 00 FF", "QX.."}));
  EXPECT_EQ(log.at(1).pendingRequest, RequestKind::SystemQuery);
  // 320 + 1000 = 1320 ms after the first entry.
  EXPECT_EQ(log.at(2).elapsed, 1320);
  EXPECT_EQ(log.at(2).link, "127.0.0.1:7000");
}

TEST(TrafficLog, KeepsTheMostRecentTenThousand) {
  ManualClock clock;
  TrafficLog log(clock, Counter());
  Recorder recorder(log);
  log.addListener(&recorder);
  // Three past capacity, so the oldest three entries are dropped.
  const std::size_t total = TrafficLog::kCapacity + 3;
  for (std::size_t i = 0; i < total; ++i) {
    log.append(Direction::Sent, "COM1", RequestKind::None, "", std::to_string(i));
    clock.advance(1);
  }
  ASSERT_EQ(log.size(), 10000u);
  // Entries 0 to 2 were dropped, so the oldest left holds "3", appended when the clock read 3.
  EXPECT_EQ(log.at(0).bytes, "3");
  EXPECT_EQ(log.at(9999).bytes, std::to_string(total - 1));
  // Times still count from the very first entry, which is gone.
  EXPECT_EQ(log.at(0).elapsed, 3);
  // Once full, each append drops the oldest first; every change is told before and after.
  const std::vector<std::string> tail(recorder.calls.end() - 4, recorder.calls.end());
  // The last append's four calls are: the drop announced at the full 10000, reported at 9999, then
  // the append announced at row 9999 and reported at 10000.
  EXPECT_EQ(tail, (std::vector<std::string>{"-@10000", "dropped@9999", "+9999@9999",
                                            "appended " + std::to_string(total - 1) + "@10000"}));
  // Exactly one drop per append past capacity.
  EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), "-@10000"), 3);
  log.removeListener(&recorder);
  log.append(Direction::Sent, "COM1", RequestKind::None, "", "after");
  // After removeListener nothing more is recorded, so the last call is still the loop's final
  // append.
  EXPECT_EQ(recorder.calls.back(), "appended " + std::to_string(total - 1) + "@10000");
}

TEST(TrafficLog, ClearStartsTheTimesAgain) {
  ManualClock clock;
  TrafficLog log(clock, Counter());
  Recorder recorder(log);
  log.addListener(&recorder);
  log.append(Direction::Sent, "COM1", RequestKind::None, "", "a");
  clock.advance(700);
  // Clear also resets where times count from, so the next entry is at 0 although 750 ms have
  // passed.
  log.clear();
  EXPECT_EQ(log.size(), 0u);
  clock.advance(50);
  log.append(Direction::Sent, "COM1", RequestKind::None, "", "b");
  EXPECT_EQ(log.at(0).elapsed, 0);
  // The clear is announced while the log still holds one entry and reported once it is empty.
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"+0@0", "appended a@1", "clear@1",
                                                      "cleared@0", "+0@0", "appended b@1"}));
}

TEST(TrafficLog, LocalTimeHasMilliseconds) {
  // The local time has the shape HH:MM:SS.mmm, twelve characters. Only its shape is checked, since
  // its value depends on the system clock.
  const std::string text = LocalTimeText();
  ASSERT_EQ(text.size(), 12u);
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 9u, 10u, 11u})
    EXPECT_TRUE(std::isdigit(text[i])) << text;
  EXPECT_EQ(text[2], ':');
  EXPECT_EQ(text[5], ':');
  EXPECT_EQ(text[8], '.');
}

TEST(TrafficCsv, WritesATitleLineAndOneLinePerEntry) {
  ManualClock clock;
  TrafficLog log(clock, Counter());
  const std::string rtuRead("\x01\x03\x00\x00\x00\x0A\xC5\xCD", 8);
  log.append(Direction::Sent, "COM4", RequestKind::None,
             "MODBUS RTU read: slave 1, 10 registers from 40001", rtuRead);
  clock.advance(12);
  log.append(Direction::Received, "COM4", RequestKind::LinkCheck, "link check", "QV:\"1,2\"\r\n");
  std::ostringstream out;
  // Output is a title line, then one line per entry, each ending in CRLF. A field holding a comma
  // or a quote is quoted, with its quotes doubled, as the request words and the "QV:\"1,2\"" text
  // show.
  WriteTrafficCsv(out, log.entries());
  EXPECT_EQ(
      out.str(),
      "ms,time,direction,link,request,hex,text\r\n"
      "0,T1,sent,COM4,\"MODBUS RTU read: slave 1, 10 registers from 40001\","
      "01 03 00 00 00 0A C5 CD,........\r\n"
      "12,T2,received,COM4,link check,51 56 3A 22 31 2C 32 22 0D 0A,\"QV:\"\"1,2\"\"..\"\r\n");
}

// What a device sends reaches a spreadsheet as text, never as a formula; the tool's own
// milliseconds stay a number.
TEST(TrafficCsv, AHostileChunkIsWrittenAsText) {
  ManualClock clock;
  TrafficLog log(clock, Counter());
  log.append(Direction::Received, "127.0.0.1:7000", RequestKind::None, "no request pending",
             "=HYPERLINK(\"http://x\",\"click\")");
  clock.advance(5);
  log.append(Direction::Received, "COM4", RequestKind::SystemQuery, "system query",
             "=cmd|' /C calc'!A0");
  clock.advance(7);
  log.append(Direction::Received, "COM4", RequestKind::SystemQuery, "system query", "-12.5");
  std::ostringstream out;
  WriteTrafficCsv(out, log.entries());
  // Text starting with '=' or '-' gets a leading apostrophe. It is also quoted only if it holds a
  // quote or comma, as the first entry does. The ms column stays a bare number.
  EXPECT_EQ(out.str(),
            "ms,time,direction,link,request,hex,text\r\n"
            "0,T1,received,127.0.0.1:7000,no request pending,"
            "3D 48 59 50 45 52 4C 49 4E 4B 28 22 68 74 74 70 3A 2F 2F 78 22 2C 22 63 6C 69 63 6B "
            "22 29,\"'=HYPERLINK(\"\"http://x\"\",\"\"click\"\")\"\r\n"
            "5,T2,received,COM4,system query,"
            "3D 63 6D 64 7C 27 20 2F 43 20 63 61 6C 63 27 21 41 30,'=cmd|' /C calc'!A0\r\n"
            "12,T3,received,COM4,system query,2D 31 32 2E 35,'-12.5\r\n");
  // The table and the clipboard show the bytes as they came.
  EXPECT_EQ(TrafficColumn(log.at(2), kTextColumn), "-12.5");
}

TEST(TrafficCsv, CopiedRowsAreTabSeparated) {
  ManualClock clock;
  TrafficLog log(clock, Counter());
  log.append(Direction::Sent, "COM4", RequestKind::None, "link check", "PPPPPP#VAR#");
  log.append(Direction::Received, "COM4", RequestKind::LinkCheck, "link check", "QV:1");
  // Rows come out in the order of the pointers given, not in log order, each ending in "\n". Both
  // show 0 ms because the clock never moved.
  EXPECT_EQ(TrafficRowsText({&log.at(1), &log.at(0)}),
            "0\tT2\treceived\tCOM4\tlink check\t51 56 3A 31\tQV:1\n"
            "0\tT1\tsent\tCOM4\tlink check\t50 50 50 50 50 50 23 56 41 52 23\tPPPPPP#VAR#\n");
}

// Copied rows go to a spreadsheet as surely as the CSV does: a device's text stays text, the
// tool's numbers stay numbers.
TEST(TrafficCsv, CopiedRowsKeepAHostileChunkAsText) {
  ManualClock clock;
  TrafficLog log(clock, Counter());
  log.append(Direction::Received, "COM4", RequestKind::None, "no request pending", "=1+2");
  clock.advance(12);
  log.append(Direction::Received, "COM4", RequestKind::None, "no request pending", "-cmd");
  // Tab-separated rows put the same apostrophe before text starting with '=' or '-', while the ms
  // column stays a bare number.
  EXPECT_EQ(TrafficRowsText({&log.at(0), &log.at(1)}),
            "0\tT1\treceived\tCOM4\tno request pending\t3D 31 2B 32\t'=1+2\n"
            "12\tT2\treceived\tCOM4\tno request pending\t2D 63 6D 64\t'-cmd\n");
}
}  // namespace
}  // namespace kv
