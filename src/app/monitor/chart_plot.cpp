// The trend plot on Qt Charts, built as the module kv730r-chart.
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QValueAxis>
#include <map>

#include "app/monitor/trend_plot.h"

namespace {

class ChartPlot : public TrendPlot {
 public:
  ChartPlot() {
    chart_ = new QChart;
    // The values table is the legend: a legend of forty lines would not fit beside the plot.
    chart_->legend()->hide();
    chart_->setMargins(QMargins(2, 2, 2, 2));
    ownChange_ = true;
    timeAxis_ = new QDateTimeAxis;
    timeAxis_->setFormat(QStringLiteral("HH:mm:ss"));
    timeAxis_->setTickCount(7);
    // Shown first with its default range, a date-time axis stays without its labels and grid
    // once lines come (Qt Charts 6.4): it starts on the last minute instead.
    const QDateTime now = QDateTime::currentDateTime();
    timeAxis_->setRange(now.addSecs(-60), now);
    valueAxis_ = new QValueAxis;
    valueAxis_->setLabelFormat(QStringLiteral("%.4g"));
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    chart_->addAxis(valueAxis_, Qt::AlignLeft);
    ownChange_ = false;
    view_ = new QChartView(chart_);
    view_->setObjectName(QStringLiteral("MonitorChart"));
    view_->setRubberBand(QChartView::HorizontalRubberBand);
    view_->setRenderHint(QPainter::Antialiasing, false);
    // A range the plot did not set itself is the operator's zoom.
    QObject::connect(timeAxis_, &QDateTimeAxis::rangeChanged, view_, [this] {
      if (!ownChange_ && onZoom) onZoom();
    });
  }

  // The view is its parent's to delete; it must no longer call back into this plot.
  ~ChartPlot() override { QObject::disconnect(timeAxis_, nullptr, view_, nullptr); }

  QWidget* widget() override { return view_; }

  void setLine(int key, const QString& name, const QPen& pen, bool shown) override {
    const auto found = series_.find(key);
    if (shown == (found != series_.end())) return;
    ownChange_ = true;  // adding or removing a line moves the axes
    if (!shown) {
      chart_->removeSeries(found->second);
      delete found->second;
      series_.erase(found);
    } else {
      auto* series = new QLineSeries;
      series->setName(name);
      series->setPen(pen);
      chart_->addSeries(series);
      series->attachAxis(timeAxis_);
      series->attachAxis(valueAxis_);
      series_[key] = series;
    }
    ownChange_ = false;
  }

  void setPoints(int key, const QList<QPointF>& points) override {
    if (const auto found = series_.find(key); found != series_.end())
      found->second->replace(points);
  }

  void setRanges(double fromMs, double toMs, double low, double high) override {
    ownChange_ = true;
    timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(fromMs)),
                        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(toMs)));
    if (low <= high) valueAxis_->setRange(low, high);
    ownChange_ = false;
  }

  int pointCount(int key) const override {
    const auto found = series_.find(key);
    return found == series_.end() ? -1 : found->second->count();
  }

 private:
  QChart* chart_ = nullptr;
  QChartView* view_ = nullptr;
  QDateTimeAxis* timeAxis_ = nullptr;
  QValueAxis* valueAxis_ = nullptr;
  std::map<int, QLineSeries*> series_;
  bool ownChange_ = false;
};

}  // namespace

extern "C" Q_DECL_EXPORT TrendPlot* kvMakeTrendPlot() { return new ChartPlot; }
