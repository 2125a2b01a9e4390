// The window as kv730r.exe puts it together, on Windows' own platform and style (under Wine on
// Xvfb here), against the Linux simulator the test's script started: its "Gateway" page reads the
// gateway over TCP, and over the COM port the Wine prefix maps to the simulator's
// pseudo-terminal. And kv730r.exe itself: it starts, shows its window, and ends when closed. With
// KV_SHOTS_DIR set, what the window shows is kept there as pictures.
#include <gtest/gtest.h>
#include <windows.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QStyle>

#include "app/gateway/gateway_page.h"
#include "app/window_assembly.h"
#include "link/platform_serial_link.h"
#include "link/qt_clock.h"
#include "link/qt_tcp_client.h"
#include "support/recording_sinks.h"
#include "support/wait_until.h"

namespace kv::test {
namespace {

constexpr int kReadWaitMs = 60000;

enum class Via { Tcp, Com };

std::string ViaName(const ::testing::TestParamInfo<Via>& info) {
  return info.param == Via::Tcp ? "Tcp" : "Com";
}

// With KV_SHOTS_DIR set, the picture is kept there under `name`.
void Keep(const QPixmap& picture, const QString& name) {
  const QString shots = qEnvironmentVariable("KV_SHOTS_DIR");
  if (shots.isEmpty()) return;
  QDir().mkpath(shots);
  picture.save(QDir(shots).filePath(name));
}

// The application on Windows' own platform plugin (the tests' usual one is offscreen).
void EnsureWindowsApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "test_windows_window";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// Distinct colours in a picture: a window that drew nothing has one or two.
int Colours(const QImage& image) {
  QSet<QRgb> seen;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) seen.insert(image.pixel(x, y));
  return static_cast<int>(seen.size());
}

class WindowOnWindows : public ::testing::TestWithParam<Via> {
 protected:
  void SetUp() override {
    EnsureWindowsApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "windows");
    port = qEnvironmentVariableIntValue("KV_SIM_PORT");
    com = qEnvironmentVariable("KV_SIM_COM");
    ASSERT_GT(port, 0) << "KV_SIM_PORT names the simulator's TCP port (tests/windows/sim.sh)";
    ASSERT_FALSE(com.isEmpty()) << "KV_SIM_COM names the COM port of its pseudo-terminal";
    window = std::make_unique<WindowAssembly>(WindowAssembly::Parts{
        clock, serial, tcp, messages, launcher, QCoreApplication::applicationDirPath(), '.'});
    form().Edit2->setText("127.0.0.1");  // never the window's default address
    form().show();
  }
  void TearDown() override {
    window.reset();
    serial.close();
    tcp.setActive(false);
  }

  TForm1& form() { return window->form(); }
  bool noted(const std::string& words) const {
    for (const TrafficEntry& entry : window->traffic().entries())
      if (entry.direction == Direction::Note && entry.requestWords == words) return true;
    return false;
  }

  int port = 0;
  QString com;
  QtClock clock;
  PlatformSerialLink serial{clock};
  QtTcpClient tcp;
  RecordingMessageSink messages;
  RecordingLauncher launcher;
  std::unique_ptr<WindowAssembly> window;
};

