// Start-up of the tool against a bare Qt 6 window, measured from outside in the same run:
// from just before the process is created to its first window being shown and painted (told
// by the preloaded shown detector), and its peak resident memory. The runs of the two programs
// alternate, so that a change in the machine's load touches both alike; the medians are
// compared.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "figures.h"

namespace kv::bench {
namespace {

constexpr int kWarmUps = 2;  // each program, not counted: fills the page cache
constexpr int kShowTimeoutMs = 20000;
constexpr int kExitTimeoutMs = 10000;
constexpr double kTimeGoal = 1.5;
constexpr double kMemoryGoal = 1.3;

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Sample {
  bool ok = false;
  double appMs = 0;  // to the application object: loading, linking, static set-up
  double shownMs = 0;
  double hwmAtShownKb = 0;
  double maxRssKb = 0;  // the whole run, from the kernel's account of the ended child
};

// Waits for the child to end (bounded; killed after that, or at once when it never showed its
// window) and returns its resource use.
bool Reap(pid_t pid, bool shown, rusage& usage) {
  const long long deadline = MonotonicNs() + (shown ? kExitTimeoutMs : 0) * 1000000LL;
  int status = 0;
  while (MonotonicNs() < deadline) {
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ::usleep(2000);
  }
  ::kill(pid, SIGKILL);  // our own child, by its id
  ::wait4(pid, &status, 0, &usage);
  return false;
}

Sample RunOnce(const std::string& program, const std::string& detector) {
  Sample sample;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return sample;
  const long long startNs = MonotonicNs();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    ::setenv("LD_PRELOAD", detector.c_str(), 1);
    ::setenv("KVBENCH_SHOWN_FD", std::to_string(pipeFds[1]).c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);  // never a window on anyone's screen
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  if (pid < 0) {
    ::close(pipeFds[0]);
    return sample;
  }
  std::string report;
  const long long deadline = startNs + kShowTimeoutMs * 1000000LL;
  while (report.find('\n') == std::string::npos) {
    const long long left = (deadline - MonotonicNs()) / 1000000LL;
    pollfd p{pipeFds[0], POLLIN, 0};
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) break;
    char buffer[128];
    const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    report.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  long long shownNs = 0;
  long long appNs = 0;
  long hwmKb = 0;
  const bool shown =
      std::sscanf(report.c_str(), "shown %lld %ld %lld", &shownNs, &hwmKb, &appNs) == 3;
  rusage usage{};
  const bool exited = Reap(pid, shown, usage);
  if (shown && exited) {
    sample.ok = true;
    sample.shownMs = static_cast<double>(shownNs - startNs) / 1e6;
    sample.appMs = static_cast<double>(appNs - startNs) / 1e6;
    sample.hwmAtShownKb = static_cast<double>(hwmKb);
    sample.maxRssKb = static_cast<double>(usage.ru_maxrss);
  }
  return sample;
}

struct Program {
  std::string name;
  std::string path;
  std::vector<Sample> samples;
  int failed = 0;

  std::vector<double> of(double Sample::*field) const {
    std::vector<double> values;
    for (const Sample& s : samples) values.push_back(s.*field);
    return values;
  }
};

int Run(const std::string& detector, const std::string& bare, const std::string& text,
        const std::string& tool, int runs) {
  PrintNote("start-up: " + std::to_string(runs) + " runs of each program, alternating, after " +
            std::to_string(kWarmUps) + " warm-ups; load average " + LoadAverage());
  std::vector<Program> programs = {
      {"bare_window", bare, {}, 0}, {"text_window", text, {}, 0}, {"kv730r", tool, {}, 0}};
  for (int i = 0; i < kWarmUps; ++i)
    for (Program& program : programs) RunOnce(program.path, detector);
  for (int i = 0; i < runs; ++i) {
    for (Program& program : programs) {
      const Sample sample = RunOnce(program.path, detector);
      if (sample.ok)
        program.samples.push_back(sample);
      else
        ++program.failed;
    }
  }
  for (const Program& program : programs) {
    const std::string base = "startup." + program.name;
    PrintFigure(base + ".shown.median", Median(program.of(&Sample::shownMs)), "ms");
    PrintFigure(base + ".shown.max", Largest(program.of(&Sample::shownMs)), "ms");
    PrintFigure(base + ".app_made.median", Median(program.of(&Sample::appMs)), "ms");
    PrintFigure(base + ".peak_rss.median", Median(program.of(&Sample::maxRssKb)) / 1024.0, "MiB");
    PrintFigure(base + ".hwm_at_shown.median", Median(program.of(&Sample::hwmAtShownKb)) / 1024.0,
                "MiB");
    if (program.failed > 0) PrintCount(base + ".failed", program.failed);
  }
  const Program& b = programs[0];
  const Program& x = programs[1];
  const Program& t = programs[2];
  if (b.samples.empty() || x.samples.empty() || t.samples.empty()) {
    PrintNote("start-up: no complete runs to compare");
    return 1;
  }
  const auto ratio = [](const Program& over, const Program& under, double Sample::*field) {
    return Median(over.of(field)) / Median(under.of(field));
  };
  const double timeRatio = ratio(t, b, &Sample::shownMs);
  const double memoryRatio = ratio(t, b, &Sample::maxRssKb);
  PrintFigure("startup.time_ratio", timeRatio, "x");
  PrintFigure("startup.memory_ratio", memoryRatio, "x");
  // The share of the gap that any window with text pays: the font system.
  PrintFigure("startup.time_ratio_to_text_window", ratio(t, x, &Sample::shownMs), "x");
  PrintFigure("startup.memory_ratio_to_text_window", ratio(t, x, &Sample::maxRssKb), "x");
  PrintNote(std::string("goal start-up time (<= 1.5x the bare window): ") +
            (timeRatio <= kTimeGoal ? "met" : "MISSED"));
  PrintNote(std::string("goal peak memory (<= 1.3x the bare window): ") +
            (memoryRatio <= kMemoryGoal ? "met" : "MISSED"));
  PrintNote("load average at the end " + LoadAverage());
  return 0;
}

}  // namespace
}  // namespace kv::bench

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: startup_bench DETECTOR.so BARE_WINDOW TEXT_WINDOW KV730R [RUNS]\n");
    return 2;
  }
  const int runs = argc > 5 ? std::clamp(std::atoi(argv[5]), 1, 200) : 20;
  return kv::bench::Run(argv[1], argv[2], argv[3], argv[4], runs);
}
