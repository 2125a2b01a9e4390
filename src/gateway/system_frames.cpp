/*
 * Builds the text frames of the system commands. The link check, query and reset frames are fixed
 * strings. Each other frame is a prefix, a value coded by the field-encoding helpers or padded
 * here, and a closing "#". No function keeps state.
 */
#include "gateway/system_frames.h"

#include <cstdlib>

#include "gateway/field_encoding.h"

namespace kv::gw {

namespace {

// Decimal digits zero-padded to at least `width`, a minus sign in front of them.
std::string ZeroPadded(std::int32_t value, std::size_t width) {
  // Widened to 64 bits so that negating the lowest int32 does not overflow: -2147483648 gives the
  // digits 2147483648.
  const std::int64_t wide = value;
  std::string digits = std::to_string(wide < 0 ? -wide : wide);
  // Zeros go before the digits only, so the sign stays in front: -42 at width 3 gives "-042".
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return wide < 0 ? "-" + digits : digits;
}

}  // namespace

std::string LinkCheckFrame() { return "PPPPPP#VAR#"; }

std::string SystemQueryFrame() { return "QQQ#QX#"; }

std::string WorkingModeFrame(Selection mode) {
  return std::string("QQS#MD:") + IndexChar(mode) + "#";
}

std::string SlaveAddressFrame(std::int32_t address) {
  return "QQS#ADR:" + ThreeDigitNumber(address) + "#";
}

std::string PollingIntervalFrame(std::int32_t interval) {
  return "QQS#JTM:" + ThreeDigitNumber(interval) + "#";
}

std::string Rs485Frame(Selection baudRate, Selection parity) {
  return std::string("QQS#BA1:") + IndexChar(baudRate) + IndexChar(parity) + "#";
}

std::string ParameterResetFrame() { return "QQS#RESET#"; }

std::string HotSpotFrame(int which) { return "QQS#YB:" + TwoDigitIndex(which) + "#"; }

std::string FactoryFrame(std::int32_t serialNumber, std::int32_t inspector) {
  // Serial 1234 and inspector 7 give "VLTRAX#PCBSN:00001234,007#". Longer values are kept whole,
  // not cut.
  return "VLTRAX#PCBSN:" + ZeroPadded(serialNumber, 8) + "," + ZeroPadded(inspector, 3) + "#";
}

}  // namespace kv::gw
