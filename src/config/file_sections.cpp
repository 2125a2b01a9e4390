// What the file's instrument sections mean for the commands that use the file.
#include "config/config_file.h"

namespace kv::config {

std::vector<int> ChannelsWithInstruments(const ConfigFile& file) {
  std::vector<int> channels;
  for (std::size_t c = 0; c < file.instruments.size(); ++c)
    if (file.instruments[c]) channels.push_back(static_cast<int>(c));
  return channels;
}

std::string SectionsNotWrittenWords(const ConfigFile& file) {
  std::string channels;
  for (int c : ChannelsWithInstruments(file))
    channels += (channels.empty() ? "" : ", ") + std::to_string(c + 1);
  if (channels.empty()) return {};
  return "the instrument sections (channels " + channels +
         ") are not written here: the \"Instruments\" page configures an instrument, kv730r-cli apply "
         "writes the sections";
}

}  // namespace kv::config
