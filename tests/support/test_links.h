// The links an end-to-end test can reach the simulator over on this system: its pseudo-terminal
// and its TCP port on Linux; TCP only on Windows, which has no pseudo-terminals.
#pragma once
#include <vector>

namespace kv::test {

#if defined(_WIN32)
inline constexpr bool kPseudoTerminals = false;
#else
inline constexpr bool kPseudoTerminals = true;
#endif

template <class Link>
std::vector<Link> LinksHere(Link pseudoTerminal, Link tcp) {
  if (!kPseudoTerminals) return {tcp};
  return {pseudoTerminal, tcp};
}

}  // namespace kv::test
