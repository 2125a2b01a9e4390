/*
 * Keeps the bounded traffic log and renders its entries as text. append stamps each entry with the
 * milliseconds since the first entry and the wall-clock time. Once kCapacity is reached it drops
 * the oldest entry, and it tells every listener before and after each change so that a view keeps
 * its rows in step. The free functions turn one entry into the seven column texts, which the CSV
 * writer and the clipboard text share.
 */
#include "link/traffic_log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "codec/clipboard_text.h"
#include "codec/csv_writer.h"
#include "codec/hex_display.h"

namespace kv {

TrafficLog::TrafficLog(const Clock& clock, WallClock wallClock)
    : clock_(clock), wallClock_(wallClock ? std::move(wallClock) : WallClock(LocalTimeText)) {}

void TrafficLog::append(Direction direction, std::string link, RequestKind pendingRequest,
                        std::string requestWords, std::string bytes) {
  const Millis now = clock_.now();
  // The origin is set by the first entry after construction or clear(). Entries at clock times
  // 5000 and 5120 get elapsed values 0 and 120.
  if (!started_) {
    started_ = true;
    origin_ = now;
  }
  // The oldest entry is dropped before the new one is added, so the size never exceeds kCapacity.
  // At capacity the listeners see a drop, then an append at row 9999.
  if (entries_.size() >= kCapacity) {
    for (Listener* l : listeners_) l->aboutToDropOldest();
    entries_.pop_front();
    for (Listener* l : listeners_) l->droppedOldest();
  }
  TrafficEntry entry{now - origin_,   wallClock_(),   direction,
                     std::move(link), pendingRequest, std::move(requestWords),
                     std::move(bytes)};
  // The row given is the index the new entry will take, which is the current size.
  for (Listener* l : listeners_) l->aboutToAppend(entries_.size());
  entries_.push_back(std::move(entry));
  for (Listener* l : listeners_) l->appended(entries_.back());
}

void TrafficLog::clear() {
  for (Listener* l : listeners_) l->aboutToClear();
  entries_.clear();
  // Resetting started_ makes the next append take a new origin.
  started_ = false;
  for (Listener* l : listeners_) l->cleared();
}

void TrafficLog::addListener(Listener* listener) {
  // A listener added twice is kept once, so it is told once per change.
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void TrafficLog::removeListener(Listener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

std::string LocalTimeText() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // This is the millisecond part of the current second, shown after the seconds.
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  // "HH:MM:SS.mmm" takes 12 characters plus the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis));
  return text;
}

const char* DirectionText(Direction direction) {
  switch (direction) {
    case Direction::Sent: return "sent";
    case Direction::Received: return "received";
    case Direction::Note: return "note";
  }
  return "";
}

std::string PrintableText(std::string_view bytes) {
  std::string text(bytes);
  // Where char is signed, bytes above 0x7F read as negative and fall under c < 0x20, so they also
  // become ".".
  for (char& c : text)
    if (c < 0x20 || c > 0x7E) c = '.';
  return text;
}

std::string TrafficColumn(const TrafficEntry& entry, std::size_t column) {
  switch (column) {
    case kElapsedColumn: return std::to_string(entry.elapsed);
    case 1: return entry.wallClock;
    case 2: return DirectionText(entry.direction);
    case 3: return entry.link;
    case 4: return entry.requestWords;
    case kHexColumn: {
      if (entry.direction == Direction::Note) return {};  // a note holds words, not bytes
      std::string hex = BytesToHexText(entry.bytes);
      if (!hex.empty()) hex.pop_back();  // no trailing blank in a cell
      return hex;
    }
    case kTextColumn: return PrintableText(entry.bytes);
    // A column number past the last column gives an empty cell.
    default: return {};
  }
}

std::vector<std::string> TrafficColumns(const TrafficEntry& entry) {
  std::vector<std::string> columns;
  for (std::size_t i = 0; i < kTrafficColumnCount; ++i) columns.push_back(TrafficColumn(entry, i));
  return columns;
}

const std::vector<std::string>& TrafficColumnTitles() {
  // The titles are in the same order as TrafficColumn's column numbers.
  static const std::vector<std::string> titles = {"ms",      "time", "direction", "link",
                                                  "request", "hex",  "text"};
  return titles;
}

void WriteTrafficCsv(std::ostream& out, const std::deque<TrafficEntry>& entries) {
  CsvWriter csv(out);
  for (const std::string& title : TrafficColumnTitles()) csv.text(title);
  csv.endLine();
  for (const TrafficEntry& entry : entries) {
    // The elapsed time is the tool's own number; the rest are names or came from a device.
    csv.number(entry.elapsed);
    // The loop starts after the elapsed column, which was just written as a number.
    for (std::size_t column = kElapsedColumn + 1; column < kTrafficColumnCount; ++column)
      csv.text(TrafficColumn(entry, column));
    csv.endLine();
  }
}

std::string TrafficRowsText(const std::vector<const TrafficEntry*>& rows) {
  std::vector<std::vector<std::string>> cells;
  // Each row pointer is dereferenced without a check, so none may be null.
  for (const TrafficEntry* entry : rows) cells.push_back(TrafficColumns(*entry));
  return ClipboardTableText(cells);
}

}  // namespace kv
