// Engineering units of the four unit selectors.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::hart {

constexpr int kUnitItemCount = 77;
constexpr int kOtherUnitItem = 76;

// The item texts (UTF-8, trailing blanks included) of selector 0..3; they differ only in
// the blanks after "R".
const std::vector<std::string>& UnitItems(int selector);

// HART unit code to item index; codes the list lacks give kOtherUnitItem.
int UnitCodeToItem(std::uint8_t code);

// The unit's item text without its trailing blanks: "bar", "%"; "other" for a code the list
// lacks.
std::string UnitCodeText(std::uint8_t code);
// The text and the code, as the reply panels show a unit: "bar (unit 7)", "other (unit 39)".
std::string UnitCodeWords(std::uint8_t code);

// What the unit measures, as a device variable classification (ClassificationText: 65
// "pressure", 64 "temperature", ...); 0 "not classified" for percent; none for a code the table
// does not know. Beside the list's codes it knows 39 (mA) and 75 (kg/h), which show as "other".
std::optional<std::uint8_t> UnitClassification(std::uint8_t code);

// The code of a unit name a person typed: its item text without blanks ("bar", "KPa", "℃") or
// a common spelling ("kPa", "degC", "°C", "m3/h", "mA"), blanks around it ignored; letter case
// counts only where two units differ by it alone. None for a name no unit answers to.
std::optional<std::uint8_t> UnitCodeNamed(std::string_view typed);

}  // namespace kv::hart
