// Page "MODBUS Parameter Configuration": the channel settings, the register map, the custom HART
// read commands and their parsing, the MODBUS read test and the IEEE 754 calculator.
#include "app/form.h"
#include "app/widgets/placement.h"
#include "gateway/setting_lists.h"

namespace {

// Background colours of the value-name labels (aqua) and register labels (fuchsia) in the second
// row.
const QColor kAqua(0x00, 0xFF, 0xFF);
const QColor kFuchsia(0xFF, 0x00, 0xFF);

using namespace kv::gw;

// Built once at static initialisation from the gateway's setting lists. The current's formats come
// from FormatNamesOf(0) and the variables' from the full data-format list.
const QStringList kInstrumentTypes = layout::Items(kInstrumentTypeNames);
const QStringList kCurrentFormats = layout::Items(FormatNamesOf(0));
const QStringList kValueFormats = layout::Items(kDataFormatNames);
const QStringList kCommandSwitch = layout::Items(kCommandSwitchNames);

// The five values of a channel stand in columns: current, then variables 1 to 4.
constexpr int kColumnLeft = 8;
constexpr int kColumnPitch = 184;
// Left edge of value column index: column 2 starts at 8 + 2 * 184 = 376.
constexpr int Column(int index) { return kColumnLeft + index * kColumnPitch; }
// The "Set" buttons of the channel group share one column at the right.
constexpr int kSetLeft = 928;
// At x 928 with width 41, the Set buttons end at 969, inside the 977-pixel group.
constexpr int kSetWidth = 41;

}  // namespace

