// How long the gateway takes to have asked each of its meters once after it is set to
// "MODBUS_RTU Mode", so that every register a control system reads afterwards holds a value
// polled in that mode. The gateway asks its enabled channels' meters in turn, one every meter
// polling interval, and a HART transaction cannot take less than its own time on the wire,
// however short the interval. A round may have begun just before the mode was set, so the wait is
// one round more than the meters: (enabled channels + 1) x max(interval, one HART transaction).
#pragma once
#include <cstdint>

namespace kv::gw {

// A HART command 3 request and its reply at 1200 baud (11 bits a character), with the
// instrument's turnaround: about 60 characters and some 100 ms.
inline constexpr std::int64_t kHartTransactionMs = 650;
// Units of the meter polling interval setting ("JTM:").
inline constexpr std::int64_t kPollingIntervalUnitMs = 10;

// `pollingInterval`: the setting, in its units; `enabledChannels`: 0..8.
std::int64_t MeterRoundWaitMs(int pollingInterval, int enabledChannels);

// The wait when the settings are not known: the longest interval the gateway takes, and every
// channel enabled.
std::int64_t LongestMeterRoundWaitMs();

}  // namespace kv::gw
