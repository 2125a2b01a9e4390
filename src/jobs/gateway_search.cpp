/*
 * Searches serial ports for the gateway, trying a fixed list of 21 rate and parity settings on
 * each port and judging the link check reply at each. SearchPlan holds only the position (port,
 * setting, overall try number) and the outcomes. Its owner reads step(), performs the action, and
 * calls opened, linkCheckReplied or confirmReplied; each of these ignores a call that does not
 * match the current action. A valid link check moves to the system query, after which the search
 * ends. When no setting gets a valid reply, the search moves to the next port.
 */
#include "jobs/gateway_search.h"

#include <cctype>

#include "gateway/link_check_reply.h"
#include "gateway/setting_lists.h"
#include "gateway/system_frames.h"
#include "gateway/system_reply.h"

namespace kv::jobs {
namespace {

// Parity codes as LineSetting stores them, also used as indexes into gw::kParityNames.
constexpr int kNone = 0, kOdd = 1, kEven = 2;

std::vector<LineSetting> MakeOrder() {
  std::vector<LineSetting> order = {{9600, kNone},  {19200, kNone}, {9600, kEven},  {9600, kOdd},
                                    {19200, kEven}, {19200, kOdd},  {38400, kNone}, {57600, kNone},
                                    {4800, kNone},  {2400, kNone},  {1200, kNone}};
  // Adds the even and odd settings of the five less common rates: 10 more, 21 in all.
  for (int rate : {38400, 57600, 4800, 2400, 1200})
    for (int parity : {kEven, kOdd}) order.push_back({rate, parity});
  return order;
}

std::string ParityWord(int parity) {
  // The parity is used as an index without a check, so it must be 0, 1 or 2.
  std::string word(gw::kParityNames[static_cast<std::size_t>(parity)]);
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

PortOutcome OutcomeOf(const std::string& port) {
  PortOutcome outcome;
  outcome.port = port;
  return outcome;
}

}  // namespace

const std::vector<LineSetting>& SearchOrder() {
  static const std::vector<LineSetting> order = MakeOrder();
  return order;
}

std::int64_t TryWaitMs(const LineSetting& line) {
  const int bitsPerByte = 10 + (line.parity == kNone ? 0 : 1);
  const std::int64_t bits =
      std::int64_t{kLinkCheckRequestBytes + kLongestLinkCheckReplyBytes} * bitsPerByte;
  // Rounded up to whole milliseconds. At 9600 none: 59 bytes × 10 bits = 590 bits, 590000 / 9600 =
  // 61.5, so 62 ms before the turnaround and quiet gap. At 1200 even, 649 bits give 541 ms.
  const std::int64_t wire = (bits * 1000 + line.baudRate - 1) / line.baudRate;
  return wire + kGatewayTurnaroundMs + engine::kSerialQuietGap;
}

std::string LineWords(const LineSetting& line) {
  return std::to_string(line.baudRate) + " " + ParityWord(line.parity);
}

engine::Exchange LinkCheckTry(const LineSetting& line) {
  engine::Exchange e;
  e.name = "link check at " + LineWords(line);
  e.frame = gw::LinkCheckFrame();
  e.quietGap = engine::kSerialQuietGap;
  e.timeout = TryWaitMs(line);
  return e;
}

engine::Exchange ConfirmQuery() {
  engine::Exchange e;
  e.name = "system query";
  e.frame = gw::SystemQueryFrame();
  e.quietGap = engine::kSerialQuietGap;
  e.retries = 1;
  return e;
}

SearchPlan::SearchPlan(std::vector<std::string> ports) : ports_(std::move(ports)) {
  // With no ports the plan is done at once and has no outcomes.
  if (ports_.empty())
    action_ = Action::Done;
  else
    outcomes_.push_back(OutcomeOf(ports_.front()));
}

SearchPlan::Step SearchPlan::step() const {
  Step s;
  s.action = action_;
  // Every port counts all 21 settings, so two ports plan 42 tries even when one is skipped.
  s.tries = static_cast<int>(ports_.size() * SearchOrder().size());
  s.tryNo = tryNo_ + 1;
  if (action_ == Action::Done) return s;
  s.port = ports_[portAt_];
  s.line = SearchOrder()[lineAt_];
  return s;
}

std::string SearchPlan::progressWords() const {
  const Step s = step();
  if (s.action == Action::Done) return "done";
  return s.port + " at " + LineWords(s.line) + ", " + std::to_string(s.tryNo) + " of " +
         std::to_string(s.tries);
}

void SearchPlan::opened(const std::optional<std::string>& error) {
  if (action_ != Action::Open) return;
  if (!error) {
    action_ = Action::LinkCheck;
    return;
  }
  PortOutcome& outcome = outcomes_.back();
  outcome.kind = PortOutcome::Kind::NotOpened;
  outcome.words = outcome.port + ": not opened: " + *error;
  // A port that opened at another rate and not at this one will not do better at the rest.
  tryNo_ += static_cast<int>(SearchOrder().size() - lineAt_);
  nextPort();
}

void SearchPlan::linkCheckReplied(std::string_view reply) {
  if (action_ != Action::LinkCheck) return;
  PortOutcome& outcome = outcomes_.back();
  const LineSetting line = SearchOrder()[lineAt_];
  const gw::LinkCheckReply check = gw::DecodeLinkCheckReply(reply);
  if (check.valid) {
    outcome.kind = PortOutcome::Kind::Found;
    outcome.found = line;
    outcome.version = check.version;
    action_ = Action::Confirm;
    return;
  }
  // An empty reply is silence; only bytes that arrive and fail to decode are noted.
  if (!reply.empty())
    outcome.notes.push_back("something answered at " + LineWords(line) + ", garbled");
  nextTry();
}

void SearchPlan::confirmReplied(std::string_view reply) {
  if (action_ != Action::Confirm) return;
  PortOutcome& outcome = outcomes_.back();
  const gw::SystemReply system = gw::DecodeSystemReply(reply);
  std::string words = outcome.port + ": found at " + LineWords(*outcome.found) +
                      (outcome.version ? ", version " + *outcome.version : "");
  if (!system.valid || !system.baudIndex || !system.parityIndex) {
    // Left empty rather than false: the query gave no answer, which differs from naming other
    // settings.
    outcome.confirmed = std::nullopt;
    words += "; the system query did not confirm it (no \"BA1:\" in its reply)";
  } else {
    const auto baud = static_cast<std::size_t>(*system.baudIndex);
    const auto parity = *system.parityIndex;
    // Anything outside the known lists leaves known false, so LineWords is never called with an
    // out-of-range parity.
    const bool known = baud < gw::kRs485BaudRates.size() && parity >= 0 && parity <= kEven;
    const LineSetting said{known ? gw::kRs485BaudRates[baud] : 0, parity};
    outcome.confirmed = known && said == *outcome.found;
    if (*outcome.confirmed)
      words += ", confirmed by the gateway's settings";
    else
      words += known ? "; but the gateway's settings say " + LineWords(said)
                     : "; but the gateway's settings name no rate and parity this tool knows";
  }
  outcome.words = words;
  // Found: the ports after it need no search.
  action_ = Action::Done;
}

void SearchPlan::stop(const std::string& reason) {
  if (action_ == Action::Done) return;
  PortOutcome& outcome = outcomes_.back();
  // A port stopped while confirming stays Found; only its words give the reason.
  if (outcome.kind != PortOutcome::Kind::Found) outcome.kind = PortOutcome::Kind::Stopped;
  outcome.words = outcome.port + ": " + reason;
  action_ = Action::Done;
}

const PortOutcome* SearchPlan::found() const {
  for (const PortOutcome& o : outcomes_)
    if (o.kind == PortOutcome::Kind::Found) return &o;
  return nullptr;
}

void SearchPlan::nextTry() {
  ++tryNo_;
  // The port is reopened at the next setting, so the owner sees Open again.
  if (++lineAt_ < SearchOrder().size()) {
    action_ = Action::Open;
    return;
  }
  PortOutcome& outcome = outcomes_.back();
  outcome.kind = PortOutcome::Kind::NothingAnswered;
  outcome.words =
      outcome.port + ": nothing answered at any rate and parity" +
      (outcome.notes.empty() ? ""
                             : " (" + std::to_string(outcome.notes.size()) + " garbled answers)");
  nextPort();
}

void SearchPlan::nextPort() {
  lineAt_ = 0;
  if (++portAt_ >= ports_.size()) {
    action_ = Action::Done;
    return;
  }
  outcomes_.push_back(OutcomeOf(ports_[portAt_]));
  action_ = Action::Open;
}

}  // namespace kv::jobs
