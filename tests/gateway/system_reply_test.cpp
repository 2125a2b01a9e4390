/*
 * Checks DecodeSystemReply, which turns a gateway's text reply into a SystemReply. A reply is
 * valid only when the two adjacent letters QX appear somewhere in it. Each record (BA1:, MD:,
 * ADR:, JTM:) is found by its key anywhere in the text. BA1: gives two single-digit indexes, baud
 * then parity, MD: gives one digit, and ADR: and JTM: keep three characters as text. Records are
 * converted in that fixed order, and the first non-digit where a digit is due becomes the failure,
 * leaving every later field empty. A table of whole replies and a sweep over every prefix of one
 * full reply drive the decoder.
 */
#include "gateway/system_reply.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "reply_test_support.h"

namespace kv::gw {
namespace {

using test::AsText;

// Compares field by field so a failing case names the field that differs; the failure is compared
// through its AsText form rather than as a ConversionFailure object.
void ExpectReply(const SystemReply& actual, const SystemReply& expected) {
  EXPECT_EQ(actual.valid, expected.valid);
  EXPECT_EQ(actual.baudIndex, expected.baudIndex);
  EXPECT_EQ(actual.parityIndex, expected.parityIndex);
  EXPECT_EQ(actual.workingMode, expected.workingMode);
  EXPECT_EQ(actual.slaveAddress, expected.slaveAddress);
  EXPECT_EQ(actual.pollingInterval, expected.pollingInterval);
  EXPECT_EQ(AsText(actual.failure), AsText(expected.failure));
}

// Short alias so the case table can mark an absent field in one word.
constexpr std::nullopt_t kNo = std::nullopt;

// A reply with the marker; fields in decode order, then the failure text.
SystemReply Valid(std::optional<int> baud, std::optional<int> parity, std::optional<int> mode,
                  std::optional<std::string> address, std::optional<std::string> interval,
                  std::optional<std::string> failure = kNo) {
  // Valid sets the marker flag; a failure text, when given, becomes a ConversionFailure holding
  // it, otherwise failure stays empty as in a default SystemReply.
  SystemReply r;
  r.valid = true;
  r.baudIndex = baud;
  r.parityIndex = parity;
  r.workingMode = mode;
  r.slaveAddress = address;
  r.pollingInterval = interval;
  if (failure) r.failure = ConversionFailure{*failure};
  return r;
}

// What each full reply here decodes to: BA1:40 gives baud index 4 and parity index 0, MD:1 gives
// mode 1, and ADR and JTM keep their three characters.
const SystemReply kAllRecords = Valid(4, 0, 1, "012", "050");

TEST(DecodeSystemReply, FillsWhatTheReplyHolds) {
  // The cases show that record order and separators do not matter, that QX must be adjacent but
  // may sit anywhere, that only the first copy of a record is read, and that a digit past the
  // index lists is kept (BA1:90 gives 9 and 0). They also show that conversion stops in decode
  // order, not text order: in "JTM:050 ADR:012 MD:- BA1:40" BA1 still converts, MD fails on "-",
  // and ADR and JTM stay empty.
  const struct {
    const char* name;
    std::string reply;
    SystemReply expected;
  } cases[] = {
      {"RS485 record", "QX BA1:31", Valid(3, 1, kNo, kNo, kNo)},
      {"records in table order", "QX BA1:40 MD:1 ADR:012 JTM:050", kAllRecords},
      {"records in reverse order", "QXJTM:050ADR:012MD:1BA1:40", kAllRecords},
      {"marker after the records", "BA1:40,MD:1,ADR:012,JTM:050\r\nQX", kAllRecords},
      {"no marker", "BA1:40 MD:1 ADR:012 JTM:050", SystemReply{}},
      {"marker split", "Q X BA1:40", SystemReply{}},
      {"empty reply", "", SystemReply{}},
      {"marker only", "QX", Valid(kNo, kNo, kNo, kNo, kNo)},
      {"first occurrence", "QX BA1:31 BA1:52", Valid(3, 1, kNo, kNo, kNo)},
      {"index past the list stays raw", "QX BA1:90", Valid(9, 0, kNo, kNo, kNo)},
      {"letter before MD:", "QXMD:1", Valid(kNo, kNo, 1, kNo, kNo)},
      {"text fields as they stand", "QX ADR:1A2 JTM: -0", Valid(kNo, kNo, kNo, "1A2", " -0")},
      {"leading zeros kept", "QX ADR:007", Valid(kNo, kNo, kNo, "007", kNo)},
      {"baud digit fails", "QX BA1:x0 MD:1 ADR:012 JTM:050", Valid(kNo, kNo, kNo, kNo, kNo, "x")},
      {"parity digit fails after the baud", "QX BA1:3x MD:1 ADR:012 JTM:050",
       Valid(3, kNo, kNo, kNo, kNo, "x")},
      {"blank is no digit", "QX MD: 1 ADR:012", Valid(kNo, kNo, kNo, kNo, kNo, " ")},
      {"sign is no digit", "QX BA1:31 MD:+1 ADR:012", Valid(3, 1, kNo, kNo, kNo, "+")},
      {"failure in a later record keeps the earlier ones", "QX JTM:050 ADR:012 MD:- BA1:40",
       Valid(4, 0, kNo, kNo, kNo, "-")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectReply(DecodeSystemReply(c.reply), c.expected);
  }
}

// Every prefix of a full reply: a field whose characters all lie in the prefix is decoded as in
// the full reply, any other field is missing, and nothing past the prefix is read.
TEST(DecodeSystemReply, ReplyCutAtEveryLength) {
  const std::string full = "QX BA1:40 MD:1 ADR:012 JTM:050";
  struct Field {
    const char* key;
    std::size_t offset, width;
    std::function<std::optional<std::string>(const SystemReply&)> get;
  };
  // Offsets count from the start of each key; both BA1: entries find the same key and pick its
  // first or second digit.
  const std::vector<Field> fields = {
      {"BA1:", 4, 1, [](const SystemReply& r) { return AsText(r.baudIndex); }},
      {"BA1:", 5, 1, [](const SystemReply& r) { return AsText(r.parityIndex); }},
      {"MD:", 3, 1, [](const SystemReply& r) { return AsText(r.workingMode); }},
      {"ADR:", 4, 3, [](const SystemReply& r) { return AsText(r.slaveAddress); }},
      {"JTM:", 4, 3, [](const SystemReply& r) { return AsText(r.pollingInterval); }},
  };
  const SystemReply whole = DecodeSystemReply(full);
  ExpectReply(whole, kAllRecords);

  for (std::size_t length = 0; length <= full.size(); ++length) {
    SCOPED_TRACE("prefix length " + std::to_string(length));
    // The decoder is given a view of a separate copy of the prefix, not a substring of full.
    const test::ExactCopy prefix(std::string_view(full).substr(0, length));
    const SystemReply cut = DecodeSystemReply(prefix.view());
    // Validity only needs the two marker characters, so every prefix from length 2 is valid.
    EXPECT_EQ(cut.valid, length >= 2);
    // A cut never produces a failure: a record cut short is missing, not misread.
    EXPECT_FALSE(cut.failure.has_value());
    for (const Field& f : fields) {
      // Worked positions in full: BA1: starts at 3, so the baud digit at 7 counts from length 8
      // and the parity digit from 9; MD: at 10 gives 14; ADR: at 15 gives 22; JTM: at 23 needs all
      // 30 characters.
      const bool inside = full.find(f.key) + f.offset + f.width <= length;
      EXPECT_EQ(f.get(cut), inside ? f.get(whole) : std::nullopt) << f.key << " +" << f.offset;
    }
  }
}

}  // namespace
}  // namespace kv::gw
