// The two kinds of link a job runs on: they differ in how a reply without a length ends.
#pragma once
#include "clock/clock.h"

namespace kv::jobs {

enum class LinkKind { Serial, Tcp };

// The silence that ends a gateway text reply: the serial link's read gap, or on TCP the short
// gap that the segments of one reply never leave between them.
Millis QuietGapOf(LinkKind link);

}  // namespace kv::jobs
