// Scaling coefficients travel as text: the set command carries what the technician typed, the
// channel reply always carries exactly five characters.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kv::sim {

constexpr std::size_t kCoefficientWidth = 5;

// A plain decimal number ("2.5", "-1", "10.25"), blanks around it allowed: the channel reply pads
// with them and a configuration read from it sends them back. Anything else, also inf and nan,
// is refused.
std::optional<double> ParseCoefficient(std::string_view text);

// The value in five characters with as many decimals as fit ("1.000", "12.50", "-1.00",
// "12345"), padded on the left with blanks; empty when even no decimals do not fit.
std::optional<std::string> CoefficientText(double value);

}  // namespace kv::sim
