/*
 * Checks the replies a simulated device or gateway sends against the request that caused them.
 * HART replies must open with their preambles, carry a byte count that matches the bytes after it,
 * a right checksum, the request's command and both status bytes. RTU and TCP replies have their
 * CRC or MBAP header checked, then share CheckPdu for the function and byte-count rules. The text
 * replies to gateway commands must be non-empty printable ASCII. Link, system and channel replies
 * must also decode completely through the gateway decoders.
 */
#include "checks/sim_invariants.h"

#include <cstdint>
#include <optional>
#include <string>

#include "gateway/channel_reply.h"
#include "gateway/system_reply.h"
#include "hart/reply_check.h"
#include "modbus/crc16.h"

namespace kv::fuzz {

namespace {

constexpr std::uint8_t kPreamble = 0xFF;
constexpr std::uint8_t kReadHoldingRegisters = 0x03;
constexpr std::uint8_t kExceptionBit = 0x80;

std::uint8_t At(std::string_view bytes, std::size_t i) {
  return static_cast<std::uint8_t>(bytes[i]);
}
unsigned Word(std::string_view bytes, std::size_t i) {
  return At(bytes, i) << 8 | At(bytes, i + 1);
}
std::string Num(std::size_t value) { return std::to_string(value); }

bool CrcRight(std::string_view frame) {
  // A frame shorter than two bytes has no CRC to check, so it counts as wrong.
  if (frame.size() < 2) return false;
  const modbus::Crc16 crc = modbus::ComputeCrc16(frame.substr(0, frame.size() - 2));
  return At(frame, frame.size() - 2) == crc.hi && At(frame, frame.size() - 1) == crc.lo;
}

// The HART command of a request frame: preambles, delimiter, address (1 or 5 bytes), command.
std::optional<std::uint8_t> HartRequestCommand(std::string_view request) {
  std::size_t d = 0;
  while (d < request.size() && At(request, d) == kPreamble) ++d;
  // A request made only of 0xFF bytes has no delimiter and therefore no command.
  if (d >= request.size()) return std::nullopt;
  // A delimiter with its top bit set is followed by a 5-byte address, otherwise by a 1-byte
  // address. With FF FF 82 then five address bytes, the command is at index 8.
  const std::size_t commandAt = d + ((At(request, d) & 0x80) ? 6 : 2);
  if (commandAt >= request.size()) return std::nullopt;
  return At(request, commandAt);
}

// The PDU of a MODBUS reply (function code onwards) against the request's function code.
void CheckPdu(Violations& v, std::optional<std::uint8_t> requestFunction, std::string_view pdu) {
  // Any PDU needs at least the function byte and one more, so a shorter one is reported and
  // nothing else is checked.
  if (pdu.size() < 2) {
    v.push_back("reply PDU of " + Num(pdu.size()) + " bytes");
    return;
  }
  const std::uint8_t function = At(pdu, 0);
  // An exception reply must be exactly the function and a code from 1 to 3. Its function, top bit
  // removed, must match the request's; a missing request function compares as 0.
  if (function & kExceptionBit) {
    Expect(v, pdu.size() == 2, "exception reply with " + Num(pdu.size()) + " PDU bytes");
    Expect(v, At(pdu, 1) >= 1 && At(pdu, 1) <= 3, "exception code " + Num(At(pdu, 1)));
    // A request function with its top bit set cannot be told from its own exception.
    Expect(v, (function & 0x7F) == (requestFunction.value_or(0) & 0x7F),
           "exception for another function");
    return;
  }
  // A normal reply is accepted only as a read holding registers answer to a request that was
  // itself function 3.
  Expect(v, function == kReadHoldingRegisters && requestFunction == function,
         "function " + Num(function) + " answered as a read");
  const std::size_t count = At(pdu, 1);
  // The byte count must equal the data bytes that follow it, and must be a positive even number,
  // since each register is two bytes.
  Expect(v, count == pdu.size() - 2,
         "byte count " + Num(count) + ", " + Num(pdu.size() - 2) + " data bytes");
  Expect(v, count > 0 && count % 2 == 0,
         "byte count " + Num(count) + " is not a whole number of registers");
}

}  // namespace

Violations CheckCommandTextReply(std::string_view reply) {
  Violations v;
  Expect(v, !reply.empty(), "an empty answer to a command");
  for (char c : reply) {
    // Bytes 0x80 and above fail one test or the other, whether char is signed or unsigned. Only
    // the first offending byte is reported.
    if (c < 0x20 || c > 0x7E) {
      v.push_back("a command answer holds byte " + Num(static_cast<std::uint8_t>(c)));
      break;
    }
  }
  return v;
}

Violations CheckSimHartReply(std::string_view request, std::string_view reply) {
  Violations v;
  const std::optional<std::uint8_t> command = HartRequestCommand(request);
  Expect(v, command.has_value(), "a HART reply to a request without a command byte");
  // A request without a command byte is still checked, against command 0.
  const hart::HartReplyCheck check = hart::CheckHartReply(reply, command.value_or(0));
  if (!check.found) {
    v.push_back("a HART reply without preamble and reply delimiter");
    return v;
  }
  std::size_t preambles = 0;
  while (preambles < reply.size() && At(reply, preambles) == kPreamble) ++preambles;
  // The delimiter must come right after the run of leading 0xFF bytes, and that run must hold at
  // least two.
  Expect(v, check.delimiterAt == preambles && preambles >= 2,
         "the reply does not open with its preambles");
  // Exactly byteCount + 1 bytes must follow the count: the counted bytes and then the checksum
  // byte.
  Expect(v, !check.countShort && check.byteCount && check.bytesAfterCount == *check.byteCount + 1u,
         "byte count against the bytes after it: " + check.byteCountWords);
  Expect(v, check.checksum == hart::ChecksumVerdict::Right, "checksum not right");
  Expect(v, check.command == command, "the reply's command is not the request's");
  Expect(v, check.responseCode.has_value() && check.deviceStatus.has_value(),
         "status bytes missing");
  return v;
}

Violations CheckSimRtuReply(std::string_view request, int slaveAddress, std::string_view reply) {
  Violations v;
  // The simulator should answer only a request of at least four bytes with a right CRC, addressed
  // to its own slave address.
  Expect(v, request.size() >= 4 && CrcRight(request), "an RTU reply to a request with a wrong CRC");
  Expect(v, !request.empty() && At(request, 0) == slaveAddress,
         "an RTU reply to a request for another slave");
  if (reply.size() < 5) {
    v.push_back("an RTU reply of " + Num(reply.size()) + " bytes");
    return v;
  }
  Expect(v, CrcRight(reply), "RTU reply CRC wrong");
  Expect(v, At(reply, 0) == slaveAddress, "RTU reply from slave " + Num(At(reply, 0)));
  // The request's function byte is used only when the request is longer than three bytes.
  const std::optional<std::uint8_t> function =
      request.size() > 3 ? std::optional<std::uint8_t>(At(request, 1)) : std::nullopt;
  // The PDU passed on excludes the slave address and the two CRC bytes.
  CheckPdu(v, function, reply.substr(1, reply.size() - 3));
  return v;
}

Violations CheckSimTcpReply(std::string_view request, std::string_view reply) {
  Violations v;
  // Below these sizes the header fields compared next do not exist, so the check stops.
  if (reply.size() < 9 || request.size() < 7) {
    v.push_back("a TCP reply of " + Num(reply.size()) + " bytes to a request of " +
                Num(request.size()));
    return v;
  }
  // The transaction id is compared as its two raw bytes.
  Expect(v, reply.substr(0, 2) == request.substr(0, 2), "transaction id not echoed");
  Expect(v, Word(reply, 2) == 0, "protocol id " + Num(Word(reply, 2)));
  Expect(v, Word(reply, 4) == reply.size() - 6,
         "MBAP length " + Num(Word(reply, 4)) + ", " + Num(reply.size() - 6) + " bytes follow it");
  Expect(v, At(reply, 6) == At(request, 6), "unit id not echoed");
  // The request's function is used only if byte 7 exists and the request's own MBAP length covers
  // the unit and the function bytes.
  const std::optional<std::uint8_t> function = request.size() > 7 && Word(request, 4) >= 2
                                                   ? std::optional<std::uint8_t>(At(request, 7))
                                                   : std::nullopt;
  CheckPdu(v, function, reply.substr(7));
  return v;
}

Violations CheckLinkCheckReply(std::string_view reply) {
  Violations v;
  // A link check reply must contain "QV:" and must also pass the printable-text rule.
  Expect(v, reply.find("QV:") != std::string_view::npos, "link check reply without \"QV:\"");
  Append(v, CheckCommandTextReply(reply));
  return v;
}

Violations CheckSystemQueryReply(std::string_view reply) {
  Violations v;
  const gw::SystemReply decoded = gw::DecodeSystemReply(reply);
  Expect(v, decoded.valid, "system reply without \"QX\"");
  // The failure text is read only when a failure exists, so a reply that converted fully builds
  // the message from an empty string.
  Expect(v, !decoded.failure,
         "system reply field does not convert: \"" +
             (decoded.failure ? decoded.failure->text : std::string()) + "\"");
  Expect(v,
         decoded.baudIndex && decoded.parityIndex && decoded.workingMode && decoded.slaveAddress &&
             decoded.pollingInterval,
         "system reply field missing");
  Append(v, CheckCommandTextReply(reply));
  return v;
}

Violations CheckChannelQueryReply(std::string_view reply, int currentInstrumentType) {
  Violations v;
  const gw::ChannelReply decoded = gw::DecodeChannelReply(reply, currentInstrumentType);
  Expect(v, decoded.valid, "channel reply without \"QQ\"");
  Expect(v, !decoded.failure,
         "channel reply field does not convert: \"" +
             (decoded.failure ? decoded.failure->text : std::string()) + "\"");
  // Every base field, and every format and coefficient entry, must be present for the reply to
  // count as whole.
  bool whole = decoded.enable && decoded.readMode && decoded.instrumentType && decoded.preamble &&
               decoded.bufferClearTime && decoded.customMeter;
  for (const auto& format : decoded.formats) whole = whole && format.has_value();
  for (const auto& coefficient : decoded.coefficients) whole = whole && coefficient.has_value();
  // Only when the custom meter flag decodes as true are the address bits, working mode, every row
  // and every command also required.
  if (decoded.customMeter.value_or(false)) {
    whole = whole && decoded.addressBits && decoded.workingMode;
    for (const auto& row : decoded.rows)
      whole = whole && row.command && row.startAddress && row.length;
    for (const auto& command : decoded.commands) whole = whole && command.enable && command.text;
  }
  Expect(v, whole, "channel reply field missing");
  Append(v, CheckCommandTextReply(reply));
  return v;
}

}  // namespace kv::fuzz
