// The monitor's trend: one line per value ticked in the values table over a time axis, the last
// 1, 10 or 60 minutes, pause and resume, and zoom with the mouse (drag a span to zoom in,
// right-click to zoom out; a zoom pauses). Every value's history is a bounded
// monitor::TrendLine, so memory stays fixed however long the monitor runs. The plot itself comes
// from the kv730r-chart module (trend_plot.h), loaded when the trend is first made.
#pragma once
#include <QComboBox>
#include <QPushButton>
#include <QWidget>
#include <map>
#include <memory>
#include <utility>

#include "app/monitor/trend_plot.h"
#include "monitor/trend_line.h"

class QLibrary;

class TrendChart : public QWidget {
 public:
  // Data older than the longest span is dropped.
  static constexpr double kLongestSpanMs = 60 * 60 * 1000;
  // The points a redraw hands the plot, shared among the lines shown, at least kLeastPerLine
  // each: a redraw holds the window's thread about 1.5 ms and 1.6 ms more a thousand points.
  // Each line keeps its lowest and highest, so a spike shows at any share.
  static constexpr std::size_t kPointsPerRedraw = 1200;
  static constexpr std::size_t kLeastPerLine = 100;

  explicit TrendChart(QWidget* parent = nullptr);
  ~TrendChart() override;

  QComboBox* MonitorSpan = nullptr;     // "1 min", "10 min", "60 min"
  QPushButton* MonitorPause = nullptr;  // "Pause" / "Resume"
  // The span and the pause, for the page to place beside the chart.
  QWidget* Controls = nullptr;

  // Forgets every value's history (other channels are polled now).
  void clear();
  // A value's point; `timeMs` counts from the epoch, ascending.
  void add(int channel, int value, double timeMs, double measured);
  void setShown(int channel, int value, bool shown);
  // Brings the lines and the axes up to `nowMs`, unless paused; while hidden only the lines,
  // the chart follows when shown.
  void refresh(double nowMs);
  bool paused() const { return paused_; }
  void setPaused(bool paused);

  // A value's history, and the points the chart shows of it (-1: not on the chart).
  const kv::monitor::TrendLine* line(int channel, int value) const;
  int pointsShown(int channel, int value) const;
  double spanMs() const;
  // Whether the plot module was found; without it the trend says so and keeps its data.
  bool plotted() const { return plot_ != nullptr; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  using Key = std::pair<int, int>;  // channel, value
  static int KeyOf(const Key& key) { return key.first * 16 + key.second; }

  std::unique_ptr<QLibrary> module_;
  std::unique_ptr<TrendPlot> plot_;
  std::map<Key, kv::monitor::TrendLine> lines_;
  std::map<Key, bool> shown_;
  bool paused_ = false;
  double lastNowMs_ = 0;
};
