// Page "System Parameter": link selection, serial and TCP settings, the gateway's system
// settings and the factory group.
#include "app/form.h"
#include "app/widgets/placement.h"
#include "gateway/setting_lists.h"

namespace {

// Text colour of the network status label.
const QColor kStatusRed(0xFF, 0x00, 0x00);

// The serial port offers the rates and parities of the gateway's RS485 port.
const QStringList kBaudRates = layout::Items(kv::gw::kRs485BaudRates);
// The PC serial port offers the same parities as the RS485 group below.
const QStringList kParities = layout::Items(kv::gw::kParityNames);

// A fixed list from COM1 to COM12, not the ports present on the machine.
QStringList PortNames() {
  QStringList names;
  for (int n = 1; n <= 12; ++n) names << QStringLiteral("COM%1").arg(n);
  return names;
}

// Row of a 49-pixel group: controls at 18, buttons at 16, captions beside them.
constexpr int kRow = 18;
constexpr int kButtonRow = 16;
// Captions sit kLabelDrop below the controls they label.
constexpr int kCaptionRow = kRow + layout::kLabelDrop;
// Left-hand groups are 353 wide, so Set spans 248 to 323. Right-hand groups are 297 wide, so Set
// spans 213 to 288.
constexpr int kSetLeft = 248;       // "Set" of the left-hand groups
constexpr int kSetLeftRight = 213;  // "Set" of the right-hand groups
constexpr int kSetWidth = 75;

}  // namespace

