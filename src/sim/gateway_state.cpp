#include "sim/gateway_state.h"

namespace kv::sim {

GatewayState FactoryDefaults() { return GatewayState{}; }

void ResetSettings(GatewayState& state) {
  const BoardIdentity board = state.board;
  state = FactoryDefaults();
  state.board = board;
}

}  // namespace kv::sim
