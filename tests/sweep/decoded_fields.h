// Every field of a decoder's result as text, in decode order, so that the results of two
// replies (a reply and a part of it) can be held against each other field by field.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "checks/violations.h"
#include "gateway/channel_reply.h"
#include "gateway/system_reply.h"
#include "hart/hart_reply.h"

namespace kv::sweep {

struct DecodedField {
  std::string name;
  std::optional<std::string> value;
  bool marker = false;  // the reply was recognised: whatever holds the part holds the whole too
  // Fields that follow the end of the reply rather than the bytes at a key (the custom-meter
  // gate, which falls back to the current type when the type is cut off, and the failure,
  // which moves to a later field when the failing one is cut off) may differ on a part.
  bool followsBytes = true;
};
using DecodedFields = std::vector<DecodedField>;

DecodedFields FieldsOf(const gw::SystemReply& r);
DecodedFields FieldsOf(const gw::ChannelReply& r);
DecodedFields FieldsOf(const hart::IdentityReply& r);
DecodedFields FieldsOf(const hart::DynamicVariablesReply& r);

// `part` was decoded from a piece of the reply that gave `whole` (at the same positions):
// a field both set is equal, and a recognised part means a recognised whole.
fuzz::Violations CheckPartAgrees(const DecodedFields& part, const DecodedFields& whole);

// Every field equal, set or not.
fuzz::Violations CheckSame(const DecodedFields& a, const DecodedFields& b);

}  // namespace kv::sweep
