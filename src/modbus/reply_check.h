// Checking the reply to a read-holding-registers request: framing (RTU CRC, MBAP header),
// agreement with the request, exception codes, and the register words that actually arrived.
// Nothing in a reply is trusted: every count is compared with what was asked and what arrived.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::modbus {

enum class Transport { Rtu, Tcp };

struct ReadRequest {
  Transport transport = Transport::Rtu;
  std::uint8_t unit = 1;          // slave address (RTU) or unit identifier (TCP)
  std::uint16_t start = 0;        // first register address, 0-based
  std::uint16_t quantity = 0;     // registers asked for
  std::uint16_t transaction = 1;  // TCP only
};

// The request as it went out: an 8-byte RTU frame with a valid CRC, or a 12-byte TCP frame with
// protocol 0 and length 6; function 3 in both. Anything else gives nothing.
std::optional<ReadRequest> ParseReadRequest(std::string_view frame);

enum class Finding {
  CutShort,             // fewer bytes than the shortest reply
  CrcWrong,             // RTU: the last two bytes are not the CRC of the rest
  TransactionMismatch,  // TCP: not the transaction id of the request
  ProtocolNotModbus,    // TCP: protocol id other than 0
  LengthMismatch,       // TCP: length field against the bytes after it; RTU exception: size
  UnitMismatch,         // another slave / unit answered
  FunctionMismatch,     // neither 3 nor its exception 0x83
  ByteCountVsRequest,   // byte count is not twice the quantity asked for
  ByteCountVsReceived,  // byte count against the data bytes that arrived
};

struct Problem {
  Finding finding;
  std::string words;
};

struct ReadReplyCheck {
  Transport transport = Transport::Rtu;
  std::string framing;            // "CRC right", "CRC wrong: ...", "MBAP header consistent", ...
  std::vector<Problem> problems;  // empty: well formed and consistent
  std::optional<std::uint8_t> exceptionCode;  // set for an exception reply
  std::optional<std::uint8_t> byteCount;      // as the reply states it
  std::uint16_t start = 0;                    // address of registers[0]
  std::vector<std::uint16_t> registers;       // every whole data word that arrived

  bool wellFormed() const { return problems.empty(); }
  bool has(Finding finding) const;
};

ReadReplyCheck CheckReadReply(const ReadRequest& request, std::string_view reply);

// "exception 2: illegal data address"; codes 1-6, 8, 10 and 11 have words.
std::string ExceptionText(std::uint8_t code);

}  // namespace kv::modbus
