// The window frame: caption, size, fonts, heading, logo, contact labels, the page control and
// the send and receive displays below it.
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <initializer_list>

#include "app/form.h"
#include "app/widgets/placement.h"

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kGrayText(0x80, 0x80, 0x80);  // disabled captions, readable on silver

constexpr int kWindowLeft = 595;
constexpr int kWindowTop = 288;
constexpr int kWindowWidth = 1049;
constexpr int kWindowHeight = 682;

const char* const kHeading = "KV730-R HART Converter Configurat";
constexpr int kHeadingWidth = 534;
constexpr int kHeadingHeight = 41;
constexpr int kHeadingPixels = 29;

// The first family of the list that is installed (a missing family falls back silently to some
// other font, whose metrics would not match).
QString InstalledFamily(std::initializer_list<const char*> families) {
  for (const char* family : families) {
    QFont font(QString::fromLatin1(family));
    if (QFontInfo(font).family().compare(QLatin1String(family), Qt::CaseInsensitive) == 0)
      return QString::fromLatin1(family);
  }
  return QString();
}

// Metric stand-ins for the 8-point sans serif the window was drawn with (11-pixel characters).
QFont WindowFont() {
  QFont font;
  const QString family = InstalledFamily({"Liberation Sans", "Arial", "DejaVu Sans"});
  if (!family.isEmpty()) font.setFamily(family);
  font.setPixelSize(11);
  return font;
}

// Bold, 29-pixel characters, as large as still keeps the whole heading inside its box.
QFont HeadingFont() {
  QFont font;
  const QString family = InstalledFamily({"Segoe UI", "Liberation Sans", "Arial", "DejaVu Sans"});
  if (!family.isEmpty()) font.setFamily(family);
  font.setBold(true);
  font.setPixelSize(kHeadingPixels);
  while (font.pixelSize() > 8 &&
         (QFontMetrics(font).horizontalAdvance(QString::fromLatin1(kHeading)) > kHeadingWidth ||
          QFontMetrics(font).height() > kHeadingHeight))
    font.setPixelSize(font.pixelSize() - 1);
  return font;
}

// The window's place on screen, moved inside the screen when that one is smaller.
void PlaceOnScreen(QWidget* window) {
  QPoint topLeft(kWindowLeft, kWindowTop);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->availableGeometry();
    topLeft.setX(qMax(available.left(), qMin(topLeft.x(), available.right() + 1 - kWindowWidth)));
    topLeft.setY(qMax(available.top(), qMin(topLeft.y(), available.bottom() + 1 - kWindowHeight)));
  }
  window->move(topLeft);
}

}  // namespace

void TForm1::buildWindowFrame() {
  using namespace layout;
  setWindowTitle(QStringLiteral("KV730-R"));
  setFont(WindowFont());
  Colour(this, QPalette::Window, kSilver);
  QPalette palette = this->palette();
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, kGrayText);
  setPalette(palette);
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(client);
  resize(kWindowWidth, kWindowHeight);
  PlaceOnScreen(this);

  Image1 = Named(new QLabel(client), "Image1", 8, 8, 97, 41);
  Image1->setPixmap(QPixmap(QStringLiteral(":/images/logo.jpg")));
  Image1->setScaledContents(true);

  Label41 = FixedLabel(client, "Label41", QString::fromLatin1(kHeading), 251, 8, kHeadingWidth,
                       kHeadingHeight);
  Label41->setFont(HeadingFont());
  Colour(Label41, QPalette::WindowText, Qt::black);
  Label41->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  Label76 = FixedLabel(client, "Label76", QStringLiteral("sales@example.com"), 840, 8, 164, 16);
  Label6 = FixedLabel(client, "Label6", QStringLiteral("0419-55501627"), 840, 25, 164, 16);
  Label82 = FixedLabel(client, "Label82", QStringLiteral("www.example.com"), 840, 42, 164, 16);

  // Invisible hot spots: no caption, nothing painted.
  Label8 = Named(new ClickLabel(client), "Label8", 808, 8, 17, 33);
  Label16 = Named(new ClickLabel(client), "Label16", 1008, 0, 25, 33);

  PageControl1 = Named(new QTabWidget(client), "PageControl1", 8, 64, 1017, 449);
  const auto page = [this](const QString& title) {
    auto* sheet = new QWidget;
    PageControl1->addTab(sheet, title);
    return sheet;
  };
  buildSystemPage(page(QStringLiteral("System Parameter")));
  buildTransparentPage(page(QStringLiteral("Transparent Mode")));
  buildModbusPage(page(QStringLiteral("MODBUS Parameter Configuration")));
  buildWiringPages();
  PageControl1->setCurrentIndex(0);

  Label40 = Label(client, QStringLiteral("Send Buffer:"), 24, 528, "Label40");
  Edit8 = Edit(client, "Edit8", QString(), 104, 520, 865);
  Label60 = Label(client, QStringLiteral("Receive Buffer:"), 16, 552, "Label60");
  Memo10 = Named(new QPlainTextEdit(client), "Memo10", 104, 552, 865, 65);
  Memo10->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo10->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo10->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Button26 = Button(client, "Button26", QStringLiteral("Clear Buffer"), 16, 576, 73);
}
