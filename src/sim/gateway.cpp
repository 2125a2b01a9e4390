#include "sim/gateway.h"

#include <algorithm>
#include <utility>

#include "sim/command_language.h"
#include "sim/command_text.h"
#include "sim/hart_instrument.h"
#include "sim/instrument_table.h"
#include "sim/modbus_slave.h"
#include "sim/registers.h"

namespace kv::sim {
namespace {

// Text a person could have typed; such a request is a command, however unknown.
bool IsPlainText(std::string_view request) {
  return std::all_of(request.begin(), request.end(), [](char c) {
    return (c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n' || c == '\t';
  });
}

}  // namespace

Gateway::Gateway() : state_(FactoryDefaults()) {}

Gateway::Gateway(GatewayState state) : state_(std::move(state)) {}

Reply Gateway::Handle(std::string_view request, Transport transport, double seconds) {
  if (request.empty()) return std::nullopt;
  if (refuseSetCommands_ && IsSetCommand(request)) return std::string(kErrorReply);
  if (IsCommandText(request)) return HandleCommandText(request, state_);
  if (Reply reply = AnswerFieldSide(request, transport, seconds)) return reply;
  if (IsPlainText(request)) return std::string(kErrorReply);
  return std::nullopt;
}

Reply Gateway::AnswerFieldSide(std::string_view request, Transport transport,
                               double seconds) const {
  if (state_.system.mode == WorkingMode::Transparent) {
    const int channel = state_.transparentChannel;
    if (loopFaults_.silentInstrument && channel == kSilentInstrumentChannel) return std::nullopt;
    const bool failed = instrumentFailed_ && channel == kMalfunctionChannel;
    return AnswerHartRequest(request, channel, seconds,
                             failed ? Health::Malfunction : Health::Good);
  }
  const auto registers = HoldingRegisters(state_, seconds, loopFaults_);
  return transport == Transport::Serial ? AnswerRtu(request, state_.system.slaveAddress, registers)
                                        : AnswerTcp(request, state_.system.slaveAddress, registers);
}

void SetFault(Gateway& gateway, Fault fault) {
  gateway.RefuseSetCommands(fault == Fault::Refuse);
  gateway.FailInstrument(fault == Fault::Malfunction);
  gateway.PublishWrongWordOrder(fault == Fault::WordOrder);
  gateway.PublishWrongCoefficient(fault == Fault::Coefficient);
  gateway.SilenceInstrument(fault == Fault::SilentInstrument);
}

}  // namespace kv::sim
