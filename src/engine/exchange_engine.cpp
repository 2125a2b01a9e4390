/*
 * Drives one job at a time through its exchanges. start schedules step, which asks the sequencer
 * for the next exchange, and sendAttempt hands its frame to the link. received and examine gather
 * the reply until its length rule or quiet gap ends it in complete, and timedOut either resends or
 * gives up. Every ending passes through endExchange, which reports the result and then schedules
 * the next step or calls endJob. Each call into outside code is bracketed by a Watch, and the
 * method returns at once if the engine was destroyed or the job ended meanwhile.
 */
#include "engine/exchange_engine.h"

#include <algorithm>
#include <utility>

namespace kv::engine {
namespace {

Outcome OutcomeOf(Verdict::Kind kind) {
  switch (kind) {
    case Verdict::Kind::Good: return Outcome::Good;
    case Verdict::Kind::Garbled: return Outcome::Garbled;
    case Verdict::Kind::Foreign: return Outcome::Foreign;
  }
  return Outcome::Garbled;
}

std::string Num(std::size_t n) { return std::to_string(n); }

std::string NoAnswerWords(Millis timeout, int attempts) {
  std::string words = "no reply within " + std::to_string(timeout) + " ms";
  if (attempts > 1) words += ", " + std::to_string(attempts) + " attempts";
  return words;
}

std::string IncompleteWords(const FrameLength& length, std::size_t received, Millis timeout) {
  std::string words = "reply incomplete: " + Num(received);
  if (length.state == FrameLength::State::Known) words += " of " + Num(length.bytes);
  return words + " bytes came within " + std::to_string(timeout) + " ms";
}

std::string HaltWords(const ExchangeResult& result) {
  std::string words = result.name + ": " + OutcomeText(result.outcome);
  if (!result.words.empty()) words += " (" + result.words + ")";
  return words;
}

}  // namespace

ExchangeEngine::ExchangeEngine(Clock& clock) : clock_(clock) {}

ExchangeEngine::~ExchangeEngine() { cancelAll(); }

// expired is tested first, so a destroyed engine is never read. The serial changes whenever a job
// starts or ends, so a Watch taken under an earlier job fails.
bool ExchangeEngine::Holds(const ExchangeEngine* engine, const Watch& watch) {
  return !watch.alive.expired() && engine->jobSerial_ == watch.job;
}

bool ExchangeEngine::start(Job job) {
  if (job_) return false;
  job_ = std::make_shared<Job>(std::move(job));
  ++jobSerial_;
  results_.clear();
  jobStartedAt_ = clock_.now();
  phase_ = Phase::Between;
  // The step is scheduled rather than called, so start returns before any callback runs.
  stepTask_ = clock_.callAfter(0, [this] { step(); });
  return true;
}

void ExchangeEngine::step() {
  stepTask_ = 0;
  // Copies: the sequencer may stop the job, which hands the results over to its report.
  const std::shared_ptr<Job> job = job_;
  const std::optional<ExchangeResult> previous =
      results_.empty() ? std::nullopt : std::optional<ExchangeResult>(results_.back());
  const Watch w = watch();
  std::optional<Exchange> next =
      job->next ? job->next(previous ? &*previous : nullptr) : std::nullopt;
  // The sequencer may have stopped the job or destroyed the engine.
  if (!Holds(this, w)) return;
  if (!next) {
    endJob(JobEnd::Finished, {});
    return;
  }
  exchange_ = std::move(*next);
  // attempt_ starts at zero; sendAttempt raises it to 1 for the first send.
  attempt_ = 0;
  if (exchange_.delay > 0) {
    // The phase stays Between during the delay, so any bytes received then go to onStray.
    stepTask_ = clock_.callAfter(exchange_.delay, [this] {
      stepTask_ = 0;
      sendAttempt();
    });
    return;
  }
  sendAttempt();
}

void ExchangeEngine::sendAttempt() {
  ++attempt_;
  reply_.clear();
  sentAt_ = clock_.now();
  // firstSentAt_ keeps the first attempt's time, so elapsed spans every retry, while responseTime
  // counts from the last send.
  if (attempt_ == 1) firstSentAt_ = sentAt_;
  // Bytes the link hands over while it takes the frame already answer it.
  phase_ = Phase::Sending;
  const Watch w = watch();
  const bool taken = transmit_ && transmit_(exchange_.frame);
  // This also returns when a callback during transmit ended the exchange, for example linkLost
  // moving the phase off Sending.
  if (!Holds(this, w) || phase_ != Phase::Sending) return;
  if (!taken) {
    phase_ = Phase::Between;
    if (!stray(std::exchange(reply_, {}))) return;
    endExchange(Outcome::LinkFailed, "the link did not take the frame", {});
    return;
  }
  phase_ = Phase::Waiting;
  timeoutTask_ = clock_.callAfter(exchange_.timeout, [this] { timedOut(); });
  // Bytes gathered while Sending are examined now that the phase is Waiting.
  if (!reply_.empty()) examine();
}

void ExchangeEngine::received(std::string_view bytes) {
  if (bytes.empty()) return;
  if (phase_ != Phase::Sending && phase_ != Phase::Waiting) {
    stray(std::string(bytes));
    return;
  }
  reply_.append(bytes);
  lastByteAt_ = clock_.now();
  // While Sending, bytes only gather; sendAttempt examines them after transmit returns.
  if (phase_ == Phase::Waiting) examine();
}

void ExchangeEngine::examine() {
  const FrameLength length = exchange_.length ? exchange_.length(reply_) : FrameLength::unknown();
  // Example: if the rule says 8 bytes and 10 have arrived, the reply completes at 8, and complete
  // passes the 2 extra bytes to onStray.
  if (length.state == FrameLength::State::Known && reply_.size() >= length.bytes) {
    complete(length.bytes);
    return;
  }
  // A reply that the rule never sizes, or sizes beyond the limit, is cut at kReplyLimit.
  if (reply_.size() >= kReplyLimit) {
    complete(kReplyLimit);
    return;
  }
  // Each new chunk restarts the quiet gap. A gap is armed only while the rule reports Unknown;
  // otherwise only the length or the time-out ends the wait.
  cancel(gapTask_);
  if (length.state == FrameLength::State::Unknown)
    gapTask_ = clock_.callAfter(exchange_.quietGap, [this] {
      gapTask_ = 0;
      complete(reply_.size());
    });
}

void ExchangeEngine::complete(std::size_t length) {
  cancel(timeoutTask_);
  cancel(gapTask_);
  phase_ = Phase::Between;
  std::string reply = std::exchange(reply_, {});
  std::string beyond = reply.size() > length ? reply.substr(length) : std::string();
  reply.resize(std::min(length, reply.size()));
  // Trailing bytes reach onStray before the decoder runs, and a callback there may end the job.
  if (!stray(std::move(beyond))) return;
  const Watch w = watch();
  Verdict verdict = exchange_.decode ? exchange_.decode(reply) : Verdict::good();
  if (!Holds(this, w)) return;
  endExchange(OutcomeOf(verdict.kind), std::move(verdict.words), std::move(reply));
}

void ExchangeEngine::timedOut() {
  timeoutTask_ = 0;
  cancel(gapTask_);
  // With retries = 2, attempts 1 and 2 time out into a resend and attempt 3 ends the exchange, so
  // the frame goes out retries + 1 times.
  if (attempt_ <= exchange_.retries) {
    if (!stray(std::exchange(reply_, {}))) return;
    sendAttempt();
    return;
  }
  phase_ = Phase::Between;
  std::string reply = std::exchange(reply_, {});
  if (reply.empty()) {
    endExchange(Outcome::NoAnswer, NoAnswerWords(exchange_.timeout, attempt_), {});
    return;
  }
  const FrameLength length = exchange_.length ? exchange_.length(reply) : FrameLength::unknown();
  // Any state other than Unknown means the rule could judge the partial bytes, so they were cut
  // short. They are reported as Garbled and the decoder is never asked.
  if (length.state != FrameLength::State::Unknown) {
    std::string words = IncompleteWords(length, reply.size(), exchange_.timeout);
    endExchange(Outcome::Garbled, std::move(words), std::move(reply));
    return;
  }
  // Bytes kept coming without a quiet gap: the decoder judges them as they stand.
  reply_ = std::move(reply);
  complete(reply_.size());
}

void ExchangeEngine::linkLost(const std::string& reason) {
  if (phase_ != Phase::Sending && phase_ != Phase::Waiting) return;
  endExchange(Outcome::LinkFailed, "the link went away: " + reason, std::exchange(reply_, {}));
}

void ExchangeEngine::stop(const std::string& reason) {
  if (!job_) return;
  if (phase_ == Phase::Sending || phase_ == Phase::Waiting) {
    cancel(timeoutTask_);
    cancel(gapTask_);
    phase_ = Phase::Between;
    // If onResult already ended the job, its report has gone out, so endJob is not called again.
    if (!report(resultOf(Outcome::Stopped, reason, std::exchange(reply_, {})))) return;
  }
  endJob(JobEnd::Stopped, reason);
}

ExchangeResult ExchangeEngine::resultOf(Outcome outcome, std::string words,
                                        std::string reply) const {
  ExchangeResult result;
  result.name = exchange_.name;
  result.frame = exchange_.frame;
  result.outcome = outcome;
  result.words = std::move(words);
  result.attempts = attempt_;
  result.sentAt = firstSentAt_;
  result.elapsed = clock_.now() - firstSentAt_;
  // responseTime stays -1 when the reply is empty.
  if (!reply.empty()) result.responseTime = lastByteAt_ - sentAt_;
  result.reply = std::move(reply);
  return result;
}

bool ExchangeEngine::report(const ExchangeResult& result) {
  if (!job_->keepResults) results_.clear();
  results_.push_back(result);
  // The local shared_ptr keeps the Job, and so onResult, alive even if the callback ends the job.
  const std::shared_ptr<Job> job = job_;
  const Watch w = watch();
  if (job->onResult) job->onResult(result);
  return Holds(this, w);
}

void ExchangeEngine::endExchange(Outcome outcome, std::string words, std::string reply) {
  cancel(timeoutTask_);
  cancel(gapTask_);
  phase_ = Phase::Between;
  const ExchangeResult result = resultOf(outcome, std::move(words), std::move(reply));
  if (!report(result)) return;
  const StopPolicy& policy = job_->policy;
  const bool bad = outcome == Outcome::Garbled || outcome == Outcome::Foreign;
  // LinkFailed always halts the job. NoAnswer, Garbled and Foreign halt it only as the policy
  // says, and Good goes on.
  if (outcome == Outcome::LinkFailed || (outcome == Outcome::NoAnswer && policy.atNoAnswer) ||
      (bad && policy.atBadReply)) {
    endJob(JobEnd::Halted, HaltWords(result));
    return;
  }
  stepTask_ = clock_.callAfter(0, [this] { step(); });
}

void ExchangeEngine::endJob(JobEnd end, std::string words) {
  cancelAll();
  phase_ = Phase::Idle;
  reply_.clear();
  // job_ is cleared and the serial raised before onDone, so the callback sees no running job and
  // may start a new one.
  const std::shared_ptr<Job> job = std::move(job_);
  ++jobSerial_;
  JobReport report;
  report.name = job->name;
  report.end = end;
  report.words = std::move(words);
  report.results = std::exchange(results_, {});
  report.elapsed = clock_.now() - jobStartedAt_;
  if (job->onDone) job->onDone(report);
}

bool ExchangeEngine::stray(std::string bytes) {
  // Empty bytes, or no handler, count as handled and the caller goes on.
  if (bytes.empty() || !onStray) return true;
  const Watch w = watch();
  const auto onStrayCopy = onStray;  // it may replace itself
  onStrayCopy(bytes);
  return Holds(this, w);
}

// Zeroing the id marks the task as gone, so a second cancel does nothing.
void ExchangeEngine::cancel(Clock::TaskId& task) {
  if (task != 0) clock_.cancel(task);
  task = 0;
}

void ExchangeEngine::cancelAll() {
  cancel(stepTask_);
  cancel(timeoutTask_);
  cancel(gapTask_);
}

}  // namespace kv::engine
