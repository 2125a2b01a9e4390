// The trend plot drawn with QPainter, built as the module kv730r-chart where there is no Qt Charts.
// It looks and zooms like the plot on Qt Charts. The caller hands over every shown line once a
// second, so lines are only stored then and drawn in paintEvent.
#include "app/monitor/painter_plot.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

namespace {

// As many labels as the Qt Charts axes had, so both builds show the same plot.
constexpr int kTimeTicks = 7;
constexpr int kValueTicks = 5;
// A narrower drag is a click that slipped, not a span to zoom into.
constexpr int kMinDragPx = 4;
constexpr int kLabelGap = 4;
constexpr int kMargin = 2;
// A zoom never reaches a span of nothing, so that points still map to pixels.
constexpr double kMinSpanMs = 1;
// The pens are chosen to be told apart on white.
const QColor kBackground(Qt::white);
const QColor kGrid(0xe4, 0xe4, 0xe4);
const QColor kFrame(0x80, 0x80, 0x80);
const QColor kText(0x30, 0x30, 0x30);

QString TimeLabel(double ms) {
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(ms)))
      .toString(QStringLiteral("HH:mm:ss"));
}

QString ValueLabel(double value) { return QString::asprintf("%.4g", value); }

// QPainter strokes a pen wider than a pixel some fifty times slower than a one-pixel one: forty
// winding lines of 1200 points took a third of a second a paint. A wide line is drawn instead as
// one-pixel lines side by side, with the dashes QPainter would draw for the wide pen: the
// pattern counts in widths, caps other than flat lengthen each dash by a width, and the lines
// side by side lengthen it by a pixel less than the width. On a scaled screen a one-pixel pen is
// no longer one device pixel, so there the pen is drawn as it is.
struct Stroke {
  QPen pen;
  QList<QPoint> offsets;
};

Stroke StrokeOf(const QPen& pen) {
  const int width = std::max(1, static_cast<int>(std::lround(pen.widthF())));
  Stroke stroke{pen, {QPoint(0, 0)}};
  if (width == 1) return stroke;
  stroke.pen.setWidth(1);
  if (pen.style() != Qt::SolidLine && pen.style() != Qt::NoPen) {
    const int longer = (pen.capStyle() == Qt::FlatCap ? 0 : width) - (width - 1);
    QList<qreal> pattern = pen.dashPattern();
    for (qsizetype i = 0; i < pattern.size(); ++i)
      pattern[i] = std::max(pattern[i] * width + (i % 2 == 0 ? longer : -longer), 1.0);
    stroke.pen.setDashPattern(pattern);
    stroke.pen.setDashOffset(pen.dashOffset() * width);
  }
  for (int i = -(width - 1) / 2; i <= width / 2; ++i)
    if (i != 0) stroke.offsets << QPoint(i, 0) << QPoint(0, i);
  return stroke;
}

}  // namespace

class PainterPlotView : public QWidget {
 public:
  struct Line {
    QString name;
    QPen pen;
    QList<QPointF> points;
  };

  PainterPlotView() {
    setObjectName(QStringLiteral("MonitorChart"));
    // Every paint covers the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 100);
    // Before the first refresh, the last minute, as the plot on Qt Charts starts.
    to_ = static_cast<double>(QDateTime::currentMSecsSinceEpoch());
    from_ = to_ - 60 * 1000;
  }

  std::map<int, Line> lines;
  // The operator zoomed.
  std::function<void()> zoomed;

  double fromMs() const { return from_; }
  double toMs() const { return from_ + spanMs(); }

  void setTimeRange(double fromMs, double toMs) {
    from_ = fromMs;
    to_ = toMs;
    update();
  }

  void setValueRange(double low, double high) {
    low_ = low;
    high_ = high;
    update();
  }

