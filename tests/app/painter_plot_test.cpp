// The trend plot drawn with QPainter, as the trend chart sees it: lines by key, the operator's
// zoom by the mouse, and what it draws into its widget.
#include "app/monitor/painter_plot.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <cmath>
#include <memory>

#include "support/form_fixture.h"

extern "C" TrendPlot* kvMakeTrendPlot();

namespace {

// A fixed minute, so that what is drawn does not depend on when the test runs.
const double kFromMs =
    static_cast<double>(QDateTime(QDate(2024, 5, 6), QTime(10, 0, 0)).toMSecsSinceEpoch());
constexpr double kSpanMs = 60 * 1000;
constexpr double kLow = 0, kHigh = 10;

// The application comes before any widget.
struct QtApplication {
  QtApplication() { kv::test::EnsureQtApplication(); }
};

class PainterPlotTest : public ::testing::Test {
 protected:
  PainterPlotTest() {
    plot.widget()->resize(640, 320);
    plot.widget()->show();
    plot.setRanges(kFromMs, kFromMs + kSpanMs, kLow, kHigh);
    plot.onZoom = [this] { ++zooms; };
  }

  QImage render() { return plot.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // The column at a fraction of the plot area's width, the row at a fraction of its height
  // from the bottom.
  int columnAt(double fraction) const {
    const QRect area = plot.plotArea();
    return area.left() + static_cast<int>(std::lround(fraction * (area.width() - 1)));
  }
  int rowAt(double fraction) const {
    const QRect area = plot.plotArea();
    return area.bottom() - static_cast<int>(std::lround(fraction * (area.height() - 1)));
  }
  // The time, ms, one column of the plot area spans.
  double msPerColumn() const {
    return (plot.toMs() - plot.fromMs()) / (plot.plotArea().width() - 1);
  }

  QtApplication application;
  PainterPlot plot;
  int zooms = 0;
};

// Columns of `region` with a pixel of `colour` in them.
int ColumnsWith(const QImage& image, const QRect& region, const QColor& colour) {
  int columns = 0;
  for (int x = region.left(); x <= region.right(); ++x) {
    for (int y = region.top(); y <= region.bottom(); ++y) {
      if (image.pixel(x, y) == colour.rgb()) {
        ++columns;
        break;
      }
    }
  }
  return columns;
}

// Runs of columns (or rows) of `region` with something other than the background in them, apart
// by at least `gap` blank ones: the labels along an axis.
int InkRuns(const QImage& image, const QRect& region, Qt::Orientation along, int gap) {
  const QRgb background = image.pixel(0, 0);
  const bool horizontal = along == Qt::Horizontal;
  const int lines = horizontal ? region.width() : region.height();
  const int length = horizontal ? region.height() : region.width();
  int runs = 0, blank = gap;
  for (int i = 0; i < lines; ++i) {
    bool ink = false;
    for (int j = 0; j < length && !ink; ++j) {
      const int x = region.left() + (horizontal ? i : j);
      const int y = region.top() + (horizontal ? j : i);
      ink = image.pixel(x, y) != background;
    }
    if (ink && blank >= gap) ++runs;
    blank = ink ? 0 : blank + 1;
  }
  return runs;
}

TEST(PainterPlotLines, ComeAndGoByKeyWithTheirPoints) {
  QtApplication application;
  std::unique_ptr<TrendPlot> plot(kvMakeTrendPlot());
  ASSERT_NE(plot, nullptr);
  EXPECT_EQ(plot->widget()->objectName(), "MonitorChart");

  enum Op { kShow, kHide, kPoints };
  struct Step {
    const char* what;
    Op op;
    int key;
    int points;
    int expect1, expect2;  // pointCount of lines 1 and 2 after the step
  };
  const Step steps[] = {
      {"points for a line not shown are dropped", kPoints, 1, 3, -1, -1},
      {"a line shown starts empty", kShow, 1, 0, 0, -1},
      {"points replace the line's", kPoints, 1, 3, 3, -1},
      {"fewer points replace more", kPoints, 1, 2, 2, -1},
      {"shown again, the line keeps its points", kShow, 1, 0, 2, -1},
      {"a second line beside it", kShow, 2, 0, 2, 0},
      {"the second line's points", kPoints, 2, 5, 2, 5},
      {"the first line removed", kHide, 1, 0, -1, 5},
      {"removed again, nothing changes", kHide, 1, 0, -1, 5},
      {"shown anew, the first line starts empty", kShow, 1, 0, 0, 5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.op == kPoints) {
      QList<QPointF> points;
      for (int i = 0; i < step.points; ++i) points.append({kFromMs + i * 1000.0, double(i)});
      plot->setPoints(step.key, points);
    } else {
      plot->setLine(step.key, QStringLiteral("line"), QPen(Qt::red), step.op == kShow);
    }
    EXPECT_EQ(plot->pointCount(1), step.expect1);
    EXPECT_EQ(plot->pointCount(2), step.expect2);
  }
}

TEST_F(PainterPlotTest, DrawsEachLineInItsPenInsideThePlotAreaOnly) {
  const QPen solid(QColor(0xd6, 0x27, 0x28), 2);
  const QPen dashed(QColor(0x1f, 0x77, 0xb4), 2, Qt::DashLine);
  plot.setLine(1, QStringLiteral("solid"), solid, true);
  plot.setLine(2, QStringLiteral("dashed"), dashed, true);
  // Flat lines from a minute before the range to a minute after it.
  const auto flat = [](double value) {
    return QList<QPointF>{{kFromMs - kSpanMs, value}, {kFromMs + 2 * kSpanMs, value}};
  };
  plot.setPoints(1, flat(kLow + (kHigh - kLow) * 0.75));
  plot.setPoints(2, flat(kLow + (kHigh - kLow) * 0.25));

  const auto check = [&](double solidAt, double dashedAt) {
    const QImage image = render();
    const QRect area = plot.plotArea();
    const int inside = area.width() - 2;  // within the frame
    const auto rows = [&](double fraction) {
      const int row = rowAt(fraction);
      return QRect(area.left() + 1, row - 3, inside, 7);
    };
    // Solid: across the whole width at its height, as thick as its pen, and nowhere near the
    // other height.
    EXPECT_GE(ColumnsWith(image, rows(solidAt), solid.color()), inside - 2);
    int thickness = 0;
    for (int y = rows(solidAt).top(); y <= rows(solidAt).bottom(); ++y)
      thickness += image.pixel(area.center().x(), y) == solid.color().rgb();
    EXPECT_EQ(thickness, solid.width());
    EXPECT_EQ(ColumnsWith(image, rows(1 - solidAt), solid.color()), 0);
    // Dashed: at its height, broken by gaps.
    const int dashes = ColumnsWith(image, rows(dashedAt), dashed.color());
    EXPECT_GT(dashes, inside / 4);
    EXPECT_LT(dashes, inside - inside / 8);
    EXPECT_EQ(ColumnsWith(image, rows(1 - dashedAt), dashed.color()), 0);
    // The lines go on beyond the time range; the plot area clips them.
    const QRect leftOf(0, 0, area.left(), image.height());
    const QRect rightOf(area.right() + 1, 0, image.width() - area.right() - 1, image.height());
    for (const QRect& outside : {leftOf, rightOf}) {
      EXPECT_EQ(ColumnsWith(image, outside, solid.color()), 0);
      EXPECT_EQ(ColumnsWith(image, outside, dashed.color()), 0);
    }
  };
  {
    SCOPED_TRACE("as set");
    check(0.75, 0.25);
  }
  {
    SCOPED_TRACE("a value range upside down is not taken");
    plot.setRanges(kFromMs, kFromMs + kSpanMs, kHigh, kLow);
    check(0.75, 0.25);
  }
  {
    SCOPED_TRACE("a value range twice as high");
    plot.setRanges(kFromMs, kFromMs + kSpanMs, kLow, kLow + 2 * (kHigh - kLow));
    check(0.375, 0.125);
  }
  plot.setLine(1, QStringLiteral("solid"), solid, false);
  const QImage image = render();
  EXPECT_EQ(ColumnsWith(image, image.rect(), solid.color()), 0);
  EXPECT_GT(ColumnsWith(image, image.rect(), dashed.color()), 0);
  EXPECT_EQ(zooms, 0);
}

TEST_F(PainterPlotTest, LabelsTheTimeBelowAndTheValuesLeftOfThePlotArea) {
  const auto timeStrip = [&](const QImage& image) {
    const QRect area = plot.plotArea();
    return image.copy(0, area.bottom() + 2, image.width(), image.height() - area.bottom() - 2);
  };
  // Down to the plot area's bottom edge: the first time label reaches left of the plot area too.
  const auto valueStrip = [&](const QImage& image) {
    return image.copy(0, 0, plot.plotArea().left() - 1, plot.plotArea().bottom() + 1);
  };
  const QImage image = render();
  const QImage times = timeStrip(image), values = valueStrip(image);
  ASSERT_FALSE(times.isNull());
  ASSERT_FALSE(values.isNull());
  // Labels apart by more than the gaps within one ("10:00:30").
  EXPECT_EQ(InkRuns(times, times.rect(), Qt::Horizontal, 8), 7);
  EXPECT_EQ(InkRuns(values, values.rect(), Qt::Vertical, 4), 5);

  // The labels follow the ranges.
  plot.setRanges(kFromMs + 3 * 3600 * 1000 + 7000, kFromMs + 3 * 3600 * 1000 + 7000 + kSpanMs, kLow,
                 kHigh);
  const QImage later = render();
  EXPECT_NE(timeStrip(later), times);
  EXPECT_EQ(valueStrip(later), values);
  plot.setRanges(kFromMs, kFromMs + kSpanMs, -500, 500);
  EXPECT_NE(valueStrip(render()), values);
}

TEST_F(PainterPlotTest, DragAcrossThePlotZoomsIntoTheDraggedSpan) {
  struct Drag {
    const char* what;
    double press, release;  // fractions of the plot area's width
    int releaseBesidePx;    // and pixels from there
    bool zooms;
    double from, to;  // the new time range, fractions of the old
  };
  const Drag drags[] = {
      {"left to right", 0.25, 0.75, 0, true, 0.25, 0.75},
      {"right to left", 0.8, 0.4, 0, true, 0.4, 0.8},
      {"released beyond the plot area", 0.5, 1.3, 0, true, 0.5, 1.0},
      {"a slip of two pixels", 0.5, 0.5, 2, false, 0, 1},
      {"pressed left of the plot area", -0.05, 0.6, 0, false, 0, 1},
  };
  const int row = rowAt(0.5);
  for (const Drag& drag : drags) {
    SCOPED_TRACE(drag.what);
    plot.setRanges(kFromMs, kFromMs + kSpanMs, kLow, kHigh);
    zooms = 0;
    const double tolerance = 1.5 * msPerColumn();
    const QPoint press(columnAt(drag.press), row);
    const QPoint release(columnAt(drag.release) + drag.releaseBesidePx, row);
    QTest::mousePress(plot.widget(), Qt::LeftButton, {}, press);
    QTest::mouseMove(plot.widget(), (press + release) / 2);
    QTest::mouseMove(plot.widget(), release);
    QTest::mouseRelease(plot.widget(), Qt::LeftButton, {}, release);
    EXPECT_EQ(zooms, drag.zooms ? 1 : 0);
    EXPECT_NEAR(plot.fromMs(), kFromMs + drag.from * kSpanMs, tolerance);
    EXPECT_NEAR(plot.toMs(), kFromMs + drag.to * kSpanMs, tolerance);

    // A range the caller sets is no zoom.
    plot.setRanges(kFromMs + kSpanMs, kFromMs + 2 * kSpanMs, kLow, kHigh);
    EXPECT_EQ(zooms, drag.zooms ? 1 : 0);
    EXPECT_DOUBLE_EQ(plot.fromMs(), kFromMs + kSpanMs);
    EXPECT_DOUBLE_EQ(plot.toMs(), kFromMs + 2 * kSpanMs);
  }
}

TEST_F(PainterPlotTest, DrawsTheRubberBandWhileDraggingAndRightClickDropsIt) {
  const QImage before = render();
  const QRect area = plot.plotArea();
  const int left = columnAt(0.3), right = columnAt(0.6), row = rowAt(0.5);
  QTest::mousePress(plot.widget(), Qt::LeftButton, {}, QPoint(left, row));
  QTest::mouseMove(plot.widget(), QPoint(right, row));
  const QImage dragging = render();

  // What changed is the band: the dragged columns, the plot area's height, and little else.
  QRect changed;
  int changedOnRow = 0;
  for (int y = 0; y < before.height(); ++y) {
    for (int x = 0; x < before.width(); ++x) {
      if (before.pixel(x, y) == dragging.pixel(x, y)) continue;
      changed |= QRect(x, y, 1, 1);
      if (y == row) ++changedOnRow;
    }
  }
  ASSERT_FALSE(changed.isEmpty());
  EXPECT_NEAR(changed.left(), left, 1);
  EXPECT_NEAR(changed.right(), right, 1);
  EXPECT_NEAR(changed.top(), area.top(), 1);
  EXPECT_NEAR(changed.bottom(), area.bottom(), 1);
  EXPECT_GE(changedOnRow, right - left - 1);

  // The right button during the drag drops it: no band, no zoom, not even on the left release.
  QTest::mousePress(plot.widget(), Qt::RightButton, {}, QPoint(right, row));
  QTest::mouseRelease(plot.widget(), Qt::RightButton, {}, QPoint(right, row));
  EXPECT_EQ(render(), before);
  QTest::mouseRelease(plot.widget(), Qt::LeftButton, {}, QPoint(right, row));
  EXPECT_EQ(zooms, 0);
  EXPECT_DOUBLE_EQ(plot.fromMs(), kFromMs);
  EXPECT_DOUBLE_EQ(plot.toMs(), kFromMs + kSpanMs);
}

TEST_F(PainterPlotTest, RightClickDoublesTheTimeSpanAboutItsCentre) {
  const double centre = kFromMs + kSpanMs / 2;
  const QPoint at(columnAt(0.8), rowAt(0.3));
  // Without a callback the zoom still happens.
  plot.onZoom = nullptr;
  QTest::mouseClick(plot.widget(), Qt::RightButton, {}, at);
  EXPECT_NEAR(plot.toMs() - plot.fromMs(), 2 * kSpanMs, 1);
  plot.onZoom = [this] { ++zooms; };
  for (int clicks = 2; clicks <= 3; ++clicks) {
    SCOPED_TRACE(clicks);
    QTest::mouseClick(plot.widget(), Qt::RightButton, {}, at);
    EXPECT_EQ(zooms, clicks - 1);
    const double span = kSpanMs * std::pow(2, clicks);
    EXPECT_NEAR(plot.fromMs(), centre - span / 2, 1);
    EXPECT_NEAR(plot.toMs(), centre + span / 2, 1);
  }
}

}  // namespace
