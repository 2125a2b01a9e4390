/*
 * Checks a reply against the read request that produced it. ParseReadRequest recovers the request
 * from the bytes that went out. CheckReadReply runs a Checker that first examines the transport
 * framing (the RTU CRC, or the MBAP transaction, protocol and length fields) and then the shared
 * part: unit, function code, exception code or byte count, and the whole data words. Each
 * discrepancy becomes a Problem, and checking goes on after it, so one reply can carry several.
 * Only a reply shorter than the shortest frame stops before the unit is read.
 */
#include "modbus/reply_check.h"

#include <algorithm>

#include "codec/big_endian.h"
#include "codec/hex_display.h"
#include "modbus/crc16.h"
#include "modbus/modbus_constants.h"

namespace kv::modbus {
namespace {

// The sizes RtuReadRequest and TcpReadRequest build, used by ParseReadRequest to tell the
// transports apart.
constexpr std::size_t kRtuRequestSize = 8;
constexpr std::size_t kTcpRequestSize = 12;
constexpr std::size_t kShortestRtuReply = kRtuReplyOverhead;  // unit, function, one byte, CRC
// These minimums guarantee that unitAndPdu can read two PDU bytes: for RTU the body minus the unit
// byte, for TCP the bytes after the MBAP header.
constexpr std::size_t kShortestTcpReply = kMbapSize + 2;      // MBAP, function, one byte

std::string Num(unsigned value) { return std::to_string(value); }

// An odd trailing byte is dropped, e.g. 5 data bytes give 2 words.
std::vector<std::uint16_t> Words(std::string_view data) {
  std::vector<std::uint16_t> words;
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) words.push_back(Uint16At(data, i));
  return words;
}

class Checker {
 public:
  // The start is copied at once, so even a rejected reply says which address its registers would
  // begin at.
  Checker(const ReadRequest& request, std::string_view reply) : request_(request), reply_(reply) {
    check_.transport = request.transport;
    check_.start = request.start;
  }

  ReadReplyCheck run() {
    if (request_.transport == Transport::Rtu)
      rtu();
    else
      tcp();
    // The check is moved out, so run is meant for a single call per Checker.
    return std::move(check_);
  }

 private:
  void add(Finding finding, std::string words) {
    check_.problems.push_back({finding, std::move(words)});
  }

  void cutShort(std::size_t shortest) {
    add(Finding::CutShort, "cut short: " + Num(static_cast<unsigned>(reply_.size())) +
                               " bytes arrived, the shortest reply has " +
                               Num(static_cast<unsigned>(shortest)));
  }

  void rtu() {
    if (reply_.size() < kShortestRtuReply) {
      check_.framing = "no frame";
      cutShort(kShortestRtuReply);
      return;
    }
    // A serial reply is framed by silence: the chunk is the frame and its last two bytes the CRC.
    const std::string_view body = reply_.substr(0, reply_.size() - 2);
    // A wrong CRC does not end the check; the unit and PDU are still examined, since they may
    // explain the damage.
    const Crc16 crc = ComputeCrc16(body);
    const std::string expected{static_cast<char>(crc.hi), static_cast<char>(crc.lo)};
    const std::string_view received = reply_.substr(reply_.size() - 2);
    if (expected == received) {
      check_.framing = "CRC right";
    } else {
      check_.framing = "CRC wrong";
      add(Finding::CrcWrong, "CRC wrong: computed " + BytesToHexText(expected) + "received " +
                                 BytesToHexText(received).substr(0, 5));
    }
    unitAndPdu(ByteAt(reply_, 0), body.substr(1), kShortestRtuReply);
  }

  void tcp() {
    if (reply_.size() < kShortestTcpReply) {
      check_.framing = "no frame";
      cutShort(kShortestTcpReply);
      return;
    }
    const std::uint16_t transaction = Uint16At(reply_, 0);
    const std::uint16_t protocol = Uint16At(reply_, 2);
    const std::uint16_t length = Uint16At(reply_, 4);
    // These are the bytes after the transaction, protocol and length fields. For a reply with 3
    // registers, 15 bytes arrive, so the length field should say 9.
    const std::size_t following = reply_.size() - 6;
    bool consistent = true;
    if (transaction != request_.transaction) {
      consistent = false;
      add(Finding::TransactionMismatch,
          "transaction id " + Num(transaction) + ", the request had " + Num(request_.transaction));
    }
    if (protocol != 0) {
      consistent = false;
      add(Finding::ProtocolNotModbus, "protocol id " + Num(protocol) + ", MODBUS is 0");
    }
    if (length != following) {
      consistent = false;
      add(Finding::LengthMismatch, "length field says " + Num(length) + " bytes follow, " +
                                       Num(static_cast<unsigned>(following)) + " arrived");
    }
    check_.framing = consistent ? "MBAP header consistent" : "MBAP header inconsistent";
    // The TCP exception size passed here is never compared, because the size check below is for
    // RTU only.
    unitAndPdu(ByteAt(reply_, 6), reply_.substr(kMbapSize), kShortestTcpReply);
  }

