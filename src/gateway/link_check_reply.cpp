/*
 * Finds the first "QV:" in a reply and takes what follows as the version, stopping at a '#', a
 * control or non-ASCII byte, or the end.
 */
#include "gateway/link_check_reply.h"

#include "gateway/reply_key.h"

namespace kv::gw {

LinkCheckReply DecodeLinkCheckReply(std::string_view reply) {
  constexpr std::string_view kMarker = "QV:";
  LinkCheckReply out;
  const auto p = FindReplyKey(reply, kMarker);
  out.valid = p.has_value();
  if (!out.valid) return out;
  std::string version;
  for (std::size_t i = *p + kMarker.size(); i < reply.size(); ++i) {
    const char c = reply[i];
    if (c == '#' || c < 0x20 || c > 0x7E) break;
    version += c;
  }
  if (!version.empty()) out.version = version;
  return out;
}

}  // namespace kv::gw
