/*
 * Turns one-byte codes from universal command replies into words through small constant tables of
 * code and text pairs. Lookup scans a table from its start and takes the first entry whose code
 * matches. When no entry matches, it gives "code N". DeviceVariableCodeText works differently: it
 * keeps the number in every case and adds a shared name in parentheses. The tables are read-only
 * and need no call order.
 */
#include "hart/code_words.h"

#include <algorithm>
#include <span>

namespace kv::hart {
namespace {

// The words are string literals, so the pointer stays valid for the whole run.
struct CodeWords {
  std::uint8_t code;
  const char* words;
};

std::string Lookup(std::span<const CodeWords> table, std::uint8_t code) {
  const auto found = std::find_if(table.begin(), table.end(),
                                  [code](const CodeWords& c) { return c.code == code; });
  // A matching entry's char pointer becomes a std::string here. Code 7, absent from a table, gives
  // "code 7".
  return found != table.end() ? found->words : "code " + std::to_string(code);
}

// 250..253 mean the same in every table that has them.
constexpr CodeWords kTransferFunctions[] = {
    {0, "linear"},
    {1, "square root"},
    {2, "square root third power"},
    {3, "square root fifth power"},
    {4, "special curve"},
    {5, "square"},
    {250, "not used"},
    {251, "none"},
    {252, "unknown"},
    {253, "special"},
};

constexpr CodeWords kAlarmSelections[] = {
    {0, "high"},   {1, "low"},       {239, "hold last"}, {250, "not used"},
    {251, "none"}, {252, "unknown"}, {253, "special"},
};

constexpr CodeWords kWriteProtect[] = {
    {0, "no"}, {1, "yes"}, {250, "not used"}, {251, "none"}, {252, "unknown"}, {253, "special"},
};

// Of the shared codes, this table names only 250, so 251 gives "code 251".
constexpr CodeWords kClassifications[] = {
    {0, "not classified"},
    {64, "temperature"},
    {65, "pressure"},
    {66, "volumetric flow"},
    {67, "velocity"},
    {68, "volume"},
    {69, "length"},
    {70, "time"},
    {71, "mass"},
    {72, "mass flow"},
    {73, "mass per volume"},
    {74, "viscosity"},
    {75, "angular velocity"},
    {76, "area"},
    {77, "work"},
    {78, "force"},
    {79, "power"},
    {80, "frequency"},
    {81, "analytical"},
    {82, "capacitance"},
    {83, "emf"},
    {84, "current"},
    {85, "resistance"},
    {86, "angle"},
    {87, "conductance"},
    {88, "volume per volume"},
    {89, "volume per mass"},
    {90, "concentration"},
    {250, "not used"},
};

// Only 0 and 1 are named here, so any other mode, 250 included, reads as "code N".
constexpr CodeWords kLoopCurrentModes[] = {{0, "disabled"}, {1, "enabled"}};

constexpr CodeWords kSharedDeviceVariables[] = {
    {244, "percent of range"},
    {245, "loop current"},
    {246, "PV"},
    {247, "SV"},
    {248, "TV"},
    {249, "QV"},
};

}  // namespace

std::string TransferFunctionText(std::uint8_t code) { return Lookup(kTransferFunctions, code); }
std::string AlarmSelectionText(std::uint8_t code) { return Lookup(kAlarmSelections, code); }
std::string WriteProtectText(std::uint8_t code) { return Lookup(kWriteProtect, code); }
std::string ClassificationText(std::uint8_t code) { return Lookup(kClassifications, code); }
std::string LoopCurrentModeText(std::uint8_t code) { return Lookup(kLoopCurrentModes, code); }

std::string DeviceVariableCodeText(std::uint8_t code) {
  const std::string number = std::to_string(code);
  // An unnamed code reads as its bare number, not as "code N" the way Lookup shows it: 246 gives
  // "246 (PV)" and 3 gives "3".
  for (const CodeWords& shared : kSharedDeviceVariables)
    if (shared.code == code) return number + " (" + shared.words + ")";
  return number;
}

}  // namespace kv::hart
