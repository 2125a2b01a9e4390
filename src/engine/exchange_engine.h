// Runs jobs of exchanges over one link, on the program's clock. The engine knows no protocol
// and no link: an adapter (link/engine_port.h) hands it the bytes the link receives and sends
// its frames; tests do the same by hand on the manual clock.
//
// Replies. While an exchange waits, the bytes received gather as its reply. The exchange's
// length rule ends the reply the moment its last byte arrives; while the rule cannot size it,
// the exchange's quiet gap ends it. No other wait is added. A reply that has not ended by the
// time-out is retried (the same frame again) as long as the exchange has retries left.
//
// Stray bytes. Bytes received while no exchange waits for a reply (before a frame goes out,
// between exchanges, when no job runs), bytes beyond a reply's length and the bytes of an
// attempt that timed out and is sent again are never taken as a reply: they are handed to
// onStray and dropped. Every byte received thus ends up in exactly one result or stray report.
//
// Callbacks. start() only schedules; the exchanges, their results and the job's report come
// from clock tasks and from received(), linkLost() and stop(). Any callback may stop the job,
// start a new one once the report is out, or destroy the engine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/exchange.h"
#include "engine/job.h"
#include "engine/outcome.h"
#include "clock/clock.h"

namespace kv::engine {

// No reply of a gateway comes near this; a flood that never falls silent ends its reply here
// instead of filling memory (the longest reply a length rule announces is 65541 bytes).
constexpr std::size_t kReplyLimit = 131072;

class ExchangeEngine {
 public:
  // Writes a frame to the link; false when the link did not take it (closed, not connected).
  using Transmit = std::function<bool(const std::string& frame)>;

  explicit ExchangeEngine(Clock& clock);
  // A running job ends without a report; none of its clock tasks fires afterwards.
  ~ExchangeEngine();
  ExchangeEngine(const ExchangeEngine&) = delete;
  ExchangeEngine& operator=(const ExchangeEngine&) = delete;

  // The link side, set by the adapter that lends the engine a link. Without it every frame
  // fails as not taken.
  void setTransmit(Transmit transmit) { transmit_ = std::move(transmit); }
  // Bytes the link received, as they arrive.
  void received(std::string_view bytes);
  // The link went away: an exchange awaiting its reply ends as LinkFailed, and so does the job.
  void linkLost(const std::string& reason);

  // Starts a job; its first exchange goes out from a clock task due at once. Refused (false,
  // nothing happens) while another job runs.
  bool start(Job job);
  // Ends the running job at once: an exchange awaiting its reply is reported Stopped with the
  // reason, then the job's report says Stopped with the reason. No frame of it goes out and no
  // task of it fires afterwards. Does nothing when no job runs.
  void stop(const std::string& reason);
  bool running() const { return job_ != nullptr; }

  // Bytes that were not taken as a reply (see above), as they are dropped.
  std::function<void(const std::string& bytes)> onStray;

 private:
  enum class Phase {
    Idle,     // no job
    Between,  // a job runs, no frame awaits its reply
    Sending,  // the frame is being handed to the link
    Waiting,  // the frame went out, its reply is awaited
  };
  // Taken before a callback: tells afterwards whether the engine and the job still exist.
  struct Watch {
    std::weak_ptr<char> alive;
    std::uint64_t job = 0;
  };

  Watch watch() const { return {alive_, jobSerial_}; }
  static bool Holds(const ExchangeEngine* engine, const Watch& watch);

  void step();
  void sendAttempt();
  void examine();
  void complete(std::size_t length);
  void timedOut();
  // Reports the exchange's result, then goes on or ends the job as the policy says.
  void endExchange(Outcome outcome, std::string words, std::string reply);
  // False when the callback ended the job or destroyed the engine.
  bool report(const ExchangeResult& result);
  ExchangeResult resultOf(Outcome outcome, std::string words, std::string reply) const;
  void endJob(JobEnd end, std::string words);
  // False when the callback ended the job or destroyed the engine.
  bool stray(std::string bytes);
  void cancel(Clock::TaskId& task);
  void cancelAll();

  Clock& clock_;
  Transmit transmit_;
  std::shared_ptr<Job> job_;  // shared: a callback may end the job while the job's code runs
  std::uint64_t jobSerial_ = 0;
  std::vector<ExchangeResult> results_;
  Millis jobStartedAt_ = 0;
  Phase phase_ = Phase::Idle;
  Exchange exchange_;
  int attempt_ = 0;
  Millis firstSentAt_ = 0;
  Millis sentAt_ = 0;
  Millis lastByteAt_ = 0;
  std::string reply_;
  Clock::TaskId stepTask_ = 0;
  Clock::TaskId timeoutTask_ = 0;
  Clock::TaskId gapTask_ = 0;
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace kv::engine
