/*
 * Formats raw request and reply bytes for the verbose trace. Each line shows the bytes in hex,
 * plus their quoted text when every byte is printable ASCII. stdout is flushed after each line so
 * the trace keeps pace with the traffic.
 */
#include "sim/traffic_log.h"

#include <algorithm>
#include <cstdio>

#include "codec/hex_display.h"

namespace kv::sim {

std::string DescribeBytes(std::string_view bytes) {
  std::string text = BytesToHexText(bytes);
  if (!text.empty()) text.pop_back();  // the blank after the last byte
  // Empty input is never shown as text. A single byte outside 0x20..0x7E drops the quoted text for
  // the whole message.
  const bool printable = !bytes.empty() && std::all_of(bytes.begin(), bytes.end(), [](char c) {
    return c >= 0x20 && c <= 0x7E;
  });
  if (printable) text += "  \"" + std::string(bytes) + "\"";
  return text;
}

void LogTraffic(std::string_view peer, std::string_view direction, std::string_view bytes) {
  std::printf("[%.*s] %.*s %s\n", static_cast<int>(peer.size()), peer.data(),
              static_cast<int>(direction.size()), direction.data(), DescribeBytes(bytes).c_str());
  std::fflush(stdout);
}

}  // namespace kv::sim
