// A job: exchanges chosen one at a time, each outcome reported as it comes, and one report at
// the end, whether the exchanges ran out, an outcome ended it or its owner stopped it.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/exchange.h"
#include "engine/outcome.h"

namespace kv::engine {

// Chooses a job's exchanges one at a time: called with no result before the first exchange,
// then with the result of each; returns the next exchange, or nothing to end the job. Later
// exchanges may so depend on earlier replies (a custom meter's commands after its channel).
using Sequencer = std::function<std::optional<Exchange>(const ExchangeResult* previous)>;

// The exchanges in the order given.
Sequencer InOrder(std::vector<Exchange> exchanges);

// The outcomes that end a job at once; the sequencer may end it earlier by returning nothing.
// A failed link (a frame not taken, the link gone) always ends it: nothing more could go out.
struct StopPolicy {
  bool atNoAnswer = true;   // a read stops at the first query that still gets no answer
  bool atBadReply = false;  // garbled or foreign
};

enum class JobEnd {
  Finished,  // the sequencer had no further exchange
  Halted,    // the policy ended it at the outcome of its last result
  Stopped,   // its owner stopped it
};

// "finished", "halted", "stopped".
const char* JobEndText(JobEnd end);

struct JobReport {
  std::string name;
  JobEnd end = JobEnd::Finished;
  // Stopped: the reason given. Halted: the exchange and its outcome ("channel 3 query: no answer
  // (no reply within 3000 ms, 2 attempts)"). Finished: empty.
  std::string words;
  // One for every exchange that went out, in order (the last one alone unless the job keeps
  // its results).
  std::vector<ExchangeResult> results;
  Millis elapsed = 0;  // from the start to the end, on the clock
};

struct Job {
  std::string name;
  Sequencer next;
  StopPolicy policy;
  // The report holds every exchange's result, or, for a job that may run without end (a poll),
  // only the last one, so that its memory stays bounded.
  bool keepResults = true;
  std::function<void(const ExchangeResult&)> onResult;  // each result as it comes
  std::function<void(const JobReport&)> onDone;         // once, at the end
};

}  // namespace kv::engine
