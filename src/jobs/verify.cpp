/*
 * Runs a read of the gateway and, when it ends, compares the configuration read with the one
 * written. onDone always gets the read's result; the differences are filled only when the read is
 * done, so a failed read leaves them empty. VerifyDifferences keeps only the settings the written
 * configuration holds, and drops the RS485 baud rate and parity when they were left as they were.
 */
#include "jobs/verify.h"

#include <algorithm>
#include <string>
#include <utility>

#include "gateway/config_layout.h"

namespace kv::jobs {

std::vector<gw::Difference> VerifyDifferences(const gw::GatewayConfig& written,
                                              const gw::GatewayConfig& readBack, gw::Rs485 rs485,
                                              std::string_view writtenName) {
  std::vector<gw::Difference> differences =
      gw::CompareConfigs(written, readBack, writtenName, "gateway");
  const std::string baudRate = gw::SystemPath(gw::key::kRs485BaudRate);
  const std::string parity = gw::SystemPath(gw::key::kRs485Parity);
  std::erase_if(differences, [&](const gw::Difference& d) {
    const bool rs485Setting = d.path == baudRate || d.path == parity;
    // A difference with no left value is a setting the written configuration does not hold, so it
    // does not count; the two RS485 settings are dropped too when the apply was told to leave
    // them.
    return !d.left || (rs485Setting && rs485 == gw::Rs485::Leave);
  });
  return differences;
}

engine::Job VerifyJob(gw::GatewayConfig written, gw::Rs485 rs485, LinkKind link,
                      ProgressFn onProgress, VerifyDone onDone, std::string writtenName) {
  engine::Job job = ReadJob(link, std::move(onProgress),
                            [written = std::move(written), rs485, onDone = std::move(onDone),
                             writtenName = std::move(writtenName)](const ReadResult& read) {
                              VerifyResult result{read, {}};
                              if (read.status.done()) {
                                result.differences =
                                    VerifyDifferences(written, read.config, rs485, writtenName);
                              }
                              if (onDone) onDone(result);
                            });
  job.name = "verify";
  return job;
}

}  // namespace kv::jobs
