// Copying from the "Gateway" page's tables: the copy key takes the selected cells as a rectangle
// of clipboard text, numbers kept as numbers, in place of Qt's copy of the current cell.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <initializer_list>
#include <string>

#include "app/gateway_page_fixture.h"
#include "support/config_sample.h"

namespace kv::test {
namespace {

class GatewayPageCopyTest : public GatewayPageTest {
 protected:
  // Selects the cells of `view`, the first of them made the current cell, and presses Ctrl+C.
  std::string copied(QTableView* view, std::initializer_list<QModelIndex> cells) {
    view->setCurrentIndex(*cells.begin());
    for (const QModelIndex& cell : cells)
      view->selectionModel()->select(cell, QItemSelectionModel::Select);
    QGuiApplication::clipboard()->setText("before");
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text().toStdString();
  }
  QModelIndex channel(int row, std::string_view key) const {
    return page->channelModel()->index(row, page->channelModel()->columnOf(key));
  }
};

TEST_F(GatewayPageCopyTest, TheCopyKeyCopiesTheSelectedCellsOfEitherTable) {
  open(writeFile({SampleConfig(), {}, {}}));
  // Each row's cells in column order whatever the order of choosing; a gap stays an empty cell.
  EXPECT_EQ(copied(page->GatewayChannels,
                   {channel(1, "coefficients.variable4"), channel(0, "coefficients.variable3"),
                    channel(0, "coefficients.variable2"), channel(1, "coefficients.variable3")}),
            "2.500\t-0.50\t\n\t-0.50\t12344\n");
  const QModelIndex slave = page->systemModel()->index(page->systemModel()->rowOf("slaveAddress"),
                                                       SystemTableModel::kValueColumn);
  EXPECT_EQ(copied(page->GatewaySystem, {slave}), "17\n");
}

}  // namespace
}  // namespace kv::test
