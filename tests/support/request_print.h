// Request and time-out kinds in test failure output as their words and codes.
#pragma once
#include <ostream>

#include "link/request_kind.h"
#include "link/timeout_kind.h"

namespace kv {

inline void PrintTo(RequestKind kind, std::ostream* os) {
  *os << DescribeRequest(kind) << " (" << CodeOf(kind) << ")";
}

inline void PrintTo(Timeout kind, std::ostream* os) { *os << "time-out kind " << CodeOf(kind); }

}  // namespace kv
