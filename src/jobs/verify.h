// Whether an apply took: the gateway read again and compared with what was written, setting by
// setting. Only the settings the written configuration knows count, the RS485 settings only when
// they were written, and coefficients compare as numbers when both sides are numbers.
#pragma once
#include <functional>
#include <string_view>
#include <vector>

#include "engine/job.h"
#include "gateway/config_compare.h"
#include "gateway/config_frames.h"
#include "gateway/gateway_config.h"
#include "jobs/link_kind.h"
#include "jobs/progress.h"
#include "jobs/read_job.h"

namespace kv::jobs {

// The settings `written` knows that `readBack` does not hold equal; each line names `written`
// as `writtenName` and `readBack` as "gateway".
std::vector<gw::Difference> VerifyDifferences(const gw::GatewayConfig& written,
                                              const gw::GatewayConfig& readBack, gw::Rs485 rs485,
                                              std::string_view writtenName = "written");

struct VerifyResult {
  ReadResult read;
  std::vector<gw::Difference> differences;  // meaningful only when the read is done
  bool verified() const { return read.status.done() && differences.empty(); }
};

using VerifyDone = std::function<void(const VerifyResult&)>;

// A read (its ten steps), then the comparison.
engine::Job VerifyJob(gw::GatewayConfig written, gw::Rs485 rs485, LinkKind link,
                      ProgressFn onProgress, VerifyDone onDone,
                      std::string writtenName = "written");

}  // namespace kv::jobs
