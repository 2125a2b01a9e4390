/*
 * Turns the register words of one read into display rows. Each row gets its 40001-based number and
 * hex text, and the first register of each even-addressed pair whose partner was also read gets
 * the pair decoded. That decoding covers all four formats, plus, when the channel page has a
 * format selected, the value in that format and the value divided back by the coefficient.
 * PairBits puts the two words in order, PairValue and PairValueText read the 32 bits as a single
 * or an unsigned integer, and ParseCoefficient with MeasuredValue undo the gateway's scaling.
 */
#include "modbus/register_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "codec/float_text.h"
#include "codec/hex_display.h"
#include "codec/ieee754_single.h"

namespace kv::modbus {
namespace {

// Runs after formatting, so the number is built with '.' and only then shown with the page's
// separator, e.g. "12.5" becomes "12,5" with ','.
std::string WithSeparator(std::string text, char decimalSeparator) {
  for (char& c : text)
    if (c == '.') c = decimalSeparator;
  return text;
}

std::string NonFiniteText(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// Infinities and NaN get the same words as PairValueText. Finite values keep up to 10 significant
// digits, e.g. 2.5 / 3 gives "0.8333333333".
std::string DoubleText(double value, char decimalSeparator) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.10g", value);
  return WithSeparator(buffer, decimalSeparator);
}

// The high byte comes first, so 0x42F6 gives "42F6".
std::string RawHex(std::uint16_t word) { return ByteToHex(word >> 8) + ByteToHex(word & 0xFF); }

PairValues Pair(std::uint16_t first, std::uint16_t second, int valueIndex,
                const ValueSetting& setting, char decimalSeparator) {
  PairValues pair;
  pair.valueIndex = valueIndex;
  // All four readings are filled whatever the page selects, so a wrong format choice can be
  // spotted by comparing them.
  for (std::size_t i = 0; i < kDataFormats.size(); ++i)
    pair.orders[i] = PairValueText(first, second, kDataFormats[i], decimalSeparator);
  // Kept as typed even when it does not parse, so the row shows what the page holds.
  if (setting.coefficient) pair.coefficient = *setting.coefficient;
  if (!setting.format) return pair;

  const DataFormat format = *setting.format;
  pair.formatName = DataFormatName(format);
  pair.value = PairValueText(first, second, format, decimalSeparator);
  const double value = PairValue(first, second, format);
  // The current has no coefficient, so its unscaled value is the value itself. If the text does
  // not parse or is 0, unscaled stays empty.
  if (!setting.coefficient) {
    pair.unscaled = pair.value;
  } else if (const auto coefficient = ParseCoefficient(*setting.coefficient)) {
    if (const auto unscaled = MeasuredValue(value, *coefficient)) {
      // Singles are divided as doubles but shown as floats, e.g. published 25 with coefficient "2"
      // gives "12.5".
      pair.unscaled = IsSingle(format)
                          ? ShortestText(static_cast<float>(*unscaled), decimalSeparator)
                          : DoubleText(*unscaled, decimalSeparator);
    }
  }
  return pair;
}

}  // namespace

std::optional<DataFormat> DataFormatAt(int position) {
  if (position < 0 || position >= static_cast<int>(kDataFormats.size())) return std::nullopt;
  return kDataFormats[static_cast<std::size_t>(position)];
}

std::string DataFormatName(DataFormat format) {
  switch (format) {
    case DataFormat::FloatHighWordFirst: return "IEEE 754 FF4 FF3 FF2 FF1";
    case DataFormat::FloatLowWordFirst: return "IEEE 754 FF2 FF1 FF4 FF3";
    case DataFormat::Uint32HighWordFirst: return "Uint32 FF4 FF3 FF2 FF1";
    case DataFormat::Uint32LowWordFirst: return "Uint32 FF2 FF1 FF4 FF3";
  }
  return {};
}

std::uint32_t PairBits(std::uint16_t first, std::uint16_t second, DataFormat format) {
  // Decides which register holds the high word. With first 0x0000, second 0x42F6 and
  // FloatLowWordFirst, high is 0x42F6 and the bits are 0x42F60000.
  const bool lowWordFirst =
      format == DataFormat::FloatLowWordFirst || format == DataFormat::Uint32LowWordFirst;
  const std::uint32_t high = lowWordFirst ? second : first;
  const std::uint32_t low = lowWordFirst ? first : second;
  return high << 16 | low;
}

double PairValue(std::uint16_t first, std::uint16_t second, DataFormat format) {
  const std::uint32_t bits = PairBits(first, second, format);
  if (IsSingle(format)) return SingleFromBits(bits);
  // A double holds every 32-bit integer exactly, so Uint32 values lose nothing.
  return static_cast<double>(bits);
}

std::string PairValueText(std::uint16_t first, std::uint16_t second, DataFormat format,
                          char decimalSeparator) {
  const std::uint32_t bits = PairBits(first, second, format);
  if (IsSingle(format)) return ShortestText(SingleFromBits(bits), decimalSeparator);
  return std::to_string(bits);
}

std::optional<double> ParseCoefficient(std::string_view text) {
  // The channel reply pads coefficients with blanks.
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  double value = 0;
  // chars_format::fixed refuses exponent forms such as "1e3". The end-pointer check refuses
  // trailing text, e.g. "1,5" stops at ',' and gives nothing.
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

double PublishedValue(double measured, double coefficient) { return measured * coefficient; }

std::optional<double> MeasuredValue(double published, double coefficient) {
  // Dividing by zero has no inverse, so there is no measured value.
  if (coefficient == 0) return std::nullopt;
  return published / coefficient;
}

std::string ValueName(int valueIndex) {
  // 0 gives "Current", 3 gives "Variable_3".
  return valueIndex == 0 ? "Current" : "Variable_" + std::to_string(valueIndex);
}

std::vector<RegisterRow> RegisterRows(std::uint16_t start,
                                      const std::vector<std::uint16_t>& registers,
                                      const ChannelSettings& settings, char decimalSeparator) {
  std::vector<RegisterRow> rows;
  rows.reserve(registers.size());
  for (std::size_t i = 0; i < registers.size(); ++i) {
    // Computed as int, so start 65535 plus i does not wrap to 0.
    const int address = start + static_cast<int>(i);
    RegisterRow row;
    row.number = kFirstRegisterNumber + address;
    row.raw = registers[i];
    row.rawHex = RawHex(registers[i]);
    // A pair needs an even address and a partner inside this read. For a read of addresses 11..14,
    // 11 has no pair, 12 pairs with 13, and 14 has no partner.
    if (address % 2 == 0 && i + 1 < registers.size()) {
      // The position inside the channel's ten registers picks the value, e.g. address 24 gives (24
      // % 10) / 2 = 2, Variable_2; address 20 gives the current.
      const int valueIndex = (address % kRegistersPerChannel) / 2;
      row.pair = Pair(registers[i], registers[i + 1], valueIndex,
                      settings[static_cast<std::size_t>(valueIndex)], decimalSeparator);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace kv::modbus
