// Rules that the commissioning page's HART reply check keeps, whatever arrived: the frame is the
// first preamble followed by a reply delimiter; each verdict holds exactly when its condition
// does ("right" only with the right checksum); and no field is read beyond the bytes that both
// the byte count announced and the link delivered.
#pragma once
#include <cstddef>
#include <string_view>

#include "checks/violations.h"
#include "hart/reply_check.h"

namespace kv::fuzz {

Violations CheckHartReplyVerdicts(std::string_view rx, int expectedCommand,
                                  const hart::HartReplyCheck& check);

// How many leading bytes of `rx` the fields may depend on: up to the last byte that was both
// announced by the byte count and received (all of `rx` when the frame has no byte count).
std::size_t HartFieldBytes(std::string_view rx);

// The fields of `whole` are those of `cut`, the same reply cut after HartFieldBytes: the bytes
// beyond changed nothing. `comma`: `whole` decoded with ',' as the decimal separator.
Violations CheckHartFieldsBounded(const hart::HartReplyCheck& whole,
                                  const hart::HartReplyCheck& cut,
                                  const hart::HartReplyCheck& comma);

}  // namespace kv::fuzz
