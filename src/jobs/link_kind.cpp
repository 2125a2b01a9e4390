/*
 * Picks the engine's serial or TCP quiet-gap constant for a link.
 */
#include "jobs/link_kind.h"

#include "engine/exchange.h"

namespace kv::jobs {

Millis QuietGapOf(LinkKind link) {
  return link == LinkKind::Serial ? engine::kSerialQuietGap : engine::kTcpQuietGap;
}

}  // namespace kv::jobs