// Builds the MODBUS page's widgets at fixed pixel positions and stores each one in the TForm1
// member of the same name. The string passed to each helper matches that member, and the rest of
// the form reads and writes the controls through these members.
void TForm1::buildModbusPage(QWidget* page) {
  using namespace layout;

  GroupBox3 = Group(page, "GroupBox3", QString(), 0, 0, 977, 145);
  // First row: the channel and its basic settings.
  constexpr int kRow1 = 16;
  Label(GroupBox3, QStringLiteral("Meter ID:"), 8, kRow1 + kLabelDrop);
  // Meter IDs run from 1 to kChannelCount; nine show at once, and the first is selected.
  ComboBox41 = Combo(GroupBox3, "ComboBox41", Numbers(1, kChannelCount), 56, kRow1, 41);
  ComboBox41->setMaxVisibleItems(9);
  ComboBox41->SetItemIndex(0);
  Button5 = Button(GroupBox3, "Button5", QStringLiteral("Channel Test"), 103, kRow1 - 2, 76);
  Label(GroupBox3, QStringLiteral("Enable:"), 187, kRow1 + kLabelDrop);
  ComboBox6 = Combo(GroupBox3, "ComboBox6", Items(kEnableNames), 227, kRow1, 55);
  // The enable combo starts with "Close" as its shown text, and the read mode with "first".
  ComboBox6->setEditText(QStringLiteral("Close"));
  Label(GroupBox3, QStringLiteral("Read Mode:"), 290, kRow1 + kLabelDrop);
  ComboBox16 = Combo(GroupBox3, "ComboBox16", Items(kReadModeNames), 353, kRow1, 62);
  ComboBox16->setEditText(QStringLiteral("first"));
  Label(GroupBox3, QStringLiteral("Instrument Type:"), 423, kRow1 + kLabelDrop);
  ComboBox17 = Combo(GroupBox3, "ComboBox17", kInstrumentTypes, 508, kRow1, 137, false);
  ComboBox17->setMaxVisibleItems(16);
  ComboBox17->SetItemIndex(0);
  Label(GroupBox3, QStringLiteral("Preamble Length:"), 651, kRow1 + kLabelDrop);
  // Preamble lengths run from kFirstPreambleLength to kLastPreambleLength.
  ComboBox34 = Combo(GroupBox3, "ComboBox34", Numbers(kFirstPreambleLength, kLastPreambleLength),
                     741, kRow1, 38);
  Label(GroupBox3, QStringLiteral("Buffer Clear Time:"), 787, kRow1 + kLabelDrop);
  Edit1 = Edit(GroupBox3, "Edit1", QString(), 878, kRow1, 33);
  Label(GroupBox3, QStringLiteral("S"), 914, kRow1 + kLabelDrop);
  Button10 = Button(GroupBox3, "Button10", QStringLiteral("Set"), kSetLeft, kRow1 - 2, kSetWidth);

  // Second row: each value's name and its first holding register.
  constexpr int kRow2 = 46;
  // The object names follow column order: index 0 is the current and 1 to 4 are the variables. The
  // member assignments after the loop rely on this order.
  const char* const nameLabels[] = {"Label68", "Label69", "Label70", "Label71", "Label72"};
  const char* const registerLabels[] = {"Label19", "Label24", "Label27", "Label28", "Label29"};
  QLabel* names[5] = {};
  QLabel* registers[5] = {};
  for (int column = 0; column < 5; ++column) {
    const QString name = column == 0 ? QStringLiteral("Current(RTU_ADR)")
                                     : QStringLiteral("Variable_%1(RTU_ADR)").arg(column);
    // Each name label is 120 wide, and its register label starts 124 to the right, 44 wide, ending
    // at 168 within the 184-pixel pitch.
    names[column] = FixedLabel(GroupBox3, nameLabels[column], name, Column(column), kRow2, 120, 15);
    Colour(names[column], QPalette::Window, kAqua);
    registers[column] =
        FixedLabel(GroupBox3, registerLabels[column], QStringLiteral("%1:").arg(40001 + 2 * column),
                   Column(column) + 124, kRow2, 44, 15);
    Colour(registers[column], QPalette::Window, kFuchsia);
  }
  Label68 = names[0];
  Label69 = names[1];
  Label70 = names[2];
  Label71 = names[3];
  Label72 = names[4];
  Label19 = registers[0];
  Label24 = registers[1];
  Label27 = registers[2];
  Label28 = registers[3];
  Label29 = registers[4];

  // Third row: the data format of each value.
  constexpr int kRow3 = 68;
  const char* const formatNames[] = {"FAMOUT1", "FAMOUT3", "FAMOUT5", "FAMOUT7", "FAMOUT9"};
  VclComboBox* formats[5] = {};
  for (int column = 0; column < 5; ++column) {
    // Column 0, the current, offers the current formats, and the variable columns offer all data
    // formats. Each combo is 176 wide, leaving 8 pixels before the next column.
    formats[column] =
        Combo(GroupBox3, formatNames[column], column == 0 ? kCurrentFormats : kValueFormats,
              Column(column), kRow3, 176);
    formats[column]->SetItemIndex(0);
  }
  FAMOUT1 = formats[0];
  FAMOUT3 = formats[1];
  FAMOUT5 = formats[2];
  FAMOUT7 = formats[3];
  FAMOUT9 = formats[4];
  Button21 = Button(GroupBox3, "Button21", QStringLiteral("Set"), kSetLeft, kRow3 - 2, kSetWidth);

  // Fourth row: the coefficients of variables 1 to 4, under their variables' columns.
  constexpr int kRow4Caption = 98;
  constexpr int kRow4 = 114;
  const char* const coefficientNames[] = {"XISHU1", "XISHU2", "XISHU3", "XISHU4"};
  FilteredEdit* coefficients[4] = {};
  // variable runs from 1 to 4 for the caption and column, and from 0 to 3 as the array index, so
  // the current's column gets no coefficient edit.
  for (int variable = 1; variable <= 4; ++variable) {
    Label(GroupBox3, QStringLiteral("Variable %1 Coefficient").arg(variable), Column(variable),
          kRow4Caption);
    coefficients[variable - 1] =
        Named(new FilteredEdit(QStringLiteral("1.000"), GroupBox3), coefficientNames[variable - 1],
              Column(variable), kRow4, 81, kEditHeight);
  }
  XISHU1 = coefficients[0];
  XISHU2 = coefficients[1];
  XISHU3 = coefficients[2];
  XISHU4 = coefficients[3];
  Button15 = Button(GroupBox3, "Button15", QStringLiteral("Set"), kSetLeft, kRow4 - 2, kSetWidth);

  // Custom HART read commands (instrument type 0 only) and how their replies are parsed.
  GroupBox13 =
      Group(page, "GroupBox13", QStringLiteral("Custom HART Command Parsing"), 0, 152, 673, 217);
  // The two command rows are 28 pixels apart, each with its switch, command text and Set button.
  constexpr int kCommandRows[] = {18, 46};
  const char* const switchNames[] = {"ComboBox28", "ComboBox29"};
  const char* const commandNames[] = {"Edit4", "Edit5"};
  const char* const setNames[] = {"Button17", "Button18"};
  VclComboBox* switches[2] = {};
  QLineEdit* commands[2] = {};
  QPushButton* sets[2] = {};
  for (int n = 0; n < 2; ++n) {
    const int row = kCommandRows[n];
    Label(GroupBox13, QStringLiteral("Read Meter Command %1:").arg(n + 1), 8, row + kLabelDrop);
    switches[n] = Combo(GroupBox13, switchNames[n], kCommandSwitch, 134, row, 65);
    commands[n] = Edit(GroupBox13, commandNames[n], QString(), 205, row, 385);
    sets[n] = Button(GroupBox13, setNames[n], QStringLiteral("Set"), 598, row - 2, 65);
  }
  ComboBox28 = switches[0];
  ComboBox29 = switches[1];
  Edit4 = commands[0];
  Edit5 = commands[1];
  Button17 = sets[0];
  Button18 = sets[1];

  // Nested inside the command group, below the two command rows.
  GroupBox16 = Group(GroupBox13, "GroupBox16", QStringLiteral("Custom Data Parsing Format"), 8, 74,
                     649, 135);
  constexpr int kCommandLeft = 68;
  constexpr int kStartLeft = 181;
  constexpr int kLengthLeft = 262;
  Label(GroupBox16, QStringLiteral("Command Number"), kCommandLeft, 16);
  Label(GroupBox16, QStringLiteral("Star_Adr"), kStartLeft, 16);
  Label(GroupBox16, QStringLiteral("Data Length"), kLengthLeft, 16);
  // One parse row per variable, 24 pixels apart, under the three column captions.
  constexpr int kParseRows[] = {32, 56, 80, 104};
  const char* const commandNumberNames[] = {"RADCOM1", "RADCOM3", "RADCOM5", "RADCOM7"};
  const char* const startNames[] = {"READADR1", "READADR3", "READADR5", "READADR7"};
  const char* const lengthNames[] = {"READLG1", "READLG3", "READLG5", "READLG7"};
  VclComboBox* commandNumbers[4] = {};
  QLineEdit* starts[4] = {};
  VclComboBox* lengths[4] = {};
  for (int row = 0; row < 4; ++row) {
    const int top = kParseRows[row];
    Label(GroupBox16, QStringLiteral("Variable_%1:").arg(row + 1), 8, top + kLabelDrop);
    commandNumbers[row] = Combo(GroupBox16, commandNumberNames[row], Items(kParsingCommandNames),
                                kCommandLeft, top, 105);
    // Each parse row starts with "0 Not analytic" and "4 byte" as its shown texts.
    commandNumbers[row]->setEditText(QStringLiteral("0 Not analytic"));
    starts[row] = Edit(GroupBox16, startNames[row], QString(), kStartLeft, top, 73);
    lengths[row] =
        Combo(GroupBox16, lengthNames[row], Items(kDataLengthNames), kLengthLeft, top, 73);
    lengths[row]->setEditText(QStringLiteral("4 byte"));
  }
  RADCOM1 = commandNumbers[0];
  RADCOM3 = commandNumbers[1];
  RADCOM5 = commandNumbers[2];
  RADCOM7 = commandNumbers[3];
  READADR1 = starts[0];
  READADR3 = starts[1];
  READADR5 = starts[2];
  READADR7 = starts[3];
  READLG1 = lengths[0];
  READLG3 = lengths[1];
  READLG5 = lengths[2];
  READLG7 = lengths[3];
  Label(GroupBox16, QStringLiteral("Address Bits:"), 368, 56 + kLabelDrop);
  ComboBox15 =
      Combo(GroupBox16, "ComboBox15", Numbers(kFirstAddressBits, kLastAddressBits), 436, 56, 49);
  // Index 5 selects the sixth entry, kFirstAddressBits + 5.
  ComboBox15->SetItemIndex(5);
  Button12 = Button(GroupBox16, "Button12", QStringLiteral("Set"), 505, 54, 75);

  GroupBox19 =
      Group(page, "GroupBox19", QStringLiteral("Modbus Communication Test"), 0, 372, 673, 45);
  constexpr int kTestRow = 16;
  Label(GroupBox19, QStringLiteral("MODBUS Slave Address:"), 8, kTestRow + kLabelDrop);
  // The test starts from slave "001", start address "00" and length "10".
  Edit18 = Edit(GroupBox19, "Edit18", QStringLiteral("001"), 136, kTestRow, 41);
  Label(GroupBox19, QStringLiteral("MODBUS Start Address:"), 189, kTestRow + kLabelDrop);
  Edit19 = Edit(GroupBox19, "Edit19", QStringLiteral("00"), 312, kTestRow, 41);
  Label(GroupBox19, QStringLiteral("Read Data Length:"), 365, kTestRow + kLabelDrop);
  Edit20 = Edit(GroupBox19, "Edit20", QStringLiteral("10"), 460, kTestRow, 41);
  Button4 =
      Button(GroupBox19, "Button4", QStringLiteral("MODBUS Comm Test"), 513, kTestRow - 2, 121);

  // The calculator group sits to the right of the command group.
  GroupBox12 = Group(page, "GroupBox12", QStringLiteral("IEE754 Calculation"), 688, 160, 289, 65);
  Label(GroupBox12, QStringLiteral("Data Format HEX(FF FF FF FF):"), 8, 16);
  constexpr int kCalcRow = 34;
  Edit7 = Edit(GroupBox12, "Edit7", QString(), 8, kCalcRow, 81);
  Label(GroupBox12, QStringLiteral("Value:"), 97, kCalcRow + kLabelDrop);
  Edit22 = Edit(GroupBox12, "Edit22", QString(), 130, kCalcRow, 81);
  Button13 = Button(GroupBox12, "Button13", QStringLiteral("Calculation"), 219, kCalcRow - 2, 65);

  // Placed on the page itself, outside every group.
  Button31 = Button(page, "Button31", QStringLiteral("MODBUS_RTU parameters"), 744, 288, 145, 33);
}
