#include "sim/reply_plan.h"

#include <algorithm>

namespace kv::sim {

std::string ApplyFault(std::string_view reply, Fault fault) {
  switch (fault) {
    case Fault::Silent: return {};
    case Fault::Truncate: return std::string(reply.substr(0, reply.size() / 2));
    case Fault::Garble: {
      std::string garbled(reply);
      for (std::size_t i = 1; i < garbled.size(); i += 2)
        garbled[i] = static_cast<char>(garbled[i] ^ 0x5A);
      return garbled;
    }
    case Fault::None:
    case Fault::Refuse:       // the gateway itself refuses; its answer goes out as it is
    case Fault::Malfunction:  // so does a failed instrument's
    case Fault::WordOrder:    // and the loop faults' (a silent instrument's is none at all)
    case Fault::Coefficient:
    case Fault::SilentInstrument:
    case Fault::BusyInstrument:
    case Fault::CurrentScale:
    case Fault::WriteProtect:  // and the instruments' refusals
    case Fault::Multidrop:
    case Fault::NoModeRestore: break;  // a mode set is not answered at all
  }
  return std::string(reply);
}

std::vector<ReplyPiece> PlanReply(std::string_view reply, const Options& options) {
  const std::string bytes = ApplyFault(reply, options.fault);
  std::vector<ReplyPiece> pieces;
  if (bytes.empty()) return pieces;
  const std::size_t count =
      std::clamp<std::size_t>(static_cast<std::size_t>(options.chunks), 1, bytes.size());
  std::size_t from = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Spread the remainder over the first pieces so no piece is empty.
    const std::size_t size = bytes.size() / count + (i < bytes.size() % count ? 1 : 0);
    pieces.push_back(
        {options.delayMs + static_cast<int>(i) * options.chunkGapMs, bytes.substr(from, size)});
    from += size;
  }
  return pieces;
}

}  // namespace kv::sim
