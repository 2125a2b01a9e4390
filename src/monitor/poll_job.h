// Polling the gateway's registers as a job of the exchange engine: poll after poll, each the
// reads of its plan, until the owner stops the job or the polls or the time asked for have run
// out. Each poll starts `interval` after the one before started, or at once when that one took
// longer; between polls the job keeps the link. Every reply ends at the length its header
// announces. Nothing a reply holds ends the job; only a failed link does.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/job.h"
#include "jobs/link_kind.h"
#include "jobs/modbus_job.h"
#include "clock/clock.h"
#include "monitor/poll_plan.h"

namespace kv::monitor {

struct PollSetup {
  int slave = 1;              // slave address (RTU) or unit id (TCP)
  std::vector<int> channels;  // 0-based
  Millis interval = 1000;     // from the start of one poll to the next; 0: as fast as possible
  std::optional<long long> polls{};  // no poll after this many
  std::optional<Millis> duration{};  // no poll starts this long after the first
};

enum class ReadStatus {
  Good,        // the registers asked for
  Exception,   // the slave answered with an exception
  CrcError,    // RTU: the reply's CRC is wrong
  TimeOut,     // no reply, or not all of it, within the reply time-out
  BadReply,    // any other reply that does not read, or another slave's or transaction's
  LinkFailed,  // the link did not take the frame or went away
};

struct PollRead {
  PlannedRead planned;
  ReadStatus status = ReadStatus::TimeOut;
  // Empty when good; else what went wrong: "exception 2: illegal data address",
  // "CRC wrong: computed ...", "no reply within 3000 ms".
  std::string words;
  std::vector<std::uint16_t> registers;  // good: every register asked for, from planned.start
  engine::ExchangeResult exchange;
};

struct Poll {
  long long number = 0;         // 1, 2, ...
  Millis startedAt = 0;         // on the job's clock, when its first request went out
  std::vector<PollRead> reads;  // one per planned read, in the plan's order
};

// `ids` gives each TCP request its transaction id and must outlive the job; `clock` is the one
// the engine runs on. `onPoll` comes after each poll's last read; a poll cut short by a stop or
// a failed link is not reported.
engine::Job PollJob(jobs::LinkKind link, const PollSetup& setup, jobs::TransactionIds& ids,
                    const Clock& clock, std::function<void(const Poll&)> onPoll,
                    std::function<void(const engine::JobReport&)> onDone);

}  // namespace kv::monitor
