// The program: one window on the real clock, serial port and TCP client.
#include <QApplication>
#include <QLocale>

#include "app/form.h"
#include "app/frame_words.h"
#include "app/launcher.h"
#include "app/message_sink.h"
#include "link/logging_links.h"
#include "link/qt_clock.h"
#include "link/qt_serial_link.h"
#include "link/qt_tcp_client.h"
#include "link/traffic_log.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);

  kv::QtClock clock;
  kv::QtSerialLink serial(clock);
  kv::QtTcpClient tcp;
  // Everything sent and received goes through these, so the traffic log misses nothing.
  kv::TrafficLog traffic(clock);
  kv::LoggingSerialLink loggedSerial(serial, traffic, DescribeFrame);
  kv::LoggingTcpClient loggedTcp(tcp, traffic, DescribeFrame);
  QtMessageSink messages;
  DesktopLauncher launcher;

  const QString separator = QLocale().decimalPoint();
  const char decimalSeparator = separator.size() == 1 ? separator.at(0).toLatin1() : '.';

  TForm1 form(FormDeps{clock, loggedSerial, loggedTcp, messages, launcher,
                       QCoreApplication::applicationDirPath(),
                       decimalSeparator != 0 ? decimalSeparator : '.', &traffic});
  const auto pending = [&form] { return form.Request.PendingRequest; };
  loggedSerial.setPendingSource(pending);
  loggedTcp.setPendingSource(pending);
  messages.setParent(&form);
  form.show();
  const int code = app.exec();
  loggedSerial.setPendingSource(nullptr);
  loggedTcp.setPendingSource(nullptr);
  return code;
}
