// What the parameter-reply decoders share: a digit conversion that can fail.
#pragma once
#include <optional>
#include <string>

namespace kv::gw {

// A field that did not convert: decoding stopped here. `text` is the offending characters, as
// InvalidIntegerMessage(text) reports them.
struct ConversionFailure {
  std::string text;
};

}  // namespace kv::gw
