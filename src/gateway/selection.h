// A choice from one of the gateway's lists.
#pragma once

namespace kv::gw {

// The 0-based index of the chosen item, or none. Frames carry the index arithmetic as it comes
// (field_encoding.h): none counts as index -1, so an index character sends it as "/".
struct Selection {
  static constexpr int kNone = -1;

  constexpr Selection() = default;
  // Implicit, so that a list's index (-1 for none) is a selection as it stands.
  constexpr Selection(int itemIndex) : index(itemIndex) {}

  constexpr bool IsNone() const { return index == kNone; }
  friend constexpr bool operator==(Selection, Selection) = default;

  int index = kNone;
};

}  // namespace kv::gw
