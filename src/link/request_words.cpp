/*
 * Turns an outgoing frame into words for the traffic log. Fixed gateway commands are matched by
 * exact text or prefix, and set commands by keyword. Then comes a MODBUS read request as the
 * modbus parser accepts it, then a HART frame read from its preamble and delimiter. Anything else
 * is "unrecognised frame".
 */
#include "link/request_words.h"

#include "modbus/reply_check.h"

namespace kv {
namespace {

constexpr char kPreamble = '\xFF';
constexpr char kShortRequest = '\x02';
constexpr char kLongRequest = '\x82';

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The gateway's set-command keywords and what they set.
std::string SetCommandWords(std::string_view rest) {
  static const struct {
    std::string_view keyword;
    const char* meaning;
  } kKeywords[] = {
      {"BA1", "RS485 baud rate and parity"},  {"MD", "working mode"},
      {"ADR", "slave address"},               {"JTM", "polling interval"},
      {"RESET", "parameter initialisation"},  {"YB", "hidden setting"},
      {"HART", "channel basic settings"},     {"DFOT", "data formats"},
      {"XISH", "coefficients"},               {"MDBS", "data parsing format"},
      {"CAMD", "custom read command"},        {"MCS", "channel test"},
      {"HCS", "transparent-mode channel"},
  };
  // Only the start of the text after "QQS#" is compared, and an unknown keyword still gives plain
  // "set command".
  for (const auto& k : kKeywords)
    if (StartsWith(rest, k.keyword))
      return "set command " + std::string(k.keyword) + " (" + k.meaning + ")";
  return "set command";
}

std::string ModbusWords(const modbus::ReadRequest& request) {
  const bool rtu = request.transport == modbus::Transport::Rtu;
  // The start is shown as a 4xxxx register number: start 0 reads 40001, start 9 reads 40010.
  return std::string(rtu ? "MODBUS RTU read: slave " : "MODBUS TCP read: unit ") +
         std::to_string(request.unit) + ", " + std::to_string(request.quantity) +
         " registers from " + std::to_string(40001 + request.start);
}

std::string HartWords(std::string_view frame) {
  std::size_t p = 0;
  while (p < frame.size() && frame[p] == kPreamble) ++p;
  // With no preamble, or nothing after it, the result is empty, so DescribeFrame falls through to
  // "unrecognised frame".
  if (p == 0 || p >= frame.size()) return {};
  // The command byte follows the address: a short frame has one address byte (delimiter at p,
  // command at p+2), a long frame five (command at p+6).
  const std::size_t commandAt = p + (frame[p] == kLongRequest ? 6 : 2);
  if ((frame[p] != kShortRequest && frame[p] != kLongRequest) || commandAt >= frame.size())
    return "HART frame";
  return "HART command " + std::to_string(static_cast<unsigned char>(frame[commandAt]));
}

}  // namespace

std::string DescribeFrame(std::string_view frame) {
  if (frame == "PPPPPP#VAR#") return "link check";
  if (frame == "QQQ#QX#") return "system query";
  if (StartsWith(frame, "QQQ#QQ") && frame.size() > 6) {
    const char channel = frame[6];
    // The channel digit counts from zero on the wire: "QQQ#QQ0" is channel query 1, "QQQ#QQ7" is
    // channel query 8.
    if (channel >= '0' && channel <= '7') return "channel query " + std::to_string(channel - '0' + 1);
    return "channel query";
  }
  if (StartsWith(frame, "QQS#")) return SetCommandWords(frame.substr(4));
  if (StartsWith(frame, "VLTRAX")) return "factory command";
  if (const auto request = modbus::ParseReadRequest(frame)) return ModbusWords(*request);
  if (std::string words = HartWords(frame); !words.empty()) return words;
  return "unrecognised frame";
}

}  // namespace kv
