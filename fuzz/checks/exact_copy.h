// Input bytes in a heap block of exactly their size, so that a read past the end is caught
// by the address sanitizer instead of landing in a string's spare capacity.
#pragma once
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace kv::fuzz {

class ExactCopy {
 public:
  explicit ExactCopy(std::string_view bytes) : size_(bytes.size()), data_(new char[bytes.size()]) {
    if (size_ > 0) std::memcpy(data_.get(), bytes.data(), size_);
  }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> data_;
};

}  // namespace kv::fuzz
