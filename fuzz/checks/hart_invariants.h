// Rules that every result of the two HART reply decoders keeps, whatever was received:
// the marker is the first last-preamble-and-delimiter pair, and a field is set exactly when
// all its bytes arrived (and, for SV, TV and QV, when the byte count asks for it).
#pragma once
#include <string_view>

#include "checks/violations.h"
#include "hart/hart_reply.h"

namespace kv::fuzz {

Violations CheckIdentityReply(std::string_view rx, const hart::IdentityReply& result);

// `point` and `comma`: the same bytes decoded with '.' and with ',' as decimal separator.
Violations CheckDynamicVariablesReply(std::string_view rx, const hart::DynamicVariablesReply& point,
                                      const hart::DynamicVariablesReply& comma);

}  // namespace kv::fuzz
