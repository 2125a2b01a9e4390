// The real window against the simulator program over its pseudo-terminal or loopback TCP,
// offscreen and shown: what the responsiveness benches drive. Message boxes are recorded, not
// shown (WindowRig).
#pragma once
#include <QStringList>
#include <string>

#include "support/sim_process.h"
#include "window_rig.h"

namespace kv::bench {

class SimWindow {
 public:
  enum class Link { Serial, Tcp };

  // Starts the simulator with the options, shows the window at the given size and opens the
  // link; on failure error() says why.
  SimWindow(const std::string& simProgram, Link link, const QStringList& simOptions,
            int width = 0, int height = 0);
  SimWindow(const SimWindow&) = delete;
  SimWindow& operator=(const SimWindow&) = delete;

  bool ready() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  void fail(std::string why) { error_ = std::move(why); }
  TForm1& form() { return rig_.form(); }
  kv::test::SimProcess& sim() { return sim_; }

 private:
  bool openLink(TForm1& form);

  Link link_;
  kv::test::SimProcess sim_;
  WindowRig rig_;
  std::string error_;
};

// "serial" or "tcp", for the figures' names.
const char* LinkName(SimWindow::Link link);

}  // namespace kv::bench
