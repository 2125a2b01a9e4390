/*
 * Tallies poll reads into PollStatistics: each read counts as one request and in one status count,
 * and only reads whose reply came whole add to the response-time figures. text() puts all of it in
 * one line.
 */
#include "monitor/poll_statistics.h"

#include <algorithm>
#include <cstdio>

namespace kv::monitor {
namespace {

std::string Ms(std::optional<Millis> value) {
  return value ? std::to_string(*value) + " ms" : std::string("-");
}

}  // namespace

void PollStatistics::add(const PollRead& read) {
  ++requests;
  switch (read.status) {
    case ReadStatus::Good: ++good; break;
    case ReadStatus::Exception: ++exceptions; break;
    case ReadStatus::CrcError: ++crcErrors; break;
    case ReadStatus::TimeOut: ++timeOuts; break;
    case ReadStatus::BadReply:
    case ReadStatus::LinkFailed: ++otherErrors; break;
  }
  // A time-out or a failed link has no whole reply, so its time would measure the wait and not a
  // response. A negative responseTime is also skipped, so it never lowers the minimum.
  const bool whole = read.status != ReadStatus::TimeOut && read.status != ReadStatus::LinkFailed;
  const Millis time = read.exchange.responseTime;
  if (!whole || time < 0) return;
  lastResponse = time;
  // On the first timed reply, value_or makes min and max start at that reply's own time.
  minResponse = std::min(minResponse.value_or(time), time);
  maxResponse = std::max(maxResponse.value_or(time), time);
  ++responses;
  responseSum += time;
}

void PollStatistics::add(const Poll& poll) {
  for (const PollRead& read : poll.reads) add(read);
}

std::optional<double> PollStatistics::meanResponse() const {
  // With no timed reply the mean is absent rather than 0, and text() shows "-".
  if (responses == 0) return std::nullopt;
  return static_cast<double>(responseSum) / static_cast<double>(responses);
}

std::string PollStatistics::text() const {
  char mean[32] = "-";
  if (const auto m = meanResponse()) std::snprintf(mean, sizeof mean, "%.1f ms", *m);
  return "requests " + std::to_string(requests) + ", good " + std::to_string(good) +
         ", time-outs " + std::to_string(timeOuts) + ", CRC errors " + std::to_string(crcErrors) +
         ", exceptions " + std::to_string(exceptions) + ", other " + std::to_string(otherErrors) +
         "; response time last " + Ms(lastResponse) + ", min " + Ms(minResponse) + ", mean " +
         mean + ", max " + Ms(maxResponse);
}

}  // namespace kv::monitor
