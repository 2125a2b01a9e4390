/*
 * Checks how a request's kind decides what is done with received bytes, and how RequestState keeps
 * those bytes. IntakeActionFor maps a kind to three flags. StoreSerialChunk and StoreTcpText fill
 * RxText and RxBytes. ReceiveDisplayText then shows the kept text either as spaced hex or as it
 * came, depending on the kind. Codes with no kind must get the same action as Setting and None.
 */
#include "link/request_state.h"

#include <gtest/gtest.h>

#include <string>

#include "support/request_print.h"

namespace kv {
namespace {

// One parameter: the kind passed in and the flags expected back.
struct IntakeCase {
  RequestKind code;
  IntakeAction action;
};

class IntakeTable : public ::testing::TestWithParam<IntakeCase> {};

TEST_P(IntakeTable, ActionForCode) {
  const auto [code, expected] = GetParam();
  const IntakeAction action = IntakeActionFor(code);
  EXPECT_EQ(action.showHex, expected.showHex);
  EXPECT_EQ(action.startDecoder, expected.startDecoder);
  EXPECT_EQ(action.clearPending, expected.clearPending);
}

// The four flag combinations the table uses, in the order showHex, startDecoder, clearPending.
constexpr IntakeAction kTextDecode{false, true, false};
constexpr IntakeAction kHexDecode{true, true, false};
constexpr IntakeAction kHexKeep{true, false, false};
constexpr IntakeAction kTextClear{false, false, true};

INSTANTIATE_TEST_SUITE_P(Codes, IntakeTable,
                         ::testing::Values(IntakeCase{RequestKind::LinkCheck, kTextDecode},
                                           IntakeCase{RequestKind::SystemQuery, kTextDecode},
                                           IntakeCase{RequestKind::ChannelQuery, kTextDecode},
                                           IntakeCase{RequestKind::HartCommand0, kHexDecode},
                                           IntakeCase{RequestKind::HartCommand3, kHexDecode},
                                           IntakeCase{RequestKind::HartManual, kHexKeep},
                                           IntakeCase{RequestKind::ModbusTest, kHexKeep},
                                           IntakeCase{RequestKind::Setting, kTextClear},
                                           IntakeCase{RequestKind::None, kTextClear},
                                           IntakeCase{static_cast<RequestKind>(101), kTextClear},
                                           IntakeCase{static_cast<RequestKind>(-1), kTextClear}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so -1
                           // becomes "CodeMinus1" rather than "Code-1".
                           const int code = CodeOf(info.param.code);
                           return code < 0 ? "CodeMinus" + std::to_string(-code)
                                           : "Code" + std::to_string(code);
                         });

// The bytes run 0 to 255 and then wrap, so 300 bytes cover every value, including NUL and those
// above 0x7F.
std::string Bytes(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i % 256));
  return s;
}

TEST(RequestState, SerialChunkKeeps255CharactersOfTextAndEveryByte) {
  RequestState state;
  const std::string chunk = Bytes(300);
  // From a 300-byte serial chunk, RxText keeps the first 255 bytes while RxBytes keeps all 300.
  // received() returns the 255-byte text.
  StoreSerialChunk(state, chunk);
  EXPECT_EQ(state.RxText, chunk.substr(0, 255));
  EXPECT_EQ(state.RxBytes, chunk);
  EXPECT_EQ(state.received(), chunk.substr(0, 255));

  // The next, shorter chunk replaces the last one whole.
  StoreSerialChunk(state, std::string("QV:\0x", 5));
  EXPECT_EQ(state.RxText, std::string("QV:\0x", 5));
  EXPECT_EQ(state.RxBytes, std::string("QV:\0x", 5));
}

TEST(RequestState, TcpTextKeepsEverything) {
  RequestState state;
  StoreSerialChunk(state, Bytes(300));
  const std::string text = Bytes(70000);
  // TCP text has no 255 limit: all 70000 bytes reach both fields and replace the earlier serial
  // chunk. An empty text then empties them.
  StoreTcpText(state, text);
  EXPECT_EQ(state.RxText, text);
  EXPECT_EQ(state.RxBytes, text);
  EXPECT_EQ(state.received().size(), text.size());
  StoreTcpText(state, "");
  EXPECT_TRUE(state.RxText.empty());
  EXPECT_TRUE(state.received().empty());
}

TEST(RequestState, ReceiveDisplayIsTextOrHexOfTheKeptCharacters) {
  RequestState state;
  StoreSerialChunk(state, std::string("\x02\x80QV:\xff", 6));
  // Each byte becomes two upper-case hex digits and a space, including after the last byte, so 6
  // bytes give 18 characters.
  EXPECT_EQ(ReceiveDisplayText(state, RequestKind::HartCommand0), "02 80 51 56 3A FF ");
  EXPECT_EQ(ReceiveDisplayText(state, RequestKind::ModbusTest), "02 80 51 56 3A FF ");
  EXPECT_EQ(ReceiveDisplayText(state, RequestKind::LinkCheck), std::string("\x02\x80QV:\xff", 6));
  EXPECT_EQ(ReceiveDisplayText(state, RequestKind::None), std::string("\x02\x80QV:\xff", 6));

  // A long serial chunk shows as hex only as far as the text goes: 255 bytes.
  StoreSerialChunk(state, std::string(300, '\x41'));
  // 300 bytes were stored but RxText holds 255, so the hex runs to 255 * 3 = 765 characters.
  const std::string hex = ReceiveDisplayText(state, RequestKind::HartManual);
  EXPECT_EQ(hex.size(), 255u * 3);
  EXPECT_EQ(hex.substr(0, 6), "41 41 ");
  EXPECT_EQ(ReceiveDisplayText(state, RequestKind::Setting), std::string(255, '\x41'));
}

}  // namespace
}  // namespace kv
