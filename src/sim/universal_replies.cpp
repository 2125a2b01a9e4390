/*
 * Answers the HART universal commands for a simulated instrument. AnswerUniversalCommand finds the
 * command's row in kRows and refuses it when it is absent or newer than the instrument's HART
 * revision. It also refuses a request shorter than the universal command table asks for, and any
 * writing command while write protection is on. Otherwise it builds a Context holding the current
 * process values and calls the row's answer function. Read answers encode state and values into
 * bytes, with integers high byte first. Writes come from write_replies, and the shared *Bytes
 * encoders make a write's echo match what the reads report.
 */
#include "sim/universal_replies.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "codec/big_endian.h"
#include "codec/ieee754_single.h"
#include "hart/field_sizes.h"
#include "hart/hart_constants.h"
#include "hart/latin1_text.h"
#include "hart/packed_ascii.h"
#include "hart/unit_table.h"
#include "hart/universal_commands.h"
#include "sim/reply_context.h"
#include "sim/unit_conversion.h"
#include "sim/write_replies.h"

namespace kv::sim {
namespace {

constexpr std::uint8_t kLoopCurrentEnabled = 1;
// Used for any polling address other than 0.
constexpr std::uint8_t kLoopCurrentDisabled = 0;  // multidrop
constexpr std::uint8_t kLinear = 0;
constexpr std::uint8_t kReserved = 250;
constexpr std::uint8_t kNoAnalogChannelFlags = 0;

// Command 9: the device variable codes every device shares, and the slots of one reply.
constexpr std::uint8_t kPercentOfRangeCode = 244;
constexpr std::uint8_t kLoopCurrentCode = 245;
constexpr std::uint8_t kPvCode = 246;  // 246..249: PV, SV, TV, QV
// A command 9 request asks for at most this many variables; any further codes are ignored.
constexpr std::size_t kMaxSlots = 8;
// Bad and constant: what a variable the instrument does not have reads as.
constexpr std::uint8_t kNotUsedStatus = 0x30;
// The time stamp counts 1/32 ms through the day; the simulated day starts with the simulator.
constexpr double kTicksPerSecond = 32000;
// 86400 × 32000 = 2,764,800,000 ticks, which still fits the uint32 the stamp is sent as.
constexpr double kTicksPerDay = 86400 * kTicksPerSecond;

char Byte(std::uint8_t b) { return static_cast<char>(b); }

// Keeps the low 24 bits, high byte first: 0x123456 gives 12 34 56, and anything above bit 23 is
// dropped.
std::string Uint24Bytes(std::uint32_t value) {
  return {Byte(static_cast<std::uint8_t>(value >> 16)), Byte(static_cast<std::uint8_t>(value >> 8)),
          Byte(static_cast<std::uint8_t>(value))};
}

// The value is narrowed to float first, so the reply carries single precision only.
std::string Single(double value) { return SingleBytes(static_cast<float>(value)); }

// What the unit measures, as commands 8 and 9 classify it; 0 "not classified" for percent.
std::uint8_t ClassificationOf(std::uint8_t unit) {
  return hart::UnitClassification(unit).value_or(0);
}

CommandReply PrimaryVariable(Context& c) {
  return {kSuccess, Byte(c.values.units[0]) + Single(c.values.variables[0])};
}

// variables[3] is what this reply and device variable code 244 both report as percent of range.
CommandReply LoopCurrentAndPercent(Context& c) {
  return {kSuccess, Single(c.values.loopCurrent) + Single(c.values.variables[3])};
}

// Loop current first, then a unit byte and a single for each variable. With four variables that is
// 4 + 4 × 5 = 24 bytes.
CommandReply DynamicVariables(Context& c) {
  std::string data = Single(c.values.loopCurrent);
  for (std::size_t i = 0; i < c.values.variables.size(); ++i)
    data += Byte(c.values.units[i]) + Single(c.values.variables[i]);
  return {kSuccess, data};
}

// Loop current is reported enabled only at polling address 0.
CommandReply LoopConfiguration(Context& c) {
  const std::uint8_t address = c.state.pollingAddress;
  return {kSuccess,
          {Byte(address), Byte(address == 0 ? kLoopCurrentEnabled : kLoopCurrentDisabled)}};
}

// One classification byte per unit, in the same order as the units.
CommandReply Classifications(Context& c) {
  std::string data;
  for (std::uint8_t unit : c.values.units) data += Byte(ClassificationOf(unit));
  return {kSuccess, data};
}

// Code, classification, unit, value, status.
std::string Slot(std::uint8_t code, std::uint8_t unit, double value, std::uint8_t status) {
  return std::string{Byte(code), Byte(ClassificationOf(unit)), Byte(unit)} + Single(value) +
         Byte(status);
}

// The not-used value is appended as raw uint32 bits rather than through Single, so its exact bit
// pattern goes out.
std::string NotUsedSlot(std::uint8_t code) {
  std::string slot = {Byte(code), Byte(0), Byte(kUnitNotUsed)};
  AppendUint32(slot, hart::kNotUsedBits);
  return slot + Byte(kNotUsedStatus);
}

// Codes below the variable count pick a variable directly. 246 and up pick variables[code − 246],
// so 247 gives variables[1]. 245 is the loop current in mA, and 244 is percent from variables[3].
// Any other code gets a not-used slot. Every slot that is used carries the same health-derived
// status.
std::string DeviceVariableSlot(const Context& c, std::uint8_t code) {
  const std::uint8_t status = VariableStatus(c.health);
  const ProcessValues& v = c.values;
  if (code < v.variables.size()) return Slot(code, v.units[code], v.variables[code], status);
  if (code >= kPvCode && code - kPvCode < static_cast<int>(v.variables.size())) {
    const std::size_t i = code - kPvCode;
    return Slot(code, v.units[i], v.variables[i], status);
  }
  if (code == kLoopCurrentCode) return Slot(code, kMilliampere, v.loopCurrent, status);
  if (code == kPercentOfRangeCode) return Slot(code, kPercent, v.variables[3], status);
  return NotUsedSlot(code);
}

CommandReply DeviceVariables(Context& c) {
  std::string data(1, Byte(ExtendedDeviceStatus(c.health)));
  // Each request byte is one code. An empty request yields only the status byte and the time
  // stamp.
  for (char code : c.request.substr(0, kMaxSlots))
    data += DeviceVariableSlot(c, static_cast<std::uint8_t>(code));
  // For example, 90061.5 s gives floor(90061.5 × 32000) = 2,881,968,000 ticks. That value mod
  // 2,764,800,000 is 117,168,000 ticks, 3661.5 s into the second day.
  const double ticks = std::fmod(std::floor(c.seconds * kTicksPerSecond), kTicksPerDay);
  AppendUint32(data, static_cast<std::uint32_t>(ticks));
  return {kSuccess, data};
}

CommandReply Message(Context& c) { return {kSuccess, MessageBytes(c.state)}; }

CommandReply TagDescriptorDate(Context& c) { return {kSuccess, TagDescriptorDateBytes(c.state)}; }

// The sensor's limits, in the unit the PV is reported in.
CommandReply TransducerInformation(Context& c) {
  const Transducer& t = c.instrument.transducer;
  // Sensor limits are held in the instrument's native pvUnit. When a conversion fails, the value
  // is kept as it is.
  auto inPvUnit = [&](double value) {
    return ConvertValue(value, c.instrument.pvUnit, c.state.pvUnit).value_or(value);
  };
  // The minimum span is converted as a difference from converted zero, because units with offsets
  // shift values. A 10 degC span converts to 50 degF alone, but 50 − 32 = 18 degF as a span.
  return {kSuccess, Uint24Bytes(t.serialNumber) + Byte(c.state.pvUnit) +
                        Single(inPvUnit(t.upperLimit)) + Single(inPvUnit(t.lowerLimit)) +
                        Single(std::abs(inPvUnit(t.minimumSpan) - inPvUnit(0)))};
}

CommandReply DeviceInformation(Context& c) {
  // Alarm selection and a linear transfer function come first, then the range, damping,
  // write-protect code, reserved byte and analog flags.
  std::string data = {Byte(c.instrument.alarmSelection), Byte(kLinear)};
  data += RangeBytes(c.state) + Single(c.state.dampingSeconds);
  data += {Byte(c.state.writeProtected ? hart::kWriteProtected : hart::kNotWriteProtected), Byte(kReserved),
           Byte(kNoAnalogChannelFlags)};
  return {kSuccess, data};
}

CommandReply FinalAssemblyNumber(Context& c) {
  return {kSuccess, FinalAssemblyNumberBytes(c.state)};
}

CommandReply LongTag(Context& c) { return {kSuccess, LongTagBytes(c.state)}; }

// A master may send the status bytes it read last: a mismatch is a warning, with the bytes.
CommandReply AdditionalStatus(Context& c) {
  const std::string status = AdditionalStatusBytes(c.instrument, c.state, c.health);
  // Only a HART 7 instrument with request data compares. The request is checked against that many
  // leading status bytes, and the status is returned either way.
  const bool hart7 = c.instrument.hartRevision >= 7;
  const bool mismatch =
      hart7 && !c.request.empty() && c.request != status.substr(0, c.request.size());
  return {mismatch ? kStatusBytesMismatch : kSuccess, status};
}

// What a command may change: nothing; the configuration (refused under write protection, and
// marked as changed once done); or only the mark (refused under write protection too).
enum class Writes { Nothing, Configuration, ChangedMark };

// One universal command: its number, the oldest revision that has it, what it may change, and the
// function that answers.
struct Row {
  std::uint8_t command;
  int sinceRevision;  // the HART revision that brought the command
  Writes writes;
  CommandReply (*answer)(Context&);
};

// Looked up by command number in a linear search, so each number appears once.
constexpr Row kRows[] = {
    {1, 5, Writes::Nothing, PrimaryVariable},
    {2, 5, Writes::Nothing, LoopCurrentAndPercent},
    {3, 5, Writes::Nothing, DynamicVariables},
    {7, 6, Writes::Nothing, LoopConfiguration},
    {8, 5, Writes::Nothing, Classifications},
    {9, 6, Writes::Nothing, DeviceVariables},
    {12, 5, Writes::Nothing, Message},
    {13, 5, Writes::Nothing, TagDescriptorDate},
    {14, 5, Writes::Nothing, TransducerInformation},
    {15, 5, Writes::Nothing, DeviceInformation},
    {16, 5, Writes::Nothing, FinalAssemblyNumber},
    {17, 5, Writes::Configuration, WriteMessage},
    {18, 5, Writes::Configuration, WriteTagDescriptorDate},
    {19, 5, Writes::Configuration, WriteFinalAssemblyNumber},
    {20, 6, Writes::Nothing, LongTag},
    {22, 6, Writes::Configuration, WriteLongTag},
    {34, 5, Writes::Configuration, WriteDamping},
    {35, 5, Writes::Configuration, WriteRangeValues},
    {38, 5, Writes::ChangedMark, ResetConfigurationChanged},
    {40, 5, Writes::Nothing, FixCurrent},
    {44, 5, Writes::Configuration, WritePvUnits},
    {48, 5, Writes::Nothing, AdditionalStatus},
};

}  // namespace

// Shared by command 12 and the echo of command 17.
std::string MessageBytes(const InstrumentState& state) {
  return hart::PackAscii(state.message, hart::kMessageBytes);
}

// The year goes out as one byte, counted from kYearBase.
std::string TagDescriptorDateBytes(const InstrumentState& state) {
  return hart::PackAscii(state.tag, hart::kTagBytes) +
         hart::PackAscii(state.descriptor, hart::kDescriptorBytes) + Byte(state.date.day) +
         Byte(state.date.month) +
         Byte(static_cast<std::uint8_t>(state.date.year - hart::kYearBase));
}

std::string FinalAssemblyNumberBytes(const InstrumentState& state) {
  return Uint24Bytes(state.finalAssemblyNumber);
}

std::string LongTagBytes(const InstrumentState& state) {
  return hart::Utf8ToLatin1(state.longTag, hart::kLongTagBytes);
}

// Unit, then upper, then lower: the same order command 35 reads them in.
std::string RangeBytes(const InstrumentState& state) {
  return Byte(state.rangeUnit) + Single(state.rangeHigh) + Single(state.rangeLow);
}

// Checks run in a fixed order: not implemented, then too few bytes, then write protect. A HART 5
// instrument thus answers 64 to command 22 even while write-protected.
CommandReply AnswerUniversalCommand(int channel, InstrumentState& state, std::uint8_t command,
                                    std::string_view requestData, double seconds, Health health) {
  const Instrument& instrument = InstrumentOn(channel);
  const auto row = std::find_if(std::begin(kRows), std::end(kRows),
                                [command](const Row& r) { return r.command == command; });
  if (row == std::end(kRows) || instrument.hartRevision < row->sinceRevision)
    return {kCommandNotImplemented, {}};
  // The request data the command needs, as the universal command table has it.
  const hart::UniversalCommand* rule = hart::FindUniversalCommand(command);
  // A command missing from the universal table skips the length check.
  if (rule && requestData.size() < rule->request.minBytes) return {kTooFewDataBytes, {}};
  if (row->writes != Writes::Nothing && state.writeProtected) return {kInWriteProtectMode, {}};
  // The process values are taken before the answer runs, so a write's reply does not see values
  // derived from its own change.
  Context context{instrument,  state,   InstrumentValues(channel, state, seconds),
                  requestData, seconds, health};
  const CommandReply reply = row->answer(context);
  // A warning tells of a write that was carried out.
  if (row->writes == Writes::Configuration && !hart::IsErrorResponse(command, reply.responseCode)) {
    state.configurationChanged = true;
    ++state.configurationChanges;
  }
  return reply;
}

}  // namespace kv::sim
