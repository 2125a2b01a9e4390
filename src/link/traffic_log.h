// The traffic log: every frame sent and every chunk received, in order, bounded to the most
// recent entries. Views follow it through listeners that are told before and after each change,
// so a table model can announce its rows the way its framework wants.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "clock/clock.h"
#include "link/request_kind.h"

namespace kv {

// A note is an event of the link that is no frame: a port that did not open, and why.
enum class Direction { Sent, Received, Note };

struct TrafficEntry {
  Millis elapsed = 0;     // since the first entry
  std::string wallClock;  // "14:03:07.123"
  Direction direction = Direction::Sent;
  std::string link;                                // "COM4", "/dev/ttyUSB0", "127.0.0.1:7000"
  RequestKind pendingRequest = RequestKind::None;  // received: the request pending when it came
  std::string requestWords;                        // "system query", "HART command 3", ...
  std::string bytes;                               // one char per byte
};

class TrafficLog {
 public:
  static constexpr std::size_t kCapacity = 10000;

  // Told around every change; rows count from the oldest entry kept.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void aboutToAppend(std::size_t /*row*/) {}
    virtual void appended(const TrafficEntry& /*entry*/) {}
    virtual void aboutToDropOldest() {}
    virtual void droppedOldest() {}
    virtual void aboutToClear() {}
    virtual void cleared() {}
  };

  using WallClock = std::function<std::string()>;
  // `wallClock` gives the time of day of each entry; the local time by default.
  explicit TrafficLog(const Clock& clock, WallClock wallClock = {});

  void append(Direction direction, std::string link, RequestKind pendingRequest,
              std::string requestWords, std::string bytes);
  // Empties the log; the next entry counts as the first again.
  void clear();

  std::size_t size() const { return entries_.size(); }
  const TrafficEntry& at(std::size_t row) const { return entries_.at(row); }
  const std::deque<TrafficEntry>& entries() const { return entries_; }

  void addListener(Listener* listener);
  void removeListener(Listener* listener);

 private:
  const Clock& clock_;
  WallClock wallClock_;
  std::deque<TrafficEntry> entries_;
  bool started_ = false;
  Millis origin_ = 0;
  std::vector<Listener*> listeners_;
};

// The local time of day with milliseconds, "HH:MM:SS.mmm".
std::string LocalTimeText();

// "sent", "received".
const char* DirectionText(Direction direction);
// The bytes as text: printable ASCII as it is, every other byte as ".".
std::string PrintableText(std::string_view bytes);
// The columns of an entry as the log shows them: ms, time, direction, link, request, hex, text.
constexpr std::size_t kTrafficColumnCount = 7;
constexpr std::size_t kElapsedColumn = 0;
constexpr std::size_t kHexColumn = 5;
constexpr std::size_t kTextColumn = 6;
std::string TrafficColumn(const TrafficEntry& entry, std::size_t column);
std::vector<std::string> TrafficColumns(const TrafficEntry& entry);
const std::vector<std::string>& TrafficColumnTitles();

// The entries as CSV with a title line; lines end in CR LF. The ms column is a number; the
// others are text, neutralised where they could read as a formula.
void WriteTrafficCsv(std::ostream& out, const std::deque<TrafficEntry>& entries);
// Rows as tab-separated lines for the clipboard, every cell as safe to paste into a spreadsheet
// as in the CSV (codec/clipboard_text.h).
std::string TrafficRowsText(const std::vector<const TrafficEntry*>& rows);

}  // namespace kv
