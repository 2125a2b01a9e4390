// The window's search for its gateway on serial ports of unknown rate and parity
// (jobs::SearchPlan): each try opens the window's serial port at the try's rate and parity and
// runs the link check as a job on the window's link, so any operator command on the original
// pages stops the search as it stops every job. Found, the "System Parameter" page's serial
// controls take the port, rate and parity as the operator would set them, and the port is opened
// as "Open" opens it.
#pragma once
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/exchange.h"
#include "jobs/gateway_search.h"

class TForm1;

class GatewayFinder {
 public:
  static constexpr const char* kCancelled = "cancelled";

  explicit GatewayFinder(TForm1& form);

  // Searches `ports` (none: every serial port of this machine); false, and nothing happens,
  // while a job holds the link.
  bool start(std::vector<std::string> ports);
  void cancel();
  bool running() const { return running_; }

  std::function<void(const QString& progress)> onProgress;
  // The outcome in one line (each port's, the found one first), the garbled answers on the way
  // (a line each), and whether it was found.
  std::function<void(const QString& words, const QString& notes, bool found)> onDone;
  // The serial devices of this machine, for a search without ports named.
  std::function<std::vector<std::string>()> discoverPorts;

 private:
  void step();
  // Runs the exchange as a job; its reply goes to `take`, then the search steps on.
  void exchange(const kv::engine::Exchange& e,
                void (kv::jobs::SearchPlan::*take)(std::string_view));
  std::optional<std::string> openAt(const kv::jobs::SearchPlan::Step& step);
  void finish();

  TForm1& form_;
  std::optional<kv::jobs::SearchPlan> plan_;
  bool running_ = false;
};
