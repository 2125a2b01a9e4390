// A gateway played by a test under the exchange engine, on the manual clock: every frame the
// engine sends is recorded with its time and answered `turnaround` ms later with what the
// test's script returns for it (nothing: silence). Qt-free, like the engine.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/exchange_engine.h"
#include "clock/manual_clock.h"

namespace kv::test {

class ScriptedGateway {
 public:
  using Script = std::function<std::optional<std::string>(const std::string& frame)>;

  struct Sent {
    Millis at;
    std::string frame;
  };

  explicit ScriptedGateway(Script script, Millis turnaround = 10)
      : script_(std::move(script)), turnaround_(turnaround) {
    engine.setTransmit([this](const std::string& frame) {
      sent.push_back({clock.now(), frame});
      if (std::optional<std::string> reply = script_(frame)) {
        clock.callAfter(turnaround_, [this, reply = std::move(*reply)] { engine.received(reply); });
      }
      return true;
    });
  }

  // Starts the job and lets the clock run until it has reported (at most ten minutes).
  void run(engine::Job job) {
    engine.start(std::move(job));
    for (int second = 0; second < 600 && engine.running(); ++second) clock.advance(1000);
  }

  std::vector<std::string> framesSent() const {
    std::vector<std::string> frames;
    for (const Sent& s : sent) frames.push_back(s.frame);
    return frames;
  }

  ManualClock clock;
  engine::ExchangeEngine engine{clock};
  std::vector<Sent> sent;

 private:
  Script script_;
  Millis turnaround_;
};

// A script that answers the frames of a table, each with its reply, and nothing else.
inline ScriptedGateway::Script Answering(std::map<std::string, std::string> replies) {
  return [replies = std::move(replies)](const std::string& frame) -> std::optional<std::string> {
    const auto found = replies.find(frame);
    if (found == replies.end()) return std::nullopt;
    return found->second;
  };
}

}  // namespace kv::test
