#include "sim/instrument_status.h"

#include "hart/hart_constants.h"

namespace kv::sim {
namespace {

constexpr std::uint8_t kFieldDeviceMalfunction = 0x80;  // device status bit 7

// Extended device status bits.
constexpr std::uint8_t kDeviceVariableAlert = 0x02;
constexpr std::uint8_t kFailure = 0x08;

// Device variable status: process data quality in bits 7-6.
constexpr std::uint8_t kGood = 0xC0;
constexpr std::uint8_t kBad = 0x00;

// Command 48's layout.
constexpr std::size_t kHart5Bytes = 6;  // device-specific status only
constexpr std::size_t kHart7Bytes = 25;
constexpr std::size_t kDeviceSpecific0At = 0;
constexpr std::size_t kExtendedStatusAt = 6;
constexpr std::size_t kStandardized0At = 8;
constexpr std::size_t kAnalogFixedAt = 13;
constexpr std::uint8_t kFirstAnalogChannel = 0x01;

// The maker's own bit for a failed measuring circuit, and its standardized counterpart.
constexpr std::uint8_t kMeasuringCircuitFailed = 0x01;
constexpr std::uint8_t kElectronicDefect = 0x40;  // standardized status 0, bit 6

// Fixed by command 40, or parked in multidrop: the current does not follow the process.
bool CurrentIsFixed(const InstrumentState& state) {
  return state.fixedCurrent || state.pollingAddress != 0;
}

}  // namespace

std::uint8_t DeviceStatus(Health health, const InstrumentState& state) {
  std::uint8_t status = 0;
  if (health == Health::Malfunction)
    status |= kFieldDeviceMalfunction | hart::kMoreStatusAvailableBit;
  if (state.configurationChanged) status |= hart::kConfigurationChangedBit;
  if (CurrentIsFixed(state)) status |= hart::kLoopCurrentFixedBit;
  return status;
}

std::uint8_t ExtendedDeviceStatus(Health health) {
  return health == Health::Malfunction ? kFailure | kDeviceVariableAlert : 0x00;
}

std::uint8_t VariableStatus(Health health) { return health == Health::Malfunction ? kBad : kGood; }

std::string AdditionalStatusBytes(const Instrument& instrument, const InstrumentState& state,
                                  Health health) {
  std::string bytes(instrument.hartRevision >= 7 ? kHart7Bytes : kHart5Bytes, '\0');
  if (bytes.size() > kAnalogFixedAt && CurrentIsFixed(state))
    bytes[kAnalogFixedAt] = static_cast<char>(kFirstAnalogChannel);
  if (health == Health::Malfunction) {
    bytes[kDeviceSpecific0At] = static_cast<char>(kMeasuringCircuitFailed);
    if (bytes.size() > kStandardized0At) {
      bytes[kExtendedStatusAt] = static_cast<char>(ExtendedDeviceStatus(health));
      bytes[kStandardized0At] = static_cast<char>(kElectronicDefect);
    }
  }
  return bytes;
}

}  // namespace kv::sim
