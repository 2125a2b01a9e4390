// Preloaded into a Qt program (LD_PRELOAD) to time its start-up from outside: when the first
// top-level window has been exposed, painted and the event loop has nothing left to do, it
// writes "shown <monotonic ns> <VmHWM kB> <ns when the application object was made>" to the
// descriptor named by KVBENCH_SHOWN_FD and ends the program. The program itself is not changed
// and knows nothing of it.
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace {

long PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

class ShownDetector : public QObject {
 public:
  explicit ShownDetector(long long appNs) : appNs_(appNs) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (done_) return false;
    if (event->type() == QEvent::Expose) {
      auto* window = qobject_cast<QWindow*>(watched);
      if (window && window->isTopLevel() && window->isExposed()) exposed_ = true;
    } else if (event->type() == QEvent::Paint && exposed_ && watched->isWidgetType()) {
      painted_ = true;
      watchIdle();
    }
    return false;
  }

 private:
  // Reports the first time the event loop would wait after the first paint.
  void watchIdle() {
    if (watching_) return;
    auto* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr) return;
    watching_ = true;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                     [this] { report(); });
  }

  void report() {
    if (done_ || !painted_) return;
    done_ = true;
    const long long shownNs = MonotonicNs();
    if (const char* fd = std::getenv("KVBENCH_SHOWN_FD")) {
      char line[128];
      const int n = std::snprintf(line, sizeof line, "shown %lld %ld %lld\n", shownNs,
                                  PeakResidentKb(), appNs_);
      if (n > 0 && ::write(std::atoi(fd), line, static_cast<std::size_t>(n)) < 0)
        std::perror("shown");
    }
    QCoreApplication::exit(0);
  }

  long long appNs_;
  bool exposed_ = false;
  bool painted_ = false;
  bool watching_ = false;
  bool done_ = false;
};

// Runs while the application object is being made: libraries loaded, static set-up done.
void InstallDetector() {
  QCoreApplication* app = QCoreApplication::instance();
  app->installEventFilter(new ShownDetector(MonotonicNs()));  // lives as long as the program
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallDetector)
