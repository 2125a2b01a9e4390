/*
 * Turns one channel's instrument settings into a flat list of path, display words and stored text,
 * and compares two such lists. Flattener is the visitor VisitInstrumentSettings calls once per
 * field. It appends one entry per call whether the field is set or not, so two settings of the
 * same channel give lists that line up index by index. CompareInstrument relies on this alignment.
 */
#include "jobs/instrument_compare.h"

#include "codec/float_text.h"
#include "gateway/config_layout.h"

namespace kv::jobs {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The single's shortest text; zero has one sign.
std::string Number(float value) { return ShortestText(value + 0.0f); }

class Flattener {
 public:
  explicit Flattener(std::size_t channel)
      : section_(gw::ChannelPath(channel, gw::key::kInstrument)) {}

  void Packed(std::string_view key, const std::optional<std::string>& text, std::size_t) {
    // The stored form is the text as packing would store it, so two texts that pack alike do not
    // count as different.
    Add(key, text, Quoted, [](const std::string& t) { return PackedAsStored(t); });
  }
  void Latin1(std::string_view key, const std::optional<std::string>& text, std::size_t) {
    Add(key, text, Quoted, [](const std::string& t) { return t; });
  }
  void Whole(std::string_view key, const std::optional<std::uint32_t>& value, std::uint32_t) {
    const auto text = [](std::uint32_t v) { return std::to_string(v); };
    Add(key, value, text, text);
  }
  // A unit is shown by name when it has one and by its code otherwise, but it is always compared
  // by code.
  void Units(std::string_view key, const std::optional<std::uint8_t>& code) {
    Add(
        key, code,
        [](std::uint8_t c) {
          const auto name = UnitName(c);
          return name ? Quoted(*name) : std::to_string(c);
        },
        [](std::uint8_t c) { return std::to_string(c); });
  }
  void Range(std::string_view key, const std::optional<PvRange>& range) {
    const auto text = [](const PvRange& r) {
      return "[" + Number(r.lower) + ", " + Number(r.upper) + "]";
    };
    Add(key, range, text, text);
  }
  void Seconds(std::string_view key, const std::optional<float>& seconds) {
    Add(key, seconds, Number, Number);
  }

  std::vector<InstrumentField> fields;

 private:
  template <class T, class Words, class Stored>
  void Add(std::string_view key, const std::optional<T>& value, Words words, Stored stored) {
    // An unset field still gets its entry, with neither words nor stored text, keeping both lists
    // the same length.
    InstrumentField field{section_ + "." + std::string(key), std::nullopt, std::nullopt};
    if (value) {
      field.words = words(*value);
      field.stored = stored(*value);
    }
    fields.push_back(std::move(field));
  }

  std::string section_;
};

}  // namespace

std::vector<InstrumentField> InstrumentFields(std::size_t channel,
                                              const InstrumentSettings& settings) {
  Flattener flattener(channel);
  VisitInstrumentSettings(settings, flattener);
  return std::move(flattener.fields);
}

std::vector<gw::Difference> CompareInstrument(std::size_t channel, const InstrumentSettings& file,
                                              const InstrumentSettings& found,
                                              std::string_view fileName,
                                              std::string_view foundName) {
  const std::vector<InstrumentField> a = InstrumentFields(channel, file);
  const std::vector<InstrumentField> b = InstrumentFields(channel, found);
  std::vector<gw::Difference> differences;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Fields the file leaves unset are not compared; a field set in the file and absent from the
    // instrument counts as a difference. Example: ranges [0, 100] and [0, 250] store different
    // text and are listed.
    if (!a[i].stored || a[i].stored == b[i].stored) continue;
    differences.push_back(gw::DifferenceAt(a[i].path, a[i].words, b[i].words, fileName, foundName));
  }
  return differences;
}

}  // namespace kv::jobs
