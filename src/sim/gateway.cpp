/*
 * Routes each received burst. An empty one gets silence, and command texts go to the command
 * handlers in any mode. Everything else goes to the field side: the selected channel's HART
 * instrument in transparent mode, or the RTU or TCP slave built from the current registers
 * otherwise. The fault switches that SetFault sets bend this path. Plain text that nothing
 * answered gets ERR, while unanswered binary bytes stay silent.
 */
#include "sim/gateway.h"

#include <algorithm>
#include <utility>

#include "sim/command_language.h"
#include "sim/command_text.h"
#include "sim/hart_instrument.h"
#include "sim/instrument_table.h"
#include "sim/modbus_slave.h"
#include "sim/registers.h"
#include "sim/system_commands.h"

namespace kv::sim {
namespace {

// Text a person could have typed; such a request is a command, however unknown.
bool IsPlainText(std::string_view request) {
  // Printable ASCII plus CR, LF and tab; any single other byte makes the request binary.
  return std::all_of(request.begin(), request.end(), [](char c) {
    return (c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n' || c == '\t';
  });
}

}  // namespace

Gateway::Gateway() : state_(FactoryDefaults()) {}

Gateway::Gateway(GatewayState state) : state_(std::move(state)) {}

Reply Gateway::Handle(std::string_view request, Transport transport, double seconds) {
  if (request.empty()) return std::nullopt;
  // This is checked before anything else, so under this fault even a working-mode set is refused
  // and no setting changes.
  if (refuseSetCommands_ && IsSetCommand(request)) return std::string(kErrorReply);
  if (stickInTransparent_ && request.starts_with(kWorkingModeSet)) {
    // Once stuck, later working-mode sets get no reply at all. The flag is recomputed only after a
    // set is handled, so a set to another mode leaves it false.
    if (stuckInTransparent_) return std::nullopt;
    Reply reply = HandleCommandText(request, state_);
    stuckInTransparent_ = state_.system.mode == WorkingMode::Transparent;
    return reply;
  }
  if (IsCommandText(request)) return HandleCommandText(request, state_);
  if (Reply reply = AnswerFieldSide(request, transport, seconds)) return reply;
  if (IsPlainText(request)) return std::string(kErrorReply);
  return std::nullopt;
}

Reply Gateway::AnswerFieldSide(std::string_view request, Transport transport, double seconds) {
  if (state_.system.mode == WorkingMode::Transparent) {
    const int channel = state_.transparentChannel;
    if (loopFaults_.silentInstrument && channel == kSilentInstrumentChannel) return std::nullopt;
    const bool failed = instrumentFailed_ && channel == kMalfunctionChannel;
    const bool busy = loopFaults_.busyInstrument && channel == kBusyInstrumentChannel;
    return AnswerHartRequest(request, channel, instruments_[static_cast<std::size_t>(channel)],
                             seconds, failed ? Health::Malfunction : Health::Good, busy);
  }
  const auto registers = HoldingRegisters(state_, instruments_, seconds, loopFaults_);
  return transport == Transport::Serial ? AnswerRtu(request, state_.system.slaveAddress, registers)
                                        : AnswerTcp(request, state_.system.slaveAddress, registers);
}

void Gateway::ProtectInstrument(bool on) { instruments_[kWriteProtectChannel].writeProtected = on; }

void Gateway::MultidropInstrument(bool on) {
  instruments_[kMultidropChannel].pollingAddress = on ? kMultidropPollingAddress : 0;
}

void SetFault(Gateway& gateway, Fault fault) {
  gateway.RefuseSetCommands(fault == Fault::Refuse);
  gateway.FailInstrument(fault == Fault::Malfunction);
  gateway.PublishWrongWordOrder(fault == Fault::WordOrder);
  // Every call writes every switch, so at most the one named fault stays active and the earlier
  // ones are cleared.
  gateway.PublishWrongCoefficient(fault == Fault::Coefficient);
  gateway.SilenceInstrument(fault == Fault::SilentInstrument);
  gateway.BusyInstrument(fault == Fault::BusyInstrument);
  gateway.StickInTransparentMode(fault == Fault::NoModeRestore);
  gateway.PublishWrongCurrentScale(fault == Fault::CurrentScale);
  gateway.ProtectInstrument(fault == Fault::WriteProtect);
  gateway.MultidropInstrument(fault == Fault::Multidrop);
}

}  // namespace kv::sim
