// Finding the gateway on serial ports whose rate and parity nobody remembers: per port, each
// rate and parity of the gateway's RS485 lists in turn, most common first, the link check sent
// and a reply holding "QV:" taken as found; then the system query confirms it (its "BA1:"
// record must name the same rate and parity). Bytes that arrive but do not read are what a UART
// at the wrong rate makes of a reply: noted, and the search goes on. A port that cannot be opened
// is reported with its reason and skipped.
//
// The plan is the search's state alone; its owner opens the port, runs each step's exchange on
// the exchange engine and tells the plan what happened, one step at a time. So the window (on
// its event loop) and kv730r-cli (one exchange after the other) search in the same way.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/exchange.h"

namespace kv::jobs {

struct LineSetting {
  int baudRate = 9600;
  int parity = 0;  // 0 none, 1 odd, 2 even (kParityNames)
  friend bool operator==(const LineSetting&, const LineSetting&) = default;
};

// Every rate and parity of the gateway's lists, most common first: 9600 none, 19200 none,
// 9600 even, 9600 odd, 19200 even, 19200 odd, 38400, 57600, 4800, 2400, 1200 none, then the rest.
const std::vector<LineSetting>& SearchOrder();

// The wait for one try, the one rule of the search: the link check request and the longest
// link-check reply on the wire at that rate (start bit, 8 data bits, parity bit if any, stop
// bit), plus the gateway's turnaround and the quiet gap that ends a reply.
inline constexpr int kLinkCheckRequestBytes = 11;  // "PPPPPP#VAR#"
inline constexpr int kLongestLinkCheckReplyBytes = 48;
inline constexpr std::int64_t kGatewayTurnaroundMs = 200;
std::int64_t TryWaitMs(const LineSetting& line);

// "19200 odd"
std::string LineWords(const LineSetting& line);

// The link check of one try: sent once, its reply ended by the serial quiet gap, and any reply
// taken (the plan judges it).
engine::Exchange LinkCheckTry(const LineSetting& line);
// The system query that confirms a find.
engine::Exchange ConfirmQuery();

struct PortOutcome {
  std::string port;
  enum class Kind { Found, NothingAnswered, NotOpened, Stopped } kind = Kind::NothingAnswered;
  std::optional<LineSetting> found;
  std::optional<std::string> version;  // the link check's, once found
  std::optional<bool> confirmed;       // the system query named the same settings
  std::string words;                   // the outcome in one line
  std::vector<std::string> notes;      // "something answered at 19200 even, garbled"
};

class SearchPlan {
 public:
  explicit SearchPlan(std::vector<std::string> ports);

  enum class Action { Open, LinkCheck, Confirm, Done };
  struct Step {
    Action action = Action::Done;
    std::string port;
    LineSetting line;
    int tryNo = 0;  // 1-based among all tries of all ports
    int tries = 0;  // planned in all
  };
  Step step() const;
  // "COM4 at 19200 odd, 12 of 21"
  std::string progressWords() const;

  // The port was opened at the step's setting, or not (the reason, in words).
  void opened(const std::optional<std::string>& error);
  // The link check's reply; empty when nothing came.
  void linkCheckReplied(std::string_view reply);
  // The system query's reply; empty when nothing came.
  void confirmReplied(std::string_view reply);
  // The owner stopped the search: the port under way ends as stopped, no further step.
  void stop(const std::string& reason);

  const std::vector<PortOutcome>& outcomes() const { return outcomes_; }
  // The first port where the gateway was found.
  const PortOutcome* found() const;

 private:
  void nextPort();
  void nextTry();

  std::vector<std::string> ports_;
  std::size_t portAt_ = 0;
  std::size_t lineAt_ = 0;
  Action action_ = Action::Open;
  int tryNo_ = 0;
  std::vector<PortOutcome> outcomes_;
};

}  // namespace kv::jobs
