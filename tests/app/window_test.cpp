// The window as built: every control under its name and in its place, the captions, item
// lists and defaults, the start-up state, the two link layouts, page switching and the clear
// button. Grabs of the pages are written to $KV_SHOTS_DIR when that is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMap>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <functional>
#include <vector>

#include "app/commissioning/commissioning_page.h"
#include "hart/unit_table.h"
#include "support/form_fixture.h"

namespace kv::test {
namespace {

// Builds on FormTest, whose form, serial, tcp, messages, clock and launcher members the tests
// below drive. The helpers here only read the window; they never change it.
class WindowTest : public FormTest {
 protected:
  // The window's member controls, by their names.
  std::vector<std::pair<const char*, QWidget*>> members() const {
    // A dense list of names, kept as written.
    // clang-format off
#define M(name) {#name, form->name}
    // Each M(name) becomes a pair of the name's spelling and the form's member of that name. The
    // string and the member therefore always agree, and a misspelt name fails to compile instead
    // of failing a lookup.
    return {
        M(Image1), M(Label41), M(Label76), M(Label6), M(Label82), M(Label8), M(Label16),
        M(PageControl1), M(Label40), M(Edit8), M(Label60), M(Memo10), M(Button26),
        // System Parameter
        M(Label4), M(ComboBox2), M(GroupBox1), M(SPREALCOM), M(ComboBox11), M(ComboBox10),
        M(Button1), M(GroupBox4), M(Edit2), M(Edit34), M(Label146), M(Button8), M(Button11),
        M(Button14), M(GroupBox18), M(ComboBox8), M(ComboBox9), M(Button9), M(GroupBox15),
        M(Edit14), M(Button29), M(GroupBox7), M(ComboBox7), M(Button24), M(GroupBox14), M(Edit6),
        M(Button27), M(FactoryGroup), M(PCBSN), M(JIANZHI), M(Button60), M(CheckBox1),
        M(CheckBox2), M(Button30), M(Button6), M(Button23),
        // Transparent Mode
        M(GroupBox5), M(ComboBox30), M(Button3), M(ComboBox42), M(Edit9), M(GroupBox8), M(Edit28),
        M(Edit29), M(Edit31), M(Edit32), M(Button7), M(GroupBox10), M(Edit25), M(Edit26),
        M(Edit27), M(Edit30), M(ComboBox3), M(ComboBox31), M(ComboBox32), M(ComboBox33),
        M(Button16), M(GroupBox20), M(Edit10), M(Button20),
        // MODBUS Parameter Configuration
        M(GroupBox3), M(ComboBox41), M(Button5), M(ComboBox6), M(ComboBox16), M(ComboBox17),
        M(ComboBox34), M(Edit1), M(Button10), M(Label68), M(Label19), M(Label69), M(Label24),
        M(Label70), M(Label27), M(Label71), M(Label28), M(Label72), M(Label29), M(FAMOUT1),
        M(FAMOUT3), M(FAMOUT5), M(FAMOUT7), M(FAMOUT9), M(Button21), M(XISHU1), M(XISHU2),
        M(XISHU3), M(XISHU4), M(Button15), M(GroupBox13), M(ComboBox28), M(Edit4), M(Button17),
        M(ComboBox29), M(Edit5), M(Button18), M(GroupBox16), M(RADCOM1), M(RADCOM3), M(RADCOM5),
        M(RADCOM7), M(READADR1), M(READADR3), M(READADR5), M(READADR7), M(READLG1), M(READLG3),
        M(READLG5), M(READLG7), M(ComboBox15), M(Button12), M(GroupBox19), M(Edit18), M(Edit19),
        M(Edit20), M(Button4), M(GroupBox12), M(Edit7), M(Edit22), M(Button13), M(Button31),
        // Wiring diagrams
        M(Image2), M(Image3),
    };
#undef M
    // clang-format on
  }

  // Finds a descendant of the form by object name and type. If no control matches, it records a
  // non-fatal failure that names it and still returns null, so every caller must test the result
  // before using it.
  template <class W>
  W* named(const QString& name) const {
    W* widget = form->findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
  }

  // Returns the page at that index inside the page control. All layout and grab checks below
  // address pages through this.
  QWidget* page(int index) const { return form->PageControl1->widget(index); }

  // What a control shows: caption, text or title.
  static QString shown(const QWidget* widget) {
    // The order of the casts matters. Image labels are QLabels too, so they return their text,
    // which is empty. Check boxes are QAbstractButtons, so they return their caption.
    if (auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(widget)) return memo->toPlainText();
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) return group->title();
    // Any other widget type fails the test where it is met and counts as showing nothing.
    ADD_FAILURE() << "no text for " << widget->objectName().toStdString();
    return {};
  }

  // Everything the operator can see of the named controls, plus the program's state.
  QMap<QString, QString> snapshot() const {
    // QMap keeps its keys sorted, so two snapshots compare name by name no matter what order
    // members() lists them in.
    QMap<QString, QString> state;
    for (const auto& [name, widget] : members()) {
      // isHidden reports only a widget's own hidden flag, not whether a hidden page hides it.
      // Switching pages therefore leaves these values alone unless a handler really hid or showed
      // a control.
      QString value =
          QString("enabled=%1 hidden=%2").arg(widget->isEnabled()).arg(widget->isHidden());
      // Combo boxes add their selected index, since a box can show the same text with and without
      // a selection.
      if (auto* combo = qobject_cast<const QComboBox*>(widget))
        value += QString(" index=%1").arg(combo->currentIndex());
      if (auto* check = qobject_cast<const QCheckBox*>(widget))
        value += QString(" checked=%1").arg(check->isChecked());
      // Text is added only for the types shown() knows, so building a snapshot never records a
      // failure through shown().
      if (qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget) ||
          qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget) ||
          qobject_cast<const QComboBox*>(widget) || qobject_cast<const QGroupBox*>(widget))
        value += " text=" + shown(widget);
      state.insert(name, value);
    }
    // The request state, the three timers, the link flag and the send frame are recorded as well.
    // A page switch that started, cancelled or sent a request would then show up as a difference.
    state.insert("PendingRequest", QString::number(CodeOf(form->Request.PendingRequest)));
    state.insert("TimeoutKind", QString::number(CodeOf(form->Request.TimeoutKind)));
    state.insert("timers", QString("%1 %2 %3")
                               .arg(form->Timer2.enabled())
                               .arg(form->Timer3.enabled())
                               .arg(form->Timer4.enabled()));
    state.insert("SerialOpen", QString::number(form->SerialOpen));
    state.insert("TxFrame", QString::fromStdString(form->TxFrame));
    return state;
  }
};

