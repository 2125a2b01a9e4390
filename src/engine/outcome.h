// How an exchange ended, and what a report says about it.
#pragma once
#include <string>

#include "clock/clock.h"

namespace kv::engine {

enum class Outcome {
  Good,        // a complete reply that the decoder found good
  Garbled,     // a reply found damaged, or one that had not completed by the last time-out
  Foreign,     // a well-formed reply that does not answer this frame
  NoAnswer,    // nothing came, after every attempt
  Stopped,     // the owner stopped the job while this exchange waited for its reply
  LinkFailed,  // the link did not take the frame, or went away while the reply was awaited
};

// "good", "garbled", "foreign", "no answer", "stopped", "link failed".
const char* OutcomeText(Outcome outcome);

struct ExchangeResult {
  std::string name;   // the exchange's name
  std::string frame;  // the bytes sent
  Outcome outcome = Outcome::NoAnswer;
  std::string words;         // the decoder's words, or the engine's ("no reply within 3000 ms")
  std::string reply;         // the bytes taken as the reply of the last attempt (may be partial)
  int attempts = 0;          // how often the frame went out
  Millis sentAt = 0;         // the clock's time when it first went out
  Millis elapsed = 0;        // from the first send to the outcome, on the clock
  Millis responseTime = -1;  // from the last send to the reply's last byte; -1 without reply

  bool good() const { return outcome == Outcome::Good; }
};

}  // namespace kv::engine