  // Wide enough on the left for the value labels, below for the time labels, and around for
  // half a time label centred on either end.
  QRect plotArea() const {
    const QFontMetrics metrics = fontMetrics();
    int valueWidth = 0;
    for (int i = 0; i < kValueTicks; ++i)
      valueWidth = std::max(valueWidth, metrics.horizontalAdvance(ValueLabel(valueTick(i))));
    const int halfTime = metrics.horizontalAdvance(QStringLiteral("00:00:00")) / 2 + 1;
    const int left = kMargin + std::max(valueWidth + kLabelGap, halfTime);
    const int right = kMargin + halfTime;
    const int top = kMargin + metrics.height() / 2;
    const int bottom = kMargin + kLabelGap + metrics.height();
    return rect().adjusted(left, top, -right, -bottom);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    const QRect area = plotArea();
    if (area.width() < 2 || area.height() < 2) return;
    drawAxes(painter, area);
    painter.setClipRect(area);
    drawLines(painter, area);
    painter.setClipping(false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(kFrame);
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    if (dragging_) drawRubberBand(painter, area);
  }

  void mousePressEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && plotArea().contains(at)) {
      dragging_ = true;
      pressX_ = dragX_ = at.x();
      update();
    }
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!dragging_) return;
    dragTo(event->position().toPoint().x());
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && dragging_) {
      dragTo(event->position().toPoint().x());
      dragging_ = false;
      update();
      if (std::abs(dragX_ - pressX_) < kMinDragPx) return;
      const double a = timeAt(std::min(pressX_, dragX_));
      const double b = timeAt(std::max(pressX_, dragX_));
      zoomTo(a, std::max(b, a + kMinSpanMs));
    } else if (event->button() == Qt::RightButton) {
      // A right-click during a drag drops the drag, as with Qt Charts' rubber band.
      if (dragging_) {
        dragging_ = false;
        update();
        return;
      }
      const double centre = fromMs() + spanMs() / 2;
      zoomTo(centre - spanMs(), centre + spanMs());
    }
  }

 private:
  double spanMs() const { return std::max(to_ - from_, kMinSpanMs); }

  // A value range of one value still needs a height to draw in.
  std::pair<double, double> shownValues() const {
    if (high_ > low_) return {low_, high_};
    const double half = std::max(std::fabs(low_) * 0.05, 0.5);
    return {low_ - half, high_ + half};
  }

  double valueTick(int i) const {
    const auto [low, high] = shownValues();
    const double value = low + i * (high - low) / (kValueTicks - 1);
    // A zero missed by rounding would read "5.551e-17".
    return std::fabs(value) < (high - low) * 1e-9 ? 0 : value;
  }

  double timeAt(int x) const {
    const QRect area = plotArea();
    return fromMs() + (x - area.left()) * spanMs() / std::max(area.width() - 1, 1);
  }

  void dragTo(int x) {
    const QRect area = plotArea();
    dragX_ = std::clamp(x, area.left(), area.right());
    update();
  }

  void zoomTo(double fromMs, double toMs) {
    setTimeRange(fromMs, toMs);
    if (zoomed) zoomed();
  }

  void drawAxes(QPainter& painter, const QRect& area) const {
    const QFontMetrics metrics = fontMetrics();
    for (int i = 0; i < kTimeTicks; ++i) {
      const int x = area.left() +
                    static_cast<int>(
                        std::lround(i * (area.width() - 1) / static_cast<double>(kTimeTicks - 1)));
      painter.setPen(kGrid);
      painter.drawLine(x, area.top(), x, area.bottom());
      const QString label = TimeLabel(fromMs() + i * spanMs() / (kTimeTicks - 1));
      const int width = metrics.horizontalAdvance(label) + 2;
      painter.setPen(kText);
      painter.drawText(QRect(x - width / 2, area.bottom() + 1 + kLabelGap, width, metrics.height()),
                       Qt::AlignCenter, label);
    }
    for (int i = 0; i < kValueTicks; ++i) {
      const int y =
          area.bottom() - static_cast<int>(std::lround(i * (area.height() - 1) /
                                                       static_cast<double>(kValueTicks - 1)));
      painter.setPen(kGrid);
      painter.drawLine(area.left(), y, area.right(), y);
      painter.setPen(kText);
      painter.drawText(QRect(kMargin, y - metrics.height() / 2, area.left() - kLabelGap - kMargin,
                             metrics.height()),
                       Qt::AlignRight | Qt::AlignVCenter, ValueLabel(valueTick(i)));
    }
  }

  // Segments with both ends beyond the same side are left out, so that a plot zoomed into a
  // few seconds of an hour strokes those seconds only; what remains is clipped by the painter.
  void drawLines(QPainter& painter, const QRect& area) const {
    const auto [low, high] = shownValues();
    const double left = area.left(), right = area.right(), bottom = area.bottom();
    const double sx = (area.width() - 1) / spanMs();
    const double sy = (area.height() - 1) / (high - low);
    constexpr int kNone = 2;  // no point before, or one that is no number
    const bool onePixel = devicePixelRatioF() == 1;
    QPolygonF run;
    for (const auto& [key, line] : lines) {
      const Stroke stroke = onePixel ? StrokeOf(line.pen) : Stroke{line.pen, {QPoint(0, 0)}};
      painter.setPen(stroke.pen);
      // The clip stays where it was set; only the line moves.
      const auto draw = [&] {
        for (const QPoint& offset : stroke.offsets) {
          painter.translate(offset);
          painter.drawPolyline(run);
          painter.translate(-offset);
        }
        run.clear();
      };
      run.clear();
      run.reserve(line.points.size());
      QPointF previous;
      int previousSide = kNone;
      for (const QPointF& point : line.points) {
        const QPointF at(left + (point.x() - from_) * sx, bottom - (point.y() - low) * sy);
        const bool finite = std::isfinite(at.x()) && std::isfinite(at.y());
        const int side = !finite ? kNone : at.x() < left ? -1 : at.x() > right ? 1 : 0;
        const bool seen = side != kNone && previousSide != kNone &&
                          (side == 0 || previousSide == 0 || side != previousSide);
        if (seen) {
          if (run.isEmpty()) run.append(previous);
          run.append(at);
        } else if (!run.isEmpty()) {
          draw();
        }
        previous = at;
        previousSide = side;
      }
      if (!run.isEmpty()) draw();
    }
  }

  void drawRubberBand(QPainter& painter, const QRect& area) const {
    const QColor edge = palette().color(QPalette::Highlight);
    QColor fill = edge;
    fill.setAlpha(60);
    const int a = std::min(pressX_, dragX_), b = std::max(pressX_, dragX_);
    const QRect band(a, area.top(), b - a + 1, area.height());
    painter.fillRect(band, fill);
    painter.setPen(edge);
    painter.drawRect(band.adjusted(0, 0, -1, -1));
  }

  double from_ = 0, to_ = 0;
  double low_ = 0, high_ = 1;
  bool dragging_ = false;
  int pressX_ = 0, dragX_ = 0;
};

