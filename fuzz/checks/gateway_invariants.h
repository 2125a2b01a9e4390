// Rules that every result of the key search and the two parameter-reply decoders keeps,
// whatever the reply: fields come from their key's first occurrence at their offset, whole
// or not at all; a failure carries the characters that did not convert and ends the decode.
#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

#include "checks/violations.h"
#include "gateway/channel_reply.h"
#include "gateway/system_reply.h"

namespace kv::fuzz {

Violations CheckReplyKey(std::string_view reply, std::string_view pattern,
                         std::optional<std::size_t> found);

Violations CheckSystemReply(std::string_view reply, const gw::SystemReply& result);

Violations CheckChannelReply(std::string_view reply, int currentInstrumentType, int instrumentCount,
                             const gw::ChannelReply& result);

}  // namespace kv::fuzz
