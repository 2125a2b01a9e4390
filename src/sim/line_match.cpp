/*
 * Decides whether a serial port's rate and parity hear the gateway's line, and builds the bytes a
 * mismatched port receives. It also turns the gateway's baud and parity lists into indices,
 * lowercase words and readable lists for the command line. Compare and Garble take the gateway's
 * line from LineOf and the port's line as observed. The name helpers look up gw::kParityNames and
 * gw::kRs485BaudRates by position, so a parity or baud index here is a position in one of those
 * lists.
 */
#include "sim/line_match.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <vector>

#include "gateway/setting_lists.h"

namespace kv::sim {
namespace {

// Case-insensitive byte comparison; the size check runs first, so std::equal never reads past the
// end of b.
bool SameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// "a, b or c"
template <typename List, typename Text>
std::string Listed(const List& list, Text text) {
  std::string out;
  // For "a", "b", "c": i=0 adds "a", i=1 adds ", b", i=2 is last and adds " or c"; one item gives
  // just that item, an empty list an empty string.
  for (std::size_t i = 0; i < list.size(); ++i)
    out += (i == 0 ? "" : i + 1 == list.size() ? " or " : ", ") + text(list[i]);
  return out;
}

// Parity counts only as odd or not, so None and Even compare equal here.
bool IsOdd(const LineSettings& line) { return line.parityIndex == ParityIndex("Odd"); }

}  // namespace

int ParityIndex(std::string_view name) {
  const auto& names = gw::kParityNames;
  // The match is exact and case-sensitive; an unknown name yields names.size(), one past the last
  // index.
  return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin());
}

LineSettings LineOf(const SystemSettings& system) {
  // at() throws std::out_of_range when baudIndex is not a position in the rate list.
  return {gw::kRs485BaudRates.at(static_cast<std::size_t>(system.baudIndex)), system.parityIndex};
}

LineMatch Compare(const LineSettings& gateway, const LineSettings& seen) {
  if (seen.baud <= 0 || gateway.baud <= 0) return LineMatch::Silent;
  if (seen.baud == gateway.baud && IsOdd(seen) == IsOdd(gateway)) return LineMatch::Answers;
  const int high = std::max(seen.baud, gateway.baud);
  const int low = std::min(seen.baud, gateway.baud);
  // Gateway 9600: a port at 2400 gives 9600 >= 4 * 2400, Silent; a port at 4800 gives Garbled. The
  // same rate with a different odd-ness also lands here as Garbled.
  return high >= kSilentRatio * low ? LineMatch::Silent : LineMatch::Garbled;
}

std::string Garble(std::string_view reply, const LineSettings& gateway, const LineSettings& seen) {
  if (reply.empty() || gateway.baud <= 0 || seen.baud <= 0) return {};
  // Rounded to nearest: a 10-byte reply sent at 9600 and read at 19200 gives (192000 + 4800) /
  // 9600 = 20 bytes.
  const long long scaled =
      (static_cast<long long>(reply.size()) * seen.baud + gateway.baud / 2) / gateway.baud;
  const std::size_t length = static_cast<std::size_t>(std::max(1LL, scaled));
  std::string garbled(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    // The source index is i * size / length: 10 bytes into 5 takes bytes 0, 2, 4, 6, 8, and 10
    // into 20 takes each byte twice.
    const auto byte = static_cast<unsigned char>(reply[i * reply.size() / length]);
    // The fixed pattern and the low four bits of the position are mixed in, then the top bit is
    // set, so no output byte is printable ASCII.
    garbled[i] = static_cast<char>((byte ^ 0x35U ^ (i & 0x0FU)) | 0x80U);
  }
  return garbled;
}

std::optional<int> BaudIndexOf(int baud) {
  const auto& rates = gw::kRs485BaudRates;
  const auto it = std::find(rates.begin(), rates.end(), baud);
  if (it == rates.end()) return std::nullopt;
  return static_cast<int>(it - rates.begin());
}

std::string BaudRateList() {
  return Listed(gw::kRs485BaudRates, [](int rate) { return std::to_string(rate); });
}

std::string ParityWord(int index) {
  std::string word(gw::kParityNames.at(static_cast<std::size_t>(index)));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

std::string ParityNameList() {
  std::vector<int> indices(gw::kParityNames.size());
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int>(i);
  return Listed(indices, ParityWord);
}

// Unlike ParityIndex, this lookup ignores case.
std::optional<int> ParityIndexNamed(std::string_view name) {
  const auto& names = gw::kParityNames;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (SameText(name, names[i])) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace kv::sim
