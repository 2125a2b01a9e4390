/*
 * Links MODBUS register addresses to gateway channels and shows a block of registers as rows. Each
 * channel's data formats and coefficients come from a configuration that has been read. Registers
 * past the last channel get rows with no channel and empty settings.
 */
#include "jobs/register_meaning.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace kv::jobs {
namespace {

// Addresses at or above this count belong to no channel.
constexpr int kRegisterCount = gw::kChannelCount * modbus::kRegistersPerChannel;

// Integer division: address a belongs to channel a divided by kRegistersPerChannel.
int ChannelOf(int address) { return address / modbus::kRegistersPerChannel; }

// Coefficients keep the blanks the gateway pads them with; the rows take the number alone.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // For example, "  1.5 " gives "1.5". All blanks gives an empty string.
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

}  // namespace

modbus::ChannelSettings ChannelSettingsOf(const gw::ChannelConfig& channel) {
  modbus::ChannelSettings settings;
  // Value v takes its format from dataFormats[v] and its coefficient from coefficients[v - 1], so
  // value 0 never gets a coefficient. Settings that were not read stay at their defaults.
  for (std::size_t v = 0; v < settings.size(); ++v) {
    if (channel.dataFormats[v]) settings[v].format = modbus::DataFormatAt(*channel.dataFormats[v]);
    if (v > 0 && channel.coefficients[v - 1]) {
      settings[v].coefficient = Trimmed(*channel.coefficients[v - 1]);
    }
  }
  return settings;
}

std::vector<int> ChannelsOfRegisters(int start, int count) {
  std::vector<int> channels;
  // The range is clipped to [0, kRegisterCount), so a zero count or a range entirely outside gives
  // no channels. Ascending addresses list each channel once.
  const int end = std::min(start + count, kRegisterCount);
  for (int address = std::max(start, 0); address < end; ++address) {
    if (channels.empty() || channels.back() != ChannelOf(address)) {
      channels.push_back(ChannelOf(address));
    }
  }
  return channels;
}

std::vector<RegisterLine> RegisterLines(std::uint16_t start,
                                        const std::vector<std::uint16_t>& registers,
                                        const gw::GatewayConfig& config) {
  std::vector<RegisterLine> lines;
  // A channel's registers at a time: pairs never cross a channel, whose registers start even.
  for (std::size_t i = 0; i < registers.size();) {
    const int address = start + static_cast<int>(i);
    const int channel = ChannelOf(address);
    // `next` is the first address of the next channel. The part runs up to that boundary or to the
    // last register. With R registers per channel, start = R - 2 and five registers give a part of
    // 2 for channel 0, then a part of 3 for channel 1.
    const std::size_t next = static_cast<std::size_t>((channel + 1) * modbus::kRegistersPerChannel);
    const std::size_t size = std::min(registers.size(), next - start) - i;
    const std::vector<std::uint16_t> part(registers.begin() + i, registers.begin() + i + size);
    // Addresses past the last channel are shown with empty settings and no channel number. The
    // config is indexed only when the address is known.
    const bool known = address < kRegisterCount;
    const modbus::ChannelSettings settings =
        known ? ChannelSettingsOf(config.channels[static_cast<std::size_t>(channel)])
              : modbus::ChannelSettings{};
    for (modbus::RegisterRow& row :
         modbus::RegisterRows(static_cast<std::uint16_t>(address), part, settings)) {
      lines.push_back({known ? std::optional<int>(channel) : std::nullopt, std::move(row)});
    }
    i += size;
  }
  return lines;
}

}  // namespace kv::jobs
