// The end of a job that builds a result as it runs: every such job hands its result over alike.
#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "engine/job.h"
#include "jobs/job_status.h"

namespace kv::jobs {

// The engine's report completes `result` (whose status and exchanges the job does not set
// otherwise): a status the job gave while running, a refusal it found, stands unless the engine
// ended the job for another reason; the exchanges are the report's. `finish` may then look at the
// whole before `onDone` has it.
template <class Result>
std::function<void(const engine::JobReport&)> HandOver(std::shared_ptr<Result> result,
                                                       std::function<void(const Result&)> onDone,
                                                       std::function<void(Result&)> finish = {}) {
  return [result = std::move(result), onDone = std::move(onDone),
          finish = std::move(finish)](const engine::JobReport& report) {
    const JobStatus status = StatusOf(report);
    if (!status.done()) result->status = status;
    result->exchanges = report.results;
    if (finish) finish(*result);
    if (onDone) onDone(*result);
  };
}

}  // namespace kv::jobs