// Each entry of members() must carry its own name as object name, and that name must lead back to
// the same control.
TEST_F(WindowTest, EveryControlIsAMemberNamedAfterItself) {
  const auto controls = members();
  for (const auto& [name, widget] : controls) {
    SCOPED_TRACE(name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName(), QString(name));
    // The name finds exactly this control, and no other control bears it.
    EXPECT_EQ(form->findChildren<QWidget*>(name).size(), 1);
    EXPECT_EQ(form->findChild<QWidget*>(name), widget);
  }
}

// Checks the frame, the pages and which parent owns each control.
TEST_F(WindowTest, WindowFrameAndPages) {
  EXPECT_EQ(form->windowTitle(), "KV730-R");
  // The size is checked to the exact pixel. The places test below assumes these client dimensions.
  EXPECT_EQ(form->size(), QSize(1049, 682));
  EXPECT_EQ(form->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
  // QFontInfo reports the font actually matched, so the 11-pixel size must hold after font
  // matching, not only in the font that was asked for.
  EXPECT_EQ(QFontInfo(form->font()).pixelSize(), 11);
  // The receive display scrolls both ways and does not wrap.
  EXPECT_EQ(form->Memo10->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(form->Memo10->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(form->Memo10->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  const QStringList titles = {
      "System Parameter", "Transparent Mode", "MODBUS Parameter Configuration",
      "4-Wiring Diagram", "2-Wiring Diagram", "Commissioning",
      "Gateway",          "Monitor",          "Instruments"};
  // The assertion stops the test before tabText would be read past the last tab.
  ASSERT_EQ(form->PageControl1->count(), titles.size());
  for (int i = 0; i < titles.size(); ++i) EXPECT_EQ(form->PageControl1->tabText(i), titles[i]);
  EXPECT_EQ(form->PageControl1->currentIndex(), 0);

  // Each page holds its own controls.
  const std::vector<std::pair<int, QWidget*>> homes = {
      {0, form->ComboBox2},  {0, form->Button60},   {0, form->CheckBox2}, {0, form->Button23},
      {1, form->ComboBox30}, {1, form->ComboBox33}, {1, form->Button20},  {2, form->ComboBox41},
      {2, form->READLG7},    {2, form->Button13},   {2, form->Button31},  {3, form->Image2},
      {4, form->Image3}};
  // isAncestorOf looks at any depth, so a control inside a group still counts as being on its
  // page.
  for (const auto& [index, widget] : homes)
    EXPECT_TRUE(page(index)->isAncestorOf(widget)) << widget->objectName().toStdString();

  // Each group holds its own controls (disabling a group disables them).
  const std::vector<std::pair<QWidget*, std::vector<QWidget*>>> groups = {
      {form->GroupBox1, {form->SPREALCOM, form->ComboBox11, form->ComboBox10, form->Button1}},
      {form->GroupBox4,
       {form->Edit2, form->Edit34, form->Label146, form->Button8, form->Button11, form->Button14}},
      {form->GroupBox18, {form->ComboBox8, form->ComboBox9, form->Button9}},
      {form->GroupBox15, {form->Edit14, form->Button29}},
      {form->GroupBox7, {form->ComboBox7, form->Button24}},
      {form->GroupBox14, {form->Edit6, form->Button27}},
      {form->FactoryGroup, {form->PCBSN, form->JIANZHI, form->Button60}},
      {form->GroupBox5,
       {form->ComboBox30, form->Button3, form->ComboBox42, form->Edit9, form->GroupBox8,
        form->GroupBox10}},
      {form->GroupBox8, {form->Edit28, form->Edit29, form->Edit31, form->Edit32, form->Button7}},
      {form->GroupBox10,
       {form->Edit25, form->Edit26, form->Edit27, form->Edit30, form->ComboBox3, form->ComboBox31,
        form->ComboBox32, form->ComboBox33, form->Button16}},
      {form->GroupBox20, {form->Edit10, form->Button20}},
      {form->GroupBox3,
       {form->ComboBox41, form->Button5, form->ComboBox6, form->ComboBox16, form->ComboBox17,
        form->ComboBox34, form->Edit1, form->Button10, form->Label68, form->Label29, form->FAMOUT1,
        form->FAMOUT9, form->Button21, form->XISHU1, form->XISHU4, form->Button15}},
      {form->GroupBox13,
       {form->ComboBox28, form->Edit4, form->Button17, form->ComboBox29, form->Edit5,
        form->Button18, form->GroupBox16}},
      {form->GroupBox16,
       {form->RADCOM1, form->RADCOM7, form->READADR1, form->READADR7, form->READLG1, form->READLG7,
        form->ComboBox15, form->Button12}},
      {form->GroupBox19, {form->Edit18, form->Edit19, form->Edit20, form->Button4}},
      {form->GroupBox12, {form->Edit7, form->Edit22, form->Button13}},
  };
  // parentWidget is the direct parent, a stricter test than the page check. For example, GroupBox8
  // and GroupBox10 must sit directly in GroupBox5, and GroupBox16 directly in GroupBox13.
  for (const auto& [group, controls] : groups)
    for (const QWidget* control : controls)
      EXPECT_EQ(control->parentWidget(), group)
          << control->objectName().toStdString() << " in " << group->objectName().toStdString();
  // The line check boxes stand outside the serial group.
  EXPECT_EQ(form->CheckBox1->parentWidget(), page(0));
  EXPECT_EQ(form->CheckBox2->parentWidget(), page(0));
}

// geometry() is relative to each control's parent. For example, GroupBox8 at (16, 64) lies inside
// GroupBox5, and ComboBox2 at (144, 8) lies inside page 0.
TEST_F(WindowTest, PlacesOfTheDrawnControls) {
  struct Place {
    QWidget* widget;
    QRect rect;
  };
  // The diagrams start at negative offsets, so their pictures begin above and to the left of the
  // page and are cut at its edges. PicturesAndPageGrabs relies on this.
  const std::vector<Place> places = {
      {form->Image1, {8, 8, 97, 41}},           {form->Label41, {251, 8, 534, 41}},
      {form->Label8, {808, 8, 17, 33}},         {form->Label16, {1008, 0, 25, 33}},
      {form->PageControl1, {8, 64, 1017, 449}}, {form->Edit8, {104, 520, 865, 21}},
      {form->Memo10, {104, 552, 865, 65}},      {form->Button26, {16, 576, 73, 25}},
      {form->ComboBox2, {144, 8, 89, 21}},      {form->GroupBox1, {16, 48, 625, 49}},
      {form->GroupBox4, {16, 104, 721, 57}},    {form->GroupBox18, {16, 168, 353, 49}},
      {form->GroupBox15, {384, 168, 297, 49}},  {form->GroupBox7, {16, 224, 353, 49}},
      {form->GroupBox14, {384, 224, 297, 49}},  {form->FactoryGroup, {16, 280, 353, 49}},
      {form->Button30, {760, 48, 121, 25}},     {form->Button6, {760, 112, 121, 25}},
      {form->Button23, {760, 232, 129, 33}},    {form->GroupBox5, {8, 0, 881, 249}},
      {form->GroupBox20, {8, 256, 881, 81}},    {form->GroupBox8, {16, 64, 225, 169}},
      {form->GroupBox10, {272, 64, 377, 169}},  {form->GroupBox3, {0, 0, 977, 145}},
      {form->GroupBox13, {0, 152, 673, 217}},   {form->GroupBox16, {8, 74, 649, 135}},
      {form->GroupBox19, {0, 372, 673, 45}},    {form->GroupBox12, {688, 160, 289, 65}},
      {form->Button31, {744, 288, 145, 33}},    {form->Image2, {-48, -24, 1097, 473}},
      {form->Image3, {-48, -16, 1057, 441}},
  };
  for (const auto& [widget, rect] : places)
    EXPECT_EQ(widget->geometry(), rect) << widget->objectName().toStdString();

  // Only the top-left corner of these controls is fixed; their size is left free.
  const std::vector<std::pair<QWidget*, QPoint>> corners = {{form->Label40, {24, 528}},
                                                            {form->Label60, {16, 552}},
                                                            {form->Label4, {32, 16}},
                                                            {form->CheckBox1, {32, 360}},
                                                            {form->CheckBox2, {32, 376}}};
  for (const auto& [widget, corner] : corners)
    EXPECT_EQ(widget->pos(), corner) << widget->objectName().toStdString();

  // Only the width of these edits is fixed; their position and height are not checked.
  EXPECT_EQ(form->Edit10->width(), 537);
  EXPECT_EQ(form->Edit4->width(), 385);
  EXPECT_EQ(form->Edit5->width(), 385);
  // The contact labels share the top right corner.
  for (QWidget* contact : {form->Label76, form->Label6, form->Label82})
    EXPECT_TRUE(QRect(840, 8, 1004 - 840 + 1, 59 - 8 + 1).contains(contact->geometry()))
        << contact->objectName().toStdString();
}

// Checks every caption and text the operator sees at start-up, named controls first and then the
// unnamed captions.
TEST_F(WindowTest, CaptionsAndTextsAtStart) {
  // Pairs of an object name and the text shown() must return. Controls are looked up by name, so a
  // missing one fails on its own without stopping the rest.
  const std::vector<std::pair<const char*, const char*>> texts = {
      {"Label41", "KV730-R HART Converter Configurat"},
      {"Label76", "sales@example.com"},
      {"Label6", "0419-55501627"},
      {"Label82", "www.example.com"},
      {"Label8", ""},
      {"Label16", ""},
      {"Label40", "Send Buffer:"},
      {"Edit8", ""},
      {"Label60", "Receive Buffer:"},
      {"Memo10", ""},
      {"Button26", "Clear Buffer"},
      {"Label4", "Communication Mode:"},
      {"GroupBox1", "Serial Port Parameters"},
      {"GroupBox4", "Internet Parameter Configuration"},
      {"GroupBox18", "RS485 Serial Port Parameters"},
      {"GroupBox15", ""},
      {"GroupBox7", ""},
      {"GroupBox14", ""},
      {"FactoryGroup", ""},
      {"Button1", "Open"},
      {"Edit2", "192.168.0.88"},
      {"Edit34", "7000"},
      {"Label146", "***"},
      {"Button8", "Connect"},
      {"Button11", "Disconnect"},
      {"Button14", "Gateway Parameter Query"},
      {"Button9", "Set"},
      {"Edit14", ""},
      {"Button29", "Set"},
      {"Button24", "Set"},
      {"Edit6", ""},
      {"Button27", "Set"},
      {"PCBSN", "00000000"},
      {"Button60", "Set"},
      {"CheckBox1", "COM_RTS"},
      {"CheckBox2", "COM_DTR"},
      {"Button30", "Parameter Initialization"},
      {"Button6", "Communication Query"},
      {"Button23", "System Parameters"},
      {"GroupBox5", ""},
      {"GroupBox20", ""},
      {"GroupBox8", "HART Device Basic Parameters"},
      {"GroupBox10", "Universal HART Real-Time Data"},
      {"Button3", "Set"},
      {"Edit9", "6"},
      {"Edit28", ""},
      {"Edit29", ""},
      {"Edit31", ""},
      {"Edit32", ""},
      {"Button7", "HART Device Parameter Query"},
      {"Edit25", ""},
      {"Edit26", ""},
      {"Edit27", ""},
      {"Edit30", ""},
      {"Button16", "HART Command Query"},
      {"Edit10", ""},
      {"Button20", "send"},
      {"GroupBox3", ""},
      {"Button5", "Channel Test"},
      {"Edit1", ""},
      {"Button10", "Set"},
      {"Label68", "Current(RTU_ADR)"},
      {"Label19", "40001:"},
      {"Label69", "Variable_1(RTU_ADR)"},
      {"Label24", "40003:"},
      {"Label70", "Variable_2(RTU_ADR)"},
      {"Label27", "40005:"},
      {"Label71", "Variable_3(RTU_ADR)"},
      {"Label28", "40007:"},
      {"Label72", "Variable_4(RTU_ADR)"},
      {"Label29", "40009:"},
      {"Button21", "Set"},
      {"XISHU1", "1.000"},
      {"XISHU2", "1.000"},
      {"XISHU3", "1.000"},
      {"XISHU4", "1.000"},
      {"Button15", "Set"},
      {"GroupBox13", "Custom HART Command Parsing"},
      {"Edit4", ""},
      {"Button17", "Set"},
      {"Edit5", ""},
      {"Button18", "Set"},
      {"GroupBox16", "Custom Data Parsing Format"},
      {"READADR1", ""},
      {"READADR3", ""},
      {"READADR5", ""},
      {"READADR7", ""},
      {"Button12", "Set"},
      {"GroupBox19", "Modbus Communication Test"},
      {"Edit18", "001"},
      {"Edit19", "00"},
      {"Edit20", "10"},
      {"Button4", "MODBUS Comm Test"},
      {"GroupBox12", "IEE754 Calculation"},
      {"Edit7", ""},
      {"Edit22", ""},
      {"Button13", "Calculation"},
      {"Button31", "MODBUS_RTU parameters"},
  };
  // The loop goes through named(): a control that is missing records one failure and is skipped,
  // and the test goes on.
  for (const auto& [name, text] : texts) {
    const QWidget* widget = named<QWidget>(name);
    if (widget) {
      EXPECT_EQ(shown(widget), QString(text)) << name;
    }
  }
  // Both line check boxes start unticked, matching the checked=0 that snapshot() records.
  EXPECT_FALSE(form->CheckBox1->isChecked());
  EXPECT_FALSE(form->CheckBox2->isChecked());

  // The unnamed captions that stand before the controls.
  QStringList captions;
  // Collects every unnamed label in the form, on any page. The check below asks only that each
  // caption exists somewhere, not where it is or how often it appears.
  for (const QLabel* label : form->findChildren<QLabel*>())
    if (label->objectName().isEmpty()) captions << label->text();
  // Captions are compared exactly, so the leading space of " *10 ms" is part of the expected text.
  for (const char* caption : {"Serial Port:",
                              "Baud:",
                              "Parity:",
                              "Target IP Address:",
                              "Port Number:",
                              "MODBUS_Slave_Adr:",
                              "Working Mode:",
                              "Meter Polling Interval:",
                              " *10 ms",
                              "PCBSN:",
                              "inspector:",
                              "HART Address:",
                              "HART Command Mode:",
                              "Preamble Length:",
                              "Manufacturing ID:",
                              "Sensor type:",
                              "Preamble Byte Count:",
                              "Sensor Serial Number:",
                              "Current_Variable_1:",
                              "Current_Variable_4:",
                              "Unit:",
                              "Manual HART Command:",
                              "(Auto Generated checksum)",
                              "Meter ID:",
                              "Enable:",
                              "Read Mode:",
                              "Instrument Type:",
                              "Buffer Clear Time:",
                              "S",
                              "Variable 1 Coefficient",
                              "Variable 4 Coefficient",
                              "Read Meter Command 1:",
                              "Read Meter Command 2:",
                              "Command Number",
                              "Star_Adr",
                              "Data Length",
                              "Variable_1:",
                              "Variable_4:",
                              "Address Bits:",
                              "MODBUS Slave Address:",
                              "MODBUS Start Address:",
                              "Read Data Length:",
                              "Data Format HEX(FF FF FF FF):",
                              "Value:"})
    EXPECT_TRUE(captions.contains(caption)) << caption;
}

// Checks each list box's items, its selection after start-up and the text it shows. Several boxes
// show a text while no item is selected.
TEST_F(WindowTest, ListsAndTheirStateAfterStartUp) {
  const QStringList rates = {"1200", "2400", "4800", "9600", "19200", "38400", "57600"};
  const QStringList parities = {"None", "Odd", "Even"};
  const QStringList formats2 = {"0 IEE754 (FF4 FF3 FF2 FF1)", "1 IEE754 (FF2 FF1 FF4 FF3)"};
  const QStringList formats4 =
      formats2 + QStringList{"2 Uint32 (FF4 FF3 FF2 FF1)", "3 Uint32 (FF2 FF1 FF4 FF3)"};
  const QStringList commands = {"0 Not analytic", "1 Command 1", "2 Command 2"};
  const QStringList lengths = {"4 byte", "8 byte"};
  const QStringList switches = {"0 close", "1 open"};
  const QStringList channels = {"1", "2", "3", "4", "5", "6", "7", "8"};
  // The port list runs from COM1 to COM12, so index 3 is COM4.
  QStringList ports;
  for (int n = 1; n <= 12; ++n) ports << QString("COM%1").arg(n);

  // An index of -1 with a non-empty text means the box shows text without a selection. For
  // example, ComboBox11 shows "9600" with index -1 even though "9600" is its item 3, the same
  // state SetText leaves in the combo tests of the parts file.
  struct Case {
    const char* name;
    QStringList items;
    int index;         // selected item after start-up
    const char* text;  // what the box shows
  };
  const std::vector<Case> cases = {
      {"ComboBox2", {"Serial Port", "IP Ethernet"}, 0, "Serial Port"},
      {"SPREALCOM", ports, 3, "COM4"},
      {"ComboBox11", rates, -1, "9600"},
      {"ComboBox10", parities, 0, "None"},
      {"ComboBox8", rates, 3, "9600"},
      {"ComboBox9", parities, 0, "None"},
      {"ComboBox7", {"Transparent Mode", "MODBUS_RTU Mode"}, 0, "Transparent Mode"},
      {"JIANZHI",
       {"001", "002", "003", "004", "005", "006", "008", "009", "101", "102", "103", "104"},
       0,
       "001"},
      {"ComboBox30", channels, -1, "1"},
      {"ComboBox42", {"Master Mode", "Secondary Master Mode"}, 0, "Master Mode"},
      {"ComboBox41", channels, 0, "1"},
      {"ComboBox6", {"Close", "Open"}, -1, "Close"},
      {"ComboBox16", {"Second", "first"}, -1, "first"},
      {"ComboBox17",
       {"0)Custom_Meter", "1)Currency_Meter", "2)KROHEN_HIFC070", "3)KROHEN_IFC300",
        "4)KROEN_IFC090", "5)Siemens_MG500", "6)Siemens_FUS010", "7)Siemens_MASS600",
        "8)ABB_FIX100", "9)ABB_FMT200", "10)MP3", "11)HT56", "12)F56", "13)3051AMV"},
       0,
       "0)Custom_Meter"},
      {"ComboBox34", {"4", "5", "6", "7", "8", "9"}, -1, ""},
      {"FAMOUT1", formats2, -1, ""},
      {"FAMOUT3", formats4, -1, ""},
      {"FAMOUT5", formats4, -1, ""},
      {"FAMOUT7", formats4, -1, ""},
      {"FAMOUT9", formats4, -1, ""},
      {"ComboBox28", switches, -1, ""},
      {"ComboBox29", switches, -1, ""},
      {"RADCOM1", commands, -1, "0 Not analytic"},
      {"RADCOM3", commands, -1, "0 Not analytic"},
      {"RADCOM5", commands, -1, "0 Not analytic"},
      {"RADCOM7", commands, -1, "0 Not analytic"},
      {"READLG1", lengths, -1, "4 byte"},
      {"READLG3", lengths, -1, "4 byte"},
      {"READLG5", lengths, -1, "4 byte"},
      {"READLG7", lengths, -1, "4 byte"},
      {"ComboBox15", {"3", "4", "5", "6", "7", "8", "9"}, 5, "8"},
  };
  // Each case compares the full item list, then the index, then the text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // findChild matches by type as well as by name, so a control that is not a VclComboBox comes
    // back null here and is skipped after its failure is recorded.
    const auto* combo = named<VclComboBox>(c.name);
    if (!combo) continue;
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(combo->ItemIndex(), c.index);
    EXPECT_EQ(combo->Text(), QString(c.text));
  }

  // Only the instrument list cannot be typed into.
  for (const VclComboBox* combo : form->findChildren<VclComboBox*>())
    EXPECT_EQ(combo->isEditable(), combo != form->ComboBox17) << combo->objectName().toStdString();
  // These two boxes drop down more rows than the others at once.
  EXPECT_EQ(form->ComboBox41->maxVisibleItems(), 9);
  EXPECT_EQ(form->ComboBox17->maxVisibleItems(), 16);

  // The four unit lists: the unit table's items, none selected.
  const VclComboBox* units[] = {form->ComboBox3, form->ComboBox31, form->ComboBox32,
                                form->ComboBox33};
  // Selectors 0 to 3 map to ComboBox3, ComboBox31, ComboBox32 and ComboBox33, in that order.
  for (int selector = 0; selector < 4; ++selector) {
    SCOPED_TRACE(selector);
    const auto& expected = hart::UnitItems(selector);
    // The assertion keeps the item loop from reading past the end of a box that holds too few
    // items.
    ASSERT_EQ(units[selector]->count(), hart::kUnitItemCount);
    for (int i = 0; i < hart::kUnitItemCount; ++i)
      EXPECT_EQ(units[selector]->itemText(i),
                QString::fromUtf8(expected[static_cast<std::size_t>(i)].c_str()));
    // The first and last items are also fixed as literal text. The trailing space of "inH20 "
    // belongs to the item.
    EXPECT_EQ(units[selector]->itemText(0), "inH20 ");
    EXPECT_EQ(units[selector]->itemText(hart::kUnitItemCount - 1), "other");
    EXPECT_EQ(units[selector]->ItemIndex(), -1);
    EXPECT_EQ(units[selector]->Text(), "");
  }
}

// The window must start idle: no timers running, no request pending, no link open and no messages
// shown.
TEST_F(WindowTest, StartUpStateOfLinksTimersAndButtons) {
  EXPECT_FALSE(form->Timer2.enabled());
  EXPECT_FALSE(form->Timer3.enabled());
  EXPECT_FALSE(form->Timer4.enabled());
  // The intervals are already set even though the timers are stopped, so starting a timer later
  // keeps these periods.
  EXPECT_EQ(form->Timer2.interval(), 300);
  EXPECT_EQ(form->Timer3.interval(), 1000);
  EXPECT_EQ(form->Timer4.interval(), 1000);
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::None);
  EXPECT_FALSE(form->SerialOpen);
  // The fake serial port recorded no open attempt during construction.
  EXPECT_TRUE(serial.opens.empty());
  EXPECT_FALSE(tcp.active());
  EXPECT_TRUE(messages.entries.empty());

  // The serial layout; every button usable but the three of the network group.
  EXPECT_TRUE(form->GroupBox1->isEnabled());
  // The network group starts disabled, which is the serial layout chosen by ComboBox2's index 0.
  EXPECT_FALSE(form->GroupBox4->isEnabled());
  // The original window's 27 buttons; the commissioning page's own buttons are not among them.
  QList<QPushButton*> buttons;
  // Counts every push button in the form, on every page and in every group. Only the commissioning
  // page's own buttons are left out, which keeps the count at exactly 27.
  for (QPushButton* button : form->findChildren<QPushButton*>())
    if (!form->Commissioning->isAncestorOf(button)) buttons.append(button);
  EXPECT_EQ(buttons.size(), 27);
  for (const QPushButton* button : buttons) {
    const bool network =
        button == form->Button8 || button == form->Button11 || button == form->Button14;
    EXPECT_EQ(button->isEnabled(), !network) << button->objectName().toStdString();
  }
  // isHidden checks the group's own flag, so the result does not depend on which page is on show.
  EXPECT_FALSE(form->GroupBox13->isHidden());  // instrument type 0
}

// Choosing a link swaps which of the two groups is usable and leaves an open serial port alone.
TEST_F(WindowTest, LinkSelectorSwitchesBetweenTheTwoLayouts) {
  // The port is opened first so each step can confirm that changing layouts does not close it.
  openSerial();
  struct Case {
    int position;
    bool serial;
  };
  // The cases switch to the network layout and back twice, so the test shows the selector toggles
  // both ways and not only once.
  for (const Case& c : {Case{1, false}, Case{0, true}, Case{1, false}, Case{0, true}}) {
    SCOPED_TRACE(c.position);
    // As the operator picks it.
    form->ComboBox2->setCurrentIndex(c.position);
    emit form->ComboBox2->activated(c.position);
    EXPECT_EQ(form->GroupBox1->isEnabled(), c.serial);
    EXPECT_EQ(form->Button1->isEnabled(), c.serial);
    EXPECT_EQ(form->GroupBox4->isEnabled(), !c.serial);
    for (const QPushButton* button : {form->Button8, form->Button11, form->Button14})
      EXPECT_EQ(button->isEnabled(), !c.serial) << button->objectName().toStdString();
    // The check boxes lie outside the serial group and stay usable.
    EXPECT_TRUE(form->CheckBox1->isEnabled());
    EXPECT_TRUE(form->CheckBox2->isEnabled());
    // Switching layouts leaves the serial port open.
    EXPECT_TRUE(form->SerialOpen);
    EXPECT_TRUE(serial.isOpen());
  }
}

// Moving through the pages must leave every control, the request state, the timers and the link
// exactly as they were.
TEST_F(WindowTest, SwitchingPagesChangesNoState) {
  // Non-default state is set first, so a page handler that reset any of it would show up in the
  // comparison.
  form->Edit8->setText("QQQ#QX#");
  form->Memo10->setPlainText("reply");
  form->Request.PendingRequest = RequestKind::SystemQuery;
  form->Timer3.start();
  const QMap<QString, QString> before = snapshot();
  // The path includes the two diagram pages, whose first showing loads their pictures, and returns
  // to pages 0 and 2.
  for (int index : {1, 2, 3, 4, 0, 2}) {
    form->PageControl1->setCurrentIndex(index);
    const QMap<QString, QString> after = snapshot();
    // Comparing the key lists first catches missing or extra entries before the values are
    // compared.
    EXPECT_EQ(after.keys(), before.keys());
    // Values are compared as std::string so that gtest prints both texts when they differ.
    for (auto it = before.begin(); it != before.end(); ++it)
      EXPECT_EQ(after.value(it.key()).toStdString(), it.value().toStdString())
          << it.key().toStdString() << " on page " << index;
  }
  // A page switch shows no message box and writes nothing to the port.
  EXPECT_TRUE(messages.entries.empty());
  EXPECT_TRUE(serial.writes.empty());
}

// The clear button must empty only the receive display and leave the send text and the request
// cycle untouched.
TEST_F(WindowTest, ClearBufferEmptiesOnlyTheReceiveDisplay) {
  form->Edit8->setText("PPPPPP#VAR#");
  form->Memo10->setPlainText("QV:1.0\nsecond line");
  // A pending request, a timeout kind and a running three-second timer are set, so the test can
  // show that clearing the display does not cancel a request in progress.
  form->Request.PendingRequest = RequestKind::LinkCheck;
  form->Request.TimeoutKind = Timeout::Link;
  form->Timer3.setInterval(3000);
  form->Timer3.start();
  // click() runs the button's handler at once, so the checks below already see its effect.
  form->Button26->click();
  EXPECT_EQ(form->Memo10->toPlainText(), "");
  EXPECT_EQ(form->Edit8->text(), "PPPPPP#VAR#");
  EXPECT_EQ(form->Request.PendingRequest, RequestKind::LinkCheck);
  EXPECT_EQ(form->Request.TimeoutKind, Timeout::Link);
  EXPECT_TRUE(form->Timer3.enabled());
  EXPECT_TRUE(serial.writes.empty());
}

// The links' events are program events: while an intake waits for the rest of a reply they
// wait too, and come after it, in order, as if the window's thread had been held.
TEST_F(WindowTest, LinkEventsWaitWhileAnIntakeHolds) {
  // Each case names a link event, fires it through the fakes and says how to tell from the window
  // that the event was handled.
  struct Case {
    const char* event;
    std::function<void()> fire;
    std::function<bool()> happened;
  };
  // The three events cover the network link closing, the network link failing and the serial
  // device going away.
  const std::vector<Case> cases = {
      {"peer disconnect", [this] { tcp.peerDisconnect(); },
       [this] { return form->Label146->text() == "already disconnected"; }},
      {"socket error", [this] { tcp.fail(10054); },
       [this] {
         // A socket error must both change the status label and show one error box with the socket
         // code in its text.
         return form->Label146->text() == "connection failed" &&
                messages.errors() == QStringList{"Asynchronous socket error 10054."};
       }},
      {"serial device lost", [this] { serial.lose("unplugged"); },
       [this] { return !form->SerialOpen && messages.messages().size() == 1; }},
  };
  // Each case builds a new window so the state left by an earlier event does not carry over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    // The old window is destroyed before the fakes are reset, so it never sees the reset link or
    // the cleared messages.
    form.reset();
    tcp.setActive(false);
    messages.clear();
    form = std::make_unique<TForm1>(
        FormDeps{clock, serial, tcp, messages, launcher, QString(kProgramDir), '.'});
    // Both links are opened and the network layout is chosen. Index 1 of ComboBox2 is "IP
    // Ethernet".
    openSerial();
    connectTcp();
    selectLink(1);
    // The assertion stops the case unless the network connection is live, because everything after
    // it depends on that.
    ASSERT_EQ(form->Label146->text(), "connected");

    tcp.arrive("QV:2.1");  // the intake now waits 500 ms before it reads
    // The event is fired while the intake is still waiting, so it must be held back.
    c.fire();
    // Nothing of the event is visible yet: the label, the serial flag and the message list are all
    // unchanged.
    EXPECT_FALSE(c.happened());
    EXPECT_EQ(form->Label146->text(), "connected");
    EXPECT_TRUE(form->SerialOpen);
    EXPECT_TRUE(messages.entries.empty());

    // Advancing the fake clock by 500 ms ends the intake's wait. The reply is read first, then the
    // held event runs.
    clock.advance(500);
    // The reply reaching the display before the event's effect is checked proves the order.
    EXPECT_EQ(form->Memo10->toPlainText(), "QV:2.1");  // the reply came first
    EXPECT_TRUE(c.happened());
  }
}

// ---- Drawing ------------------------------------------------------------------------------------

TEST_F(WindowTest, HeadingIsBoldBlackAndFitsItsBox) {
  // The heading must be bold and black, and use the largest pixel size up to 29 at which it still
  // fits its box.
  const QString heading = "KV730-R HART Converter Configurat";
  const QFont font = form->Label41->font();
  const QFontMetrics metrics(font);
  EXPECT_TRUE(font.bold());
  // 534 and 41 are the width and height of Label41 in the places table.
  EXPECT_LE(metrics.horizontalAdvance(heading), 534);
  EXPECT_LE(metrics.height(), 41);
  // As large as fits, 29-pixel characters at most.
  EXPECT_LE(font.pixelSize(), 29);
  // Below the 29-pixel cap, one pixel more must no longer fit, which proves the size is the
  // largest that fits. For example, at 24 pixels a 25-pixel font must be wider than 534. At 29 the
  // cap itself stops growth, so no check is made.
  if (font.pixelSize() < 29) {
    QFont larger = font;
    larger.setPixelSize(font.pixelSize() + 1);
    EXPECT_GT(QFontMetrics(larger).horizontalAdvance(heading), 534);
  }
  // The text colour is read from the label's own palette.
  EXPECT_EQ(form->Label41->palette().color(QPalette::WindowText), QColor(Qt::black));
}

// Checks the background and text colours of the register labels, the checksum note and the status
// label.
TEST_F(WindowTest, ColouredLabels) {
  const QColor aqua(0, 255, 255), fuchsia(255, 0, 255);
  for (const QLabel* label :
       {form->Label68, form->Label69, form->Label70, form->Label71, form->Label72}) {
    // A QLabel paints its palette's Window colour only when autoFillBackground is on. Without it
    // the colour would be set but never drawn.
    EXPECT_TRUE(label->autoFillBackground()) << label->objectName().toStdString();
    EXPECT_EQ(label->palette().color(QPalette::Window), aqua) << label->objectName().toStdString();
  }
  for (const QLabel* label :
       {form->Label19, form->Label24, form->Label27, form->Label28, form->Label29}) {
    EXPECT_TRUE(label->autoFillBackground()) << label->objectName().toStdString();
    EXPECT_EQ(label->palette().color(QPalette::Window), fuchsia)
        << label->objectName().toStdString();
  }
  // The checksum note has no object name, so it is found by its text among GroupBox20's labels. If
  // several matched, the last one would be used.
  const QLabel* note = nullptr;
  for (const QLabel* label : form->GroupBox20->findChildren<QLabel*>())
    if (label->text() == "(Auto Generated checksum)") note = label;
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->autoFillBackground());
  EXPECT_EQ(note->palette().color(QPalette::Window), fuchsia);
  // Only the status label's text colour is fixed; its background is not checked.
  EXPECT_EQ(form->Label146->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  // The hot spots paint nothing.
  EXPECT_FALSE(form->Label8->autoFillBackground());
  EXPECT_FALSE(form->Label16->autoFillBackground());
}

// Every caption is readable: it fits its control, every control lies inside its parent and no
// two controls of one parent overlap. Later texts of the status and register labels fit too.
TEST_F(WindowTest, CaptionsFitAndControlsDoNotOverlap) {
  // Showing the window and running pending events lets the layouts and style settle before any
  // geometry is read.
  form->show();  // lays out the client area and the pages
  QApplication::processEvents();
  // Every caption is measured with the window's font, whatever font a control sets for itself.
  const QFontMetrics metrics(form->font());
  // Records a failure that names the control and the text when the text is wider than the given
  // room in pixels.
  const auto fits = [&](const QWidget* widget, const QString& text, int room) {
    EXPECT_LE(metrics.horizontalAdvance(text), room)
        << widget->objectName().toStdString() << " \"" << text.toStdString() << "\"";
  };
  // Each parent with the page that shows it (-1: the window frame).
  std::vector<std::pair<int, QWidget*>> parents = {{-1, form->centralWidget()}};
  // Pages 0 to 2 and every group on them, at any depth, are checked. Nested groups such as
  // GroupBox8 are each checked as parents of their own controls.
  for (int i = 0; i < 3; ++i) {
    parents.emplace_back(i, page(i));
    for (QGroupBox* group : page(i)->findChildren<QGroupBox*>()) parents.emplace_back(i, group);
  }

  // Each parent's direct children are checked against its room and against one another.
  for (const auto& [index, parent] : parents) {
    // Only the page on show is laid out.
    form->PageControl1->setCurrentIndex(qMax(index, 0));
    QApplication::processEvents();
    std::vector<const QWidget*> controls;
    // Direct children only, so each control is checked once, against its own parent. The two
    // hot-spot labels are left out of every check.
    for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child != form->Label8 && child != form->Label16) controls.push_back(child);
    // Inside a group, controls stay clear of its frame and below its caption.
    QRect room = parent->rect();
    // In a group, 2 pixels are kept clear on the sides and bottom. The top keeps one text height
    // below a title, or half a height plus 2 without one. With a 13-pixel font that is 13 under a
    // title and 13 / 2 + 2 = 8 without.
    if (auto* group = qobject_cast<const QGroupBox*>(parent)) {
      const int top = group->title().isEmpty() ? metrics.height() / 2 + 2 : metrics.height();
      room = parent->rect().adjusted(2, top, -2, -2);
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
      const QWidget* control = controls[i];
      // Failure messages use the object name, or the shown text for unnamed captions.
      const std::string name = control->objectName().isEmpty()
                                   ? shown(control).toStdString()
                                   : control->objectName().toStdString();
      EXPECT_TRUE(room.contains(control->geometry()))
          << name << " outside " << parent->objectName().toStdString();
      // Labels that show a picture, such as the logo, skip the text check. Text labels must also
      // be at least one line high.
      if (auto* label = qobject_cast<const QLabel*>(control); label && label->pixmap().isNull()) {
        fits(label, label->text(), label->width());
        EXPECT_GE(label->height(), metrics.height()) << name;
      } else if (auto* button = qobject_cast<const QPushButton*>(control)) {
        // The margins of 6 pixels for a button's frame, 20 for a check box's indicator and 16 for
        // a group title are the room this test allows.
        fits(button, button->text(), button->width() - 6);
      } else if (auto* check = qobject_cast<const QCheckBox*>(control)) {
        fits(check, check->text(), check->width() - 20);
      } else if (auto* group = qobject_cast<const QGroupBox*>(control)) {
        fits(group, group->title(), group->width() - 16);
      } else if (auto* combo = qobject_cast<const QComboBox*>(control)) {
        // The edit field's width comes from the style for this box's editable state, so each item
        // must fit in the space actually drawn. Items are trimmed, so the trailing space of "inH20
        // " does not count.
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const int field =
            combo->style()
                ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                .width();
        for (int item = 0; item < combo->count(); ++item)
          fits(combo, combo->itemText(item).trimmed(), field);
      }
      // Each control is compared with all earlier ones, so every pair is tested exactly once.
      // Rectangles that only touch do not intersect.
      for (std::size_t j = 0; j < i; ++j) {
        EXPECT_FALSE(control->geometry().intersects(controls[j]->geometry()))
            << name << " overlaps " << controls[j]->objectName().toStdString() << " "
            << shown(controls[j]).toStdString();
      }
    }
  }
  // Texts the status label shows later must also fit its width as laid out now.
  for (const char* status : {"connecting!", "connected", "already disconnected",
                             "disconnected state", "connection failed"})
    fits(form->Label146, status, form->Label146->width());
  // "set timeout" is measured against Label68's width, since the label's text may change to it.
  fits(form->Label68, "set timeout", form->Label68->width());
  // The register labels must have room for five digits such as "40079", not only for their
  // start-up text.
  for (QLabel* label : {form->Label19, form->Label24, form->Label27, form->Label28, form->Label29})
    fits(label, "40079", label->width());
}

