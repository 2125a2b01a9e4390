// Texts of floating values: the general format with 15 significant digits that the window
// shows, and the shortest text of a single that the reply checks show.
#pragma once
#include <string>

namespace kv {

// "0" for zero of either sign, "NAN", "INF" / "-INF"; otherwise the value rounded to
// 15 significant digits without trailing zeros, in plain notation for decimal exponents
// -3..15 (value written as 0.d1d2... x 10^e) and scientific ("1.5E-5", "1E20") otherwise.
std::string FloatText(double value, char decimalSeparator = '.');

// The shortest text that reads back as the same single ("123.456", "1e+20", "-0"); "NAN",
// "INF" and "-INF" for the values without digits.
std::string ShortestText(float value, char decimalSeparator = '.');

// The first `length` characters of a text (displayed values are cut, never rounded).
std::string CutText(const std::string& text, std::size_t length);

}  // namespace kv
