// How a job ended, in the terms its caller acts on: go on, report a refusal, give up for want of
// an answer, or tell that the link failed.
#pragma once
#include <string>

#include "engine/job.h"

namespace kv::jobs {

struct JobStatus {
  enum class Kind {
    Done,      // every exchange was answered as it should be
    NoAnswer,  // an exchange still had no answer after its attempts
    Refused,   // the gateway answered "ERR", a slave with an exception, an instrument with an error
    BadReply,  // a reply that does not read: garbled, or not the answer to its frame
    LinkLost,  // the link did not take a frame, or went away
    Stopped,   // the job's owner stopped it
  };
  Kind kind = Kind::Done;
  // Empty when done; else the exchange and what happened to it:
  // "channels[3] query: no answer (no reply within 3000 ms, 2 attempts)".
  std::string words;

  bool done() const { return kind == Kind::Done; }
};

// The status the engine's report gives: done when the exchanges ran out, else taken from the
// outcome that halted the job, or stopped.
JobStatus StatusOf(const engine::JobReport& report);

// The status of one exchange: done when its reply was good, else in the words of a halted job.
JobStatus StatusOf(const engine::ExchangeResult& result);

}  // namespace kv::jobs
