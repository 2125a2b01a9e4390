// The replies to the writes: the response codes in words, a warning (written, with a remark)
// told from an error (nothing written), and the echoed data read only as far as it arrived.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bytes.h"
#include "hart/reply_check.h"
#include "hart/universal_commands.h"

namespace kv::hart {
namespace {

using test::Bytes;

// These aliases keep the rows of the table below short; each row's kind is compared against the
// ResponseKind returned for its command and code.
constexpr ResponseKind kOk = ResponseKind::Ok;
constexpr ResponseKind kWarning = ResponseKind::Warning;
constexpr ResponseKind kError = ResponseKind::Error;

// Each row is checked through four entry points that must agree: the kind and words from
// UniversalResponse, the words from UniversalResponseText, and IsErrorResponse, which is true for
// the kError rows and false for both kOk and kWarning. The write is therefore counted as done on a
// warning. The same code can mean different things by command: 12 is a range fault for 35 but an
// invalid units code for 44, and for 11 only 40 has words of its own.
TEST(WriteReplies, ResponseCodesInWordsAndWhetherTheWriteWasDone) {
  const struct {
    int command;
    int code;
    ResponseKind kind;
    const char* words;
  } cases[] = {
      {17, 0, kOk, "success"},
      // Every write.
      {17, 7, kError, "in write protect mode"},
      {18, 16, kError, "access restricted"},
      {19, 32, kError, "device is busy"},
      {22, 5, kError, "too few data bytes received"},
      {34, 3, kError, "passed parameter too large"},
      {40, 4, kError, "passed parameter too small"},
      {44, 2, kError, "invalid selection"},
      {22, 64, kError, "command not implemented"},
      {18, 6, kError, "device-specific command error"},
      {35, 33, kError, "delayed response initiated"},
      {17, 35, kError, "delayed response dead"},
      // The commands' own meanings.
      {34, 8, kWarning, "warning: set to the nearest possible value (code 8)"},
      {35, 9, kError, "lower range value too high (code 9)"},
      {35, 10, kError, "lower range value too low (code 10)"},
      {35, 11, kError, "upper range value too high (code 11)"},
      {35, 12, kError,
       "upper range value too low, or on some devices invalid units code (code 12)"},
      {35, 13, kError, "upper and lower range values out of limits (code 13)"},
      {35, 14, kWarning, "warning: span too small, the device's accuracy may suffer (code 14)"},
      {35, 28, kError, "invalid units code (code 28)"},
      {35, 29, kError, "invalid span (code 29)"},
      {44, 12, kError, "invalid units code (code 12)"},
      {44, 28, kError, "invalid units code (code 28)"},
      {40, 11, kError, "in multidrop mode: the current cannot be fixed (code 11)"},
      {38, 9, kError, "configuration change counter mismatch (code 9)"},
      // A code without a meaning of its own here: its number, and a warning by the code.
      {44, 11, kError, "command-specific response code 11"},
      {17, 8, kWarning, "warning: update failure"},
      {18, 24, kWarning, "command-specific response code 24"},
      {19, 27, kWarning, "command-specific response code 27"},
      {22, 31, kWarning, "command-specific response code 31"},
      {34, 28, kError, "command-specific response code 28"},
      {40, 0xC0, kError, "communication error: vertical parity error"},
  };
  // The rows keep command and code as int so that SCOPED_TRACE prints them as numbers; a
  // std::uint8_t streamed into the message would print as a character.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "command " << c.command << ", code " << c.code);
    // Every code in the table fits in a byte, including 0xC0, so the cast only narrows the type
    // the functions take.
    const auto code = static_cast<std::uint8_t>(c.code);
    const ResponseMeaning meaning = UniversalResponse(c.command, code);
    EXPECT_EQ(meaning.kind, c.kind);
    EXPECT_EQ(meaning.words, c.words);
    EXPECT_EQ(UniversalResponseText(c.command, code), c.words);
    // Comparing with c.kind == kError checks both directions: an error row must report an error,
    // and an ok or warning row must not.
    EXPECT_EQ(IsErrorResponse(c.command, code), c.kind == kError);
  }
  // The transparent-mode page keeps its own words for the codes it shows.
  EXPECT_EQ(ResponseCodeText(8), "warning: update failure");
  EXPECT_EQ(ResponseCodeText(33), "command-specific response code 33");
}

// A copy in a block of exactly its size, so that a sanitizer build catches a read past it.
class ExactBytes {
 public:
  // An empty input still gets a one-byte block, but size_ stays 0, so View exposes none of it.
  explicit ExactBytes(std::string_view bytes)
      : size_(bytes.size()), data_(new char[bytes.size() ? bytes.size() : 1]) {
    std::copy(bytes.begin(), bytes.end(), data_.get());
  }
  // The view spans exactly size_ bytes of the block, so a decoder that reads one byte further
  // leaves the allocation.
  std::string_view View() const { return {data_.get(), size_}; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> data_;
};

// Every prefix of each whole echo is decoded, from zero bytes up to its full length. The decoded
// field names followed by the names reported missing must always add up to the command's full
// field list, in order.
TEST(WriteReplies, TheEchoIsReadOnlyAsFarAsItArrived) {
  const struct {
    int command;
    std::string data;  // a whole echo
    std::vector<std::string> names;
  } cases[] = {
      {34, Bytes({0x3F, 0x00, 0x00, 0x00}), {"Damping"}},
      {35,
       Bytes({0x07, 0x42, 0xC8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}),
       {"Range values unit", "Upper range value", "Lower range value"}},
      {38, Bytes({0x00, 0x05}), {"Configuration change counter"}},
      {40, Bytes({0x41, 0x40, 0x00, 0x00}), {"Fixed current"}},
      {44, Bytes({0x07}), {"PV units"}},
      {19, Bytes({0x00, 0x30, 0x39}), {"Final assembly number"}},
      {22, std::string(32, 'A'), {"Long tag"}},
      {17, std::string(24, '\0'), {"Message"}},
      {18, std::string(21, '\0'), {"Tag", "Descriptor", "Date"}},
  };
  for (const auto& c : cases) {
    // The bound uses <= so that both the empty reply and the whole echo are among the lengths
    // tried.
    for (std::size_t length = 0; length <= c.data.size(); ++length) {
      SCOPED_TRACE(testing::Message() << "command " << c.command << ", " << length << " bytes");
      // Each prefix is copied into its own exact-size block, so the decoder cannot read past
      // length bytes into the rest of c.data unnoticed.
      const ExactBytes arrived(std::string_view(c.data).substr(0, length));
      const auto reply = DecodeUniversalReply(c.command, arrived.View());
      // A reply must decode to something at every length, zero bytes included; a short reply is
      // reported through missing and is never refused as a whole.
      ASSERT_TRUE(reply.has_value());
      std::vector<std::string> seen;
      for (const UniversalField& f : reply->fields) seen.push_back(f.name);
      for (const std::string& m : reply->missing) seen.push_back(m);
      // Command 38's counter is HART 7's: a reply without data lacks nothing.
      const bool nothingOwed = c.command == 38 && length == 0;
      // For command 38 with no data, neither fields nor missing may name the counter.
      EXPECT_EQ(seen, nothingOwed ? std::vector<std::string>{} : c.names);
      // Any prefix shorter than the whole echo must leave at least one field missing, with command
      // 38 at zero bytes as the single exception.
      EXPECT_EQ(reply->missing.empty(), length == c.data.size() || nothingOwed);
      // A prefix never carries more than its fields, so no length may report extra bytes.
      EXPECT_EQ(reply->extraBytes, 0u);
    }
  }
  // The two bytes are read high byte first, so 0x01 0x02 gives 0x0102, which is 258.
  const auto counter = DecodeUniversalReply(38, Bytes({0x01, 0x02}));
  EXPECT_EQ(std::get<ConfigurationChangeCounter>(counter->values).counter, 0x0102);
  // The bytes are unit 7, upper 0x42C80000 (100.0f), lower 0xBF800000 (-1.0f), then one trailing
  // 0x55. Upper comes before lower, and the trailing byte is counted in extraBytes rather than
  // refused.
  const auto range =
      DecodeUniversalReply(35, Bytes({0x07, 0x42, 0xC8, 0x00, 0x00, 0xBF, 0x80, 0x00, 0x00, 0x55}));
  // std::get throws if values holds another alternative, so this also checks that command 35
  // decodes to RangeValues.
  const auto& values = std::get<RangeValues>(range->values);
  EXPECT_EQ(values.unitCode, 7);
  EXPECT_EQ(values.upper, 100.0f);
  EXPECT_EQ(values.lower, -1.0f);
  EXPECT_EQ(range->extraBytes, 1u);
}

}  // namespace
}  // namespace kv::hart
