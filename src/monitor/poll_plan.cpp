#include "monitor/poll_plan.h"

#include <algorithm>

#include "modbus/register_values.h"

namespace kv::monitor {
namespace {

constexpr int kPerChannel = modbus::kRegistersPerChannel;

std::vector<PlannedRead> OnePerChannel(const std::vector<int>& channels) {
  std::vector<PlannedRead> reads;
  for (int c : channels) reads.push_back({c * kPerChannel, kPerChannel, {c}});
  return reads;
}

// From the first chosen channel to the last, in reads of as many whole channels as one read may
// ask for; each read starts at a chosen channel and ends at one.
std::vector<PlannedRead> Range(const std::vector<int>& channels, int maxQuantity) {
  const int perRead = std::max(1, maxQuantity / kPerChannel);
  std::vector<PlannedRead> reads;
  for (std::size_t i = 0; i < channels.size();) {
    const int first = channels[i];
    PlannedRead read{first * kPerChannel, 0, {}};
    for (; i < channels.size() && channels[i] < first + perRead; ++i)
      read.channels.push_back(channels[i]);
    read.count = (read.channels.back() - first + 1) * kPerChannel;
    reads.push_back(std::move(read));
  }
  return reads;
}

}  // namespace

std::vector<PlannedRead> PlanPoll(std::vector<int> channels, int maxQuantity) {
  std::sort(channels.begin(), channels.end());
  channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
  if (channels.empty()) return {};
  std::vector<PlannedRead> each = OnePerChannel(channels);
  std::vector<PlannedRead> range = Range(channels, maxQuantity);
  if (range.size() != each.size()) return range.size() < each.size() ? range : each;
  return RegistersOf(range) < RegistersOf(each) ? range : each;
}

int RegistersOf(const std::vector<PlannedRead>& plan) {
  int registers = 0;
  for (const PlannedRead& read : plan) registers += read.count;
  return registers;
}

}  // namespace kv::monitor
