#include "sim/universal_replies.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "codec/big_endian.h"
#include "codec/ieee754_single.h"
#include "hart/hart_constants.h"
#include "hart/latin1_text.h"
#include "hart/packed_ascii.h"
#include "sim/process_values.h"

namespace kv::sim {
namespace {

constexpr std::size_t kTagBytes = 6;
constexpr std::size_t kDescriptorBytes = 12;
constexpr std::size_t kMessageBytes = 24;
constexpr std::size_t kLongTagBytes = 32;
constexpr int kYearBase = 1900;

constexpr std::uint8_t kPollingAddress = 0;
constexpr std::uint8_t kLoopCurrentEnabled = 1;
constexpr std::uint8_t kLinear = 0;
constexpr std::uint8_t kNotWriteProtected = 0;
constexpr std::uint8_t kReserved = 250;
constexpr std::uint8_t kNoAnalogChannelFlags = 0;

// Command 9: the device variable codes every device shares, and the slots of one reply.
constexpr std::uint8_t kPercentOfRangeCode = 244;
constexpr std::uint8_t kLoopCurrentCode = 245;
constexpr std::uint8_t kPvCode = 246;  // 246..249: PV, SV, TV, QV
constexpr std::size_t kMaxSlots = 8;
// Bad and constant: what a variable the instrument does not have reads as.
constexpr std::uint8_t kNotUsedStatus = 0x30;
// The time stamp counts 1/32 ms through the day; the simulated day starts with the simulator.
constexpr double kTicksPerSecond = 32000;
constexpr double kTicksPerDay = 86400 * kTicksPerSecond;

struct Context {
  const Instrument& instrument;
  ProcessValues values;
  std::string_view request;
  double seconds;
  Health health;
};

char Byte(std::uint8_t b) { return static_cast<char>(b); }

std::string Uint24Bytes(std::uint32_t value) {
  return {Byte(static_cast<std::uint8_t>(value >> 16)), Byte(static_cast<std::uint8_t>(value >> 8)),
          Byte(static_cast<std::uint8_t>(value))};
}

std::string Single(double value) { return SingleBytes(static_cast<float>(value)); }

double PercentOfRange(const Context& c) {
  const Instrument& i = c.instrument;
  return (c.values.variables[0] - i.rangeLow) / (i.rangeHigh - i.rangeLow) * 100;
}

CommandReply PrimaryVariable(const Context& c) {
  return {kSuccess, Byte(c.values.units[0]) + Single(c.values.variables[0])};
}

CommandReply LoopCurrentAndPercent(const Context& c) {
  const double percent = PercentOfRange(c);
  return {kSuccess, Single(4 + 16 * percent / 100) + Single(percent)};
}

CommandReply DynamicVariables(const Context& c) {
  std::string data = Single(c.values.loopCurrent);
  for (std::size_t i = 0; i < c.values.variables.size(); ++i)
    data += Byte(c.values.units[i]) + Single(c.values.variables[i]);
  return {kSuccess, data};
}

CommandReply LoopConfiguration(const Context&) {
  return {kSuccess, {Byte(kPollingAddress), Byte(kLoopCurrentEnabled)}};
}

CommandReply Classifications(const Context& c) {
  std::string data;
  for (std::uint8_t unit : c.values.units) data += Byte(ClassificationOf(unit));
  return {kSuccess, data};
}

// Code, classification, unit, value, status.
std::string Slot(std::uint8_t code, std::uint8_t unit, double value, std::uint8_t status) {
  return std::string{Byte(code), Byte(ClassificationOf(unit)), Byte(unit)} + Single(value) +
         Byte(status);
}

std::string NotUsedSlot(std::uint8_t code) {
  std::string slot = {Byte(code), Byte(0), Byte(kUnitNotUsed)};
  AppendUint32(slot, hart::kNotUsedBits);
  return slot + Byte(kNotUsedStatus);
}

std::string DeviceVariableSlot(const Context& c, std::uint8_t code) {
  const std::uint8_t status = VariableStatus(c.health);
  const ProcessValues& v = c.values;
  if (code < v.variables.size()) return Slot(code, v.units[code], v.variables[code], status);
  if (code >= kPvCode && code - kPvCode < static_cast<int>(v.variables.size())) {
    const std::size_t i = code - kPvCode;
    return Slot(code, v.units[i], v.variables[i], status);
  }
  if (code == kLoopCurrentCode) return Slot(code, kMilliampere, v.loopCurrent, status);
  if (code == kPercentOfRangeCode) return Slot(code, kPercent, PercentOfRange(c), status);
  return NotUsedSlot(code);
}

CommandReply DeviceVariables(const Context& c) {
  if (c.request.empty()) return {kTooFewDataBytes, {}};
  std::string data(1, Byte(ExtendedDeviceStatus(c.health)));
  for (char code : c.request.substr(0, kMaxSlots))
    data += DeviceVariableSlot(c, static_cast<std::uint8_t>(code));
  const double ticks = std::fmod(std::floor(c.seconds * kTicksPerSecond), kTicksPerDay);
  AppendUint32(data, static_cast<std::uint32_t>(ticks));
  return {kSuccess, data};
}

CommandReply Message(const Context& c) {
  return {kSuccess, hart::PackAscii(c.instrument.message, kMessageBytes)};
}

CommandReply TagDescriptorDate(const Context& c) {
  const Instrument& i = c.instrument;
  return {kSuccess, hart::PackAscii(i.tag, kTagBytes) +
                        hart::PackAscii(i.descriptor, kDescriptorBytes) + Byte(i.date.day) +
                        Byte(i.date.month) +
                        Byte(static_cast<std::uint8_t>(i.date.year - kYearBase))};
}

CommandReply TransducerInformation(const Context& c) {
  const Transducer& t = c.instrument.transducer;
  return {kSuccess, Uint24Bytes(t.serialNumber) + Byte(c.instrument.pvUnit) + Single(t.upperLimit) +
                        Single(t.lowerLimit) + Single(t.minimumSpan)};
}

CommandReply DeviceInformation(const Context& c) {
  const Instrument& i = c.instrument;
  std::string data = {Byte(i.alarmSelection), Byte(kLinear), Byte(i.pvUnit)};
  data += Single(i.rangeHigh) + Single(i.rangeLow) + Single(i.dampingSeconds);
  data += {Byte(kNotWriteProtected), Byte(kReserved), Byte(kNoAnalogChannelFlags)};
  return {kSuccess, data};
}

CommandReply FinalAssemblyNumber(const Context& c) {
  return {kSuccess, Uint24Bytes(c.instrument.finalAssemblyNumber)};
}

CommandReply LongTag(const Context& c) {
  return {kSuccess, hart::Utf8ToLatin1(c.instrument.longTag, kLongTagBytes)};
}

// A master may send the status bytes it read last: a mismatch is a warning, with the bytes.
CommandReply AdditionalStatus(const Context& c) {
  const std::string status = AdditionalStatusBytes(c.instrument, c.health);
  const bool hart7 = c.instrument.hartRevision >= 7;
  const bool mismatch =
      hart7 && !c.request.empty() && c.request != status.substr(0, c.request.size());
  return {mismatch ? kStatusBytesMismatch : kSuccess, status};
}

struct Row {
  std::uint8_t command;
  int sinceRevision;  // the HART revision that brought the command
  CommandReply (*answer)(const Context&);
};

constexpr Row kRows[] = {
    {1, 5, PrimaryVariable},    {2, 5, LoopCurrentAndPercent}, {3, 5, DynamicVariables},
    {7, 6, LoopConfiguration},  {8, 5, Classifications},       {9, 6, DeviceVariables},
    {12, 5, Message},           {13, 5, TagDescriptorDate},    {14, 5, TransducerInformation},
    {15, 5, DeviceInformation}, {16, 5, FinalAssemblyNumber},  {20, 6, LongTag},
    {48, 5, AdditionalStatus},
};

}  // namespace

CommandReply AnswerUniversalCommand(int channel, std::uint8_t command, std::string_view requestData,
                                    double seconds, Health health) {
  const Instrument& instrument = InstrumentOn(channel);
  const auto row = std::find_if(std::begin(kRows), std::end(kRows),
                                [command](const Row& r) { return r.command == command; });
  if (row == std::end(kRows) || instrument.hartRevision < row->sinceRevision)
    return {kCommandNotImplemented, {}};
  return row->answer(
      Context{instrument, ChannelProcessValues(channel, seconds), requestData, seconds, health});
}

}  // namespace kv::sim
