// Page "Transparent Mode": the HART channel choice, command settings, the instrument's identity
// and dynamic variables, and the hand-typed HART command.
#include "app/form.h"
#include "app/widgets/placement.h"
#include "hart/hart_frames.h"
#include "hart/unit_table.h"

namespace {

// Background of the checksum note.
const QColor kFuchsia(0xFF, 0x00, 0xFF);

// Each unit item is UTF-8 and is converted with its explicit size, so the whole std::string is
// kept. The selector picks the list for one dynamic variable.
QStringList UnitList(int selector) {
  QStringList items;
  for (const std::string& item : kv::hart::UnitItems(selector))
    items << QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size()));
  return items;
}

}  // namespace

// Builds the transparent-mode page at fixed pixel positions, storing each control in the TForm1
// member whose name is passed to its helper.
void TForm1::buildTransparentPage(QWidget* page) {
  using namespace layout;

  GroupBox5 = Group(page, "GroupBox5", QString(), 8, 0, 881, 249);
  constexpr int kTopRow = 20;
  Label(GroupBox5, QStringLiteral("HART Address:"), 16, kTopRow + kLabelDrop);
  // HART addresses 1 to 8, shown as "1" at first.
  ComboBox30 = Combo(GroupBox5, "ComboBox30", Numbers(1, 8), 94, kTopRow, 49);
  ComboBox30->setEditText(QStringLiteral("1"));
  Button3 = Button(GroupBox5, "Button3", QStringLiteral("Set"), 151, kTopRow - 2, 57);
  Label(GroupBox5, QStringLiteral("HART Command Mode:"), 232, kTopRow + kLabelDrop);
  ComboBox42 =
      Combo(GroupBox5, "ComboBox42", {"Master Mode", "Secondary Master Mode"}, 352, kTopRow, 153);
  ComboBox42->SetItemIndex(0);
  Label(GroupBox5, QStringLiteral("Preamble Length:"), 529, kTopRow + kLabelDrop);
  // The preamble edit starts with kDefaultPreambleSetting written as a number.
  Edit9 = Edit(GroupBox5, "Edit9", QString::number(kv::hart::kDefaultPreambleSetting), 619, kTopRow,
               41);

  // Rows of the two inner groups.
  constexpr int kRows[] = {20, 48, 76, 104};
  constexpr int kButtonTop = 136;

  GroupBox8 = Group(GroupBox5, "GroupBox8", QStringLiteral("HART Device Basic Parameters"), 16, 64,
                    225, 169);
  // The names and captions pair by index, and the member assignments after the loop follow the
  // same order.
  const char* const identityNames[] = {"Edit28", "Edit29", "Edit31", "Edit32"};
  const char* const identityCaptions[] = {
      "Manufacturing ID:", "Sensor type:", "Preamble Byte Count:", "Sensor Serial Number:"};
  QLineEdit* identity[4] = {};
  for (int row = 0; row < 4; ++row) {
    Label(GroupBox8, QString::fromLatin1(identityCaptions[row]), 8, kRows[row] + kLabelDrop);
    identity[row] = Edit(GroupBox8, identityNames[row], QString(), 122, kRows[row], 95);
  }
  Edit28 = identity[0];
  Edit29 = identity[1];
  Edit31 = identity[2];
  Edit32 = identity[3];
  Button7 = Button(GroupBox8, "Button7", QStringLiteral("HART Device Parameter Query"), 8,
                   kButtonTop, 209);

  GroupBox10 = Group(GroupBox5, "GroupBox10", QStringLiteral("Universal HART Real-Time Data"), 272,
                     64, 377, 169);
  const char* const valueNames[] = {"Edit25", "Edit26", "Edit27", "Edit30"};
  const char* const unitNames[] = {"ComboBox3", "ComboBox31", "ComboBox32", "ComboBox33"};
  QLineEdit* values[4] = {};
  VclComboBox* units[4] = {};
  for (int row = 0; row < 4; ++row) {
    Label(GroupBox10, QStringLiteral("Current_Variable_%1:").arg(row + 1), 8,
          kRows[row] + kLabelDrop);
    values[row] = Edit(GroupBox10, valueNames[row], QString(), 108, kRows[row], 81);
    Label(GroupBox10, QStringLiteral("Unit:"), 197, kRows[row] + kLabelDrop);
    // UnitList(row) gives each dynamic variable its own unit list.
    units[row] = Combo(GroupBox10, unitNames[row], UnitList(row), 223, kRows[row], 146);
  }
  Edit25 = values[0];
  Edit26 = values[1];
  Edit27 = values[2];
  Edit30 = values[3];
  ComboBox3 = units[0];
  ComboBox31 = units[1];
  ComboBox32 = units[2];
  ComboBox33 = units[3];
  Button16 =
      Button(GroupBox10, "Button16", QStringLiteral("HART Command Query"), 223, kButtonTop, 146);

  GroupBox20 = Group(page, "GroupBox20", QString(), 8, 256, 881, 81);
  Label(GroupBox20, QStringLiteral("Manual HART Command:"), 16, 20 + kLabelDrop);
  Edit10 = Edit(GroupBox20, "Edit10", QString(), 144, 20, 537);
  // The note says the typed command needs no checksum.
  QLabel* checksumNote = Label(GroupBox20, QStringLiteral("(Auto Generated checksum)"), 16, 48);
  Colour(checksumNote, QPalette::Window, kFuchsia);
  Button20 = Button(GroupBox20, "Button20", QStringLiteral("send"), 697, 18, 75);
}
