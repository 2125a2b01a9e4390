/*
 * Turns a configuration into a flat list of cells by walking its layout once with a collector.
 * Each cell holds a pointer to the optional field it shows, and every function after that reads or
 * writes through that pointer. The display text, the list items, the selected item and the parsing
 * of typed text all follow from the cell's kind, so a cell's list, its item index and its stored
 * value agree. The configuration must stay alive, as the same object, while any cell is used.
 */
#include "app/gateway/setting_cells.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "gateway/config_layout.h"
#include "gateway/setting_lists.h"
#include "gateway/setting_values.h"
#include "gateway/setting_words.h"

namespace {

using namespace kv::gw;

// The size is passed explicitly because a string_view need not end in a null.
QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Collects the cells in one walk of the layout.
class Collector : public SettingWalk {
 public:
  // The cell keeps the span, not a copy, so the names it views must outlive the cell.
  void Choice(std::string_view key, std::optional<int>& index,
              std::span<const std::string_view> names) {
    Add(key, SettingCell::Kind::Choice, &index).names = names;
  }
  void Rate(std::string_view key, std::optional<int>& index, std::span<const int> rates) {
    Add(key, SettingCell::Kind::Rate, &index).rates = rates;
  }
  // min and max bound typed values in SetCellText; for a digit list they are also the first and
  // last item.
  void Number(std::string_view key, std::optional<int>& value, int min, int max) {
    SettingCell& cell = Add(key, SettingCell::Kind::Number, &value);
    cell.min = min;
    cell.max = max;
  }
  void Switch(std::string_view key, std::optional<bool>& on) {
    Add(key, SettingCell::Kind::Switch, &on);
  }
  void Coefficient(std::string_view key, std::optional<std::string>& text) {
    Add(key, SettingCell::Kind::Coefficient, &text);
  }
  void Bytes(std::string_view key, std::optional<std::string>& bytes) {
    Add(key, SettingCell::Kind::Bytes, &bytes);
  }

  std::vector<SettingCell> cells;

 private:
  // Returns the stored cell so the caller can fill in its kind's own members. The reference is
  // used before the next push_back could move it.
  template <class Field>
  SettingCell& Add(std::string_view key, SettingCell::Kind kind, Field field) {
    SettingCell cell;
    // If a path had no dot, find would return npos, and npos + 1 wraps to 0, so the key would be
    // the whole path.
    cell.path = PathOf(key);
    // Below "system" or "channels[n]": everything after the first dot.
    cell.key = cell.path.substr(cell.path.find('.') + 1);
    cell.channel = Entry();
    cell.kind = kind;
    cell.field = field;
    cells.push_back(std::move(cell));
    return cells.back();
  }
};

// The trailing dot makes starts_with match only keys below the custom meter, not a key that merely
// begins with the same name.
const std::string kCustomPrefix = std::string(key::kCustomMeter) + ".";
const std::string kAddressBits = kCustomPrefix + std::string(key::kAddressBits);

// The numbers the channel page picks from a list of digits.
bool IsDigitList(const SettingCell& cell) {
  // These two numbers are offered as lists from min to max, so CellItems, CellItem and SetCellItem
  // treat them as items; any other Number is typed.
  return cell.key == key::kPreambleLength || cell.key == kAddressBits;
}

// The channel's own switch is "Enable:"; the custom read commands' are their enable lists.
std::span<const std::string_view> SwitchNames(const SettingCell& cell) {
  // Both lists are indexed by the switch's state: 0 for off, 1 for on.
  if (cell.key.starts_with(kCustomPrefix)) return kCommandSwitchNames;
  return kEnableNames;
}

// std::get throws if the cell holds another pointer type; the Collector sets kind and field
// together, so they match.
std::optional<int>& IntField(const SettingCell& cell) {
  return *std::get<std::optional<int>*>(cell.field);
}
std::optional<bool>& BoolField(const SettingCell& cell) {
  return *std::get<std::optional<bool>*>(cell.field);
}
std::optional<std::string>& TextField(const SettingCell& cell) {
  return *std::get<std::optional<std::string>*>(cell.field);
}

// An index outside the list gives the fallback text. Example: with rates {9600, 19200}, index 1
// gives "19200" and index 5 gives "index 5".
template <class List>
QString ItemOr(const List& items, int index, const QString& otherwise) {
  if (index >= 0 && static_cast<std::size_t>(index) < items.size()) {
    if constexpr (std::is_same_v<typename List::value_type, int>) {
      return QString::number(items[static_cast<std::size_t>(index)]);
    } else {
      return Latin1(items[static_cast<std::size_t>(index)]);
    }
  }
  return otherwise;
}

}  // namespace

