// The MODBUS reply check of the commissioning page on any reply against any request, and the
// register rows it shows. The input:
//   flags       (1 byte: 0x01 TCP, else RTU; 0x02 ',' as the decimal separator)
//   unit (1), start (2), quantity (2), transaction (2)  the request
//   formats     (2 bytes: five base-5 digits, 4 for no selection) current and variables 1-4
//   coefficients (2 bytes: four 3-bit picks from a list of typed texts) variables 1-4
//   the rest: the reply.
// The reply is also parsed as a request frame, and the request frames the tool builds from the
// same fields must parse back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "checks/byte_reader.h"
#include "checks/exact_copy.h"
#include "checks/fuzz_inputs.h"
#include "checks/modbus_check_invariants.h"
#include "modbus/read_request.h"
#include "modbus/register_values.h"
#include "modbus/reply_check.h"

namespace {

// What an operator may leave in a coefficient edit.
constexpr std::array<const char*, 8> kCoefficients = {"1.000", "0", "-2.5", "0.001",
                                                      "12345", "",  "1e5",  "-0.0"};

kv::modbus::ChannelSettings Settings(std::uint16_t formats, std::uint16_t coefficients) {
  kv::modbus::ChannelSettings settings;
  for (std::size_t i = 0; i < settings.size(); ++i) {
    settings[i].format = kv::modbus::DataFormatAt(formats % 5);  // 4: no selection
    formats /= 5;
    if (i > 0) {
      settings[i].coefficient = kCoefficients[coefficients & 7];
      coefficients >>= 3;
    }
  }
  return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::fuzz;
  const std::string_view input = AsText(data, size);
  ByteReader reader(input);
  const std::uint8_t flags = reader.u8();
  kv::modbus::ReadRequest request;
  request.transport = flags & 0x01 ? kv::modbus::Transport::Tcp : kv::modbus::Transport::Rtu;
  request.unit = reader.u8();
  request.start = reader.u16();
  request.quantity = reader.u16();
  request.transaction = reader.u16();
  const char separator = flags & 0x02 ? ',' : '.';
  const std::uint16_t formats = reader.u16();
  const kv::modbus::ChannelSettings settings = Settings(formats, reader.u16());
  const ExactCopy reply(reader.rest());

  const kv::modbus::ReadReplyCheck check = kv::modbus::CheckReadReply(request, reply.view());
  AbortOn(CheckReadReplyVerdicts(request, reply.view(), check), "CheckReadReply", input);
  if (check.exceptionCode) {
    const std::string words = kv::modbus::ExceptionText(*check.exceptionCode);
    const std::string head = "exception " + std::to_string(*check.exceptionCode) + ": ";
    Violations v;
    Expect(v, words.starts_with(head) && words.size() > head.size(),
           "exception words \"" + words + "\"");
    AbortOn(v, "ExceptionText", input);
  }
  AbortOn(CheckRegisterRows(
              check.start, check.registers, settings, separator,
              kv::modbus::RegisterRows(check.start, check.registers, settings, separator)),
          "RegisterRows", input);

  AbortOn(CheckParsedReadRequest(reply.view(), kv::modbus::ParseReadRequest(reply.view())),
          "ParseReadRequest", input);
  for (const std::string& frame :
       {kv::modbus::RtuReadRequest(request.unit, request.start, request.quantity),
        kv::modbus::TcpReadRequest(request.unit, request.start, request.quantity)}) {
    const ExactCopy built(frame);
    const auto parsed = kv::modbus::ParseReadRequest(built.view());
    AbortOn(CheckParsedReadRequest(built.view(), parsed), "ParseReadRequest", input);
    Violations v;
    Expect(v, parsed.has_value(), "a request the tool builds does not parse");
    AbortOn(v, "ParseReadRequest", input);
  }
  return 0;
}
