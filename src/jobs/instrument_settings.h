// The settings of a HART instrument that a configuration file keeps in a channel's "instrument"
// section, beside the gateway's: who the instrument is in the plant (tag, descriptor, message,
// long tag, final assembly number) and what its 4-20 mA stand for (PV units, range, damping).
// Each field may be absent: a file leaves out what it does not care about, a read what the
// instrument did not tell. What a field may hold is what the instrument can store; the walk
// below names every field with its bounds, and the file, the comparison and a write follow it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gateway/config_layout.h"
#include "hart/write_checks.h"

namespace kv::jobs {

struct PvRange {
  float lower = 0;  // the PV at 4 mA
  float upper = 0;  // the PV at 20 mA
  friend bool operator==(const PvRange&, const PvRange&) = default;
};

struct InstrumentSettings {
  // Packed ASCII (capitals, digits, blanks and some signs; lower case stands for capitals), at
  // most kTagLength, kDescriptorLength and kMessageLength characters.
  std::optional<std::string> tag;
  std::optional<std::string> descriptor;
  std::optional<std::string> message;
  std::optional<std::string> longTag;          // ISO Latin-1 in UTF-8; HART 6 and later only
  std::optional<std::uint32_t> finalAssembly;  // 0..kMaxFinalAssembly
  std::optional<std::uint8_t> pvUnits;         // HART unit code of the PV and of its range
  std::optional<PvRange> range;                // in pvUnits
  std::optional<float> damping;                // seconds, not negative
  friend bool operator==(const InstrumentSettings&, const InstrumentSettings&) = default;
};

// What the instrument's fields hold.
inline constexpr std::size_t kTagLength = hart::kTagCharacters;
inline constexpr std::size_t kDescriptorLength = hart::kDescriptorCharacters;
inline constexpr std::size_t kMessageLength = hart::kMessageCharacters;
inline constexpr std::size_t kLongTagLength = hart::kLongTagCharacters;
inline constexpr std::uint32_t kMaxFinalAssembly = hart::kMaxFinalAssemblyNumber;

// Walks every field of `settings` (const or not) in file order. The visitor has:
//   void Packed(std::string_view key, Field<std::string>& text, std::size_t length)
//   void Latin1(std::string_view key, Field<std::string>& text, std::size_t length)
//   void Whole(std::string_view key, Field<std::uint32_t>& value, std::uint32_t max)
//   void Units(std::string_view key, Field<std::uint8_t>& code)
//   void Range(std::string_view key, Field<PvRange>& range)
//   void Seconds(std::string_view key, Field<float>& seconds)
// where Field<T> is std::optional<T>, const when the settings are.
template <class Settings, class Visitor>
void VisitInstrumentSettings(Settings& s, Visitor& v) {
  namespace key = gw::key;
  v.Packed(key::kTag, s.tag, kTagLength);
  v.Packed(key::kDescriptor, s.descriptor, kDescriptorLength);
  v.Packed(key::kMessage, s.message, kMessageLength);
  v.Latin1(key::kLongTag, s.longTag, kLongTagLength);
  v.Whole(key::kFinalAssembly, s.finalAssembly, kMaxFinalAssembly);
  v.Units(key::kUnits, s.pvUnits);
  v.Range(key::kRange, s.range);
  v.Seconds(key::kDamping, s.damping);
}

// Why `text` (UTF-8) does not fit a packed-ASCII field of `length` characters, in words; empty
// when it fits. Trailing blanks are the field's padding and do not count.
std::string PackedTextFault(std::string_view text, std::size_t length);
// The same for a Latin-1 field of `length` bytes.
std::string Latin1TextFault(std::string_view text, std::size_t length);
// A packed-ASCII text as the instrument gives it back: capitals, without trailing blanks.
std::string PackedAsStored(std::string_view text);

// A range has a span; a damping is a time.
bool UsableRange(const PvRange& range);
bool UsableDamping(float seconds);

// The HART unit table's name of a unit code ("bar", "%"); none for a code the table lacks.
std::optional<std::string> UnitName(std::uint8_t code);
// The code of a unit named as UnitName names it, or as a person types it ("degC", "kPa");
// none for another text.
std::optional<std::uint8_t> UnitNamed(std::string_view name);

}  // namespace kv::jobs
