// The MODBUS slave of MODBUS mode, asked with the window's own read requests.
#include "sim/modbus_slave.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "gateway/channel_frames.h"
#include "gateway/system_frames.h"
#include "modbus/crc16.h"
#include "modbus/read_request.h"
#include "sim/gateway.h"
#include "sim/process_values.h"
#include "sim/registers.h"
#include "sim_test_support.h"

namespace kv::sim {
namespace {

using test::Ask;
using test::At;
using test::Bytes;
using test::Hex;
using test::kMoment;

// Every gateway in these tests answers at this slave address, so requests to kSlave + 1 or to 0
// are addressed somewhere else.
constexpr int kSlave = 17;

// Returns a gateway in working mode 1 with slave address kSlave. Without mode 1 the slave stays
// silent, as SilentInTransparentMode checks.
Gateway ModbusGateway() {
  Gateway gateway;
  EXPECT_EQ(Ask(gateway, gw::WorkingModeFrame(1)), "OK");
  EXPECT_EQ(Ask(gateway, gw::SlaveAddressFrame(kSlave)), "OK");
  return gateway;
}

// Appends the CRC high byte, then the low byte. RtuRegisters rebuilds a reply's CRC this way and
// compares the two.
std::string WithCrc(const std::string& frame) {
  const modbus::Crc16 crc = modbus::ComputeCrc16(frame);
  return frame + static_cast<char>(crc.hi) + static_cast<char>(crc.lo);
}

// Builds the MBAP header: the transaction high and low bytes, protocol id 0, then the length. The
// length's high byte is always 0 and its low byte is the PDU size plus one for the unit byte, so a
// five-byte read PDU gives length 6.
std::string Mbap(int transaction, int unit, const std::string& pdu) {
  return Bytes({transaction >> 8, transaction & 0xFF, 0, 0, 0, static_cast<int>(pdu.size() + 1),
                unit}) +
         pdu;
}

// Start and quantity go big-endian after the function code: ReadPdu(20, 10) carries 00 14 00 0A.
std::string ReadPdu(int start, int quantity) {
  return Bytes({kReadHoldingRegisters, start >> 8, start & 0xFF, quantity >> 8, quantity & 0xFF});
}

// The register words of an RTU reply to a read, after its CRC and header were checked.
std::vector<std::uint16_t> RtuRegisters(const std::string& reply, int quantity) {
  // The reply holds the slave, the function, the byte count, two bytes per register and two CRC
  // bytes, so 10 registers make 25 bytes.
  const std::size_t size = 5 + 2 * static_cast<std::size_t>(quantity);
  EXPECT_EQ(reply.size(), size) << Hex(reply);
  // On a size mismatch it returns an empty vector, so the indexing below never reads past the
  // reply; callers assert the word count.
  if (reply.size() != size) return {};
  EXPECT_EQ(At(reply, 0), kSlave);
  EXPECT_EQ(At(reply, 1), kReadHoldingRegisters);
  EXPECT_EQ(At(reply, 2), 2 * quantity);
  // The CRC is recomputed over all but the last two bytes and must reproduce the whole reply.
  EXPECT_EQ(Hex(WithCrc(reply.substr(0, size - 2))), Hex(reply)) << "CRC";
  std::vector<std::uint16_t> words;
  // Each register is big-endian: bytes 12 34 give 0x1234.
  for (int i = 0; i < quantity; ++i)
    words.push_back(static_cast<std::uint16_t>(At(reply, 3 + 2 * i) << 8 | At(reply, 4 + 2 * i)));
  return words;
}

TEST(SimModbusSlave, RtuReadCarriesSlaveAndValidCrc) {
  Gateway gateway = ModbusGateway();
  const std::string reply = Ask(gateway, modbus::RtuReadRequest(kSlave, 0, 10));
  EXPECT_EQ(RtuRegisters(reply, 10).size(), 10u);
}

TEST(SimModbusSlave, TcpReadEchoesTransactionAndUnit) {
  Gateway gateway = ModbusGateway();
  // This RTU reply is the reference each TCP reply's PDU is compared with.
  const std::string rtu = Ask(gateway, modbus::RtuReadRequest(kSlave, 20, 10));
  struct Case {
    std::string request;
    int transaction, unit;
  };
  // The cases cover the library's own TCP request, a transaction id that needs both bytes, and a
  // unit of 0xFF. In every case the reply must echo the id and the unit as sent.
  const Case cases[] = {
      {modbus::TcpReadRequest(kSlave, 20, 10), 1, kSlave},
      {Mbap(0xBEEF, kSlave, ReadPdu(20, 10)), 0xBEEF, kSlave},
      {Mbap(7, 0xFF, ReadPdu(20, 10)), 7, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Hex(c.request));
    const std::string reply = Ask(gateway, c.request, Transport::Tcp);
    // Seven MBAP bytes, the function code and the byte count make 9 bytes, and 10 registers add
    // 20.
    ASSERT_EQ(reply.size(), 9u + 20u) << Hex(reply);
    // Length 23 is the unit byte, the function code, the byte count and 20 data bytes.
    EXPECT_EQ(Hex(reply.substr(0, 7)),
              Hex(Bytes({c.transaction >> 8, c.transaction & 0xFF, 0, 0, 0, 23, c.unit})));
    // The same PDU as over RTU at the same moment.
    EXPECT_EQ(Hex(reply.substr(7)), Hex(rtu.substr(1, rtu.size() - 3)));
  }
}

// The value a register pair holds in a data format, decoded independently of the slave.
double DecodePair(std::uint16_t first, std::uint16_t second, int format) {
  // Formats 1 and 3 put the low word first, and formats 0 and 1 are floats. With format 3, the
  // words 0x0001 and 0x0002 become bits 0x00020001, which is 131073.
  const bool lowWordFirst = format == 1 || format == 3;
  const std::uint32_t bits =
      lowWordFirst ? (std::uint32_t{second} << 16 | first) : (std::uint32_t{first} << 16 | second);
  return format <= 1 ? static_cast<double>(std::bit_cast<float>(bits)) : static_cast<double>(bits);
}

TEST(SimModbusSlave, RegistersHoldEachValueInItsChannelsFormatScaled) {
  struct Case {
    int channel;
    std::array<int, 5> formats;
    std::array<std::string, 4> coefficients;
  };
  // Channel 3 mixes all four formats. In channel 7, the "-1" coefficient can push a product below
  // zero under format 3, which exercises the Uint32 clamp.
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0}, {"1.000", "1.000", "1.000", "1.000"}},
      {3, {1, 1, 2, 3, 0}, {"2.5", "10", "100", "0.5"}},
      {7, {0, 2, 3, 1, 2}, {"1000", "-1", "0.001", "3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    Gateway gateway = ModbusGateway();
    const auto& f = c.formats;
    ASSERT_EQ(Ask(gateway, gw::DataFormatsFrame(c.channel, {f[0], f[1], f[2], f[3], f[4]})), "OK");
    ASSERT_EQ(Ask(gateway, gw::CoefficientsFrame(c.channel, c.coefficients)), "OK");
    // Each channel owns 10 registers (five values, two words each), so channel 3 starts at
    // register 30.
    const auto words =
        RtuRegisters(Ask(gateway, modbus::RtuReadRequest(kSlave, 10 * c.channel, 10)), 10);
    ASSERT_EQ(words.size(), 10u);
    const ProcessValues values = ChannelProcessValues(c.channel, kMoment);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      const double expected =
          i == 0 ? values.loopCurrent : values.variables[i - 1] * std::stod(c.coefficients[i - 1]);
      const double actual = DecodePair(words[2 * i], words[2 * i + 1], c.formats[i]);
      // Floats are compared at float precision. Uint32 values are rounded and clamped at zero:
      // 12.6 gives 13 and -3 gives 0.
      if (c.formats[i] <= 1) {
        EXPECT_EQ(actual, static_cast<float>(expected));
      } else {
        EXPECT_EQ(actual, expected <= 0 ? 0.0 : std::round(expected));
      }
    }
  }
}

