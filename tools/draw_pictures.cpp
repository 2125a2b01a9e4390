// Draws the window's pictures (logo and the two wiring diagrams) as JPEG files, the program's
// icon at the sizes a desktop asks for as PNG files, and Windows' icon file of it.
// Run once after changing a drawing:
//   kv_draw_pictures <pictures dir> [<icon theme dir> [<Windows .ico file>]]
// the files are committed.
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cstdio>

namespace {

// Shared palette: kInk draws outlines, text, and negative and ground wires; kRed draws positive
// supply runs; kBlue draws the HART channel taps; kGreen and kOrange draw the RS485 A and B lines.
const QColor kInk(20, 20, 20);
const QColor kRed(200, 30, 30);
const QColor kBlue(30, 70, 200);
const QColor kGreen(20, 130, 60);
const QColor kOrange(220, 120, 0);

// Pixel size rather than point size, so text height is counted in image pixels and does not follow
// the screen's resolution.
QFont Font(int pixelSize, bool bold = false) {
  QFont f("Liberation Sans");
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

void Text(QPainter& p, QRectF box, const QString& text, int size, bool bold = false,
          Qt::Alignment align = Qt::AlignCenter, QColor color = kInk) {
  p.setFont(Font(size, bold));
  p.setPen(color);
  p.drawText(box, align | Qt::TextWordWrap, text);
}

void Box(QPainter& p, QRectF r, const QString& title, const QString& subtitle, QColor fill) {
  // Title and subtitle use fixed offsets from the box top: the title band is y+6..y+30 and the
  // subtitle band is y+30..y+70, inset 4 px each side.
  p.setPen(QPen(kInk, 2));
  p.setBrush(fill);
  p.drawRoundedRect(r, 8, 8);
  Text(p, QRectF(r.x(), r.y() + 6, r.width(), 24), title, 18, true);
  if (!subtitle.isEmpty()) Text(p, QRectF(r.x() + 4, r.y() + 30, r.width() - 8, 40), subtitle, 13);
}

// A screw terminal: small square with a label beside it. Returns the wire point.
QPointF Terminal(QPainter& p, QPointF at, const QString& label, bool labelLeft) {
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(Qt::white);
  // A 14 px square centred on `at`, so a wire ending at the returned point meets the square's
  // middle; the diagonal marks the screw.
  p.drawRect(QRectF(at.x() - 7, at.y() - 7, 14, 14));
  p.drawLine(QPointF(at.x() - 4, at.y() + 4), QPointF(at.x() + 4, at.y() - 4));
  // Both label boxes keep 12 px from the centre: on the left the 84 px box spans at.x-96..at.x-12,
  // and on the right at.x+12..at.x+96, clearing the 7 px half-square.
  QRectF box = labelLeft ? QRectF(at.x() - 96, at.y() - 10, 84, 20)
                         : QRectF(at.x() + 12, at.y() - 10, 84, 20);
  Text(p, box, label, 13, true, (labelLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  return at;
}

void Wire(QPainter& p, std::initializer_list<QPointF> points, QColor color) {
  p.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  QPainterPath path;
  bool first = true;
  for (const QPointF& pt : points) {
    if (first)
      path.moveTo(pt);
    else
      path.lineTo(pt);
    first = false;
  }
  p.drawPath(path);
  for (const QPointF& pt : {*points.begin(), *(points.end() - 1)}) {
    p.setBrush(color);
    p.drawEllipse(pt, 3.5, 3.5);
  }
}

// A resistor on a vertical wire from top to bottom, with its label on the right.
void Resistor(QPainter& p, QPointF top, QPointF bottom, const QString& label, QColor color) {
  // The body is 40 px tall and centred between the ends: for top 210 and bottom 270, mid is 240,
  // the wires stop at 220 and 260, and the box fills 220..260.
  const double mid = (top.y() + bottom.y()) / 2;
  Wire(p, {top, QPointF(top.x(), mid - 20)}, color);
  Wire(p, {QPointF(top.x(), mid + 20), bottom}, color);
  p.setPen(QPen(kInk, 2));
  p.setBrush(QColor(255, 240, 200));
  p.drawRect(QRectF(top.x() - 9, mid - 20, 18, 40));
  Text(p, QRectF(top.x() + 14, mid - 22, 110, 44), label, 12, true,
       Qt::AlignLeft | Qt::AlignVCenter);
}

// A DC power supply: a box with + and - terminals on its top edge at the given x positions.
void PowerSupply(QPainter& p, QRectF r, double plusX, double minusX, const QString& label) {
  Box(p, r, "", "", QColor(245, 245, 245));
  Text(p, r.adjusted(4, 12, -4, -2), label, 13, true);
  Terminal(p, QPointF(plusX, r.top()), "", false);
  Terminal(p, QPointF(minusX, r.top()), "", false);
  // The signs sit outside the terminals: + lies 10..30 px left of the plus terminal and - lies
  // 10..30 px right of the minus one, clear of the squares' 7 px half-width.
  Text(p, QRectF(plusX - 30, r.top() + 8, 20, 16), "+", 15, true, Qt::AlignCenter, kRed);
  Text(p, QRectF(minusX + 10, r.top() + 8, 20, 16), "-", 15, true);
}

// The gateway with its terminal strip.
struct GatewayTerminals {
  QPointF chPlus, chMinus, a, b, gnd;
};

// The channel terminals take the y values the caller passes, so the blue taps from the resistor
// run level; the RS485 terminals sit at fixed y 210, 250 and 290, which Master copies.
GatewayTerminals Gateway(QPainter& p, QRectF r, double chPlusY, double chMinusY) {
  Box(p, r, "KV730-R gateway", "HART to MODBUS converter", QColor(225, 235, 250));
  Text(p, QRectF(r.left() + 8, r.top() + 54, r.width() - 16, 34),
       "channel n: \"HART Address\" (transparent mode) or \"Meter ID\" (MODBUS mode)", 11);
  GatewayTerminals t;
  t.chPlus = Terminal(p, QPointF(r.left(), chPlusY), "CHn+ (HART)", false);
  t.chMinus = Terminal(p, QPointF(r.left(), chMinusY), "CHn- (HART)", false);
  t.a = Terminal(p, QPointF(r.right(), 210), "485 A (D+)", true);
  t.b = Terminal(p, QPointF(r.right(), 250), "485 B (D-)", true);
  t.gnd = Terminal(p, QPointF(r.right(), 290), "485 GND", true);
  // Gateway supply below the box.
  const double plusX = r.left() + 60, minusX = r.right() - 60;
  Terminal(p, QPointF(plusX, r.bottom()), "", false);
  Terminal(p, QPointF(minusX, r.bottom()), "", false);
  Text(p, QRectF(plusX - 40, r.bottom() - 30, 80, 18), "24V+", 13, true);
  Text(p, QRectF(minusX - 40, r.bottom() - 30, 80, 18), "24V-", 13, true);
  // The supply box reaches 30 px past each terminal and starts 36 px below the gateway: for
  // FourWire's gateway (x 620..850, bottom 350) the terminals are at x 680 and 790, and the box
  // spans x 650..820, y 386..428, inside the 440 limit.
  const QRectF psu(plusX - 30, r.bottom() + 36, minusX - plusX + 60, 42);
  PowerSupply(p, psu, plusX, minusX, "24 VDC gateway supply");
  Wire(p, {QPointF(plusX, r.bottom()), QPointF(plusX, psu.top())}, kRed);
  Wire(p, {QPointF(minusX, r.bottom()), QPointF(minusX, psu.top())}, kInk);
  return t;
}

void Master(QPainter& p, QRectF r, const GatewayTerminals& g) {
  Box(p, r, "MODBUS master", "PLC, DCS, or this PC (USB-RS485)", QColor(235, 245, 230));
  // Master's terminals copy the gateway's RS485 y values, so the three bus wires run straight
  // across.
  const QPointF a = Terminal(p, QPointF(r.left(), g.a.y()), "A (D+)", false);
  const QPointF b = Terminal(p, QPointF(r.left(), g.b.y()), "B (D-)", false);
  const QPointF gnd = Terminal(p, QPointF(r.left(), g.gnd.y()), "GND", false);
  Wire(p, {g.a, a}, kGreen);
  Wire(p, {g.b, b}, kOrange);
  Wire(p, {g.gnd, gnd}, kInk);
  Text(p, QRectF(r.left() + 6, r.bottom() - 52, r.width() - 12, 48),
       "RS485 twisted pair; 120 \u03A9 termination at both ends of long runs", 11);
}

void Title(QPainter& p, const QString& title, const QString& note) {
  Text(p, QRectF(60, 30, 990, 34), title, 24, true, Qt::AlignLeft | Qt::AlignVCenter);
  Text(p, QRectF(60, 64, 990, 22), note, 13, false, Qt::AlignLeft | Qt::AlignVCenter);
}

// Content stays inside x 48..1060, y 24..440: the page shows the picture cut at its edges.
QImage FourWire() {
  // RGB32 filled white, since the result is saved as JPEG, which has no alpha channel.
  QImage img(1126, 474, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  Title(p, "4-wire HART transmitter",
        "The transmitter has its own supply; its active 4-20 mA output drives the loop resistor, "
        "and the gateway channel listens across it.");

  const QRectF tx(60, 110, 180, 240);
  Box(p, tx, "Transmitter", "4-wire, active 4-20 mA output with HART", QColor(250, 235, 225));
  // OUT+ and OUT- at y 210 and 270 are the same heights passed to Gateway below, so the outputs,
  // the resistor and the channel terminals line up horizontally.
  const QPointF outPlus = Terminal(p, QPointF(tx.right(), 210), "OUT+", true);
  const QPointF outMinus = Terminal(p, QPointF(tx.right(), 270), "OUT-", true);
  const QPointF pwrL = Terminal(p, QPointF(tx.left() + 50, tx.bottom()), "", false);
  const QPointF pwrN = Terminal(p, QPointF(tx.left() + 130, tx.bottom()), "", false);
  Text(p, QRectF(pwrL.x() - 40, tx.bottom() - 30, 80, 18), "L / +", 12, true);
  Text(p, QRectF(pwrN.x() - 40, tx.bottom() - 30, 80, 18), "N / -", 12, true);
  Wire(p, {pwrL, QPointF(pwrL.x(), 392)}, kRed);
  Wire(p, {pwrN, QPointF(pwrN.x(), 392)}, kInk);
  Text(p, QRectF(50, 396, 220, 36), "transmitter supply\n(mains or 24 VDC, see its manual)", 12,
       true);

  const double rx = 400;
  Wire(p, {outPlus, QPointF(rx, 210)}, kRed);
  Resistor(p, QPointF(rx, 210), QPointF(rx, 270), "250 \u03A9\nloop resistor", kRed);
  Wire(p, {QPointF(rx, 270), outMinus}, kInk);

  const GatewayTerminals g = Gateway(p, QRectF(620, 110, 230, 240), 210, 270);
  Wire(p, {QPointF(rx, 210), g.chPlus}, kBlue);
  Wire(p, {QPointF(rx, 270), g.chMinus}, kBlue);
  Text(p, QRectF(330, 282, 240, 34), "the gateway reads HART across the resistor", 12);
  Master(p, QRectF(895, 110, 160, 240), g);
  return img;
}

QImage TwoWire() {
  QImage img(1106, 463, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  Title(p, "2-wire HART transmitter (loop powered)",
        "The 24 VDC loop supply powers the transmitter through the loop resistor; the gateway "
        "channel listens across the resistor.");

  const QRectF psu(60, 150, 110, 190);
  Box(p, psu, "Loop supply", "24 VDC", QColor(245, 245, 245));
  const QPointF psuPlus = Terminal(p, QPointF(psu.right(), 210), "+", true);
  const QPointF psuMinus = Terminal(p, QPointF(psu.right(), 310), "-", true);

  const QRectF tx(230, 110, 150, 240);
  Box(p, tx, "Transmitter", "2-wire, loop powered, with HART", QColor(250, 235, 225));
  const QPointF txPlus = Terminal(p, QPointF(tx.left(), 210), "+", false);
  // The minus terminal is on the right edge at the same y 210 as the resistor top, so the wire to
  // rx runs level.
  const QPointF txMinus = Terminal(p, QPointF(tx.right(), 210), "-", true);
  Wire(p, {psuPlus, txPlus}, kRed);

  const double rx = 470;
  Wire(p, {txMinus, QPointF(rx, 210)}, kInk);
  Resistor(p, QPointF(rx, 210), QPointF(rx, 270), "250 \u03A9\nloop resistor", kInk);
  // The return runs from the resistor bottom down to y 380, left to x 200, up to y 310 and into
  // the supply minus at x 170, passing below the transmitter box, which ends at y 350.
  Wire(p, {QPointF(rx, 270), QPointF(rx, 380), QPointF(200, 380), QPointF(200, 310), psuMinus},
       kInk);

  const GatewayTerminals g = Gateway(p, QRectF(640, 110, 220, 240), 210, 270);
  Wire(p, {QPointF(rx, 210), g.chPlus}, kBlue);
  Wire(p, {QPointF(rx, 270), g.chMinus}, kBlue);
  Text(p, QRectF(480, 282, 150, 50), "the gateway reads HART across the resistor", 12);
  Text(p, QRectF(230, 388, 240, 36),
       "loop: supply + to transmitter +, transmitter - through the resistor to supply -", 11);
  Master(p, QRectF(895, 110, 160, 240), g);
  return img;
}

QImage Logo() {
  QImage img(649, 259, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 70, 160));
  p.drawRoundedRect(QRectF(10, 10, 629, 239), 30, 30);
  p.setBrush(QColor(240, 160, 0));
  QPainterPath wave;
  wave.moveTo(40, 190);
  // Points every 10 px from x 40 to 610 trace a sine of amplitude 22 around y 190; with (x-40)/30
  // as the angle, one period spans about 188 px.
  for (int x = 40; x <= 610; x += 10) wave.lineTo(x, 190 - 22 * std::sin((x - 40) / 30.0));
  p.setPen(QPen(QColor(240, 160, 0), 10, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(wave);
  // The text box ends at y 160, above the wave's highest point at y 168.
  Text(p, QRectF(10, 20, 629, 140), "KV730-R", 120, true, Qt::AlignCenter, Qt::white);
  return img;
}

// The logo's colours on a square: the blue plate, the orange wave and "KV".
QImage Icon(int size) {
  QImage img(size, size, QImage::Format_ARGB32);
  // ARGB32 cleared to transparent, so the corners outside the rounded plate stay see-through in
  // the PNG files.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // s scales a 64-unit design to the requested side: size 256 gives s = 4, and size 16 gives s =
  // 0.25.
  const double s = size / 64.0;
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 70, 160));
  p.drawRoundedRect(QRectF(2 * s, 2 * s, 60 * s, 60 * s), 12 * s, 12 * s);
  QPainterPath wave;
  wave.moveTo(10 * s, 48 * s);
  for (double x = 10; x <= 54; x += 1) wave.lineTo(x * s, (48 - 5 * std::sin((x - 10) / 4.0)) * s);
  p.setPen(QPen(QColor(240, 160, 0), 3.5 * s, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  p.drawPath(wave);
  // The font size is truncated to whole pixels: 28 * 0.25 gives 7 px at size 16, and 28 * 4 gives
  // 112 px at size 256.
  Text(p, QRectF(0, 6 * s, 64 * s, 32 * s), "KV", static_cast<int>(28 * s), true, Qt::AlignCenter,
       Qt::white);
  return img;
}

bool SaveIcons(const QString& themeDir) {
  for (const int size : {32, 48, 64, 128, 256}) {
    // Both %2 markers take the size, giving <themeDir>/48x48/apps for size 48.
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(themeDir).arg(size);
    if (!QDir().mkpath(dir) || !Icon(size).save(dir + "/kv730r.png", "PNG")) return false;
  }
  return true;
}

// An .ico file of PNG images, which Windows takes since Vista: Qt's own writer keeps one
// image, and Windows picks the size it shows from several.
bool SaveWindowsIcon(const QString& path) {
  const int sizes[] = {16, 24, 32, 48, 64, 256};
  QList<QByteArray> images;
  for (const int size : sizes) {
    QByteArray png;
    QBuffer buffer(&png);
    // Each size is encoded to PNG bytes in memory first, because the directory written below needs
    // every image's length before any image data.
    if (!buffer.open(QIODevice::WriteOnly) || !Icon(size).save(&buffer, "PNG")) return false;
    images.append(png);
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QDataStream out(&file);
  // The .ico format stores its numbers little-endian, while QDataStream defaults to big-endian.
  out.setByteOrder(QDataStream::LittleEndian);
  out << quint16(0) << quint16(1) << quint16(images.size());  // reserved, icon, count
  // Image data starts after the 6-byte header and one 16-byte entry per image: with six sizes, the
  // first PNG begins at byte 102.
  quint32 offset = 6 + 16 * images.size();
  for (qsizetype i = 0; i < images.size(); ++i) {
    const quint8 side = sizes[i] >= 256 ? 0 : quint8(sizes[i]);  // 0 stands for 256
    // Each entry holds width, height, colour count 0, reserved 0, one plane, 32 bits per pixel,
    // byte length and offset, 16 bytes in all.
    out << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32)
        << quint32(images[i].size()) << offset;
    offset += images[i].size();
  }
  // The PNGs follow in the same order as their entries, which is what makes the offsets hold.
  for (const QByteArray& png : images) out.writeRawData(png.constData(), int(png.size()));
  return out.status() == QDataStream::Ok;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  // && stops at the first failed save, so once one picture fails, the later ones are not written.
  const bool ok = Logo().save(dir + "/logo.jpg", "JPG", 92) &&
                  FourWire().save(dir + "/wiring4.jpg", "JPG", 92) &&
                  TwoWire().save(dir + "/wiring2.jpg", "JPG", 92);
  if (!ok) std::fprintf(stderr, "could not write the pictures to %s\n", qPrintable(dir));
  // The icon folder is optional: with fewer than three arguments, no icons are written and the
  // step counts as done; the .ico file below follows the same rule with a fourth argument.
  const bool icons = argc < 3 || SaveIcons(QString::fromLocal8Bit(argv[2]));
  if (!icons) std::fprintf(stderr, "could not write the icons to %s\n", argv[2]);
  const bool windowsIcon = argc < 4 || SaveWindowsIcon(QString::fromLocal8Bit(argv[3]));
  if (!windowsIcon) std::fprintf(stderr, "could not write the Windows icon %s\n", argv[3]);
  return ok && icons && windowsIcon ? 0 : 1;
}
