// The sizes of the fields that the universal commands read and write alike.
#pragma once
#include <cstddef>

namespace kv::hart {

// Packed ASCII: four characters in every three bytes.
constexpr std::size_t kTagBytes = 6;          // 8 characters
constexpr std::size_t kDescriptorBytes = 12;  // 16 characters
constexpr std::size_t kMessageBytes = 24;     // 32 characters
// ISO Latin-1, one byte a character, padded with NULs.
constexpr std::size_t kLongTagBytes = 32;
// Day, month, year - 1900: one byte each.
constexpr std::size_t kDateBytes = 3;
constexpr int kYearBase = 1900;
// The final assembly number: an unsigned 24-bit number.
constexpr std::size_t kFinalAssemblyNumberBytes = 3;

}  // namespace kv::hart
