// The loop check's numbers in words. A value is written with the decimals its tolerance can tell
// (one digit finer than the tolerance: 0.02 mA gives "18.226 mA"), so that the words claim no
// more than the check can know; the check's own words, kv730r-cli check, the "Instruments" page
// and the report all write them here.
#pragma once
#include <optional>
#include <string>

#include "loopcheck/loop_compare.h"

namespace kv::loopcheck {

// The decimals a value judged within `tolerance` is written with: one digit finer than the
// tolerance (0.1 gives 2, 0.02 gives 3, 5 gives 1, 50 gives 0); nothing for a tolerance that is
// not a positive number.
std::optional<int> ToleranceDecimals(double tolerance);

// `value` with ToleranceDecimals(tolerance), but never more digits than a single holds (7
// significant ones), and without a sign when it rounds to 0; "NAN", "INF", "-INF". Without a
// usable tolerance, the shortest text of the value as a single.
std::string ValueText(double value, double tolerance, char decimalSeparator = '.');

// A ratio or a step given as information: 3 significant digits, trailing zeros dropped ("0.985",
// "25", "0.1").
std::string ApproximateText(double value, char decimalSeparator = '.');

// "12.5 bar"; the text alone without a unit.
std::string WithUnit(const std::string& text, const std::string& unit);

// The HART side of a value with its unit: "18.226 to 18.396 mA", "21.500 bar", "not used";
// "-" when the instrument gave none.
std::string HartText(const ValueCheck& value, char decimalSeparator = '.');

// The register side with its unit: "18.230 mA", or why it holds no number ("not used", "NAN",
// "format unknown", "coefficient 0"); "-" when there is none.
std::string ModbusText(const ValueCheck& value, char decimalSeparator = '.');

// The difference from the HART interval to the register value, with its unit; "-" when the
// value was not compared as two numbers.
std::string DifferenceText(const ValueCheck& value, char decimalSeparator = '.');

}  // namespace kv::loopcheck
