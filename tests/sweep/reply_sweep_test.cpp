// Every known reply through every reply decoder: whole, cut at every length, split in two at
// every point, and with its byte count set to zero, to the largest value and past what arrived.
// Each input sits in a heap block of its exact size, so the sanitizer build reports any read
// past what arrived; every result must keep the decoders' rules and agree with the whole reply.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "checks/exact_copy.h"
#include "checks/gateway_invariants.h"
#include "checks/hart_invariants.h"
#include "decoded_fields.h"
#include "gateway/channel_reply.h"
#include "gateway/reply_key.h"
#include "gateway/system_reply.h"
#include "hart/hart_reply.h"
#include "seed_replies.h"

namespace kv::sweep {

// Seeds show as their file names in the test list and in failures.
void PrintTo(const SeedReply& seed, std::ostream* os) { *os << seed.name; }

namespace {

using fuzz::Violations;

constexpr int kInstrumentCount = 14;

struct Decoder {
  std::string name;
  std::function<DecodedFields(std::string_view)> fields;
  std::function<Violations(std::string_view)> check;
  // Where the first byte lies that the decode looks at: a tail starting there or earlier
  // decodes exactly like the whole reply.
  std::function<std::size_t(std::string_view)> firstUsed;
  std::uint8_t hartDelimiter = 0;  // the HART reply it decodes; 0 for the gateway replies
};

std::size_t FirstKey(std::string_view reply, std::initializer_list<std::string_view> keys) {
  std::size_t first = reply.size();
  for (std::string_view key : keys) {
    if (const auto p = gw::FindReplyKey(reply, key)) first = std::min(first, *p);
  }
  return first;
}

const std::vector<Decoder>& Decoders() {
  static const std::vector<Decoder> decoders = [] {
    std::vector<Decoder> d;
    d.push_back(
        {"system reply", [](std::string_view r) { return FieldsOf(gw::DecodeSystemReply(r)); },
         [](std::string_view r) { return fuzz::CheckSystemReply(r, gw::DecodeSystemReply(r)); },
         [](std::string_view r) {
           return FirstKey(r, {"QX", "BA1:", "MD:", "ADR:", "JTM:"});
         }});
    for (int current : {-1, 0, 5}) {
      d.push_back(
          {"channel reply (current type " + std::to_string(current) + ")",
           [current](std::string_view r) { return FieldsOf(gw::DecodeChannelReply(r, current)); },
           [current](std::string_view r) {
             return fuzz::CheckChannelReply(r, current, kInstrumentCount,
                                            gw::DecodeChannelReply(r, current));
           },
           [](std::string_view r) {
             return FirstKey(
                 r, {"QQ", "HART?:", "DFO?:", "XISH?:", "ZDY?:", "MD:", "CAMD?1:", "CAMD?2:"});
           }});
    }
    d.push_back({"identity reply",
                 [](std::string_view r) { return FieldsOf(hart::DecodeIdentityReply(r)); },
                 [](std::string_view r) {
                   return fuzz::CheckIdentityReply(r, hart::DecodeIdentityReply(r));
                 },
                 [](std::string_view r) {
                   return hart::FindHartMarker(r, hart::kShortReplyDelimiter).value_or(r.size());
                 },
                 hart::kShortReplyDelimiter});
    d.push_back({"dynamic variables reply",
                 [](std::string_view r) { return FieldsOf(hart::DecodeDynamicVariablesReply(r)); },
                 [](std::string_view r) {
                   return fuzz::CheckDynamicVariablesReply(
                       r, hart::DecodeDynamicVariablesReply(r, '.'),
                       hart::DecodeDynamicVariablesReply(r, ','));
                 },
                 [](std::string_view r) {
                   return hart::FindHartMarker(r, hart::kLongReplyDelimiter).value_or(r.size());
                 },
                 hart::kLongReplyDelimiter});
    return d;
  }();
  return decoders;
}

// Where a byte count sits in a HART reply, counted from the marker: after the one-byte
// address of the command-0 reply, after the five-byte address of the command-3 reply.
struct HartCount {
  std::uint8_t delimiter;
  std::size_t offset;
};
constexpr HartCount kHartCounts[] = {{hart::kShortReplyDelimiter, 4},
                                     {hart::kLongReplyDelimiter, 8}};

class ReplySweep : public ::testing::TestWithParam<SeedReply> {
 protected:
  static constexpr int kMaxReports = 20;  // enough to see a pattern without drowning it