// The pictures: the logo stretched to its box, the wiring diagrams at their own size from their
// top-left corner, cut at the page edges.
TEST_F(WindowTest, PicturesAndPageGrabs) {
  // The pictures are loaded from the program's resources. If any is missing, the test stops at the
  // asserts below.
  const QPixmap logo(":/images/logo.jpg");
  const QPixmap four(":/images/wiring4.jpg");
  const QPixmap two(":/images/wiring2.jpg");
  ASSERT_FALSE(logo.isNull());
  ASSERT_FALSE(four.isNull());
  ASSERT_FALSE(two.isNull());
  // The logo keeps its own pixel size as a pixmap and is stretched to the 97 by 41 box only when
  // drawn.
  EXPECT_TRUE(form->Image1->hasScaledContents());
  EXPECT_EQ(form->Image1->pixmap().size(), logo.size());
  EXPECT_FALSE(form->Image2->hasScaledContents());
  EXPECT_FALSE(form->Image3->hasScaledContents());
  // The diagrams are decoded when their page is first shown, not at start-up.
  EXPECT_TRUE(form->Image2->pixmap().isNull());
  EXPECT_TRUE(form->Image3->pixmap().isNull());

  form->show();
  // Showing the window with page 0 current still leaves the diagrams unloaded.
  EXPECT_TRUE(form->Image2->pixmap().isNull());
  // When KV_SHOTS_DIR is set, its directory is created and each page and the whole window are
  // saved there. When it is unset, nothing is written.
  const QString shots = qEnvironmentVariable("KV_SHOTS_DIR");
  if (!shots.isEmpty()) QDir().mkpath(shots);
  const std::vector<std::pair<int, const QPixmap*>> diagrams = {{3, &four}, {4, &two}};
  // Every page is made current in turn, which is what loads each diagram when its page comes up.
  for (int index = 0; index < form->PageControl1->count(); ++index) {
    form->PageControl1->setCurrentIndex(index);
    QApplication::processEvents();
    // The page is grabbed on its own, so the grab's (0, 0) is the page's top-left corner.
    const QImage grabbed = page(index)->grab().toImage();
    EXPECT_FALSE(grabbed.isNull());
    if (!shots.isEmpty()) {
      // Files are numbered from 1, so page index 3 is saved as page4.png.
      grabbed.save(QDir(shots).filePath(QString("page%1.png").arg(index + 1)));
      form->grab().save(QDir(shots).filePath(QString("window%1.png").arg(index + 1)));
    }
    for (const auto& [diagramPage, picture] : diagrams) {
      if (diagramPage != index) continue;
      // Page 3 holds Image2 and page 4 holds Image3, matching the order of the diagrams list.
      const QLabel* image = diagramPage == 3 ? form->Image2 : form->Image3;
      EXPECT_EQ(image->pixmap().size(), picture->size());
      // The page shows the picture from the point that lies at the page's top-left corner, as
      // far as both the picture's box and the page reach.
      const QPoint offset = -image->pos();
      // The compared area is where the page and the box overlap, trimmed to the part of the
      // picture that remains past the offset. Past the picture's right or bottom edge there is
      // nothing to compare.
      const QSize visible = page(index)
                                ->rect()
                                .intersected(image->geometry())
                                .size()
                                .boundedTo(picture->size() - QSize(offset.x(), offset.y()));
      // Both images are converted to one format so that pixel() returns values that compare equal
      // whatever format the file and the grab used.
      const QImage source = picture->toImage().convertToFormat(QImage::Format_RGB32);
      const QImage shown = grabbed.convertToFormat(QImage::Format_RGB32);
      // The assertions keep pixel() from reading outside the grab.
      ASSERT_GE(shown.width(), visible.width());
      ASSERT_GE(shown.height(), visible.height());
      // Every pixel must match exactly, so any scaling or shift of the picture fails the test.
      int differing = 0;
      for (int y = 0; y < visible.height(); ++y)
        for (int x = 0; x < visible.width(); ++x)
          differing += shown.pixel(x, y) != source.pixel(x + offset.x(), y + offset.y());
      EXPECT_EQ(differing, 0) << "page " << index << " " << visible.width() << "x"
                              << visible.height();
    }
  }
}

}  // namespace
}  // namespace kv::test
