/*
 * Builds the dotted setting paths; SettingPath keeps its text with a stack of earlier lengths, so
 * each Leave restores the text from before its matching Enter.
 */
#include "gateway/config_layout.h"

namespace kv::gw {

std::string SystemPath(std::string_view setting) {
  return std::string(key::kSystem) + "." + std::string(setting);
}

std::string ChannelPath(std::size_t channel) {
  return std::string(key::kChannels) + "[" + std::to_string(channel) + "]";
}

std::string ChannelPath(std::size_t channel, std::string_view setting) {
  return ChannelPath(channel) + "." + std::string(setting);
}

void SettingPath::Enter(std::string_view key) {
  marks_.push_back(text_.size());
  // No dot at the top: "system" then "system.workingMode".
  if (!text_.empty()) text_ += '.';
  text_ += key;
}

void SettingPath::Enter(std::size_t index) {
  marks_.push_back(text_.size());
  // An index joins without a dot: "channels" becomes "channels[3]".
  text_ += "[" + std::to_string(index) + "]";
}

void SettingPath::Leave() {
  text_.resize(marks_.back());
  marks_.pop_back();
}

std::string SettingPath::Of(std::string_view key) const {
  return text_.empty() ? std::string(key) : text_ + "." + std::string(key);
}

}  // namespace kv::gw