// The pointers refer into `config`, not into the collector, so moving the vector out keeps them
// valid.
std::vector<SettingCell> SettingCells(GatewayConfig& config) {
  Collector collector;
  VisitSettings(config, collector);
  return std::move(collector.cells);
}

bool Known(const SettingCell& cell) {
  return std::visit([](const auto* field) { return field->has_value(); }, cell.field);
}

// The channel test keeps system settings out even if their key has the same prefix.
bool IsCustomMeterSetting(const SettingCell& cell) {
  return cell.channel >= 0 && cell.key.starts_with(kCustomPrefix);
}

bool Applies(const GatewayConfig& config, const SettingCell& cell) {
  if (!IsCustomMeterSetting(cell)) return true;
  // The index is not negative because IsCustomMeterSetting has already required a channel. An
  // unknown instrument type still applies.
  const auto type = config.channels[static_cast<std::size_t>(cell.channel)].instrumentType;
  return !type || *type == kCustomMeter;
}

// An unknown value shows "?" and never a default. A Choice index outside its names shows the bare
// number.
QString CellText(const SettingCell& cell) {
  if (!Known(cell)) return kUnknownText;
  switch (cell.kind) {
    case SettingCell::Kind::Choice: {
      const int i = *IntField(cell);
      return ItemOr(cell.names, i, QString::number(i));
    }
    case SettingCell::Kind::Rate: {
      const int i = *IntField(cell);
      return ItemOr(cell.rates, i, QStringLiteral("index %1").arg(i));
    }
    case SettingCell::Kind::Number: return QString::number(*IntField(cell));
    case SettingCell::Kind::Switch: return Latin1(SwitchNames(cell)[*BoolField(cell) ? 1 : 0]);
    case SettingCell::Kind::Coefficient: return QString::fromStdString(*TextField(cell));
    case SettingCell::Kind::Bytes: {
      const std::string& bytes = *TextField(cell);
      // An empty command shows "(none)" and not an empty cell.
      return bytes.empty() ? QStringLiteral("(none)") : Latin1(CommandBytesText(bytes));
    }
  }
  return kUnknownText;
}

// Coefficient and Bytes never have items, so they are always typed. A digit list runs from min to
// max inclusive: min 5 and max 8 give "5", "6", "7", "8".
QStringList CellItems(const SettingCell& cell) {
  QStringList items;
  switch (cell.kind) {
    case SettingCell::Kind::Choice:
      for (std::string_view name : cell.names) items << Latin1(name);
      break;
    case SettingCell::Kind::Rate:
      for (int rate : cell.rates) items << QString::number(rate);
      break;
    case SettingCell::Kind::Switch:
      for (std::string_view name : SwitchNames(cell)) items << Latin1(name);
      break;
    case SettingCell::Kind::Number:
      if (IsDigitList(cell)) {
        for (int n = cell.min; n <= cell.max; ++n) items << QString::number(n);
      }
      break;
    case SettingCell::Kind::Coefficient:
    case SettingCell::Kind::Bytes: break;
  }
  return items;
}

