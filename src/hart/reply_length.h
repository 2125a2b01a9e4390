// Where a HART reply ends, told from its first bytes.
#pragma once
#include <string_view>

#include "codec/frame_length.h"

namespace kv::hart {

// Preambles, the reply delimiter (06 short, 86 long), the address (1 or 5 bytes), the command,
// the byte count, that many bytes, the checksum. The length counts from the first byte
// received, so anything before the preambles is part of it. While only preambles have come the
// reply needs more; bytes that are neither preambles nor a reply after them cannot be sized.
FrameLength HartReplyLength(std::string_view received);

}  // namespace kv::hart
