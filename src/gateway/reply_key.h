// Key search in the gateway's parameter replies.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace kv::gw {

// A pattern character '?' is a position whose character is not examined (it must still lie
// inside the reply); every other character must be equal. Returns the first start position
// at which the whole pattern fits and matches.
std::optional<std::size_t> FindReplyKey(std::string_view reply, std::string_view pattern);

}  // namespace kv::gw