// Builds the System page at fixed pixel positions, storing each control in the TForm1 member whose
// name is passed to its helper.
void TForm1::buildSystemPage(QWidget* page) {
  using namespace layout;

  Label4 = Label(page, QStringLiteral("Communication Mode:"), 32, 16, "Label4");
  ComboBox2 = Combo(page, "ComboBox2", {"Serial Port", "IP Ethernet"}, 144, 8, 89);
  ComboBox2->SetItemIndex(0);

  GroupBox1 = Group(page, "GroupBox1", QStringLiteral("Serial Port Parameters"), 16, 48, 625, 49);
  Label(GroupBox1, QStringLiteral("Serial Port:"), 16, kCaptionRow);
  SPREALCOM = Combo(GroupBox1, "SPREALCOM", PortNames(), 74, kRow, 73);
  // Index 3 selects "COM4".
  SPREALCOM->SetItemIndex(3);
  Label(GroupBox1, QStringLiteral("Baud:"), 167, kCaptionRow);
  ComboBox11 = Combo(GroupBox1, "ComboBox11", kBaudRates, 200, kRow, 73);
  // The baud rate starts as the text "9600", set as shown text rather than by index.
  ComboBox11->setEditText(QStringLiteral("9600"));
  Label(GroupBox1, QStringLiteral("Parity:"), 293, kCaptionRow);
  ComboBox10 = Combo(GroupBox1, "ComboBox10", kParities, 328, kRow, 65);
  ComboBox10->SetItemIndex(0);
  Button1 = Button(GroupBox1, "Button1", QStringLiteral("Open"), 413, kButtonRow, 75);

  // 57 pixels high: its row sits two pixels lower.
  GroupBox4 = Group(page, "GroupBox4", QStringLiteral("Internet Parameter Configuration"), 16, 104,
                    721, 57);
  // In the taller group the row sits at 20 instead of 18.
  constexpr int kNetRow = kRow + 2;
  Label(GroupBox4, QStringLiteral("Target IP Address:"), 8, kNetRow + kLabelDrop);
  Edit2 = Edit(GroupBox4, "Edit2", QStringLiteral("192.168.0.88"), 101, kNetRow, 89);
  Label(GroupBox4, QStringLiteral("Port Number:"), 198, kNetRow + kLabelDrop);
  Edit34 = Edit(GroupBox4, "Edit34", QStringLiteral("7000"), 266, kNetRow, 49);
  // Wide enough for the longest status, "already disconnected".
  Label146 =
      FixedLabel(GroupBox4, "Label146", QStringLiteral("***"), 323, kNetRow + kLabelDrop, 106, 13);
  // Starts as "***" until a connection state is shown.
  Colour(Label146, QPalette::WindowText, kStatusRed);
  Button8 = Button(GroupBox4, "Button8", QStringLiteral("Connect"), 433, kNetRow - 2, 57);
  Button11 = Button(GroupBox4, "Button11", QStringLiteral("Disconnect"), 494, kNetRow - 2, 65);
  Button14 = Button(GroupBox4, "Button14", QStringLiteral("Gateway Parameter Query"), 563,
                    kNetRow - 2, 150);

  GroupBox18 =
      Group(page, "GroupBox18", QStringLiteral("RS485 Serial Port Parameters"), 16, 168, 353, 49);
  Label(GroupBox18, QStringLiteral("Baud:"), 16, kCaptionRow);
  ComboBox8 = Combo(GroupBox18, "ComboBox8", kBaudRates, 48, kRow, 73);
  // The RS485 baud rate starts at the fourth entry of kRs485BaudRates.
  ComboBox8->SetItemIndex(3);
  Label(GroupBox18, QStringLiteral("Parity:"), 135, kCaptionRow);
  ComboBox9 = Combo(GroupBox18, "ComboBox9", kParities, 169, kRow, 65);
  ComboBox9->SetItemIndex(0);
  Button9 = Button(GroupBox18, "Button9", QStringLiteral("Set"), kSetLeft, kButtonRow, kSetWidth);

  // The right-hand groups start at x 384, beside the left ones, and use kSetLeftRight.
  GroupBox15 = Group(page, "GroupBox15", QString(), 384, 168, 297, 49);
  Label(GroupBox15, QStringLiteral("MODBUS_Slave_Adr:"), 16, kCaptionRow);
  Edit14 = Edit(GroupBox15, "Edit14", QString(), 128, kRow, 65);
  Button29 =
      Button(GroupBox15, "Button29", QStringLiteral("Set"), kSetLeftRight, kButtonRow, kSetWidth);

  GroupBox7 = Group(page, "GroupBox7", QString(), 16, 224, 353, 49);
  Label(GroupBox7, QStringLiteral("Working Mode:"), 16, kCaptionRow);
  ComboBox7 = Combo(GroupBox7, "ComboBox7", Items(kv::gw::kWorkingModeNames), 94, kRow, 141);
  ComboBox7->SetItemIndex(0);
  Button24 = Button(GroupBox7, "Button24", QStringLiteral("Set"), kSetLeft, kButtonRow, kSetWidth);

  GroupBox14 = Group(page, "GroupBox14", QString(), 384, 224, 297, 49);
  Label(GroupBox14, QStringLiteral("Meter Polling Interval:"), 8, kCaptionRow);
  Edit6 = Edit(GroupBox14, "Edit6", QString(), 117, kRow, 49);
  // The caption gives the unit: an entry of 50 means 50 × 10 = 500 ms.
  Label(GroupBox14, QStringLiteral(" *10 ms"), 168, kCaptionRow);
  Button27 =
      Button(GroupBox14, "Button27", QStringLiteral("Set"), kSetLeftRight, kButtonRow, kSetWidth);

  FactoryGroup = Group(page, "FactoryGroup", QString(), 16, 280, 353, 49);
  Label(FactoryGroup, QStringLiteral("PCBSN:"), 16, kCaptionRow);
  PCBSN = Edit(FactoryGroup, "PCBSN", QStringLiteral("00000000"), 60, kRow, 65);
  Label(FactoryGroup, QStringLiteral("inspector:"), 133, kCaptionRow);
  // A fixed list of inspector codes; the first is selected.
  JIANZHI =
      Combo(FactoryGroup, "JIANZHI",
            {"001", "002", "003", "004", "005", "006", "008", "009", "101", "102", "103", "104"},
            184, kRow, 57);
  JIANZHI->SetItemIndex(0);
  Button60 =
      Button(FactoryGroup, "Button60", QStringLiteral("Set"), kSetLeft, kButtonRow, kSetWidth);

  // The two checkboxes stand on the page, 16 pixels apart, below the factory group.
  CheckBox1 = Check(page, "CheckBox1", QStringLiteral("COM_RTS"), 32, 360, 97, 16);
  CheckBox2 = Check(page, "CheckBox2", QStringLiteral("COM_DTR"), 32, 376, 97, 16);

  // A column of buttons at x 760, to the right of the groups.
  Button30 = Button(page, "Button30", QStringLiteral("Parameter Initialization"), 760, 48, 121);
  Button6 = Button(page, "Button6", QStringLiteral("Communication Query"), 760, 112, 121);
  Button23 = Button(page, "Button23", QStringLiteral("System Parameters"), 760, 232, 129, 33);
}
