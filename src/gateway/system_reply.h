// Decoding the reply to the system query.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "gateway/reply_decoding.h"

namespace kv::gw {

// Fields found, in decode order. A field left empty was missing, lay past the end of the reply,
// or comes after the failure. List fields are the indexes the gateway sent, in its lists or not.
struct SystemReply {
  bool valid = false;                          // the marker "QX" is present
  std::optional<int> baudIndex;                // "BA1:" +4
  std::optional<int> parityIndex;              // "BA1:" +5
  std::optional<int> workingMode;              // "MD:" +3
  std::optional<std::string> slaveAddress;     // "ADR:" +4, 3 chars as they stand
  std::optional<std::string> pollingInterval;  // "JTM:" +4, 3 chars as they stand
  std::optional<ConversionFailure> failure;
};

SystemReply DecodeSystemReply(std::string_view reply);

}  // namespace kv::gw