  // Every decoder on a copy of exactly these bytes, every rule checked; the fields per decoder.
  std::vector<DecodedFields> DecodeAll(std::string_view bytes, const std::string& what) {
    const fuzz::ExactCopy copy(bytes);
    std::vector<DecodedFields> all;
    for (const Decoder& decoder : Decoders()) {
      Report(decoder.check(copy.view()), decoder, what, bytes);
      all.push_back(decoder.fields(copy.view()));
    }
    return all;
  }

  void Report(const Violations& violations, const Decoder& decoder, const std::string& what,
              std::string_view bytes) {
    if (violations.empty() || reports_ >= kMaxReports) return;
    ++reports_;
    std::string lines;
    for (const std::string& v : violations) lines += "\n  " + v;
    ADD_FAILURE() << decoder.name << " on " << what << " [" << fuzz::HexDump(bytes)
                  << "]:" << lines;
  }

  void SweepCutsAndSplits(const std::string& reply, const std::vector<DecodedFields>& whole) {
    for (std::size_t s = 0; s <= reply.size(); ++s) {
      const std::string head = reply.substr(0, s);
      const std::string tail = reply.substr(s);
      const std::string headName = "the first " + std::to_string(s) + " bytes";
      const std::string tailName = "the bytes from " + std::to_string(s) + " on";
      const auto headFields = DecodeAll(head, headName);
      const auto tailFields = DecodeAll(tail, tailName);
      for (std::size_t i = 0; i < Decoders().size(); ++i) {
        const Decoder& decoder = Decoders()[i];
        Report(CheckPartAgrees(headFields[i], whole[i]), decoder, headName + " against the whole",
               head);
        if (s <= decoder.firstUsed(reply)) {
          Report(CheckSame(tailFields[i], whole[i]), decoder, tailName + " against the whole",
                 tail);
        }
      }
    }
  }

  // HART byte count: zero, 255, and one more than the bytes that follow it.
  void SweepHartCounts(const std::string& reply, const std::vector<DecodedFields>& whole) {
    for (const HartCount& count : kHartCounts) {
      const auto k = hart::FindHartMarker(reply, count.delimiter);
      if (!k || *k + count.offset >= reply.size()) continue;
      const std::size_t at = *k + count.offset;
      for (std::size_t value :
           {std::size_t{0}, std::size_t{255}, std::min<std::size_t>(255, reply.size() - at)}) {
        std::string changed = reply;
        changed[at] = static_cast<char>(value);
        const std::string what =
            "byte count at " + std::to_string(at) + " set to " + std::to_string(value);
        const auto fields = DecodeAll(changed, what);
        for (std::size_t i = 0; i < Decoders().size(); ++i) {
          // The other decoders may read the changed byte; the rules above cover them.
          if (Decoders()[i].hartDelimiter != count.delimiter) continue;
          Report(CheckPartAgrees(fields[i], whole[i]), Decoders()[i], what + " against the reply",
                 changed);
        }
      }
    }
  }

  // Command byte count n of the channel reply: 00, 99, and enough that 3n - 1 runs past the end.
  void SweepCommandCounts(const std::string& reply) {
    for (std::string_view key : {"CAMD?1:", "CAMD?2:"}) {
      const auto p = gw::FindReplyKey(reply, key);
      if (!p || *p + 10 >= reply.size()) continue;
      const std::size_t arrived = reply.size() > *p + 12 ? reply.size() - (*p + 12) : 0;
      for (std::size_t n :
           {std::size_t{0}, std::size_t{99}, std::min<std::size_t>(99, (arrived + 1) / 3 + 1)}) {
        std::string changed = reply;
        changed[*p + 9] = static_cast<char>('0' + n / 10);
        changed[*p + 10] = static_cast<char>('0' + n % 10);
        DecodeAll(changed, std::string(key) + " count set to " + std::to_string(n));
      }
    }
  }

  int reports_ = 0;
};

TEST_P(ReplySweep, KeepsEveryRuleWholeCutSplitAndMiscounted) {
  const std::string& reply = GetParam().reply;
  const auto whole = DecodeAll(reply, "the whole reply");
  SweepCutsAndSplits(reply, whole);
  SweepHartCounts(reply, whole);
  SweepCommandCounts(reply);
}

std::string TestName(const ::testing::TestParamInfo<SeedReply>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReplySweep, ::testing::ValuesIn(LoadAllSeedReplies()), TestName);

TEST(SeedReplies, EveryReplyCorpusHasSeeds) {
  for (const std::string& harness : ReplyHarnesses()) {
    EXPECT_FALSE(LoadSeedReplies(harness).empty())
        << "no seed-* files in " << KV_CORPUS_DIR << "/" << harness;
  }
}

}  // namespace
}  // namespace kv::sweep
