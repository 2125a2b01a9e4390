/*
 * Negative inputs count as zero. An interval of 20 with 3 channels gives 4 x max(200, 650) = 2600
 * ms.
 */
#include "gateway/meter_polling.h"

#include <algorithm>

#include "gateway/gateway_config.h"
#include "gateway/setting_lists.h"

namespace kv::gw {

std::int64_t MeterRoundWaitMs(int pollingInterval, int enabledChannels) {
  const std::int64_t perMeter =
      std::max(kPollingIntervalUnitMs * std::max(pollingInterval, 0), kHartTransactionMs);
  return (std::max(enabledChannels, 0) + 1) * perMeter;
}

std::int64_t LongestMeterRoundWaitMs() { return MeterRoundWaitMs(kMaxThreeDigits, kChannelCount); }

}  // namespace kv::gw
