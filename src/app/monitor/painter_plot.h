// The trend plot drawn with QPainter on a plain widget, for builds without Qt Charts (the Windows
// build). The module built from it exports kvMakeTrendPlot like the one on Qt Charts.
#pragma once
#include <QPointer>
#include <QRect>

#include "app/monitor/trend_plot.h"

class PainterPlotView;

class PainterPlot : public TrendPlot {
 public:
  PainterPlot();
  // The view is its parent's to delete once in a layout; it must no longer call back into this.
  ~PainterPlot() override;

  QWidget* widget() override;
  void setLine(int key, const QString& name, const QPen& pen, bool shown) override;
  void setPoints(int key, const QList<QPointF>& points) override;
  void setRanges(double fromMs, double toMs, double low, double high) override;
  int pointCount(int key) const override;

  // The time axis shown, ms since the epoch: the caller's range or the operator's zoom.
  double fromMs() const;
  double toMs() const;
  // Where the lines go, in the widget's coordinates at its present size and ranges.
  QRect plotArea() const;

 private:
  QPointer<PainterPlotView> view_;
};
