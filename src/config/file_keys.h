// The file's own names beside the settings (internal to the writer and the loader).
#pragma once
#include <QString>
#include <string_view>

namespace kv::config::file {

inline constexpr std::string_view kFormat = "format";
inline constexpr std::string_view kVersion = "version";
inline constexpr std::string_view kReadAt = "readAt";
inline constexpr std::string_view kLink = "link";
inline constexpr std::string_view kGatewayVersion = "gatewayVersion";

// Names and item texts are ASCII.
inline QString Text(std::string_view ascii) {
  return QString::fromLatin1(ascii.data(), static_cast<qsizetype>(ascii.size()));
}

}  // namespace kv::config::file
