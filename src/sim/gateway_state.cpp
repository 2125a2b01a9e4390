#include "sim/gateway_state.h"

#include <string>

namespace kv::sim {

GatewayState FactoryDefaults() {
  GatewayState state;
  // Two values from the reply to command 1 (its bytes 3 and 7), one of eight bytes from
  // command 2's, which is switched off.
  ChannelSettings& custom = state.channels[kCustomMeterChannel];
  custom.instrumentType = 0;
  custom.rows = {{{1, 3, 0}, {1, 7, 0}, {2, 3, 1}, {0, 0, 0}}};
  custom.commands = {
      {{true, std::string("\x01\x03\x00", 3)}, {false, std::string("\x21\x02\x00\x01", 4)}}};
  return state;
}

void ResetSettings(GatewayState& state) {
  const BoardIdentity board = state.board;
  state = FactoryDefaults();
  state.board = board;
}

}  // namespace kv::sim
