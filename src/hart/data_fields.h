// Reading a reply's data field after field, for the universal commands' decoders. A field is
// taken only when all its bytes are there; the first that is not ends the reading, and it and
// every field asked for after it are named as missing. Nothing past the data is read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codec/ieee754_single.h"
#include "hart/universal_commands.h"

namespace kv::hart {

// A unit code and a single, as TakeUnitValue reads them.
inline constexpr std::size_t kUnitValueSize = 1 + kSingleSize;

class DataFields {
 public:
  DataFields(std::string_view data, char decimalSeparator, UniversalReply& reply);

  // The next `size` bytes, or none: then `name` is missing.
  std::optional<std::string_view> Take(std::size_t size, std::string_view name);
  std::optional<std::uint8_t> TakeByte(std::string_view name);
  // A three-byte unsigned number, most significant first.
  std::optional<std::uint32_t> TakeUint24(std::string_view name);
  // A single: adds the field `name` with its text (HartFloatText) and `unit`.
  std::optional<float> TakeSingle(std::string_view name, std::string unit);
  // A unit code and a single (5 bytes): adds the field `name`, the unit in words.
  std::optional<UnitValue> TakeUnitValue(std::string_view name);
  // A unit code alone: adds the field `name` with the unit in words.
  std::optional<std::uint8_t> TakeUnitCode(std::string_view name);

  void Add(std::string_view name, std::string value, std::string unit = {});
  void Missing(std::string_view name);

  // The bytes not read yet; none once a field was missing.
  std::size_t Left() const { return ended_ ? 0 : data_.size() - at_; }
  // The next byte, not taken; none when nothing is left.
  std::optional<std::uint8_t> NextByte() const;
  // The value text of a single's four bytes.
  std::string SingleText(std::string_view fourBytes) const;
  // What is left counts as data the command does not have.
  void Finish();

 private:
  std::string_view data_;
  std::size_t at_ = 0;
  bool ended_ = false;
  char separator_;
  UniversalReply& reply_;
};

// The unit of a value the instrument may send as "not used": then only the code is shown.
std::string UnitWordsOf(const UnitValue& value);
// The unit in words; empty when its code did not arrive.
std::string UnitWordsOf(const std::optional<std::uint8_t>& code);

// The range of commands 15 and 35: its units code, the upper and the lower range value.
RangeValues TakeRangeValues(DataFields& data);

}  // namespace kv::hart
