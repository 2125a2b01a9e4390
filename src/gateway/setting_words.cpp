/*
 * Turns setting keys and paths into page labels: a key is split at dots, each part is looked up in
 * one label table, and the labels are joined with blanks. PathWords first removes a "channels[n]"
 * or "system." prefix. SettingWords returns its own input when a part has no label, and PathWords
 * compares the result with its input to detect this and return the path unchanged.
 */
#include "gateway/setting_words.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

#include "gateway/config_layout.h"

namespace kv::gw {
namespace {

// The labels of the "System Parameter" and channel pages, shortened where a table column says
// the rest.
constexpr std::pair<std::string_view, std::string_view> kWords[] = {
    {key::kWorkingMode, "Working Mode"},
    {key::kSlaveAddress, "MODBUS Slave Address"},
    {key::kPollingInterval, "Meter Polling Interval (x10 ms)"},
    {key::kRs485BaudRate, "RS485 Baud Rate"},
    {key::kRs485Parity, "RS485 Parity"},
    {key::kEnable, "Enable"},
    {key::kReadMode, "Read Mode"},
    {key::kInstrumentType, "Instrument Type"},
    {key::kPreambleLength, "Preamble Length"},
    {key::kBufferClearTime, "Buffer Clear Time (s)"},
    {key::kDataFormats, "Format"},
    {key::kFormatOf[0], "Current"},
    {key::kVariable[0], "Variable 1"},
    {key::kVariable[1], "Variable 2"},
    {key::kVariable[2], "Variable 3"},
    {key::kVariable[3], "Variable 4"},
    {key::kCoefficients, "Coefficient"},
    {key::kCustomMeter, "Custom Meter"},
    {key::kAddressBits, "Address Bits"},
    {key::kParsing, "Parsing"},
    {key::kCommand, "Command"},
    {key::kStartAddress, "Start Address"},
    {key::kDataLength, "Data Length"},
    {key::kReadCommand[0], "Read Meter Command 1"},
    {key::kReadCommand[1], "Read Meter Command 2"},
    {key::kBytes, "Bytes"},
    // The instrument's, as a HART configurator names them.
    {key::kInstrument, "Instrument"},
    {key::kTag, "Tag"},
    {key::kDescriptor, "Descriptor"},
    {key::kMessage, "Message"},
    {key::kLongTag, "Long Tag"},
    {key::kFinalAssembly, "Final Assembly Number"},
    {key::kUnits, "PV Units"},
    {key::kRange, "Range"},
    {key::kDamping, "Damping (s)"},
};

// Searches the table in order and returns the first pair whose key equals the part; null means the
// part is no setting name.
const std::string_view* WordsOf(std::string_view part) {
  const auto found = std::find_if(std::begin(kWords), std::end(kWords),
                                  [&](const auto& word) { return word.first == part; });
  return found != std::end(kWords) ? &found->second : nullptr;
}

// "channels[3]" at the start of a path: 3 and what follows the bracket.
bool ChannelOf(std::string_view path, std::size_t& channel, std::string_view& rest) {
  const std::string prefix = std::string(key::kChannels) + "[";
  if (!path.starts_with(prefix)) return false;
  const char* first = path.data() + prefix.size();
  const char* last = path.data() + path.size();
  const auto [end, error] = std::from_chars(first, last, channel);
  // Rejects "channels[]", a number too large for size_t, and digits with no ']' after them;
  // "channels[3].enable" gives 3 and ".enable".
  if (error != std::errc() || end == first || end == last || *end != ']') return false;
  rest = path.substr(static_cast<std::size_t>(end - path.data()) + 1);
  return true;
}

}  // namespace

std::string ChannelWords(std::size_t channel) { return "channel " + std::to_string(channel + 1); }

std::string SettingWords(std::string_view key) {
  std::string words;
  std::string_view rest = key;
  while (!rest.empty()) {
    const std::size_t dot = rest.find('.');
    // With no dot, substr up to npos takes the whole remainder and rest becomes empty, so the loop
    // ends after this part.
    const std::string_view part = rest.substr(0, dot);
    rest = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    // A "customMeter" part with more after it adds no words, so "customMeter.addressBits" gives
    // "Address Bits"; only a final "customMeter" adds "Custom Meter".
    if (part == key::kCustomMeter && !rest.empty()) continue;
    const std::string_view* found = WordsOf(part);
    if (!found) return std::string(key);  // no setting of ours: as the file or the code has it
    if (!words.empty()) words += ' ';
    words += *found;
  }
  return words;
}

std::string PathWords(std::string_view path) {
  std::size_t channel = 0;
  std::string_view rest;
  if (ChannelOf(path, channel, rest)) {
    if (rest.empty()) return ChannelWords(channel);
    // Any character other than a dot after the bracket, as in "channels[3]x", means the path is
    // not a setting path.
    if (rest.front() != '.') return std::string(path);
    const std::string_view setting = rest.substr(1);
    const std::string words = SettingWords(setting);
    // An empty setting, as in "channels[2].", gives empty words, which equal the setting, so the
    // path comes back unchanged.
    return words == setting ? std::string(path) : ChannelWords(channel) + ", " + words;
  }
  const std::string system = std::string(key::kSystem) + ".";
  if (path.starts_with(system)) {
    const std::string_view setting = path.substr(system.size());
    const std::string words = SettingWords(setting);
    // A system setting gets no channel prefix: "system.workingMode" gives "Working Mode".
    return words == setting ? std::string(path) : words;
  }
  return std::string(path);
}

}  // namespace kv::gw
