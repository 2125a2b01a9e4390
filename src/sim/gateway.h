// The simulated gateway: one request (one received burst) in, at most one reply out.
// Command-language texts are answered in every working mode; other frames go to the field side:
// the HART instrument of the selected channel in transparent mode, the MODBUS slave in MODBUS
// mode (RTU on the serial side, MODBUS TCP on the network side).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "sim/gateway_state.h"
#include "sim/instrument_state.h"
#include "sim/loop_faults.h"
#include "sim/sim_options.h"

namespace kv::sim {

enum class Transport { Serial, Tcp };

// The bytes to send back; empty when the gateway stays silent.
using Reply = std::optional<std::string>;

class Gateway {
 public:
  Gateway();
  explicit Gateway(GatewayState state);

  // `seconds`: time since the gateway started; the process values move with it.
  Reply Handle(std::string_view request, Transport transport, double seconds);

  const GatewayState& State() const { return state_; }

  // A gateway that refuses every set command: it answers "ERR" and keeps its settings.
  void RefuseSetCommands(bool refuse) { refuseSetCommands_ = refuse; }

  // The instrument on kMalfunctionChannel reports a field device malfunction in every reply.
  void FailInstrument(bool fail) { instrumentFailed_ = fail; }

  // The loop faults of sim/loop_faults.h, each independent of the others.
  // kWrongWordOrderChannel publishes kWrongWordOrderValue in the other word order.
  void PublishWrongWordOrder(bool wrong) { loopFaults_.wrongWordOrder = wrong; }
  // kWrongCoefficientChannel publishes kWrongCoefficientValue scaled kWrongCoefficientFactor
  // times too much.
  void PublishWrongCoefficient(bool wrong) { loopFaults_.wrongCoefficient = wrong; }
  // The instrument on kSilentInstrumentChannel answers no HART frame; its registers stay.
  void SilenceInstrument(bool silent) { loopFaults_.silentInstrument = silent; }
  // The instrument on kBusyInstrumentChannel answers command 3 "device is busy".
  void BusyInstrument(bool busy) { loopFaults_.busyInstrument = busy; }
  // kWrongCurrentScaleChannel publishes its loop current as WronglyScaledCurrent.
  void PublishWrongCurrentScale(bool wrong) { loopFaults_.wrongCurrentScale = wrong; }

  // The instrument on kWriteProtectChannel is write-protected: command 15 says so, and every
  // write is refused "in write protect mode".
  void ProtectInstrument(bool on);
  // The instrument on kMultidropChannel is at kMultidropPollingAddress: its loop current stays at
  // kMultidropCurrent and it refuses command 40; only there does it answer command 0.
  void MultidropInstrument(bool on);

  // What a master changed in the instruments, and the modes they are in.
  const InstrumentStates& Instruments() const { return instruments_; }

  // Once set to "Transparent Mode" the gateway answers no further working-mode set and stays
  // there, as a gateway that hangs in it would: whoever switched it cannot put it back.
  void StickInTransparentMode(bool stick) { stickInTransparent_ = stick; }

 private:
  Reply AnswerFieldSide(std::string_view request, Transport transport, double seconds);

  GatewayState state_;
  InstrumentStates instruments_ = InitialStates();
  bool refuseSetCommands_ = false;
  bool instrumentFailed_ = false;
  bool stickInTransparent_ = false;
  bool stuckInTransparent_ = false;  // set to it under that fault
  LoopFaults loopFaults_;
};

// The faults of "--fault" that the gateway itself commits (refuse, malfunction, the loop
// faults, no-mode-restore, write-protect, multidrop), set on `gateway`; the others damage
// replies on their way out (sim/reply_plan.h).
void SetFault(Gateway& gateway, Fault fault);

}  // namespace kv::sim