TEST_P(WindowOnWindows, TheGatewayPageReadsTheSimulator) {
  // Windows' own look: the native style, not Fusion.
  EXPECT_EQ(QApplication::style()->name(), "windowsvista");

  if (GetParam() == Via::Tcp) {
    form().ComboBox2->setCurrentIndex(1);  // "IP Ethernet"
    emit form().ComboBox2->activated(1);
    form().Edit34->setText(QString::number(port));
    form().Button8->click();
    ASSERT_TRUE(WaitUntil([&] { return form().Label146->text() == "connected"; }, 10000))
        << form().Label146->text().toStdString();
  } else {
    // A pseudo-terminal has no modem lines: switching DTR and RTS after the open fails there.
    // The port opens all the same, and the traffic log says the line was not switched.
    form().SPREALCOM->SetText(com);
    form().Button1->click();
    ASSERT_TRUE(form().SerialOpen) << messages.errors().join('|').toStdString();
    EXPECT_TRUE(noted("line not switched"));
    EXPECT_TRUE(messages.errors().isEmpty()) << messages.errors().join('|').toStdString();
  }

  GatewayPage* page = form().EnsureGatewayPage();
  form().PageControl1->setCurrentIndex(form().PageControl1->indexOf(page->parentWidget()));
  page->GatewayRead->click();
  ASSERT_TRUE(WaitUntil([&] { return !page->runner().running(); }, kReadWaitMs))
      << page->GatewayOutcome->text().toStdString();
  EXPECT_EQ(page->GatewayOutcome->text(), "read: done");
  EXPECT_TRUE(page->GatewayLink->text().contains("V1.0-SIM"))
      << page->GatewayLink->text().toStdString();

  RunEventsFor(300);  // let the page lay itself out and paint
  const QPixmap shot = form().grab();
  EXPECT_GT(Colours(shot.toImage()), 8);
  Keep(shot, QString("window-gateway-%1.png").arg(GetParam() == Via::Tcp ? "tcp" : "com"));
  if (QScreen* screen = QGuiApplication::primaryScreen())
    Keep(screen->grabWindow(0),
         QString("screen-gateway-%1.png").arg(GetParam() == Via::Tcp ? "tcp" : "com"));
}

INSTANTIATE_TEST_SUITE_P(Links, WindowOnWindows, ::testing::Values(Via::Tcp, Via::Com), ViaName);

struct Found {
  DWORD process;
  HWND window;
};

// Every top-level window: process, shown, caption; for failure messages.
std::string TopLevelWindows() {
  std::string list;
  ::EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        wchar_t title[64] = {};
        ::GetWindowTextW(window, title, 63);
        *reinterpret_cast<std::string*>(param) +=
            QString("\n  process %1, %2, \"%3\"")
                .arg(owner)
                .arg(::IsWindowVisible(window) ? "shown" : "hidden", QString::fromWCharArray(title))
                .toStdString();
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&list));
  return list;
}

// The shown top-level window captioned "KV730-R" of the process.
HWND MainWindowOf(qint64 process) {
  Found found{static_cast<DWORD>(process), nullptr};
  ::EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        auto* found = reinterpret_cast<Found*>(param);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        wchar_t title[64] = {};
        ::GetWindowTextW(window, title, 63);
        if (owner != found->process || !::IsWindowVisible(window) ||
            std::wstring(title) != L"KV730-R")
          return TRUE;
        found->window = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found.window;
}

// The program built here, or the one KV_PROGRAM names (an installed one): that one starts with
// none of the build's DLL folders on its search path, as on a technician's machine.
TEST(ProgramOnWindows, StartsShowsItsWindowAndEndsWhenClosed) {
  EnsureWindowsApplication();
  QProcess program;
  QString path = qEnvironmentVariable("KV_PROGRAM");
  if (path.isEmpty()) {
    path = QDir(QCoreApplication::applicationDirPath()).filePath("kv730r.exe");
  } else {
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    bare.remove("WINEPATH");
    bare.insert("PATH", R"(C:\windows\system32;C:\windows)");
    program.setProcessEnvironment(bare);
  }
  program.start(path);
  ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
  HWND window = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (window = MainWindowOf(program.processId())) != nullptr; }, 30000))
      << "no window \"KV730-R\"; the program "
      << (program.state() == QProcess::Running ? "runs" : "ended") << " as process "
      << program.processId() << ", it said: " << program.readAllStandardError().toStdString()
      << "; the windows:" << TopLevelWindows();
  // Its size, as the program sets it. (What it draws is the window of the tests above: Wine
  // lets no process read another's window.)
  RECT frame{};
  ASSERT_TRUE(::GetWindowRect(window, &frame));
  EXPECT_GE(frame.right - frame.left, 1049);
  EXPECT_GE(frame.bottom - frame.top, 682);
  ::PostMessageW(window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(program.waitForFinished(15000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace kv::test
