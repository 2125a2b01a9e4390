#include "gateway/meter_polling.h"

#include <algorithm>

namespace kv::gw {

std::int64_t MeterRoundWaitMs(int pollingInterval, int enabledChannels) {
  const std::int64_t perMeter =
      std::max(kPollingIntervalUnitMs * std::max(pollingInterval, 0), kHartTransactionMs);
  return (std::max(enabledChannels, 0) + 1) * perMeter;
}

}  // namespace kv::gw
