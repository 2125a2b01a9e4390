/*
 * Flattens a configuration through VisitSettings into one entry per setting, holding its path, its
 * value in words and, for a coefficient that converts, its number. CompareConfigs flattens both
 * sides and pairs the entries by position, turning each pair that Same rejects into a Difference
 * through DifferenceAt. UnknownSettings flattens one side and keeps the paths whose words are
 * empty, except those under the custom meter of a channel whose instrument type is known to be
 * another.
 */
#include "gateway/config_compare.h"

#include <algorithm>
#include <cstddef>

#include "gateway/config_layout.h"
#include "gateway/setting_values.h"
#include "gateway/setting_words.h"

namespace kv::gw {
namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// One setting of a value: its words, and its number when it is a coefficient.
struct Flat {
  std::string path;
  std::optional<std::string> words;
  std::optional<double> coefficient;
};

// Flattens a value into its settings in file order.
class Flattener : public SettingWalk {
 public:
  void Choice(std::string_view key, const std::optional<int>& index,
              std::span<const std::string_view> names) {
    // An index of 1 in a list of three names gives the quoted second name; an index of 5 gives the
    // bare "5", which never equals a quoted name.
    Add(key, index, [&](int i) {
      // A value built by code may hold an index past the list; it is shown as the index.
      return i >= 0 && static_cast<std::size_t>(i) < names.size() ? Quoted(names[i])
                                                                  : std::to_string(i);
    });
  }
  void Rate(std::string_view key, const std::optional<int>& index, std::span<const int> rates) {
    Add(key, index, [&](int i) {
      // A known rate gives its number unquoted, such as 19200; an index outside the table gives
      // "index 7", so it never matches a real rate's words.
      return i >= 0 && static_cast<std::size_t>(i) < rates.size() ? std::to_string(rates[i])
                                                                  : "index " + std::to_string(i);
    });
  }
  void Number(std::string_view key, const std::optional<int>& value, int, int) {
    Add(key, value, [](int v) { return std::to_string(v); });
  }
  void Switch(std::string_view key, const std::optional<bool>& on) {
    Add(key, on, [](bool b) { return std::string(b ? "true" : "false"); });
  }
  void Coefficient(std::string_view key, const std::optional<std::string>& text) {
    Add(key, text, [](const std::string& t) { return Quoted(t); });
    // Add has just pushed this setting, so back() is its entry; the number stays empty when the
    // text does not convert, and Same then compares the text.
    if (text) settings.back().coefficient = CoefficientValue(*text);
  }
  void Bytes(std::string_view key, const std::optional<std::string>& bytes) {
    Add(key, bytes, [](const std::string& b) { return Quoted(CommandBytesText(b)); });
  }

  std::vector<Flat> settings;

 private:
  // Each call appends exactly one entry, known or not, so two flattenings of the same layout line
  // up index by index.
  template <class T, class F>
  void Add(std::string_view key, const std::optional<T>& value, F words) {
    std::optional<std::string> text;
    if (value) text = words(*value);
    settings.push_back({PathOf(key), std::move(text), std::nullopt});
  }
};

std::vector<Flat> Flatten(const GatewayConfig& config) {
  Flattener flattener;
  VisitSettings(config, flattener);
  return std::move(flattener.settings);
}

bool Same(const Flat& a, const Flat& b) {
  // Both words empty compare equal and one empty side differs; "2.5" and "2.500" differ as words
  // but match here when both convert.
  if (a.coefficient && b.coefficient) return *a.coefficient == *b.coefficient;
  return a.words == b.words;
}

}  // namespace

Difference DifferenceAt(std::string path, std::optional<std::string> left,
                        std::optional<std::string> right, std::string_view leftName,
                        std::string_view rightName) {
  Difference d{std::move(path), std::move(left), std::move(right), {}};
  // The text reads from d because path, left and right have already been moved into it.
  d.text = PathWords(d.path) + ": " + std::string(leftName) + " " + d.left.value_or("unknown") +
           ", " + std::string(rightName) + " " + d.right.value_or("unknown");
  return d;
}

std::vector<Difference> CompareConfigs(const GatewayConfig& left, const GatewayConfig& right,
                                       std::string_view leftName, std::string_view rightName) {
  const std::vector<Flat> a = Flatten(left);
  const std::vector<Flat> b = Flatten(right);
  std::vector<Difference> differences;
  // Both walks follow the one layout, so the settings pair up entry by entry.
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Same(a[i], b[i])) continue;
    differences.push_back(DifferenceAt(a[i].path, a[i].words, b[i].words, leftName, rightName));
  }
  return differences;
}

std::vector<std::string> UnknownSettings(const GatewayConfig& config) {
  std::vector<std::string> prefixes;
  for (std::size_t c = 0; c < config.channels.size(); ++c) {
    const auto type = config.channels[c].instrumentType;
    // A channel whose type is unknown gets no prefix, so its custom meter's unknown settings stay
    // reported; the trailing dot limits the match to settings inside the group.
    if (type && *type != kCustomMeter) prefixes.push_back(ChannelPath(c, key::kCustomMeter) + ".");
  }
  std::vector<std::string> unknown;
  for (Flat& f : Flatten(config)) {
    if (f.words) continue;
    const bool applies = std::none_of(prefixes.begin(), prefixes.end(),
                                      [&](const std::string& p) { return f.path.starts_with(p); });
    if (applies) unknown.push_back(std::move(f.path));
  }
  return unknown;
}

}  // namespace kv::gw
