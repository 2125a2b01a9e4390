#include "app/monitor/trend_chart.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGridLayout>
#include <QLabel>
#include <QLineSeries>
#include <QList>
#include <QPointF>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/monitor/values_table.h"

namespace {

constexpr double kMinuteMs = 60 * 1000;
const double kSpansMinutes[] = {1, 10, 60};

}  // namespace

TrendChart::TrendChart(QWidget* parent) : QWidget(parent) {
  chart_ = new QChart;
  chart_->legend()->setAlignment(Qt::AlignRight);
  QFont legendFont = chart_->legend()->font();
  legendFont.setPixelSize(10);
  chart_->legend()->setFont(legendFont);
  chart_->setMargins(QMargins(2, 2, 2, 2));
  settingRange_ = true;
  timeAxis_ = new QDateTimeAxis;
  timeAxis_->setFormat(QStringLiteral("HH:mm:ss"));
  timeAxis_->setTickCount(7);
  valueAxis_ = new QValueAxis;
  valueAxis_->setLabelFormat(QStringLiteral("%.4g"));
  chart_->addAxis(timeAxis_, Qt::AlignBottom);
  chart_->addAxis(valueAxis_, Qt::AlignLeft);
  settingRange_ = false;
  MonitorChart = new QChartView(chart_);
  MonitorChart->setObjectName(QStringLiteral("MonitorChart"));
  MonitorChart->setRubberBand(QChartView::HorizontalRubberBand);
  MonitorChart->setRenderHint(QPainter::Antialiasing, false);
  // A range the chart did not set itself is the operator's zoom: the view stays where it is.
  connect(timeAxis_, &QDateTimeAxis::rangeChanged, this, [this] {
    if (!settingRange_) setPaused(true);
  });

  MonitorSpan = new QComboBox;
  MonitorSpan->setObjectName(QStringLiteral("MonitorSpan"));
  for (double minutes : kSpansMinutes) MonitorSpan->addItem(QStringLiteral("%1 min").arg(minutes));
  MonitorSpan->setCurrentIndex(0);
  connect(MonitorSpan, &QComboBox::currentIndexChanged, this, [this] {
    setPaused(false);
    refresh(lastNowMs_);
  });
  MonitorPause = new QPushButton(QStringLiteral("Pause"));
  MonitorPause->setObjectName(QStringLiteral("MonitorPause"));
  connect(MonitorPause, &QPushButton::clicked, this, [this] { setPaused(!paused_); });

  Controls = new QWidget;
  auto* controls = new QGridLayout(Controls);
  controls->setContentsMargins(0, 0, 0, 0);
  controls->addWidget(new QLabel(QStringLiteral("The last")), 0, 0);
  controls->addWidget(MonitorSpan, 0, 1);
  controls->addWidget(MonitorPause, 0, 2);
  MonitorChart->setToolTip(QStringLiteral("Tick a value in the table to chart it. Drag across "
                                          "the chart to zoom in, right-click to zoom out."));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(MonitorChart, 1);
}

void TrendChart::clear() {
  lines_.clear();
  for (auto& [key, series] : series_) series->clear();
}

void TrendChart::add(int channel, int value, double timeMs, double measured) {
  lines_[{channel, value}].add({timeMs, measured});
}

void TrendChart::setShown(int channel, int value, bool shown) {
  const Key key{channel, value};
  const auto found = series_.find(key);
  if (shown == (found != series_.end())) return;
  // Adding or removing a line moves the axes: no zoom of the operator's.
  settingRange_ = true;
  if (!shown) {
    chart_->removeSeries(found->second);
    delete found->second;
    series_.erase(found);
  } else {
    auto* series = new QLineSeries;
    series->setName(ValueTitle(channel, value));
    chart_->addSeries(series);
    series->attachAxis(timeAxis_);
    series->attachAxis(valueAxis_);
    series_[key] = series;
  }
  settingRange_ = false;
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
  for (auto& [key, line] : lines_) line.dropBefore(nowMs - kLongestSpanMs);
  if (paused_ || nowMs <= 0) return;
  const double from = nowMs - spanMs();
  double low = INFINITY, high = -INFINITY;
  for (auto& [key, series] : series_) {
    QList<QPointF> points;
    if (const auto found = lines_.find(key); found != lines_.end()) {
      for (const kv::monitor::TrendPoint& p : found->second.points()) {
        if (p.time < from) continue;
        points.append(QPointF(p.time, p.value));
        low = std::min(low, p.value);
        high = std::max(high, p.value);
      }
    }
    series->replace(points);
  }
  settingRange_ = true;
  timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(from)),
                      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(nowMs)));
  if (low <= high) {
    const double margin = std::max((high - low) * 0.05, std::max(std::fabs(high), 1.0) * 1e-3);
    valueAxis_->setRange(low - margin, high + margin);
  }
  settingRange_ = false;
}

const kv::monitor::TrendLine* TrendChart::line(int channel, int value) const {
  const auto found = lines_.find({channel, value});
  return found == lines_.end() ? nullptr : &found->second;
}

QLineSeries* TrendChart::series(int channel, int value) const {
  const auto found = series_.find({channel, value});
  return found == series_.end() ? nullptr : found->second;
}
