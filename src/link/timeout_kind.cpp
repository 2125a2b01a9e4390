/*
 * Maps each time-out kind to the note caption and the message box it shows.
 */
#include "link/timeout_kind.h"

namespace kv {

TimeoutRow RowOf(Timeout kind) {
  switch (kind) {
    case Timeout::None: return {};
    case Timeout::Link:
      return {.note = std::nullopt,
              .message = "Connection timeout, please contact Veltrax Electronics0419-55501627!"};
    // An empty note blanks the caption, while Link's unset note leaves the caption as it is.
    case Timeout::Query: return {.note = "", .message = "parameter query timeout!"};
    case Timeout::Set: return {.note = "set timeout", .message = "!"};
  }
  // Reached for a value cast from a code outside the enum.
  return {};
}

}  // namespace kv
