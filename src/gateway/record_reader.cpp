/*
 * All reads go through Field, which checks bounds and sets the stop flag. Number and Digit add
 * integer conversion on top, and Text returns the characters as they stand, so one failure empties
 * every later read from the same reader.
 */
#include "gateway/record_reader.h"

#include "codec/integer_text.h"

namespace kv::gw {

RecordReader::RecordReader(std::string_view reply, std::size_t keyPosition)
    : record_(reply.substr(keyPosition)) {}

std::optional<std::string_view> RecordReader::Field(std::size_t offset, std::size_t width) {
  if (stopped_) return std::nullopt;
  // The test uses subtraction so that offset plus width cannot overflow; an offset equal to the
  // size passes only with width zero.
  if (offset > record_.size() || width > record_.size() - offset) {
    // A reply cut short: the field is missing, and so is the rest of this record.
    stopped_ = true;
    return std::nullopt;
  }
  return record_.substr(offset, width);
}

std::optional<int> RecordReader::Number(std::size_t offset, std::size_t width) {
  const auto field = Field(offset, width);
  if (!field) return std::nullopt;
  const auto value = ParseInteger(*field);
  if (!value) {
    stopped_ = true;
    failure_ = ConversionFailure{std::string(*field)};
    return std::nullopt;
  }
  return *value;
}

std::optional<int> RecordReader::Digit(std::size_t offset, int firstItem) {
  const auto value = Number(offset, 1);
  if (!value) return std::nullopt;
  return *value - firstItem;
}

std::optional<std::string> RecordReader::Text(std::size_t offset, std::size_t width) {
  // Zero width never reaches Field: it gives an empty text unless the reader has already stopped.
  if (width == 0) return stopped_ ? std::nullopt : std::optional<std::string>(std::string());
  const auto field = Field(offset, width);
  if (!field) return std::nullopt;
  return std::string(*field);
}

}  // namespace kv::gw
