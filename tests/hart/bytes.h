// HART test frames: byte strings, hex for readable failures, preambles.
#pragma once
#include <string>

#include "support/hex_bytes.h"

namespace kv::hart::test {

using kv::test::Bytes;
using kv::test::Hex;

inline std::string Preambles(int count) {
  return std::string(static_cast<std::size_t>(count), '\xFF');
}

}  // namespace kv::hart::test
