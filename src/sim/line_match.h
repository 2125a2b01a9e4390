// Whether a serial port opened at some rate and parity hears the gateway's RS485 line, and what
// it hears when it does not.
//
// The rule:
//  - same baud rate and the same "odd or not" parity: the request is understood and answered;
//  - rates that differ by a factor of kSilentRatio or more: the receiving UART sees mostly
//    framing errors and drops them, so the far side hears nothing (Silent);
//  - any other difference: the far side hears garbage (Garbled), see Garble.
// Parity is compared only as "odd or not": a Linux pseudo-terminal keeps the rate and the PARODD
// flag a program sets, but drops PARENB, so even parity cannot be told from none there.
// In every case but Answers the gateway has not understood the request and acts on nothing.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "sim/gateway_state.h"

namespace kv::sim {

struct LineSettings {
  int baud = 9600;
  int parityIndex = 0;  // index into gw::kParityNames
};

enum class LineMatch { Answers, Garbled, Silent };

inline constexpr int kSilentRatio = 4;

// The index of "None", "Odd" and "Even" in gw::kParityNames.
int ParityIndex(std::string_view name);

// The line the gateway's settings put on its RS485 port.
LineSettings LineOf(const SystemSettings& system);

// `gateway`: what the gateway runs at; `seen`: what the serial port was opened at (a baud rate of
// 0 or less is one the port could not tell, never heard).
LineMatch Compare(const LineSettings& gateway, const LineSettings& seen);

// What a UART at `seen` makes of `reply` sent at `gateway`: the length scaled by the rate ratio
// (a faster receiver samples more frames out of the same time), each byte taken from where it
// falls in the reply and mangled with a fixed pattern that sets its top bit, so that no printable
// text (no "QV:", "OK" or "QX") survives. Deterministic.
std::string Garble(std::string_view reply, const LineSettings& gateway, const LineSettings& seen);

// The index of `baud` in gw::kRs485BaudRates, if it is one of them.
std::optional<int> BaudIndexOf(int baud);

// "1200, 2400, ... or 57600" and "none, odd or even", from the gateway's lists.
std::string BaudRateList();
std::string ParityNameList();
// "none", "odd" or "even": the parity at `index` as the command line writes it.
std::string ParityWord(int index);
// The index of a parity named in any case ("odd", "Odd"), if it is one.
std::optional<int> ParityIndexNamed(std::string_view name);

}  // namespace kv::sim
