// Engineering units of the four unit selectors.
#pragma once
#include <cstdint>
#include <string>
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

}  // namespace kv::hart
