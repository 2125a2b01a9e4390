/*
 * Checks the MODBUS reply verdicts, request parsing and register rows against values recomputed
 * straight from the frame bytes. CheckReadReplyVerdicts rebuilds the expected set of findings, the
 * framing text and the fields from the reply and the request, then compares them with the check's
 * problems, its has() answers and its fields. CheckParsedReadRequest states which 8- or 12-byte
 * frames are read requests. CheckRegisterRows uses Bits and ShowsPair to confirm that every
 * word-order text of a register pair reads back as that pair's exact 32 bits, and that the chosen
 * format, value and coefficient follow the channel settings.
 */
#include "checks/modbus_check_invariants.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "codec/hex_display.h"
#include "modbus/crc16.h"

namespace kv::fuzz {

namespace {

using modbus::Finding;

std::uint8_t At(std::string_view bytes, std::size_t i) {
  return static_cast<std::uint8_t>(bytes[i]);
}
std::uint16_t Word(std::string_view bytes, std::size_t i) {
  // Big-endian: the byte at i is the high byte, the byte at i + 1 the low byte.
  return static_cast<std::uint16_t>(At(bytes, i) << 8 | At(bytes, i + 1));
}
std::string Num(std::size_t value) { return std::to_string(value); }

bool CrcRight(std::string_view frame) {
  const modbus::Crc16 crc = modbus::ComputeCrc16(frame.substr(0, frame.size() - 2));
  // The CRC's high byte must come first in the frame, then the low byte.
  return At(frame, frame.size() - 2) == crc.hi && At(frame, frame.size() - 1) == crc.lo;
}

const char* FindingName(Finding f) {
  switch (f) {
    case Finding::CutShort: return "CutShort";
    case Finding::CrcWrong: return "CrcWrong";
    case Finding::TransactionMismatch: return "TransactionMismatch";
    case Finding::ProtocolNotModbus: return "ProtocolNotModbus";
    case Finding::LengthMismatch: return "LengthMismatch";
    case Finding::UnitMismatch: return "UnitMismatch";
    case Finding::FunctionMismatch: return "FunctionMismatch";
    case Finding::ByteCountVsRequest: return "ByteCountVsRequest";
    case Finding::ByteCountVsReceived: return "ByteCountVsReceived";
  }
  return "?";
}

std::string Names(const std::set<Finding>& findings) {
  std::string text;
  // Names come out in enum order because the set is ordered, joined by commas inside braces. An
  // empty set gives "{}".
  for (Finding f : findings) text += std::string(text.empty() ? "" : ",") + FindingName(f);
  return "{" + text + "}";
}

// The 32 bits of a pair as the format orders the two words.
std::uint32_t Bits(std::uint16_t first, std::uint16_t second, modbus::DataFormat format) {
  const bool lowWordFirst = format == modbus::DataFormat::FloatLowWordFirst ||
                            format == modbus::DataFormat::Uint32LowWordFirst;
  // Example with first 0x1234 and second 0x5678: the low-word-first formats give 0x56781234, every
  // other format gives 0x12345678.
  return lowWordFirst ? (std::uint32_t{second} << 16 | first)
                      : (std::uint32_t{first} << 16 | second);
}

bool IsFloat(modbus::DataFormat format) {
  return format == modbus::DataFormat::FloatHighWordFirst ||
         format == modbus::DataFormat::FloatLowWordFirst;
}

// The text of a pair in `format` reads back as the pair's value.
bool ShowsPair(const std::string& text, std::uint32_t bits, modbus::DataFormat format,
               char separator) {
  // Integer formats must show the unsigned 32-bit value in plain decimal.
  if (!IsFloat(format)) return text == std::to_string(bits);
  const float value = std::bit_cast<float>(bits);
  // NaN and infinity have fixed texts, because their bits cannot be recovered by parsing.
  if (std::isnan(value)) return text == "NAN";
  if (std::isinf(value)) return text == (value < 0 ? "-INF" : "INF");
  // With a separator other than '.', any '.' in the text is rejected, so it cannot be mistaken for
  // the separator.
  if (separator != '.' && text.find('.') != std::string::npos) return false;
  std::string plain = text;
  std::replace(plain.begin(), plain.end(), separator, '.');
  // After the separator is replaced by '.', only signs, digits, '.' and 'e' may remain. This
  // rejects, for example, "1,5" when the separator is '.'.
  if (plain.empty() || plain.find_first_not_of("-+0123456789.e") != std::string::npos) return false;
  char* end = nullptr;
  const float back = std::strtof(plain.c_str(), &end);
  // The whole text must parse, and the parsed float must give back the same bits. With ',' as
  // separator, "1,0" becomes "1.0", whose bits 0x3F800000 must equal the pair's bits.
  return end == plain.c_str() + plain.size() && std::bit_cast<std::uint32_t>(back) == bits;
}

}  // namespace

Violations CheckReadReplyVerdicts(const modbus::ReadRequest& request, std::string_view reply,
                                  const modbus::ReadReplyCheck& check) {
  Violations v;
  const bool rtu = request.transport == modbus::Transport::Rtu;
  Expect(v, check.transport == request.transport, "transport not the request's");
  Expect(v, check.start == request.start, "start address not the request's");

  // The listed findings are kept in order, so a duplicate shows up as the set being smaller than
  // the list.
  std::vector<Finding> listed;
  for (const modbus::Problem& p : check.problems) {
    listed.push_back(p.finding);
    Expect(v, !p.words.empty(), std::string("no words for ") + FindingName(p.finding));
  }
  const std::set<Finding> actual(listed.begin(), listed.end());
  Expect(v, actual.size() == listed.size(), "a finding is listed twice");
  Expect(v, check.wellFormed() == listed.empty(), "wellFormed disagrees with the problems");
  // has() is asked about every enum value from 0 through ByteCountVsReceived, and must agree with
  // the listed problems for each.
  for (int f = 0; f <= static_cast<int>(Finding::ByteCountVsReceived); ++f) {
    Expect(v, check.has(static_cast<Finding>(f)) == (actual.count(static_cast<Finding>(f)) > 0),
           std::string("has() disagrees for ") + FindingName(static_cast<Finding>(f)));
  }

  // The shortest replies: RTU needs unit, function, one byte and a 2-byte CRC, which is 5 bytes;
  // TCP needs the 7-byte MBAP header, function and one byte, which is 9 bytes.
  const std::size_t shortest = rtu ? 5 : 9;
  std::set<Finding> expected;
  if (reply.size() < shortest) {
    expected.insert(Finding::CutShort);
    Expect(v, check.framing == "no frame",
           "framing \"" + check.framing + "\" for a cut-short reply");
    Expect(v, !check.exceptionCode && !check.byteCount && check.registers.empty(),
           "fields taken from a reply shorter than the shortest");
  } else {
    std::uint8_t unit = 0;
    std::string_view pdu;
    if (rtu) {
      const bool right = CrcRight(reply);
      if (!right) expected.insert(Finding::CrcWrong);
      Expect(v, check.framing == (right ? "CRC right" : "CRC wrong"),
             "framing \"" + check.framing + "\" with the CRC " + (right ? "right" : "wrong"));
      unit = At(reply, 0);
      // The RTU PDU excludes the unit byte and the two CRC bytes.
      pdu = reply.substr(1, reply.size() - 3);
    } else {
      if (Word(reply, 0) != request.transaction) expected.insert(Finding::TransactionMismatch);
      if (Word(reply, 2) != 0) expected.insert(Finding::ProtocolNotModbus);
      // The MBAP length counts every byte after the first six. An 11-byte reply, for example, must
      // announce 5.
      if (Word(reply, 4) != reply.size() - 6) expected.insert(Finding::LengthMismatch);
      // At this point expected holds only the three header findings, so the framing text depends
      // on those alone and not on the unit or the function.
      const bool consistent = expected.empty();
      Expect(v,
             check.framing == (consistent ? "MBAP header consistent" : "MBAP header inconsistent"),
             "framing \"" + check.framing + "\" for findings " + Names(expected));
      unit = At(reply, 6);
      pdu = reply.substr(7);
    }
    if (unit != request.unit) expected.insert(Finding::UnitMismatch);
    const std::uint8_t function = At(pdu, 0);
    if ((function & 0x7F) != 3) expected.insert(Finding::FunctionMismatch);
    // An exception reply is any function byte with the top bit set. Its code is the next byte, and
    // no byte count or registers may be taken from it.
    if (function & 0x80) {
      // An RTU exception reply must be exactly unit, function, code and CRC. For TCP the MBAP
      // length check above covers the length.
      if (rtu && reply.size() != 5) expected.insert(Finding::LengthMismatch);
      Expect(v, check.exceptionCode == At(pdu, 1),
             "exception code is not the byte after the function");
      Expect(v, !check.byteCount && check.registers.empty(),
             "registers taken from an exception reply");
    } else {
      // The data is everything after the byte count. For RTU the CRC was already removed, so the
      // count is checked against the bytes that actually arrived.
      const std::string_view data = pdu.substr(2);
      const std::uint8_t count = At(pdu, 1);
      if (count != 2u * request.quantity) expected.insert(Finding::ByteCountVsRequest);
      if (count != data.size()) expected.insert(Finding::ByteCountVsReceived);
      Expect(v, !check.exceptionCode, "exception code on a normal reply");
      Expect(v, check.byteCount == count, "byte count is not the byte after the function");
      // Registers come only from whole word pairs of the data: 5 data bytes give 2 registers, and
      // the odd byte is dropped.
      Expect(v, check.registers.size() == data.size() / 2,
             Num(check.registers.size()) + " registers from " + Num(data.size()) + " data bytes");
      // Only the first mismatching register is reported.
      for (std::size_t i = 0; i < check.registers.size() && 2 * i + 1 < data.size(); ++i) {
        if (check.registers[i] != Word(data, 2 * i)) {
          v.push_back("register " + Num(i) + " is not data word " + Num(i));
          break;
        }
      }
    }
  }
  Expect(v, actual == expected, "findings " + Names(actual) + ", expected " + Names(expected));
  return v;
}

Violations CheckParsedReadRequest(std::string_view frame,
                                  const std::optional<modbus::ReadRequest>& parsed) {
  Violations v;
  std::optional<modbus::ReadRequest> expected;
  // An RTU read is 8 bytes: unit, function 3, start, quantity and a CRC that must be right. Its
  // transaction is set to 1 but never compared.
  if (frame.size() == 8 && At(frame, 1) == 3 && CrcRight(frame)) {
    expected = modbus::ReadRequest{modbus::Transport::Rtu, At(frame, 0), Word(frame, 2),
                                   Word(frame, 4), 1};
  } else if (frame.size() == 12 && Word(frame, 2) == 0 && Word(frame, 4) == 6 &&
             At(frame, 7) == 3) {
    expected = modbus::ReadRequest{modbus::Transport::Tcp, At(frame, 6), Word(frame, 8),
                                   Word(frame, 10), Word(frame, 0)};
  }
  Expect(v, parsed.has_value() == expected.has_value(),
         parsed ? "a frame that is no read request was parsed as one"
                : "a read request was not parsed");
  if (parsed && expected) {
    Expect(v,
           parsed->transport == expected->transport && parsed->unit == expected->unit &&
               parsed->start == expected->start && parsed->quantity == expected->quantity,
           "parsed fields are not the frame's");
    Expect(v,
           expected->transport == modbus::Transport::Rtu ||
               parsed->transaction == expected->transaction,
           "parsed transaction id is not the frame's");
  }
  return v;
}

Violations CheckRegisterRows(std::uint16_t start, const std::vector<std::uint16_t>& registers,
                             const modbus::ChannelSettings& settings, char decimalSeparator,
                             const std::vector<modbus::RegisterRow>& rows) {
  Violations v;
  // Rows are indexed in step with the registers, so a count mismatch ends the check before any row
  // is examined.
  if (rows.size() != registers.size()) {
    v.push_back(Num(rows.size()) + " rows for " + Num(registers.size()) + " registers");
    return v;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const modbus::RegisterRow& row = rows[i];
    const std::size_t address = start + i;
    const std::string at = "row " + Num(i) + ": ";
    // Rows are numbered 40001 plus the register address: start 100 and row 2 give 40103.
    Expect(v, row.number == static_cast<int>(40001 + address),
           at + "number " + std::to_string(row.number));
    Expect(v, row.raw == registers[i], at + "raw word is not the register");
    Expect(v, row.rawHex == ByteToHex(registers[i] >> 8) + ByteToHex(registers[i] & 0xFF),
           at + "raw hex \"" + row.rawHex + "\"");
    // A pair starts only at an even address whose next register was delivered. With start 7 and
    // three registers, only address 8 starts one; with start 8 and one register, none does.
    const bool paired = address % 2 == 0 && i + 1 < registers.size();
    Expect(v, row.pair.has_value() == paired,
           at + (paired ? "pair missing" : "pair without its partner"));
    if (!row.pair || !paired) continue;
    const modbus::PairValues& pair = *row.pair;
    // Addresses cycle through five values every ten registers: address 14 gives 14 % 10 / 2 = 2,
    // and address 20 gives 0.
    const int valueIndex = static_cast<int>(address % 10 / 2);
    Expect(v, pair.valueIndex == valueIndex, at + "value index " + std::to_string(pair.valueIndex));
    // Every word order's text is checked, whatever format the channel has selected.
    for (std::size_t k = 0; k < modbus::kDataFormats.size(); ++k) {
      const modbus::DataFormat format = modbus::kDataFormats[k];
      Expect(v,
             ShowsPair(pair.orders[k], Bits(registers[i], registers[i + 1], format), format,
                       decimalSeparator),
             at + "\"" + pair.orders[k] + "\" is not the pair in order " + Num(k));
    }
    const modbus::ValueSetting& setting = settings[static_cast<std::size_t>(valueIndex)];
    Expect(v, pair.coefficient == setting.coefficient.value_or(""),
           at + "coefficient not as typed");
    if (!setting.format) {
      Expect(v, pair.formatName.empty() && pair.value.empty() && pair.unscaled.empty(),
             at + "a value shown without a format");
      continue;
    }
    // The shown value must be the order text at the index equal to the selected format's enum
    // value.
    const auto k = static_cast<std::size_t>(*setting.format);
    Expect(v, pair.formatName == modbus::DataFormatName(*setting.format), at + "format name");
    Expect(v, pair.value == pair.orders[k],
           at + "value \"" + pair.value + "\" is not its format's order");
    if (!setting.coefficient) {
      // Without a coefficient, the unscaled text must equal the shown value.
      Expect(v, pair.unscaled == pair.value, at + "the current is shown scaled");
    } else {
      const auto coefficient = modbus::ParseCoefficient(*setting.coefficient);
      // With a coefficient, the unscaled text is empty exactly when the coefficient fails to parse
      // or parses as zero.
      Expect(v, pair.unscaled.empty() == !(coefficient && *coefficient != 0),
             at + "unscaled value \"" + pair.unscaled + "\" for coefficient \"" +
                 *setting.coefficient + "\"");
    }
  }
  return v;
}

}  // namespace kv::fuzz