TEST(SimModbusSlave, ChannelsFollowEachOtherAndADisabledChannelReadsZero) {
  Gateway gateway = ModbusGateway();
  // Only channel 4 is disabled; the other channels keep their factory settings.
  ASSERT_EQ(Ask(gateway, gw::BasicSettingsFrame({.channel = 4,
                                                 .enable = 0,
                                                 .readMode = 1,
                                                 .instrumentType = 1,
                                                 .preamble = 1,
                                                 .bufferClearTime = 10})),
            "OK");
  const auto all =
      RtuRegisters(Ask(gateway, modbus::RtuReadRequest(kSlave, 0, kRegisterCount)), kRegisterCount);
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kRegisterCount));
  for (int channel = 0; channel < kChannelCount; ++channel) {
    SCOPED_TRACE(channel);
    const auto one =
        RtuRegisters(Ask(gateway, modbus::RtuReadRequest(kSlave, 10 * channel, 10)), 10);
    ASSERT_EQ(one.size(), 10u);
    // A read of one channel must match the same slice of the full 80-register read.
    EXPECT_TRUE(std::equal(one.begin(), one.end(), all.begin() + 10 * channel));
    const bool allZero =
        std::all_of(one.begin(), one.end(), [](std::uint16_t w) { return w == 0; });
    EXPECT_EQ(allZero, channel == 4);
  }
}

