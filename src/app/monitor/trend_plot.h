// What the trend chart draws with: a plot of lines over a time axis. Qt Charts draws it, from a
// module of its own (kv730r-chart) that the window loads when the "Monitor" page is first shown,
// so that a session that never opens the page never loads Qt Charts. Header only: the module
// and the window share nothing but this.
#pragma once
#include <QList>
#include <QPen>
#include <QPointF>
#include <QString>
#include <functional>

class QWidget;

class TrendPlot {
 public:
  virtual ~TrendPlot() = default;
  // The plot's widget; the caller takes it into its layout.
  virtual QWidget* widget() = 0;
  // A line, by a key of the caller's, added with its name and pen, or removed.
  virtual void setLine(int key, const QString& name, const QPen& pen, bool shown) = 0;
  virtual void setPoints(int key, const QList<QPointF>& points) = 0;
  // The time axis from `fromMs` to `toMs` since the epoch, the value axis from low to high.
  virtual void setRanges(double fromMs, double toMs, double low, double high) = 0;
  // Points on a line; -1 for a line not shown.
  virtual int pointCount(int key) const = 0;
  // The operator zoomed (dragged across the plot or right-clicked).
  std::function<void()> onZoom;
};

// The module's one export: a new plot, owned by the caller.
using MakeTrendPlotFn = TrendPlot* (*)();
inline constexpr const char* kMakeTrendPlotSymbol = "kvMakeTrendPlot";
