/*
 * Builds the request data of each write command. The check runs on the typed value, the bytes are
 * built as well, and Built keeps either the bytes or the refusal. Requests made of several fields
 * report only the first refusal, in the order their checks are listed.
 */
#include "hart/write_requests.h"

#include "codec/big_endian.h"
#include "codec/ieee754_single.h"
#include "hart/field_sizes.h"
#include "hart/latin1_text.h"
#include "hart/packed_ascii.h"

namespace kv::hart {
namespace {

// The data arrives already built from the unchecked value. On a refusal it is dropped, so
// WriteRequest::data is empty exactly when refusal is set.
WriteRequest Built(const Refusal& refusal, std::string data) {
  if (refusal) return {{}, *refusal};
  return {std::move(data), {}};
}

// The first refusal of those given; none when all passed.
Refusal FirstOf(std::initializer_list<Refusal> refusals) {
  for (const Refusal& r : refusals)
    if (r) return r;
  return std::nullopt;
}

// The double is narrowed to the same float the checks tested, then written as its four bytes.
std::string Single(double value) { return SingleBytes(static_cast<float>(value)); }

// Keeps the low eight bits. The year goes out as its offset from kYearBase, which CheckDate keeps
// within 0..255.
char Byte(int value) { return static_cast<char>(static_cast<std::uint8_t>(value)); }

}  // namespace

WriteRequest MessageRequest(std::string_view message) {
  return Built(CheckMessage(message), PackAscii(message, kMessageBytes));
}

WriteRequest TagDescriptorDateRequest(std::string_view tag, std::string_view descriptor,
                                      const HartDate& date) {
  const Refusal refusal = FirstOf({CheckTag(tag), CheckDescriptor(descriptor), CheckDate(date)});
  return Built(refusal, PackAscii(tag, kTagBytes) + PackAscii(descriptor, kDescriptorBytes) +
                            Byte(date.day) + Byte(date.month) + Byte(date.year - kYearBase));
}

WriteRequest FinalAssemblyNumberRequest(std::uint32_t number) {
  // Most significant byte first: 0x123456 gives 12, then 34 56. Bits above 24 are dropped here,
  // but CheckFinalAssemblyNumber refuses such a number.
  std::string data(1, Byte(static_cast<int>(number >> 16)));
  AppendUint16(data, static_cast<std::uint16_t>(number & 0xFFFF));
  return Built(CheckFinalAssemblyNumber(number), data);
}

WriteRequest LongTagRequest(std::string_view longTag) {
  return Built(CheckLongTag(longTag), Utf8ToLatin1(longTag, kLongTagBytes));
}

WriteRequest DampingRequest(double seconds) {
  return Built(CheckDamping(seconds), Single(seconds));
}

WriteRequest RangeValuesRequest(std::uint8_t unitCode, double upper, double lower,
                                std::uint8_t pvUnitNow) {
  const Refusal refusal = FirstOf(
      {CheckUnitForPv("Range values unit", unitCode, pvUnitNow), CheckRangeValues(upper, lower)});
  // Unit byte, then upper, then lower, each a four-byte single: nine bytes in all.
  return Built(refusal, Byte(unitCode) + Single(upper) + Single(lower));
}

WriteRequest PvUnitsRequest(std::uint8_t unitCode, std::uint8_t pvUnitNow) {
  return Built(CheckUnitForPv("PV units", unitCode, pvUnitNow), std::string(1, Byte(unitCode)));
}

// No check is made. Without a counter the data is empty, as before HART 7.
std::string ResetConfigurationChangedRequest(std::optional<std::uint16_t> counter) {
  std::string data;
  if (counter) AppendUint16(data, *counter);
  return data;
}

WriteRequest FixedCurrentRequest(double milliamperes) {
  return Built(CheckFixedCurrent(milliamperes), Single(milliamperes));
}

}  // namespace kv::hart
