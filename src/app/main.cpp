// The program: one window on the real clock, serial port and TCP client.
#include <QApplication>
#include <QLocale>

#include "app/launcher.h"
#include "app/message_sink.h"
#include "app/window_assembly.h"
#include "link/platform_serial_link.h"
#include "link/qt_clock.h"
#include "link/qt_tcp_client.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);

  kv::QtClock clock;
  kv::PlatformSerialLink serial(clock);
  kv::QtTcpClient tcp;
  QtMessageSink messages;
  DesktopLauncher launcher;

  const QString separator = QLocale().decimalPoint();
  const char decimalSeparator = separator.size() == 1 ? separator.at(0).toLatin1() : '.';

  // Everything sent and received goes through the logging links, so the traffic log misses
  // nothing.
  WindowAssembly window({clock, serial, tcp, messages, launcher,
                         QCoreApplication::applicationDirPath(),
                         decimalSeparator != 0 ? decimalSeparator : '.'});
  messages.setParent(&window.form());
  window.form().show();
  return app.exec();
}
