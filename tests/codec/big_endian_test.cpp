#include "codec/big_endian.h"

#include <gtest/gtest.h>

#include <string>

#include "support/hex_bytes.h"

namespace kv {
namespace {

using test::FromHex;
using test::Hex;

// Bytes with the top bit set catch a char read as signed and sign-extended into the field.
TEST(BigEndian, ReadsAndWritesTheMostSignificantByteFirst) {
  const struct {
    const char* hex;
    std::size_t at;
    std::uint8_t byte;
    std::uint16_t word;
    std::uint32_t dword;
  } cases[] = {
      {"12 34 56 78", 0, 0x12, 0x1234, 0x12345678}, {"00 FF 80 7F 01", 1, 0xFF, 0xFF80, 0xFF807F01},
      {"80 00 00 01", 0, 0x80, 0x8000, 0x80000001}, {"7F 80 01 FE", 0, 0x7F, 0x7F80, 0x7F8001FE},
      {"FF FF FF FF", 0, 0xFF, 0xFFFF, 0xFFFFFFFF}, {"00 00 00 00 00", 1, 0x00, 0x0000, 0x00000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hex << " at " << c.at);
    const std::string bytes = FromHex(c.hex);
    EXPECT_EQ(ByteAt(bytes, c.at), c.byte);
    EXPECT_EQ(Uint16At(bytes, c.at), c.word);
    EXPECT_EQ(Uint32At(bytes, c.at), c.dword);

    std::string out = "x";  // appending keeps what is there
    AppendUint16(out, c.word);
    EXPECT_EQ(Hex(out), Hex("x" + bytes.substr(c.at, 2)));
    out = "x";
    AppendUint32(out, c.dword);
    EXPECT_EQ(Hex(out), Hex("x" + bytes.substr(c.at, 4)));
  }
}

}  // namespace
}  // namespace kv
