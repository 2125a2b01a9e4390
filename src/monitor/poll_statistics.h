// The counts a poll utility shows: requests, good replies, time-outs, CRC errors, exceptions and
// other bad replies, and the response time of the replies (last, least, mean, most).
#pragma once
#include <optional>
#include <string>

#include "clock/clock.h"
#include "monitor/poll_job.h"

namespace kv::monitor {

struct PollStatistics {
  long long requests = 0;
  long long good = 0;
  long long timeOuts = 0;
  long long crcErrors = 0;
  long long exceptions = 0;
  long long otherErrors = 0;  // replies that do not read otherwise, a failed link
  // From a request going out to its reply's last byte, over every reply that came whole.
  std::optional<Millis> lastResponse;
  std::optional<Millis> minResponse;
  std::optional<Millis> maxResponse;
  long long responses = 0;
  Millis responseSum = 0;

  void add(const PollRead& read);
  void add(const Poll& poll);
  std::optional<double> meanResponse() const;

  // "requests 12, good 11, time-outs 1, CRC errors 0, exceptions 0, other 0; response time
  // last 31 ms, min 30 ms, mean 30.5 ms, max 32 ms"
  std::string text() const;
};

}  // namespace kv::monitor
