// How a value's line looks on the trend chart, and the swatch that shows it in the values table,
// which is the chart's legend: the colour says the channel, the dashes say the value (the
// current solid, variables 1-4 dashed, dotted, dash-dotted, dash-dot-dotted).
#pragma once
#include <QIcon>
#include <QPen>

QPen TrendPen(int channel, int value);
// A short stretch of the value's line.
QIcon TrendSwatch(int channel, int value);
