#include "gateway/reply_key.h"

namespace kv::gw {

std::optional<std::size_t> FindReplyKey(std::string_view reply, std::string_view pattern) {
  // Every position of the pattern, unexamined ones included, must lie inside the reply.
  for (std::size_t start = 0; start < reply.size() && pattern.size() <= reply.size() - start;
       ++start) {
    bool match = true;
    for (std::size_t i = 0; i < pattern.size() && match; ++i) {
      match = pattern[i] == '?' || pattern[i] == reply[start + i];
    }
    if (match) return start;
  }
  return std::nullopt;
}

}  // namespace kv::gw
