/*
 * Turns a list of broken rules into a report: an empty list returns at once, any other is printed
 * to stderr with the input as hex, then the process aborts.
 */
#include "checks/violations.h"

#include <cstdio>
#include <cstdlib>

#include "codec/hex_display.h"

namespace kv::fuzz {

std::string HexDump(std::string_view bytes) { return BytesToHexText(bytes); }

void AbortOn(const Violations& violations, std::string_view what, std::string_view input) {
  if (violations.empty()) return;
  // The %.*s form prints the view without needing a terminating zero.
  std::fprintf(stderr, "%.*s broke %zu rule(s) on input [%s]:\n", static_cast<int>(what.size()),
               what.data(), violations.size(), HexDump(input).c_str());
  for (const std::string& v : violations) std::fprintf(stderr, "  %s\n", v.c_str());
  std::abort();
}

}  // namespace kv::fuzz
