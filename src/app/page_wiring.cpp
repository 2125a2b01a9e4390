// Pages "4-Wiring Diagram" and "2-Wiring Diagram": one picture each, shown at its own size from
// its top-left corner and cut at the page's edges.
#include "app/form.h"
#include "app/widgets/lazy_picture.h"
#include "app/widgets/placement.h"

namespace {

QLabel* Picture(QWidget* page, const char* name, const QString& resource, int x, int y, int width,
                int height) {
  auto* picture = layout::Named(new LazyPicture(resource, page), name, x, y, width, height);
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return picture;
}

}  // namespace

void TForm1::buildWiringPages() {
  auto* four = new QWidget;
  PageControl1->addTab(four, QStringLiteral("4-Wiring Diagram"));
  Image2 = Picture(four, "Image2", QStringLiteral(":/images/wiring4.jpg"), -48, -24, 1097, 473);

  auto* two = new QWidget;
  PageControl1->addTab(two, QStringLiteral("2-Wiring Diagram"));
  Image3 = Picture(two, "Image3", QStringLiteral(":/images/wiring2.jpg"), -48, -16, 1057, 441);
}