  // pdu: function code onwards, without an RTU CRC; it holds at least two bytes.
  void unitAndPdu(std::uint8_t unit, std::string_view pdu, std::size_t exceptionSize) {
    const char* who = request_.transport == Transport::Rtu ? "slave " : "unit ";
    if (unit != request_.unit)
      add(Finding::UnitMismatch, std::string("reply from ") + who + Num(unit) +
                                     ", the request went to " + Num(request_.unit));

    const std::uint8_t function = ByteAt(pdu, 0);
    // Masking bit 7 lets the exception form 0x83 count as function 3.
    if ((function & 0x7F) != kReadHoldingRegisters)
      add(Finding::FunctionMismatch, "function " + Num(function) + ", the request had 3");

    // An exception reply has no byte count or data, so registers stay empty.
    if (function & kExceptionBit) {
      check_.exceptionCode = ByteAt(pdu, 1);
      // The TCP length field already covers the size of a TCP frame.
      if (request_.transport == Transport::Rtu && reply_.size() != exceptionSize)
        add(Finding::LengthMismatch,
            "exception reply of " + Num(static_cast<unsigned>(reply_.size())) + " bytes, it has " +
                Num(static_cast<unsigned>(exceptionSize)));
      return;
    }

    const std::uint8_t count = ByteAt(pdu, 1);
    check_.byteCount = count;
    const std::string_view data = pdu.substr(2);
    // Computed as unsigned, because a quantity above 127 asks for more bytes than a one-byte count
    // can state. For example, quantity 200 asks for 400 bytes, so such a reply always gets this
    // finding.
    const unsigned asked = 2u * request_.quantity;
    if (count != asked)
      add(Finding::ByteCountVsRequest, "byte count " + Num(count) + ", the request asked for " +
                                           Num(request_.quantity) + " registers (" + Num(asked) +
                                           " bytes)");
    // For RTU the data excludes the CRC, since pdu was cut from the body.
    if (count != data.size())
      add(Finding::ByteCountVsReceived,
          "byte count " + Num(count) + ", " + Num(static_cast<unsigned>(data.size())) +
              " data bytes arrived" + (data.size() < count ? " (cut short)" : ""));
    // Taken from the bytes that arrived, not from the stated count, so a short reply yields fewer
    // words.
    check_.registers = Words(data);
  }

  const ReadRequest& request_;
  std::string_view reply_;
  ReadReplyCheck check_;
};

}  // namespace

bool ReadReplyCheck::has(Finding finding) const {
  return std::any_of(problems.begin(), problems.end(),
                     [finding](const Problem& p) { return p.finding == finding; });
}

std::optional<ReadRequest> ParseReadRequest(std::string_view frame) {
  ReadRequest request;
  // Only the function and the CRC over the first six bytes are checked; any slave address is
  // accepted.
  if (frame.size() == kRtuRequestSize) {
    const Crc16 crc = ComputeCrc16(frame.substr(0, 6));
    if (ByteAt(frame, 1) != kReadHoldingRegisters || ByteAt(frame, 6) != crc.hi ||
        ByteAt(frame, 7) != crc.lo)
      return std::nullopt;
    request.transport = Transport::Rtu;
    request.unit = ByteAt(frame, 0);
    request.start = Uint16At(frame, 2);
    request.quantity = Uint16At(frame, 4);
    return request;
  }
  if (frame.size() == kTcpRequestSize) {
    // The transaction id is not checked here; it is kept so the reply can be matched against it.
    if (Uint16At(frame, 2) != 0 || Uint16At(frame, 4) != 6 ||
        ByteAt(frame, 7) != kReadHoldingRegisters)
      return std::nullopt;
    request.transport = Transport::Tcp;
    request.transaction = Uint16At(frame, 0);
    request.unit = ByteAt(frame, 6);
    request.start = Uint16At(frame, 8);
    request.quantity = Uint16At(frame, 10);
    return request;
  }
  return std::nullopt;
}

ReadReplyCheck CheckReadReply(const ReadRequest& request, std::string_view reply) {
  return Checker(request, reply).run();
}

// Codes 7 and 9, and any other code not listed, fall to "unknown exception code".
std::string ExceptionText(std::uint8_t code) {
  const char* words = nullptr;
  switch (code) {
    case 1: words = "illegal function"; break;
    case 2: words = "illegal data address"; break;
    case 3: words = "illegal data value"; break;
    case 4: words = "slave device failure"; break;
    case 5: words = "acknowledge (long operation under way)"; break;
    case 6: words = "slave device busy"; break;
    case 8: words = "memory parity error"; break;
    case 10: words = "gateway path unavailable"; break;
    case 11: words = "gateway target device failed to respond"; break;
    default: words = "unknown exception code"; break;
  }
  return "exception " + Num(code) + ": " + words;
}

}  // namespace kv::modbus
