/*
 * Drives the universal command decoder and the HART frame builders with arbitrary reply data and
 * records each broken rule as a violation. CheckUniversalDecode decodes the data whole, with both
 * decimal separators, and then at every shorter length; CheckCut compares each cut against the
 * whole. CheckUniversalFrames builds a request and a reply around the data for a fixed identity,
 * reads the reply back through hart::CheckHartReply, and compares that decode and the panel fields
 * with a direct table decode. CheckHartTextFields round-trips the same bytes through packed ASCII
 * and through Latin-1/UTF-8.
 */
#include "checks/hart_universal_invariants.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "checks/exact_copy.h"
#include "hart/frame_words.h"
#include "hart/hart_frames.h"
#include "hart/latin1_text.h"
#include "hart/packed_ascii.h"
#include "hart/reply_check.h"
#include "hart/reply_frames.h"
#include "hart/universal_commands.h"

namespace kv::fuzz {
namespace {

std::string Num(std::size_t value) { return std::to_string(value); }

bool SameField(const hart::UniversalField& a, const hart::UniversalField& b) {
  // Two fields match only when name, value and unit all match.
  return a.name == b.name && a.value == b.value && a.unit == b.unit;
}

// Command 9 reads its layout from the data's length, and command 48 shows as much of its last
// field as arrived: there the last field of a cut may differ from the whole's.
bool LastFieldFollowsLength(int command) { return command == 9 || command == 48; }

void CheckNames(Violations& v, const hart::UniversalReply& reply) {
  // A single set collects both the decoded names and the missing names, so a name appearing in
  // both lists is reported just as a repeated name is.
  std::set<std::string> names;
  for (const auto& f : reply.fields)
    Expect(v, names.insert(f.name).second, "field \"" + f.name + "\" named twice");
  for (const auto& m : reply.missing)
    Expect(v, names.insert(m).second, "\"" + m + "\" both decoded and missing, or missing twice");
}

void CheckCut(Violations& v, int command, std::size_t length, const hart::UniversalReply& whole,
              const hart::UniversalReply& cut) {
  const std::string at = " (data cut after " + Num(length) + " bytes)";
  // For commands 9 and 48 a cut may end in a field the whole lacks, so the cut may hold one field
  // more than the whole.
  const std::size_t lastMayDiffer = LastFieldFollowsLength(command) ? 1 : 0;
  Expect(v, cut.fields.size() <= whole.fields.size() + lastMayDiffer,
         "more fields than the whole" + at);
  const std::size_t compared = std::min(cut.fields.size(), whole.fields.size());
  for (std::size_t i = 0; i < compared; ++i) {
    // For those two commands the cut's last field is left uncompared, because its content follows
    // the cut length.
    if (i + 1 == cut.fields.size() && LastFieldFollowsLength(command)) break;
    Expect(v, SameField(cut.fields[i], whole.fields[i]),
           "field " + Num(i) + " \"" + cut.fields[i].name + "\" differs from the whole's" + at);
  }
}

}  // namespace

Violations CheckUniversalDecode(int command, std::string_view data) {
  Violations v;
  const auto point = hart::DecodeUniversalReply(command, data, '.');
  const bool row = hart::FindUniversalCommand(command) != nullptr;
  // The decoder must return a result exactly for the commands that have a row in the table; for
  // any other command nothing is checked further.
  Expect(v, point.has_value() == row, "a decode exactly for the commands of the table");
  if (!point) return v;
  Expect(v, point->command == command, "the decode names another command");
  Expect(v, point->extraBytes <= data.size(), "more data not decoded than arrived");
  CheckNames(v, *point);

  const auto comma = hart::DecodeUniversalReply(command, data, ',');
  // The ',' decode must match the '.' decode in field count, names, units, missing list and
  // undecoded byte count. Only the values may differ.
  bool sameNames = comma && comma->fields.size() == point->fields.size() &&
                   comma->missing == point->missing && comma->extraBytes == point->extraBytes;
  for (std::size_t i = 0; sameNames && i < point->fields.size(); ++i)
    sameNames = comma->fields[i].name == point->fields[i].name &&
                comma->fields[i].unit == point->fields[i].unit;
  Expect(v, sameNames, "the fields depend on the decimal separator");

  // Lengths run from 0 to size - 1; the whole data was already decoded above. Each cut lives in
  // its own ExactCopy buffer of exactly that length.
  for (std::size_t length = 0; length < data.size(); ++length) {
    const ExactCopy part(data.substr(0, length));
    const auto cut = hart::DecodeUniversalReply(command, part.view(), '.');
    if (!cut) {
      v.push_back("no decode of the data cut after " + Num(length) + " bytes");
      break;
    }
    CheckCut(v, command, length, *point, *cut);
    // The loop stops at the first recorded violation. If the checks above already recorded one,
    // only length 0 is tried.
    if (!v.empty()) break;
  }
  return v;
}

Violations CheckUniversalFrames(int command, std::string_view data) {
  Violations v;
  // Each built frame uses this fixed identity, so only the command and the data vary.
  const hart::HartIdentity identity{0x26, 0x06, 5, {0x01, 0x02, 0x03}};
  const auto number = static_cast<std::uint8_t>(command);

  const std::string request = hart::LongCommandFrame(6, true, identity, number, data);
  Expect(v, hart::DescribeFrame(request) == "HART command " + Num(number),
         "the request does not read as its command");
  // The request is 7 bytes, then 8 bytes, then the data capped at kMaxByteCount, then 1 byte, with
  // the data starting at offset 15. Four data bytes, for example, give a 20-byte request.
  const std::size_t sent = std::min<std::size_t>(data.size(), hart::kMaxByteCount);
  Expect(v, request.size() == 7 + 8 + sent + 1 && request.substr(15, sent) == data.substr(0, sent),
         "the request does not carry the data");
  // The checksum over everything from offset 7, the final checksum byte included, must come out to
  // zero.
  Expect(v, hart::Checksum(request.substr(7)) == 0, "the request's checksum is not right");
  if (const hart::UniversalCommand* row = hart::FindUniversalCommand(command)) {
    const auto checked = hart::UniversalRequestFrame(6, true, identity, *row, data);
    // The table's builder must refuse exactly the data that RequestDataFits rejects. When it does
    // build, its frame must equal the plain long frame.
    Expect(v, checked.has_value() == hart::RequestDataFits(*row, data),
           "a request refused or built against its rule");
    Expect(v, !checked || *checked == request, "the table's request is not the long frame");
  }

  const std::string reply = hart::LongReplyFrame(
      hart::kDefaultReplyPreambles, hart::LongAddressOf(true, identity), number, 0x00, 0x00, data);
  const ExactCopy rx(reply);
  const hart::HartReplyCheck check = hart::CheckHartReply(rx.view(), command);
  Expect(v,
         check.found && !check.countShort && check.checksum == hart::ChecksumVerdict::Right &&
             check.command == number && check.responseCode == 0 && check.deviceStatus == 0 &&
             check.notes.empty(),
         "a built reply does not check as whole and right: " + check.byteCountWords);
  // The reply carries two status bytes, both zero, inside its byte count. So at most kMaxByteCount
  // - 2 data bytes can arrive, and the direct decode gets the same prefix.
  const std::string_view announced = data.substr(0, hart::kMaxByteCount - 2);
  const auto direct = hart::DecodeUniversalReply(command, announced, '.');
  Expect(v, check.universal.has_value() == direct.has_value(),
         "the check decodes the data where the table does not, or not where it does");
  if (!direct || !check.universal) return v;
  bool same = check.universal->fields.size() == direct->fields.size() &&
              check.universal->missing == direct->missing;
  for (std::size_t i = 0; same && i < direct->fields.size(); ++i)
    same = SameField(check.universal->fields[i], direct->fields[i]);
  Expect(v, same, "the check's decode differs from the table's on the same data");
  // For commands 0 and 3 the panel fields are not compared with the table's fields.
  if (command == 0 || command == 3) return v;
  // The panel's fields: the table's, each with its unit after the value.
  Expect(v, check.fields.size() >= direct->fields.size(), "the panel lacks decoded fields");
  for (std::size_t i = 0; i < std::min(check.fields.size(), direct->fields.size()); ++i) {
    const hart::UniversalField& f = direct->fields[i];
    // A panel value is the table value followed by a space and the unit, or the bare value when
    // the unit is empty.
    Expect(v,
           check.fields[i].name == f.name &&
               check.fields[i].value == (f.unit.empty() ? f.value : f.value + " " + f.unit),
           "panel field " + Num(i) + " is not the table's \"" + f.name + "\"");
  }
  return v;
}

Violations CheckHartTextFields(std::string_view bytes) {
  Violations v;
  // Only whole 3-byte groups are unpacked: 7 bytes leave 6, which give 8 characters.
  const std::string_view groups = bytes.substr(0, bytes.size() / 3 * 3);
  const std::string text = hart::UnpackAscii(groups);
  Expect(v, text.size() == groups.size() / 3 * 4, "not four characters for every 3 bytes");
  Expect(v, hart::PackAscii(text, groups.size()) == groups,
         "packed ASCII unpacked and packed again changed");

  // Packing the raw bytes as text must also round down to whole groups, for example 7 characters
  // to 6 bytes.
  const std::string packed = hart::PackAscii(bytes, bytes.size());
  Expect(v, packed.size() == groups.size(), "packed text not rounded to whole groups");
  const std::string back = hart::UnpackAscii(packed);
  // Every unpacked character must lie in 0x20..0x5F, the 64-character packed set. That set must
  // pass through ToPackedAsciiSet unchanged.
  Expect(v, std::all_of(back.begin(), back.end(), [](char c) { return c >= 0x20 && c <= 0x5F; }),
         "packed text holds a character outside the 64");
  Expect(v, hart::ToPackedAsciiSet(back) == back, "the 64 characters are not kept as they are");

  // Any bytes widened to UTF-8 and narrowed back must return unchanged. Narrowing arbitrary bytes
  // as if they were UTF-8 must still give exactly bytes.size() characters.
  Expect(v, hart::Utf8ToLatin1(hart::Latin1ToUtf8(bytes), bytes.size()) == bytes,
         "Latin-1 through UTF-8 and back changed");
  const std::string latin1 = hart::Utf8ToLatin1(bytes, bytes.size());
  Expect(v, latin1.size() == bytes.size(), "Latin-1 field not of its size");
  return v;
}

}  // namespace kv::fuzz
