// Editing the "Gateway" page's tables in place: the original pages' list items, typed values that
// must be values of their setting, a custom meter's settings that follow the instrument type, a
// configuration prepared without a gateway, and the page built only when first shown.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QStyleOptionViewItem>

#include "app/gateway/list_item_delegate.h"
#include "app/gateway_page_fixture.h"
#include "app/widgets/lazy_page.h"
#include "gateway/config_layout.h"
#include "support/config_sample.h"

namespace kv::test {
namespace {

// The item texts of a combo box on the form, in order.
QStringList ItemsOf(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

// The items a list cell offers; a typed cell gives an empty list.
QStringList ItemsOf(const QModelIndex& index) {
  return index.data(SettingTableModel::kItemsRole).toStringList();
}

class GatewayPageEditTest : public GatewayPageTest {
 protected:
  QModelIndex channel(int row, std::string_view key) const {
    return page->channelModel()->index(row, page->channelModel()->columnOf(key));
  }
  QModelIndex system(std::string_view key) const {
    return page->systemModel()->index(page->systemModel()->rowOf(key),
                                      SystemTableModel::kValueColumn);
  }
};

// Each list cell in channel row 0 and in the system table must offer the same items as the combo
// box for that setting on the original pages.
TEST_F(GatewayPageEditTest, ListCellsOfferTheItemsOfTheOriginalPagesLists) {
  const std::pair<std::string_view, const QComboBox*> channelLists[] = {
      {"enable", form->ComboBox6},
      {"readMode", form->ComboBox16},
      {"instrumentType", form->ComboBox17},
      {"preambleLength", form->ComboBox34},
      {"dataFormats.current", form->FAMOUT1},
      {"dataFormats.variable3", form->FAMOUT7},
      {"customMeter.addressBits", form->ComboBox15},
      {"customMeter.parsing.variable1.command", form->RADCOM1},
      {"customMeter.parsing.variable4.dataLength", form->READLG7},
      {"customMeter.readCommand2.enable", form->ComboBox29},
  };
  for (const auto& [key, box] : channelLists)
    EXPECT_EQ(ItemsOf(channel(0, key)), ItemsOf(box)) << key;
  const std::pair<std::string_view, const QComboBox*> systemLists[] = {
      {"workingMode", form->ComboBox7},
      {"rs485BaudRate", form->ComboBox8},
      {"rs485Parity", form->ComboBox9}};
  for (const auto& [key, box] : systemLists) EXPECT_EQ(ItemsOf(system(key)), ItemsOf(box)) << key;
  // Typed where the original pages type.
  for (std::string_view key :
       {"bufferClearTime", "coefficients.variable1", "customMeter.parsing.variable2.startAddress",
        "customMeter.readCommand1.bytes"})
    EXPECT_TRUE(ItemsOf(channel(0, key)).isEmpty()) << key;
  EXPECT_TRUE(ItemsOf(system("slaveAddress")).isEmpty());
  // The registers are no setting.
  const QModelIndex registers =
      page->channelModel()->index(0, page->channelModel()->registersColumn());
  EXPECT_FALSE(page->channelModel()->flags(registers) & Qt::ItemIsEditable);
}

TEST_F(GatewayPageEditTest, TheDelegateEditsAListCellWithItsItemsAndATypedCellAsText) {
  open(writeFile({SampleConfig(), {}, {}}));
  ListItemDelegate delegate;
  QWidget parent;
  const QModelIndex type = channel(3, "instrumentType");
  // The delegate makes a combo box for a cell with items and a line edit for a typed cell.
  QWidget* editor = delegate.createEditor(&parent, QStyleOptionViewItem(), type);
  auto* list = qobject_cast<QComboBox*>(editor);
  ASSERT_NE(list, nullptr);
  delegate.setEditorData(list, type);
  EXPECT_EQ(list->currentText(), "4)KROEN_IFC090");
  // Choosing item 9 stores 9 in the configuration; the cell shows the item's text "9)ABB_FMT200".
  list->setCurrentIndex(9);
  delegate.setModelData(list, page->channelModel(), type);
  EXPECT_EQ(type.data().toString(), "9)ABB_FMT200");
  EXPECT_EQ(page->configuration().gateway.channels[3].instrumentType, 9);

  const QModelIndex time = channel(3, "bufferClearTime");
  editor = delegate.createEditor(&parent, QStyleOptionViewItem(), time);
  auto* line = qobject_cast<QLineEdit*>(editor);
  ASSERT_NE(line, nullptr);
  delegate.setEditorData(line, time);
  EXPECT_EQ(line->text(), "35");
  line->setText("120");
  delegate.setModelData(line, page->channelModel(), time);
  EXPECT_EQ(page->configuration().gateway.channels[3].bufferClearTime, 120);
  // An edit adds ", edited" to the page's "shown" line.
  EXPECT_EQ(page->GatewayShown->text(), "opened from gateway.json, edited");
}

TEST_F(GatewayPageEditTest, ATypedValueThatIsNoValueOfItsSettingIsRefusedWithTheReason) {
  open(writeFile({SampleConfig(), {}, {}}));
  const struct {
    QModelIndex cell;
    QString typed;
    QString reason;  // empty: taken, and shown as `shown`
    QString shown;
  } cases[] = {
      {channel(0, "bufferClearTime"), "1000",
       "channel 1, Buffer Clear Time (s): 1000 is not one of 0..999", ""},
      {channel(0, "bufferClearTime"), "ten",
       "channel 1, Buffer Clear Time (s): \"ten\" is not a whole number", ""},
      {system("slaveAddress"), "0", "MODBUS Slave Address: 0 is not one of 1..247", ""},
      {channel(0, "coefficients.variable2"), "12.3456",
       "channel 1, Coefficient Variable 2: \"12.3456\" is not a number of at most five characters",
       ""},
      {channel(0, "coefficients.variable2"), "-2.5", "", "-2.5"},
      {channel(2, "customMeter.readCommand2.bytes"), "01 0G",
       "channel 3, Read Meter Command 2 Bytes: \"01 0G\" is not hex bytes like \"01 03 00\"", ""},
      {channel(2, "customMeter.readCommand2.bytes"), "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E",
       "channel 3, Read Meter Command 2 Bytes: 15 bytes, more than a read command's 14", ""},
      {channel(2, "customMeter.readCommand2.bytes"), "0a  1b", "", "0A 1B"},
      {channel(2, "customMeter.parsing.variable1.startAddress"), "100",
       "channel 3, Parsing Variable 1 Start Address: 100 is not one of 0..99", ""},
  };
  for (const auto& c : cases) {
    const QString before = c.cell.data().toString();
    // setData is reached through the model behind the index, which QModelIndex::model() gives as
    // const; it returns false when the text is refused.
    const bool taken = const_cast<QAbstractItemModel*>(c.cell.model())->setData(c.cell, c.typed);
    EXPECT_EQ(taken, c.reason.isEmpty()) << c.typed.toStdString();
    if (c.reason.isEmpty()) {
      // A value that is taken may be shown normalised: "0a  1b" becomes "0A 1B".
      EXPECT_EQ(c.cell.data().toString(), c.shown);
    } else {
      // A refused value gives its reason in the outcome with the prefix "edit: " and leaves the
      // cell as it was.
      EXPECT_EQ(outcome(), "edit: " + c.reason);
      EXPECT_EQ(c.cell.data().toString(), before);
    }
  }
}

TEST_F(GatewayPageEditTest, ACustomMetersSettingsFollowTheInstrumentType) {
  open(writeFile({SampleConfig(), {}, {}}));
  const QModelIndex bits = channel(kSampleCustomChannel, "customMeter.addressBits");
  EXPECT_EQ(bits.data().toString(), "8");
  // Another instrument: its custom settings mean nothing, and are dropped.
  ASSERT_TRUE(page->channelModel()->setData(channel(kSampleCustomChannel, "instrumentType"), 1));
  // The custom settings are emptied, locked and reset to their defaults in the configuration.
  EXPECT_EQ(bits.data().toString(), "");
  EXPECT_FALSE(page->channelModel()->flags(bits) & Qt::ItemIsEditable);
  EXPECT_EQ(page->configuration().gateway.channels[kSampleCustomChannel].customMeter,
            gw::CustomMeterConfig{});
  // A channel made a custom meter: its settings are unknown until given.
  const QModelIndex otherBits = channel(0, "customMeter.addressBits");
  EXPECT_EQ(otherBits.data().toString(), "");
  // The type may also be set by its item text.
  ASSERT_TRUE(
      page->channelModel()->setData(channel(0, "instrumentType"), QString("0)Custom_Meter")));
  // "?" marks a custom setting whose value is not known yet.
  EXPECT_EQ(otherBits.data().toString(), "?");
  ASSERT_TRUE(page->channelModel()->setData(otherBits, 2));  // the third item, "5"
  EXPECT_EQ(otherBits.data().toString(), "5");
}

TEST_F(GatewayPageEditTest, AConfigurationPreparedWithoutAGatewaySavesWithTheRestUnknown) {
  // Save stays disabled until there is something to save; here an edit made without a link or a
  // file enables it.
  EXPECT_FALSE(page->GatewaySave->isEnabled());
  ASSERT_TRUE(page->systemModel()->setData(system("workingMode"), 1));
  EXPECT_EQ(page->GatewayShown->text(), "prepared on this page, edited");
  EXPECT_TRUE(page->GatewaySave->isEnabled());
  savePath = dir.filePath("prepared.json");
  page->GatewaySave->click();
  const config::LoadResult loaded = config::ReadConfigFile(savePath);
  ASSERT_TRUE(loaded.file) << loaded.error.toStdString();
  // All other settings stay default-constructed in the saved file.
  gw::GatewayConfig expected;
  expected.system.workingMode = 1;
  EXPECT_EQ(loaded.file->gateway, expected);
}

TEST_F(GatewayPageEditTest, AnEditedReadingStaysOnThePageThroughTheNextRead) {
  openLink(true);
  read();
  // Channel 6's enable is set to false by its value 0 and not by item text.
  ASSERT_TRUE(page->channelModel()->setData(channel(5, "enable"), 0));
  read();
  // The second read updates the reading but leaves the edited table as it was, so page and reading
  // now differ.
  EXPECT_EQ(page->configuration().gateway.channels[5].enable, false);
  EXPECT_EQ(page->reading()->channels[5].enable, true);
  EXPECT_TRUE(
      outcome().contains("the tables keep the configuration read from the gateway at "
                         "10:20:30"))
      << outcome().toStdString();
}

// Not the page fixture: that one builds the page.
TEST_F(FormTest, TheGatewayPageIsBuiltOnlyWhenFirstShown) {
  // The window has nine tabs, and the Gateway tab is at index 6.
  ASSERT_EQ(form->PageControl1->count(), 9);
  EXPECT_EQ(form->PageControl1->tabText(6), "Gateway");
  EXPECT_EQ(form->Gateway, nullptr);
  // Until it is shown, the tab holds a LazyPage placeholder and the page itself does not exist.
  auto* tab = dynamic_cast<LazyPage*>(form->PageControl1->widget(6));
  ASSERT_NE(tab, nullptr);
  form->show();
  // Showing the window shows only its first tab, so the page is still not built.
  EXPECT_EQ(form->Gateway, nullptr);  // the first page is on show
  form->PageControl1->setCurrentIndex(6);
  // Selecting the tab builds the page inside the placeholder.
  ASSERT_NE(form->Gateway, nullptr);
  EXPECT_EQ(tab->content(), form->Gateway);
  EXPECT_TRUE(form->Gateway->isVisible());
  // Asking again returns the page already built rather than building a second one.
  EXPECT_EQ(form->EnsureGatewayPage(), form->Gateway);
}

}  // namespace
}  // namespace kv::test