int CellItem(const SettingCell& cell) {
  if (!Known(cell)) return -1;
  switch (cell.kind) {
    case SettingCell::Kind::Choice:
    case SettingCell::Kind::Rate: return *IntField(cell);
    case SettingCell::Kind::Switch: return *BoolField(cell) ? 1 : 0;
    case SettingCell::Kind::Number:
      // The item is the offset from min: a value of 7 with min 5 is item 2.
      if (IsDigitList(cell)) return *IntField(cell) - cell.min;
      return -1;
    case SettingCell::Kind::Coefficient:
    case SettingCell::Kind::Bytes: return -1;
  }
  return -1;
}

bool SetCellItem(const SettingCell& cell, int item) {
  // The range check comes first, so a refused item writes nothing. Choice and Rate store the item
  // as their index.
  if (item < 0 || item >= CellItems(cell).size()) return false;
  switch (cell.kind) {
    case SettingCell::Kind::Choice:
    case SettingCell::Kind::Rate: IntField(cell) = item; break;
    case SettingCell::Kind::Switch: BoolField(cell) = item == 1; break;
    case SettingCell::Kind::Number:
      IntField(cell) = IsDigitList(cell) ? cell.min + item : item;
      break;
    case SettingCell::Kind::Coefficient:
    case SettingCell::Kind::Bytes: return false;
  }
  return true;
}

std::optional<QString> SetCellText(const SettingCell& cell, const QString& text) {
  const QStringList items = CellItems(cell);
  if (!items.isEmpty()) {
    // The typed text must match an item exactly. The result of SetCellItem can be ignored because
    // the index came from the list itself.
    const int item = static_cast<int>(items.indexOf(text));
    if (item < 0) return QStringLiteral("\"%1\" is not one of the list's items").arg(text);
    SetCellItem(cell, item);
    return std::nullopt;
  }
  switch (cell.kind) {
    case SettingCell::Kind::Number: {
      bool whole = false;
      // Surrounding spaces are accepted; toInt fails on empty text, text that is not a number, and
      // values that overflow an int.
      const int value = text.trimmed().toInt(&whole);
      if (!whole) return QStringLiteral("\"%1\" is not a whole number").arg(text);
      // Example: 1000 against 0..999 gives "1000 is not one of 0..999".
      if (value < cell.min || value > cell.max) {
        return QStringLiteral("%1 is not one of %2..%3").arg(value).arg(cell.min).arg(cell.max);
      }
      IntField(cell) = value;
      return std::nullopt;
    }
    case SettingCell::Kind::Coefficient: {
      const std::string coefficient = text.toStdString();
      if (!CoefficientValue(coefficient)) {
        return QStringLiteral("\"%1\" is not a number of at most five characters").arg(text);
      }
      // The text is stored as typed once CoefficientValue accepts it.
      TextField(cell) = coefficient;
      return std::nullopt;
    }
    case SettingCell::Kind::Bytes: {
      // Typed hex may be lower case or spaced loosely; the value keeps the bytes only.
      const auto bytes = CommandBytesFromText(text.simplified().toUpper().toStdString());
      if (!bytes) return QStringLiteral("\"%1\" is not hex bytes like \"01 03 00\"").arg(text);
      // The limit counts parsed bytes, not typed characters.
      if (bytes->size() > kMaxCommandBytes) {
        return QStringLiteral("%1 bytes, more than a read command's %2")
            .arg(bytes->size())
            .arg(kMaxCommandBytes);
      }
      TextField(cell) = *bytes;
      return std::nullopt;
    }
    case SettingCell::Kind::Choice:
    case SettingCell::Kind::Rate:
    case SettingCell::Kind::Switch: break;
  }
  // Choice, Rate and Switch reach here only when their list is empty, which leaves no value to
  // pick.
  return QStringLiteral("\"%1\" is not a value of this setting").arg(text);
}

QString SettingWords(std::string_view key) { return Latin1(kv::gw::SettingWords(key)); }
