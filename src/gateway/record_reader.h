// Reading the fixed-offset fields of one record in a parameter reply (internal to the decoders).
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "gateway/reply_decoding.h"

namespace kv::gw {

// Fields are read in record order. The first field that lies past the end of the reply,
// or that does not convert, stops the reader: every later field of the record comes back
// empty. A conversion failure is kept so that the decoder can stop the whole decode.
class RecordReader {
 public:
  RecordReader(std::string_view reply, std::size_t keyPosition);

  // One character as a decimal integer, minus `firstItem` (lists whose items start at a digit).
  std::optional<int> Digit(std::size_t offset, int firstItem = 0);
  // `width` characters converted together as one decimal integer.
  std::optional<int> Number(std::size_t offset, std::size_t width);
  // `width` characters as they stand; never fails. Zero characters read nothing.
  std::optional<std::string> Text(std::size_t offset, std::size_t width);

  const std::optional<ConversionFailure>& failure() const { return failure_; }

 private:
  std::optional<std::string_view> Field(std::size_t offset, std::size_t width);

  std::string_view record_;  // from the key to the end of the reply
  bool stopped_ = false;
  std::optional<ConversionFailure> failure_;
};

}  // namespace kv::gw
