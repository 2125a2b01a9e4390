/*
 * Turns the engine's per-exchange outcomes and whole-job reports into the JobStatus a caller acts
 * on. KindOf maps each outcome to a kind, and the two StatusOf overloads add the words the status
 * carries.
 */
#include "jobs/job_status.h"

namespace kv::jobs {
namespace {

// Garbled and Foreign both become BadReply. A value outside the switch falls through to BadReply
// too.
JobStatus::Kind KindOf(engine::Outcome outcome) {
  switch (outcome) {
    case engine::Outcome::Good: return JobStatus::Kind::Done;
    case engine::Outcome::Garbled:
    case engine::Outcome::Foreign: return JobStatus::Kind::BadReply;
    case engine::Outcome::NoAnswer: return JobStatus::Kind::NoAnswer;
    case engine::Outcome::Stopped: return JobStatus::Kind::Stopped;
    case engine::Outcome::LinkFailed: return JobStatus::Kind::LinkLost;
  }
  return JobStatus::Kind::BadReply;
}

}  // namespace

JobStatus StatusOf(const engine::JobReport& report) {
  switch (report.end) {
    // A finished job gets the default status: Done, with empty words.
    case engine::JobEnd::Finished: return {};
    case engine::JobEnd::Stopped: return {JobStatus::Kind::Stopped, report.words};
    case engine::JobEnd::Halted:
      // A halt with no exchange result to blame is read as a bad reply.
      if (report.results.empty()) return {JobStatus::Kind::BadReply, report.words};
      // A job that halts itself at an answer it did not want ("ERR") was refused.
      if (report.results.back().good()) return {JobStatus::Kind::Refused, report.words};
      return {KindOf(report.results.back().outcome), report.words};
  }
  return {};
}

JobStatus StatusOf(const engine::ExchangeResult& result) {
  if (result.good()) return {};
  // The words are the exchange name, a colon, the outcome text, and then the exchange's own words
  // in parentheses when it has any.
  std::string words = result.name + ": " + engine::OutcomeText(result.outcome);
  if (!result.words.empty()) words += " (" + result.words + ")";
  return {KindOf(result.outcome), std::move(words)};
}

}  // namespace kv::jobs
