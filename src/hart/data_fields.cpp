/*
 * Walks a reply's data bytes in order, with the cursor at_ and the flag ended_, which stays set
 * once a field comes short. Every Take* call goes through Take, so after the first short field
 * each later one only records its name in reply_.missing. TakeSingle, TakeUnitValue and
 * TakeUnitCode also add a display field. TakeByte and TakeUint24 leave that to the caller. The
 * reply is held by reference and must outlive the reader.
 */
#include "hart/data_fields.h"

#include "codec/big_endian.h"
#include "codec/ieee754_single.h"
#include "hart/hart_constants.h"
#include "hart/reply_check.h"
#include "hart/unit_table.h"

namespace kv::hart {

DataFields::DataFields(std::string_view data, char decimalSeparator, UniversalReply& reply)
    : data_(data), separator_(decimalSeparator), reply_(reply) {}

std::optional<std::string_view> DataFields::Take(std::size_t size, std::string_view name) {
  // The short-field test runs after the ended_ check. at_ never passes data_.size(), so the
  // subtraction cannot wrap. With 3 bytes left, Take(4) fails and sets ended_, and a later Take(1)
  // then fails as well.
  if (ended_ || data_.size() - at_ < size) {
    ended_ = true;
    Missing(name);
    return std::nullopt;
  }
  const std::string_view bytes = data_.substr(at_, size);
  at_ += size;
  return bytes;
}

std::optional<std::uint8_t> DataFields::TakeByte(std::string_view name) {
  const auto bytes = Take(1, name);
  if (!bytes) return std::nullopt;
  return ByteAt(*bytes, 0);
}

std::optional<std::uint32_t> DataFields::TakeUint24(std::string_view name) {
  const auto bytes = Take(3, name);
  if (!bytes) return std::nullopt;
  // Byte 0 is the high byte, followed by bytes 1 and 2 read as one 16-bit number: 01 02 03 gives
  // 0x010203, which is 66051.
  return std::uint32_t{ByteAt(*bytes, 0)} << 16 | std::uint32_t{Uint16At(*bytes, 1)};
}

std::optional<float> DataFields::TakeSingle(std::string_view name, std::string unit) {
  const auto bytes = Take(kSingleSize, name);
  if (!bytes) return std::nullopt;
  Add(name, SingleText(*bytes), std::move(unit));
  return SingleAt(*bytes);
}

std::optional<UnitValue> DataFields::TakeUnitValue(std::string_view name) {
  const auto bytes = Take(kUnitValueSize, name);
  if (!bytes) return std::nullopt;
  const UnitValue value{ByteAt(*bytes, 0), SingleAt(*bytes, 1),
                        Uint32At(*bytes, 1) == kNotUsedBits};
  // The text skips the unit code byte, because bytes 1 to 4 hold the single.
  Add(name, SingleText(bytes->substr(1)), UnitWordsOf(value));
  return value;
}

std::optional<std::uint8_t> DataFields::TakeUnitCode(std::string_view name) {
  const auto code = TakeByte(name);
  if (code) Add(name, UnitCodeWords(*code));
  return code;
}

std::optional<std::uint8_t> DataFields::NextByte() const {
  if (Left() == 0) return std::nullopt;
  // Reads at at_ without moving it, so the next Take still starts at this byte.
  return ByteAt(data_, at_);
}

void DataFields::Add(std::string_view name, std::string value, std::string unit) {
  reply_.fields.push_back({std::string(name), std::move(value), std::move(unit)});
}

void DataFields::Missing(std::string_view name) { reply_.missing.emplace_back(name); }

std::string DataFields::SingleText(std::string_view fourBytes) const {
  return HartFloatText(fourBytes, separator_);
}

// Left is zero once ended_ is set, so a reply that was cut short reports no extra bytes.
void DataFields::Finish() { reply_.extraBytes = Left(); }

std::string UnitWordsOf(const UnitValue& value) {
  // A value sent as not used shows only its code number: unit 32 gives "(unit 32)".
  if (value.notUsed) return "(unit " + std::to_string(value.unitCode) + ")";
  return UnitCodeWords(value.unitCode);
}

std::string UnitWordsOf(const std::optional<std::uint8_t>& code) {
  return code ? UnitCodeWords(*code) : std::string();
}

RangeValues TakeRangeValues(DataFields& data) {
  RangeValues range;
  range.unitCode = data.TakeUnitCode("Range values unit");
  // When the unit code is missing, the reader has already ended, so both range values are recorded
  // as missing too.
  range.upper = data.TakeSingle("Upper range value", UnitWordsOf(range.unitCode));
  range.lower = data.TakeSingle("Lower range value", UnitWordsOf(range.unitCode));
  return range;
}

}  // namespace kv::hart
