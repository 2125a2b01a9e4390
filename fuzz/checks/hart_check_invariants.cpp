/*
 * Checks a HART reply check against facts recomputed from the received bytes. Frame finds the
 * first 0xFF followed by a 0x06 or 0x86 delimiter and derives where the command and the byte count
 * lie. Every verdict is then held against the bytes at those places: count, shortness, XOR
 * checksum, status bytes and universal decode. CheckHartFieldsBounded compares the results of a
 * whole, a cut and a comma decode.
 */
#include "checks/hart_check_invariants.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "hart/universal_commands.h"

namespace kv::fuzz {

namespace {

std::uint8_t At(std::string_view bytes, std::size_t i) {
  return static_cast<std::uint8_t>(bytes[i]);
}
std::string Num(std::size_t value) { return std::to_string(value); }

struct Layout {
  std::size_t delimiterAt = 0;
  bool longFrame = false;
  std::size_t commandAt = 0;
  std::size_t countAt = 0;
};

std::optional<Layout> Frame(std::string_view rx) {
  for (std::size_t i = 0; i + 1 < rx.size(); ++i) {
    if (At(rx, i) == 0xFF && (At(rx, i + 1) == 0x06 || At(rx, i + 1) == 0x86)) {
      Layout l;
      l.delimiterAt = i + 1;
      l.longFrame = At(rx, i + 1) == 0x86;
      // The command follows the delimiter after 5 bytes in a long frame and 1 in a short one: FF
      // FF 06 matches at i = 1, giving delimiter 2, command 4, count 5.
      l.commandAt = l.delimiterAt + (l.longFrame ? 6 : 2);
      l.countAt = l.commandAt + 1;
      return l;
    }
  }
  return std::nullopt;
}

bool HasNote(const hart::HartReplyCheck& check, std::string_view words) {
  return std::any_of(check.notes.begin(), check.notes.end(), [&](const std::string& note) {
    return note.find(words) != std::string::npos;
  });
}

bool NothingDecoded(const hart::HartReplyCheck& check) {
  return !check.byteCount && !check.responseCode && !check.deviceStatus &&
         check.statusWords.empty() && check.fields.empty() &&
         check.checksum == hart::ChecksumVerdict::NotReceived;
}

}  // namespace

std::size_t HartFieldBytes(std::string_view rx) {
  const auto frame = Frame(rx);
  // Without a frame or a byte count, the whole input counts.
  if (!frame || frame->countAt >= rx.size()) return rx.size();
  const std::size_t after = rx.size() - frame->countAt - 1;
  // E.g. with the count byte at 5 announcing 4 bytes, a 20-byte reply gives 10, and an 8-byte one
  // gives 5 + 1 + 2 = 8.
  return frame->countAt + 1 + std::min<std::size_t>(At(rx, frame->countAt), after);
}

Violations CheckHartReplyVerdicts(std::string_view rx, int expectedCommand,
                                  const hart::HartReplyCheck& check) {
  Violations v;
  const auto frame = Frame(rx);
  Expect(v, check.found == frame.has_value(),
         "found does not tell whether a preamble and reply delimiter arrived");
  if (!frame) {
    Expect(v, !check.notes.empty(), "no note for a reply without a frame");
    Expect(v, !check.command && NothingDecoded(check), "fields decoded without a frame");
    return v;
  }
  Expect(v, check.delimiterAt == frame->delimiterAt,
         "delimiter at " + Num(check.delimiterAt) + ", expected " + Num(frame->delimiterAt));
  Expect(v, check.longFrame == frame->longFrame, "long frame verdict wrong");

  // With the byte count not arrived, only the command may be decoded, and only if its byte
  // arrived.
  if (frame->countAt >= rx.size()) {
    Expect(v, check.countShort, "a frame cut before its byte count is not called short");
    const bool commandArrived = frame->commandAt < rx.size();
    Expect(v,
           check.command.has_value() == commandArrived &&
               (!commandArrived || check.command == At(rx, frame->commandAt)),
           "command of a frame cut before its byte count");
    Expect(v, NothingDecoded(check), "fields decoded from a frame cut before its byte count");
    return v;
  }

  const std::uint8_t command = At(rx, frame->commandAt);
  const std::size_t count = At(rx, frame->countAt);
  const std::size_t after = rx.size() - frame->countAt - 1;
  Expect(v, check.command == command, "command is not the byte at its place");
  Expect(v, check.byteCount == count, "byte count is not the byte at its place");
  Expect(v, check.bytesAfterCount == after,
         "bytes after the count: " + Num(check.bytesAfterCount) + ", " + Num(after) + " arrived");
  // A complete reply holds the announced data bytes plus the checksum byte, so count 4 needs 5
  // bytes after the count.
  Expect(v, check.countShort == (after < count + 1),
         "count short verdict wrong: " + check.byteCountWords);
  // The note containing "was sent" must appear exactly when the command differs from the expected
  // one.
  Expect(v, HasNote(check, "was sent") == (command != expectedCommand), "other-command note wrong");

  const std::size_t checksumAt = frame->countAt + 1 + count;
  if (checksumAt < rx.size()) {
    std::uint8_t sum = 0;
    // The checksum XORs every byte from the delimiter through the last announced data byte; the
    // leading 0xFF bytes are left out.
    for (std::size_t i = frame->delimiterAt; i < checksumAt; ++i) sum ^= At(rx, i);
    const bool right = sum == At(rx, checksumAt);
    Expect(v,
           check.checksum == (right ? hart::ChecksumVerdict::Right : hart::ChecksumVerdict::Wrong),
           std::string("checksum verdict wrong: it is ") + (right ? "right" : "wrong"));
    Expect(v, check.checksumComputed == sum && check.checksumReceived == At(rx, checksumAt),
           "checksum bytes are not the computed and the received one");
  } else {
    Expect(v, check.checksum == hart::ChecksumVerdict::NotReceived,
           "a checksum verdict without the checksum");
  }

  // Status bytes may come only from announced bytes that arrived: with count 1, device status
  // stays absent even if more bytes follow.
  const std::size_t usable = std::min(count, after);
  const auto status = [&](std::size_t i) {
    return usable > i ? std::optional<std::uint8_t>(At(rx, frame->countAt + 1 + i)) : std::nullopt;
  };
  Expect(v, check.responseCode == status(0), "response code is not the first announced byte");
  Expect(v, check.deviceStatus == status(1), "device status is not the second announced byte");
  // One status text per set bit of the device status: 0x41 needs 2, and a missing device status
  // needs none.
  Expect(v,
         check.statusWords.size() == static_cast<std::size_t>(std::popcount(status(1).value_or(0))),
         "not one status text per bit set");
  // The universal table's commands (command 3 among them) are decoded once their status bytes
  // arrived, except after a communication error, whose reply carries none of their data.
  const bool tableCommand = hart::FindUniversalCommand(command) != nullptr;
  // The top bit of the response code marks the communication error; command 3 is decoded even when
  // it is set, any other table command only when it is clear.
  const bool communicationError = status(0).value_or(0) & 0x80;
  Expect(v,
         check.universal.has_value() ==
             (tableCommand && usable >= 2 && (command == 3 || !communicationError)),
         "universal decode present where it should not be, or missing");
  // Command 0's identity, command 3's variables; another command of the table shows its
  // decoded fields, then at most "Not in the reply" and "Data not decoded"; any other none.
  std::size_t most = 0;
  // E.g. a table command whose universal decode has 3 fields may show up to 5.
  if (command == 0)
    most = 6;
  else if (command == 3)
    most = 5;
  else if (check.universal)
    most = check.universal->fields.size() + 2;
  Expect(v, check.fields.size() <= most,
         Num(check.fields.size()) + " fields for command " + Num(command));
  return v;
}

Violations CheckHartFieldsBounded(const hart::HartReplyCheck& whole,
                                  const hart::HartReplyCheck& cut,
                                  const hart::HartReplyCheck& comma) {
  Violations v;
  // The fields of the whole and the cut decode must agree in name and value, in order.
  bool same = whole.fields.size() == cut.fields.size();
  for (std::size_t i = 0; same && i < whole.fields.size(); ++i)
    same =
        whole.fields[i].name == cut.fields[i].name && whole.fields[i].value == cut.fields[i].value;
  Expect(v, same, "a field depends on bytes past the announced and received ones");
  Expect(v, whole.responseCode == cut.responseCode && whole.deviceStatus == cut.deviceStatus,
         "a status byte depends on bytes past the announced and received ones");
  // For the ',' decode only the names are compared; values are not.
  bool sameNames = whole.fields.size() == comma.fields.size();
  for (std::size_t i = 0; sameNames && i < whole.fields.size(); ++i)
    sameNames = whole.fields[i].name == comma.fields[i].name;
  Expect(v, sameNames, "the fields depend on the decimal separator");
  return v;
}

}  // namespace kv::fuzz