PainterPlot::PainterPlot() : view_(new PainterPlotView) {
  view_->zoomed = [this] {
    if (onZoom) onZoom();
  };
}

PainterPlot::~PainterPlot() {
  if (!view_) return;
  view_->zoomed = nullptr;
  // Never taken into a layout: nobody else will delete it.
  if (!view_->parent()) delete view_.data();
}

QWidget* PainterPlot::widget() { return view_.data(); }

void PainterPlot::setLine(int key, const QString& name, const QPen& pen, bool shown) {
  if (!view_) return;
  auto& lines = view_->lines;
  const auto found = lines.find(key);
  if (shown == (found != lines.end())) return;
  if (shown)
    lines[key] = PainterPlotView::Line{name, pen, {}};
  else
    lines.erase(found);
  view_->update();
}

void PainterPlot::setPoints(int key, const QList<QPointF>& points) {
  if (!view_) return;
  if (const auto found = view_->lines.find(key); found != view_->lines.end()) {
    found->second.points = points;
    view_->update();
  }
}

void PainterPlot::setRanges(double fromMs, double toMs, double low, double high) {
  if (!view_) return;
  view_->setTimeRange(fromMs, toMs);
  if (low <= high) view_->setValueRange(low, high);
}

int PainterPlot::pointCount(int key) const {
  if (!view_) return -1;
  const auto found = view_->lines.find(key);
  return found == view_->lines.end() ? -1 : static_cast<int>(found->second.points.size());
}

double PainterPlot::fromMs() const { return view_ ? view_->fromMs() : 0; }

double PainterPlot::toMs() const { return view_ ? view_->toMs() : 0; }

QRect PainterPlot::plotArea() const { return view_ ? view_->plotArea() : QRect(); }

extern "C" Q_DECL_EXPORT TrendPlot* kvMakeTrendPlot() { return new PainterPlot; }
