// The simulated gateway, sent a script of requests on either side at any time. Each step is
//   flags  (1 byte: 0x01 the TCP side, else serial; 0x02 two-byte length; 0x04 add a MODBUS RTU
//           CRC to the bytes; 0x08 add a HART checksum over the bytes after the preambles)
//   time   (4 bytes, ms since the gateway started)
//   length (1 or 2 bytes) and that many bytes.
// Every reply is checked for the kind of frame it is, and after every request the gateway's
// own answers to the link check and the system and channel queries must still decode; a
// request that is no command text must leave those answers as they were.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "checks/byte_reader.h"
#include "checks/exact_copy.h"
#include "checks/fuzz_inputs.h"
#include "checks/sim_invariants.h"
#include "gateway/channel_frames.h"
#include "gateway/system_frames.h"
#include "hart/hart_frames.h"
#include "modbus/crc16.h"
#include "sim/command_language.h"
#include "sim/command_text.h"
#include "sim/gateway.h"

namespace {

using kv::fuzz::Append;
using kv::fuzz::Violations;
using kv::sim::Transport;

constexpr std::uint8_t kTcpSide = 0x01;
constexpr std::uint8_t kLongLength = 0x02;
constexpr std::uint8_t kAddCrc = 0x04;
constexpr std::uint8_t kAddHartChecksum = 0x08;

// The gateway's answers about itself, asked of a copy so that the asking changes nothing.
struct SelfReport {
  std::string linkCheck;
  std::string system;
  std::vector<std::string> channels;
  std::vector<int> instrumentTypes;
  bool operator==(const SelfReport&) const = default;
};

SelfReport Ask(const kv::sim::Gateway& gateway, double seconds) {
  kv::sim::Gateway copy = gateway;
  SelfReport report;
  report.linkCheck = copy.Handle(kv::gw::LinkCheckFrame(), Transport::Serial, seconds).value_or("");
  report.system = copy.Handle(kv::gw::SystemQueryFrame(), Transport::Serial, seconds).value_or("");
  for (int c = 0; c < kv::sim::kChannelCount; ++c) {
    report.channels.push_back(
        copy.Handle(kv::gw::ChannelQueryFrame(c), Transport::Tcp, seconds).value_or(""));
    report.instrumentTypes.push_back(
        gateway.State().channels[static_cast<std::size_t>(c)].instrumentType);
  }
  return report;
}

Violations CheckReport(const SelfReport& report) {
  Violations v;
  Append(v, kv::fuzz::CheckLinkCheckReply(report.linkCheck));
  Append(v, kv::fuzz::CheckSystemQueryReply(report.system));
  for (std::size_t c = 0; c < report.channels.size(); ++c) {
    // The window's type list may show anything before the reply; the reply's own type decides.
    Append(v, kv::fuzz::CheckChannelQueryReply(report.channels[c], -1));
    Append(v, kv::fuzz::CheckChannelQueryReply(report.channels[c], report.instrumentTypes[c]));
  }
  return v;
}

bool PlainText(std::string_view bytes) {
  for (char c : bytes)
    if (!((c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n' || c == '\t')) return false;
  return true;
}

std::string Request(std::uint8_t flags, std::string_view bytes) {
  std::string request(bytes);
  if (flags & kAddCrc) {
    const kv::modbus::Crc16 crc = kv::modbus::ComputeCrc16(request);
    request += static_cast<char>(crc.hi);
    request += static_cast<char>(crc.lo);
  }
  if (flags & kAddHartChecksum) {
    const std::size_t body = request.find_first_not_of('\xFF');
    request += static_cast<char>(
        kv::hart::Checksum(body == std::string::npos ? "" : request.substr(body)));
  }
  return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::fuzz;
  const std::string_view input = AsText(data, size);
  const ExactCopy script(input);
  ByteReader reader(script.view());

  kv::sim::Gateway gateway;
  SelfReport before = Ask(gateway, 0);
  AbortOn(CheckReport(before), "factory settings", input);
  while (!reader.empty()) {
    const std::uint8_t flags = reader.u8();
    const double seconds = reader.u32() / 1000.0;
    const std::string_view bytes = reader.bytes(flags & kLongLength ? reader.u16() : reader.u8());
    const ExactCopy request(Request(flags, bytes));
    const Transport transport = flags & kTcpSide ? Transport::Tcp : Transport::Serial;
    const bool transparent = gateway.State().system.mode == kv::sim::WorkingMode::Transparent;
    const int slave = gateway.State().system.slaveAddress;
    const bool command = kv::sim::IsCommandText(request.view());

    const kv::sim::Reply reply = gateway.Handle(request.view(), transport, seconds);
    Violations v;
    Expect(
        v,
        reply.has_value() || !(command || (!request.view().empty() && PlainText(request.view()))),
        "no answer to a command or a plain text");
    if (reply) {
      const ExactCopy answer(*reply);
      if (command) {
        Append(v, CheckCommandTextReply(answer.view()));
      } else if (answer.view() == kv::sim::kErrorReply) {
        Expect(v, PlainText(request.view()), "\"ERR\" for a frame that is no text");
      } else if (transparent) {
        Append(v, CheckSimHartReply(request.view(), answer.view()));
      } else if (transport == Transport::Serial) {
        Append(v, CheckSimRtuReply(request.view(), slave, answer.view()));
      } else {
        Append(v, CheckSimTcpReply(request.view(), answer.view()));
      }
    }
    const SelfReport after = Ask(gateway, seconds);
    Append(v, CheckReport(after));
    Expect(v, command || after == before, "a request that is no command changed the settings");
    AbortOn(v, "Gateway::Handle", input);
    before = after;
  }
  return 0;
}
