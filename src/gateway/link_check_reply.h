// Decoding the reply to the link check "PPPPPP#VAR#".
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kv::gw {

struct LinkCheckReply {
  bool valid = false;  // the marker "QV:" is present: the gateway answered
  // What follows the first "QV:": its printable characters up to the next "#" or the end;
  // empty when there are none.
  std::optional<std::string> version;
};

LinkCheckReply DecodeLinkCheckReply(std::string_view reply);

}  // namespace kv::gw
