// A file's instrument section against what an instrument holds, in the words and the form of
// the gateway's own differences, so that a diff and the "Gateway" page list both alike.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gateway/config_compare.h"
#include "jobs/instrument_settings.h"

namespace kv::jobs {

// One field of a channel's section.
struct InstrumentField {
  std::string path;                  // "channels[0].instrument.tag"
  std::optional<std::string> words;  // as the file writes it: "\"PT-101\"", "[0, 16]"; none: absent
  std::optional<std::string> stored;  // as the instrument keeps it, which is what compares
};

// Every field of `settings` in file order, absent ones included.
std::vector<InstrumentField> InstrumentFields(std::size_t channel,
                                              const InstrumentSettings& settings);

// One entry per field that the file sets and the instrument holds otherwise (or did not tell),
// in file order; a field the file leaves out is not compared. Packed-ASCII texts compare as the
// instrument stores them (capitals, no trailing blanks), numbers as the instrument's singles.
std::vector<gw::Difference> CompareInstrument(std::size_t channel, const InstrumentSettings& file,
                                              const InstrumentSettings& found,
                                              std::string_view fileName = "file",
                                              std::string_view foundName = "instrument");

}  // namespace kv::jobs
