/*
 * Builds an engine job that polls the chosen channels repeatedly. A PollState shared by the job's
 * callbacks and each exchange's decoder holds the plan of reads, the poll under way and the check
 * of the latest reply. next issues the plan's reads in order and, after the last one, starts a new
 * numbered poll with a delay. Each decoder stores its check in the state, and onResult classifies
 * the exchange's result with that check and appends it to the poll, reporting the poll once every
 * planned read has a result.
 */
#include "monitor/poll_job.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "modbus/read_request.h"
#include "modbus/register_values.h"
#include "modbus/reply_check.h"
#include "modbus/reply_length.h"

namespace kv::monitor {
namespace {

struct PollState {
  // Members are initialised in declaration order, so setup is already filled when plan is built
  // from this->setup; the parameter has been moved from by then.
  PollState(jobs::LinkKind link, PollSetup setup, jobs::TransactionIds& ids, const Clock& clock)
      : link(link),
        setup(std::move(setup)),
        plan(PlanPoll(this->setup.channels)),
        ids(ids),
        clock(clock) {}

  jobs::LinkKind link;
  PollSetup setup;
  std::vector<PlannedRead> plan;
  // References: the transaction ids and the clock must outlive the job.
  jobs::TransactionIds& ids;
  const Clock& clock;
  Millis firstStartedAt = 0;
  Poll poll;
  std::size_t next = 0;  // the plan's read that goes out next
  // The check of the reply to the read under way, whatever the verdict on it.
  std::optional<modbus::ReadReplyCheck> check;
};

// The words of the first problem with that finding, or empty text if none.
std::string ProblemWords(const modbus::ReadReplyCheck& check, modbus::Finding finding) {
  for (const modbus::Problem& problem : check.problems)
    if (problem.finding == finding) return problem.words;
  return {};
}

PollRead Classify(const PlannedRead& planned, const engine::ExchangeResult& result,
                  const std::optional<modbus::ReadReplyCheck>& check) {
  // BadReply with the exchange's words is the default, so Foreign, and a Garbled reply without a
  // CRC finding, keep it.
  PollRead read{planned, ReadStatus::BadReply, result.words, {}, result};
  switch (result.outcome) {
    case engine::Outcome::Good:
      // The engine counts an exception reply as Good; it is reported as Exception with its words.
      if (check && check->exceptionCode) {
        read.status = ReadStatus::Exception;
        read.words = modbus::ExceptionText(*check->exceptionCode);
      } else {
        read.status = ReadStatus::Good;
        read.words.clear();
        // Without a check the read is Good but carries no registers, so its channels come out not
        // good in ReadingsOf.
        if (check) read.registers = check->registers;
      }
      break;
    case engine::Outcome::Garbled:
      // The decoder never saw a reply that had not completed when the time-out came.
      if (!check) {
        read.status = ReadStatus::TimeOut;
      } else if (check->has(modbus::Finding::CrcWrong)) {
        read.status = ReadStatus::CrcError;
        read.words = ProblemWords(*check, modbus::Finding::CrcWrong);
      }
      break;
    case engine::Outcome::Foreign: break;
    case engine::Outcome::NoAnswer: read.status = ReadStatus::TimeOut; break;
    case engine::Outcome::Stopped:
    // Kept for completeness; onResult returns before classifying these two outcomes.
    case engine::Outcome::LinkFailed: read.status = ReadStatus::LinkFailed; break;
  }
  return read;
}

engine::Exchange ReadExchange(const std::shared_ptr<PollState>& shared,
                              const PlannedRead& planned) {
  PollState& state = *shared;
  engine::Exchange e;
  e.name = "MODBUS read of " + std::to_string(planned.count) + " registers from " +
           std::to_string(modbus::kFirstRegisterNumber + planned.start);
  if (state.link == jobs::LinkKind::Serial) {
    // Serial links send RTU frames; other links send TCP frames with a fresh transaction id for
    // each read.
    e.frame = modbus::RtuReadRequest(state.setup.slave, planned.start, planned.count);
    e.length = modbus::RtuReplyLength;
  } else {
    e.frame =
        modbus::TcpReadRequest(state.setup.slave, planned.start, planned.count, state.ids.next());
    e.length = modbus::TcpReplyLength;
  }
  e.quietGap = jobs::QuietGapOf(state.link);
  // The request is parsed back from the frame itself, so the checker compares against exactly the
  // bytes sent.
  const modbus::ReadRequest request = *modbus::ParseReadRequest(e.frame);
  // The decoder holds the shared state and leaves its check there, where onResult picks it up for
  // Classify.
  e.decode = [shared, request](std::string_view reply) {
    shared->check = modbus::CheckReadReply(request, reply);
    return jobs::ReadVerdict(*shared->check);
  };
  return e;
}

// Whether another poll may start, and when: `interval` after this one started, or now.
std::optional<Millis> NextPollAt(const PollState& state) {
  // E.g. interval 1000 and a poll started at 5000: at 5300 the next poll is due at 6000; at 6200
  // it starts at once.
  const PollSetup& setup = state.setup;
  if (setup.polls && state.poll.number >= *setup.polls) return std::nullopt;
  const Millis at = std::max(state.clock.now(), state.poll.startedAt + setup.interval);
  // The duration is measured from the first poll's start, e.g. with 60000 no poll starts at 60000
  // or later.
  if (setup.duration && at - state.firstStartedAt >= *setup.duration) return std::nullopt;
  return at;
}

}  // namespace

engine::Job PollJob(jobs::LinkKind link, const PollSetup& setup, jobs::TransactionIds& ids,
                    const Clock& clock, std::function<void(const Poll&)> onPoll,
                    std::function<void(const engine::JobReport&)> onDone) {
  // Shared, since next, onResult and every exchange's decoder work on the same state.
  auto state = std::make_shared<PollState>(link, setup, ids, clock);
  engine::Job job;
  job.name = "MODBUS poll";
  job.policy = {.atNoAnswer = false, .atBadReply = false};
  job.keepResults = false;  // it may poll for days
  job.next = [state](const engine::ExchangeResult*) -> std::optional<engine::Exchange> {
    if (state->plan.empty()) return std::nullopt;
    Millis delay = 0;
    // A new poll begins before the very first read and whenever every read of the plan has gone
    // out.
    if (state->next == state->plan.size() || state->poll.number == 0) {
      const bool first = state->poll.number == 0;
      const std::optional<Millis> at =
          first ? std::optional<Millis>(state->clock.now()) : NextPollAt(*state);
      if (!at) return std::nullopt;
      if (first) state->firstStartedAt = *at;
      // The delay is counted from now, so the first poll has none.
      delay = *at - state->clock.now();
      state->poll = {state->poll.number + 1, *at, {}};
      state->next = 0;
    }
    // Cleared so that a read whose reply never reached the decoder is not classified with the
    // previous read's check.
    state->check.reset();
    engine::Exchange e = ReadExchange(state, state->plan[state->next++]);
    e.delay = delay;
    return e;
  };
  job.onResult = [state, onPoll = std::move(onPoll)](const engine::ExchangeResult& result) {
    if (result.outcome == engine::Outcome::Stopped || result.outcome == engine::Outcome::LinkFailed)
      return;
    // The reads are matched to results by count, so a result belongs to the plan's next unreported
    // read; Stopped and LinkFailed results get no entry.
    const PlannedRead& planned = state->plan[state->poll.reads.size()];
    state->poll.reads.push_back(Classify(planned, result, state->check));
    // onPoll sees each poll once, when its last planned read has a result.
    if (state->poll.reads.size() == state->plan.size() && onPoll) onPoll(state->poll);
  };
  job.onDone = std::move(onDone);
  return job;
}

}  // namespace kv::monitor
