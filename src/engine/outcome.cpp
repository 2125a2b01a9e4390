/*
 * Gives each outcome the word that reports use; a value outside the enum gets an empty string.
 */
#include "engine/outcome.h"

namespace kv::engine {

const char* OutcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::Good: return "good";
    case Outcome::Garbled: return "garbled";
    case Outcome::Foreign: return "foreign";
    case Outcome::NoAnswer: return "no answer";
    case Outcome::Stopped: return "stopped";
    case Outcome::LinkFailed: return "link failed";
  }
  return "";
}

}  // namespace kv::engine
