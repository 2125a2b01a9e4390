/*
 * Keeps a bounded history for each ticked value, keyed by (channel, value), and hands the plot
 * from the kv730r-chart module the points to draw. add stores points and refresh drops what is
 * older than the longest span, so memory stays bounded even when no plot module is loaded. shown_
 * records which lines are on the plot, and refresh fills each of them with a share of the points
 * in the chosen span. A zoom made in the plot pauses the chart so refreshes leave the operator's
 * range alone, and choosing another span resumes it.
 */
#include "app/monitor/trend_chart.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLibrary>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/monitor/trend_pens.h"
#include "app/monitor/values_table.h"

namespace {

constexpr double kMinuteMs = 60 * 1000;
// spanMs clamps the combo's index to these three entries.
const double kSpansMinutes[] = {1, 10, 60};

// Installed: in lib/kv730r beside bin, or beside the program itself (a folder copied whole);
// in the build tree where it was built.
std::unique_ptr<QLibrary> LoadPlotModule() {
  const QString programDir = QCoreApplication::applicationDirPath();
  // Tried in order; the first place that loads and exports the factory symbol wins, and the
  // build-tree path comes last.
  const QStringList places = {programDir + "/../lib/kv730r/kv730r-chart",
                              programDir + "/kv730r-chart", QStringLiteral(KV_CHART_MODULE)};
  for (const QString& place : places) {
    auto module = std::make_unique<QLibrary>(place);
    if (module->load() && module->resolve(kMakeTrendPlotSymbol)) return module;
  }
  return nullptr;
}

}  // namespace

TrendChart::TrendChart(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  module_ = LoadPlotModule();
  if (module_) {
    const auto make = reinterpret_cast<MakeTrendPlotFn>(module_->resolve(kMakeTrendPlotSymbol));
    plot_.reset(make());
    // Without the pause, the next refresh would set the time range back and undo the operator's
    // zoom.
    plot_->onZoom = [this] { setPaused(true); };
    QWidget* view = plot_->widget();
    view->setToolTip(
        QStringLiteral("Tick a value in the table to chart it. Drag across the "
                       "chart to zoom in, right-click to zoom out."));
    layout->addWidget(view, 1);
  } else {
    layout->addWidget(
        new QLabel(QStringLiteral("The trend chart needs the module kv730r-chart, "
                                  "which was not found; the values are kept "
                                  "meanwhile.")));
  }

  MonitorSpan = new QComboBox;
  MonitorSpan->setObjectName(QStringLiteral("MonitorSpan"));
  for (double minutes : kSpansMinutes) MonitorSpan->addItem(QStringLiteral("%1 min").arg(minutes));
  // Choosing a span resumes the chart, which also redraws it at once.
  connect(MonitorSpan, &QComboBox::currentIndexChanged, this, [this] { setPaused(false); });
  MonitorPause = new QPushButton(QStringLiteral("Pause"));
  MonitorPause->setObjectName(QStringLiteral("MonitorPause"));
  connect(MonitorPause, &QPushButton::clicked, this, [this] { setPaused(!paused_); });
  Controls = new QWidget;
  auto* controls = new QGridLayout(Controls);
  controls->setContentsMargins(0, 0, 0, 0);
  controls->addWidget(new QLabel(QStringLiteral("The last")), 0, 0);
  controls->addWidget(MonitorSpan, 0, 1);
  controls->addWidget(MonitorPause, 0, 2);
}

// The plot's widgets belong to this widget's layout and go with it; the plot before its module.
TrendChart::~TrendChart() { plot_.reset(); }

void TrendChart::clear() {
  lines_.clear();
  // Which lines are shown is kept; the shown ones are only emptied on the plot.
  for (const auto& [key, shown] : shown_)
    if (plot_ && shown) plot_->setPoints(KeyOf(key), {});
}

void TrendChart::add(int channel, int value, double timeMs, double measured) {
  lines_[{channel, value}].add({timeMs, measured});
}

void TrendChart::setShown(int channel, int value, bool shown) {
  const Key key{channel, value};
  // operator[] inserts false for an unseen key, so hiding a value that was never shown does
  // nothing.
  if (shown_[key] == shown) return;
  shown_[key] = shown;
  if (plot_)
    plot_->setLine(KeyOf(key), ValueTitle(channel, value), TrendPen(channel, value), shown);
  if (!paused_) refresh(lastNowMs_);
}

void TrendChart::setPaused(bool paused) {
  paused_ = paused;
  MonitorPause->setText(paused ? QStringLiteral("Resume") : QStringLiteral("Pause"));
  if (!paused) refresh(lastNowMs_);
}

double TrendChart::spanMs() const {
  const int index = std::clamp(MonitorSpan->currentIndex(), 0, 2);
  return kSpansMinutes[index] * kMinuteMs;
}

void TrendChart::refresh(double nowMs) {
  lastNowMs_ = nowMs;
  // Pruning runs even while paused or hidden, so history stays bounded. nowMs of 0 means no
  // refresh time is known yet, since lastNowMs_ starts at 0.
  for (auto& [key, line] : lines_) line.dropBefore(nowMs - kLongestSpanMs);
  if (!plot_ || paused_ || nowMs <= 0 || !isVisible()) return;
  const double from = nowMs - spanMs();
  const auto lines = static_cast<std::size_t>(
      std::count_if(shown_.begin(), shown_.end(), [](const auto& entry) { return entry.second; }));
  // For example, 3 shown lines get 1200 / 3 = 400 points each, while 20 lines would get 60 each,
  // raised to kLeastPerLine, 100.
  const std::size_t share =
      std::max(kLeastPerLine, kPointsPerRedraw / std::max<std::size_t>(lines, 1));
  double low = INFINITY, high = -INFINITY;
  for (const auto& [key, shown] : shown_) {
    if (!shown) continue;
    QList<QPointF> points;
    if (const auto found = lines_.find(key); found != lines_.end()) {
      for (const kv::monitor::TrendPoint& p :
           kv::monitor::PointsToShow(found->second.points(), from, share)) {
        points.append(QPointF(p.time, p.value));
        low = std::min(low, p.value);
        high = std::max(high, p.value);
      }
    }
    plot_->setPoints(KeyOf(key), points);
  }
  // Values from 10 to 20 give a margin of 0.5, so the range is 9.5 to 20.5; a flat 100 gives a
  // margin of 0.1. With no points, low stays above high, and PainterPlot then keeps its previous
  // value range.
  const double margin =
      low <= high ? std::max((high - low) * 0.05, std::max(std::fabs(high), 1.0) * 1e-3) : 0;
  plot_->setRanges(from, nowMs, low - margin, high + margin);
}

void TrendChart::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Refreshes skip the plot while it is hidden, so it catches up when shown.
  refresh(lastNowMs_);
}

const kv::monitor::TrendLine* TrendChart::line(int channel, int value) const {
  const auto found = lines_.find({channel, value});
  return found == lines_.end() ? nullptr : &found->second;
}

int TrendChart::pointsShown(int channel, int value) const {
  // Returns -1 when no plot module was loaded.
  return plot_ ? plot_->pointCount(KeyOf({channel, value})) : -1;
}
