/*
 * Turns a chart line's channel and value into the pen that draws it, and paints that pen as a
 * small icon so the values table's legend swatch matches the chart. The channel picks the colour
 * and the value picks the dash style, each by index modulo its table.
 */
#include "app/monitor/trend_pens.h"

#include <QPainter>
#include <QPixmap>
#include <array>

namespace {

// Eight colours told apart on a white plot, one per channel.
constexpr std::array<QRgb, 8> kChannelColours = {0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e,
                                                 0x9467bd, 0x8c564b, 0xe377c2, 0x17becf};
// One dash style per value of a channel; index 0, the current, is solid.
constexpr std::array<Qt::PenStyle, 5> kValueStyles = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                                      Qt::DashDotLine, Qt::DashDotDotLine};

}  // namespace

QPen TrendPen(int channel, int value) {
  // The modulo wraps channels past the eighth, so channel 9 takes entry 9 % 8 = 1, the same colour
  // as channel 1.
  const auto colour = kChannelColours[static_cast<std::size_t>(channel) % kChannelColours.size()];
  QPen pen(QColor::fromRgb(colour), 2);
  pen.setStyle(kValueStyles[static_cast<std::size_t>(value) % kValueStyles.size()]);
  return pen;
}

QIcon TrendSwatch(int channel, int value) {
  QPixmap swatch(16, 10);
  swatch.fill(Qt::transparent);
  QPainter painter(&swatch);
  painter.setPen(TrendPen(channel, value));
  painter.drawLine(0, 5, 16, 5);
  painter.end();
  return QIcon(swatch);
}
