// The monitor's trend chart (Qt Charts): one line per value ticked in the values table over a
// time axis, the last 1, 10 or 60 minutes, pause and resume, and zoom with the mouse (drag a
// span to zoom in, right-click to zoom out; a zoom pauses). Every value's history is a bounded
// monitor::TrendLine, so memory stays fixed however long the monitor runs.
#pragma once
#include <QComboBox>
#include <QPushButton>
#include <QWidget>
#include <map>
#include <utility>

#include "monitor/trend_line.h"

class QChart;
class QChartView;
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

class TrendChart : public QWidget {
 public:
  // Data older than the longest span is dropped.
  static constexpr double kLongestSpanMs = 60 * 60 * 1000;

  explicit TrendChart(QWidget* parent = nullptr);

  QChartView* MonitorChart = nullptr;
  QComboBox* MonitorSpan = nullptr;  // "1 min", "10 min", "60 min"
  QPushButton* MonitorPause = nullptr;  // "Pause" / "Resume"
  // The span, pause and a word on zooming, for the page to place beside the chart.
  QWidget* Controls = nullptr;

  // Forgets every value's history (other channels are polled now).
  void clear();
  // A value's point; `timeMs` counts from the epoch, ascending.
  void add(int channel, int value, double timeMs, double measured);
  void setShown(int channel, int value, bool shown);
  // Brings the lines and the axes up to `nowMs`, unless paused.
  void refresh(double nowMs);
  bool paused() const { return paused_; }
  void setPaused(bool paused);

  // What a line holds and what the chart shows of it.
  const kv::monitor::TrendLine* line(int channel, int value) const;
  QLineSeries* series(int channel, int value) const;
  double spanMs() const;

 private:
  using Key = std::pair<int, int>;  // channel, value

  QChart* chart_ = nullptr;
  QDateTimeAxis* timeAxis_ = nullptr;
  QValueAxis* valueAxis_ = nullptr;
  std::map<Key, kv::monitor::TrendLine> lines_;
  std::map<Key, QLineSeries*> series_;
  bool paused_ = false;
  bool settingRange_ = false;  // the chart's own range changes are no zoom
  double lastNowMs_ = 0;
};
