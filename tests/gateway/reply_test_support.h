// Helpers for the reply-decoder tests.
#pragma once
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gateway/reply_decoding.h"

namespace kv::gw::test {

// A copy of the text in a heap block of exactly its size, so that a read past the end is
// caught by the address sanitizer (a string's spare capacity would hide it).
class ExactCopy {
 public:
  explicit ExactCopy(std::string_view text) : size_(text.size()), data_(new char[text.size()]) {
    if (size_ > 0) std::memcpy(data_.get(), text.data(), size_);
  }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> data_;
};

inline std::optional<std::string> AsText(const std::optional<int>& value) {
  if (!value) return std::nullopt;
  return std::to_string(*value);
}
inline std::optional<std::string> AsText(const std::optional<std::string>& value) { return value; }
inline std::optional<std::string> AsText(const std::optional<bool>& value) {
  if (!value) return std::nullopt;
  return *value ? "true" : "false";
}
inline std::optional<std::string> AsText(const std::optional<ConversionFailure>& failure) {
  if (!failure) return std::nullopt;
  return failure->text;
}

}  // namespace kv::gw::test
