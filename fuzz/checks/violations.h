// What an invariant check found wrong: one line per broken rule, empty when all hold.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kv::fuzz {

using Violations = std::vector<std::string>;

inline void Expect(Violations& out, bool holds, const std::string& rule) {
  if (!holds) out.push_back(rule);
}

inline void Append(Violations& out, const Violations& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// Bytes as "0A 1B ..." for messages.
std::string HexDump(std::string_view bytes);

// For the harnesses: prints what broke, with the input, and aborts so that the fuzzer keeps
// the input as a finding and a replay fails.
void AbortOn(const Violations& violations, std::string_view what, std::string_view input);

}  // namespace kv::fuzz
