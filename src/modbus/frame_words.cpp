/*
 * Writes MODBUS read-holding-registers requests as text; DescribeFrame parses any frame and gives
 * text only when it is such a request.
 */
#include "modbus/frame_words.h"

namespace kv::modbus {

std::string DescribeReadRequest(const ReadRequest& request) {
  const bool rtu = request.transport == Transport::Rtu;
  // Zero-based start is shown as a holding-register reference: start 0 gives 40001.
  return std::string(rtu ? "MODBUS RTU read: slave " : "MODBUS TCP read: unit ") +
         std::to_string(request.unit) + ", " + std::to_string(request.quantity) +
         " registers from " + std::to_string(40001 + request.start);
}

std::optional<std::string> DescribeFrame(std::string_view frame) {
  if (const auto request = ParseReadRequest(frame)) return DescribeReadRequest(*request);
  return std::nullopt;
}

}  // namespace kv::modbus
