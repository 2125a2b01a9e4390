// Rules that the commissioning page's MODBUS reply check keeps, whatever arrived: each verdict
// holds exactly when its condition does ("CRC right" only with the right CRC), and every register
// is a whole data word that arrived, never a byte of the CRC or beyond the end. The register
// rows number, pair and show the words they were given.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "checks/violations.h"
#include "modbus/register_values.h"
#include "modbus/reply_check.h"

namespace kv::fuzz {

Violations CheckReadReplyVerdicts(const modbus::ReadRequest& request, std::string_view reply,
                                  const modbus::ReadReplyCheck& check);

// `frame` parsed as a request: only an 8-byte RTU read with the right CRC or a 12-byte TCP read
// with protocol 0 and length 6 is one, and its fields are the frame's.
Violations CheckParsedReadRequest(std::string_view frame,
                                  const std::optional<modbus::ReadRequest>& parsed);

Violations CheckRegisterRows(std::uint16_t start, const std::vector<std::uint16_t>& registers,
                             const modbus::ChannelSettings& settings, char decimalSeparator,
                             const std::vector<modbus::RegisterRow>& rows);

}  // namespace kv::fuzz