TEST(SimModbusSlave, ExceptionReplies) {
  struct Case {
    const char* name;
    std::string pdu;
    std::uint8_t function, code;
  };
  // Start 75 plus 10 registers ends past register 80, and start 80 is past the end. Quantities of
  // 0 and 126 are out of range. The short read drops the quantity's low byte.
  const Case cases[] = {
      {"write single register", Bytes({0x06, 0x00, 0x00, 0x00, 0x01}), 0x86, kIllegalFunction},
      {"read input registers", Bytes({0x04, 0x00, 0x00, 0x00, 0x01}), 0x84, kIllegalFunction},
      {"past the last register", ReadPdu(75, 10), 0x83, kIllegalDataAddress},
      {"start past the end", ReadPdu(80, 1), 0x83, kIllegalDataAddress},
      {"no registers", ReadPdu(0, 0), 0x83, kIllegalDataValue},
      {"too many registers", ReadPdu(0, 126), 0x83, kIllegalDataValue},
      {"short read", ReadPdu(0, 1).substr(0, 4), 0x83, kIllegalDataValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gateway gateway = ModbusGateway();
    // An exception reply carries the request's function code with its high bit set (0x03 becomes
    // 0x83), followed by the exception code.
    const std::string expectedPdu = Bytes({c.function, c.code});
    EXPECT_EQ(Hex(Ask(gateway, WithCrc(Bytes({kSlave}) + c.pdu))),
              Hex(WithCrc(Bytes({kSlave}) + expectedPdu)));
    // Over TCP, the same exception PDU comes back under the request's transaction 9 and unit.
    EXPECT_EQ(Hex(Ask(gateway, Mbap(9, kSlave, c.pdu), Transport::Tcp)),
              Hex(Mbap(9, kSlave, expectedPdu)));
  }
}

TEST(SimModbusSlave, SilentForFramesNotMeantForIt) {
  // Flipping the lowest bit of the last CRC byte leaves the frame otherwise intact.
  std::string badCrc = modbus::RtuReadRequest(kSlave, 0, 10);
  badCrc.back() = static_cast<char>(badCrc.back() ^ 0x01);
  std::string badProtocol = modbus::TcpReadRequest(kSlave, 0, 10);
  // Byte 3 is the low byte of the MBAP protocol id, so the id becomes 1.
  badProtocol[3] = 1;
  struct Case {
    const char* name;
    std::string request;
    Transport transport;
  };
  const Case cases[] = {
      {"bad CRC", badCrc, Transport::Serial},
      {"another slave", modbus::RtuReadRequest(kSlave + 1, 0, 10), Transport::Serial},
      {"broadcast", modbus::RtuReadRequest(0, 0, 10), Transport::Serial},
      {"MODBUS TCP on the serial side", modbus::TcpReadRequest(kSlave, 0, 10), Transport::Serial},
      {"RTU on the network side", modbus::RtuReadRequest(kSlave, 0, 10), Transport::Tcp},
      {"another unit", modbus::TcpReadRequest(kSlave + 1, 0, 10), Transport::Tcp},
      {"not MODBUS protocol", badProtocol, Transport::Tcp},
      {"length past the end", modbus::TcpReadRequest(kSlave, 0, 10).substr(0, 11), Transport::Tcp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Gateway gateway = ModbusGateway();
    // An empty optional means no reply at all, not even an exception reply.
    EXPECT_FALSE(gateway.Handle(c.request, c.transport, kMoment).has_value());
  }
}

TEST(SimModbusSlave, SilentInTransparentMode) {
  Gateway gateway;
  // The gateway's own slave address is used, so the silence comes from transparent mode and not
  // from a wrong address.
  const int slave = gateway.State().system.slaveAddress;
  EXPECT_FALSE(
      gateway.Handle(modbus::RtuReadRequest(slave, 0, 10), Transport::Serial, kMoment).has_value());
  EXPECT_FALSE(
      gateway.Handle(modbus::TcpReadRequest(slave, 0, 10), Transport::Tcp, kMoment).has_value());
}

}  // namespace
}  // namespace kv::sim
