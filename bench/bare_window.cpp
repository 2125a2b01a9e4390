// The yardsticks for the tool's start-up: an empty Qt 6 main window of the tool's size, and
// (built with KV_BARE_TEXT) the same window showing one line of text, which is what it costs to
// bring up the font system that every window with a caption needs.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("bare"));
  window.resize(1049, 682);
#ifdef KV_BARE_TEXT
  window.setCentralWidget(new QLabel(QStringLiteral("KV730-R HART Converter Configurat")));
#endif
  window.show();
  return app.exec();
}
