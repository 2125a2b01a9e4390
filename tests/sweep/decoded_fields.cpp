/*
 * Flattens each decoded reply into named text fields in a fixed order, so the results of two
 * decodes line up by index, and the two checks walk both lists position by position. Unset values
 * stay unset rather than becoming text. The list length follows the reply's repeated groups, so
 * two channel replies with different group counts shift every later field.
 */
#include "decoded_fields.h"

namespace kv::sweep {

namespace {

// Every Text overload keeps an unset optional unset and prints a set one, so a field that was not
// decoded never equals one decoded as "0" or "".
std::optional<std::string> Text(const std::optional<int>& v) {
  return v ? std::optional<std::string>(std::to_string(*v)) : std::nullopt;
}
// std::to_string promotes the byte, so 7 reads "7", not a control character.
std::optional<std::string> Text(const std::optional<std::uint8_t>& v) {
  return v ? std::optional<std::string>(std::to_string(*v)) : std::nullopt;
}
std::optional<std::string> Text(const std::optional<std::string>& v) { return v; }
std::optional<std::string> Text(const std::optional<bool>& v) {
  return v ? std::optional<std::string>(*v ? "true" : "false") : std::nullopt;
}
std::optional<std::string> Text(const std::optional<gw::ConversionFailure>& v) {
  return v ? std::optional<std::string>(v->text) : std::nullopt;
}
// false gives unset, not "no", so the marker rule in CheckPartAgrees passes whenever the part was
// not recognised.
std::optional<std::string> Marker(bool found) {
  return found ? std::optional<std::string>("yes") : std::nullopt;
}

// Quotes set values so an empty string shows as "" and cannot be mistaken for an unset one.
std::string Shown(const std::optional<std::string>& v) { return v ? "\"" + *v + "\"" : "nothing"; }

}  // namespace

DecodedFields FieldsOf(const gw::SystemReply& r) {
  return {{"valid", Marker(r.valid), true},          {"baud", Text(r.baudIndex)},
          {"parity", Text(r.parityIndex)},           {"working mode", Text(r.workingMode)},
          {"slave address", Text(r.slaveAddress)},   {"polling interval", Text(r.pollingInterval)},
          {"failure", Text(r.failure), false, false}};
}

DecodedFields FieldsOf(const gw::ChannelReply& r) {
  DecodedFields f = {
      {"valid", Marker(r.valid), true}, {"enable", Text(r.enable)},
      {"read mode", Text(r.readMode)},  {"instrument type", Text(r.instrumentType)},
      {"preamble", Text(r.preamble)},   {"buffer clear time", Text(r.bufferClearTime)}};
  for (std::size_t i = 0; i < r.formats.size(); ++i)
    f.push_back({"format " + std::to_string(i), Text(r.formats[i])});
  for (std::size_t i = 0; i < r.coefficients.size(); ++i) {
    f.push_back({"coefficient " + std::to_string(i), Text(r.coefficients[i])});
  }
  f.push_back({"custom group shown", Text(r.customMeter), false, false});
  f.push_back({"address bits", Text(r.addressBits)});
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    const std::string row = "row " + std::to_string(i) + " ";
    f.push_back({row + "command", Text(r.rows[i].command)});
    f.push_back({row + "start address", Text(r.rows[i].startAddress)});
    f.push_back({row + "length", Text(r.rows[i].length)});
  }
  f.push_back({"working mode", Text(r.workingMode)});
  for (std::size_t i = 0; i < r.commands.size(); ++i) {
    // Commands are numbered from 1 in their names, while formats, coefficients and rows start at
    // 0.
    const std::string command = "command " + std::to_string(i + 1) + " ";
    f.push_back({command + "enable", Text(r.commands[i].enable)});
    f.push_back({command + "text", Text(r.commands[i].text)});
  }
  f.push_back({"failure", Text(r.failure), false, false});
  return f;
}

DecodedFields FieldsOf(const hart::IdentityReply& r) {
  std::optional<std::string> id;
  if (r.deviceId) id = hart::DeviceIdText(*r.deviceId);
  return {{"found", Marker(r.found), true},
          {"manufacturer id", Text(r.manufacturerId)},
          {"device type", Text(r.deviceType)},
          {"preamble count", Text(r.preambleCount)},
          {"device id", id}};
}

DecodedFields FieldsOf(const hart::DynamicVariablesReply& r) {
  DecodedFields f = {{"found", Marker(r.found), true}};
  const char* names[] = {"PV", "SV", "TV", "QV"};
  for (std::size_t j = 0; j < r.variables.size(); ++j) {
    f.push_back({std::string(names[j]) + " unit", Text(r.variables[j].unitItem)});
    f.push_back({std::string(names[j]) + " value", Text(r.variables[j].valueText)});
  }
  return f;
}

fuzz::Violations CheckPartAgrees(const DecodedFields& part, const DecodedFields& whole) {
  fuzz::Violations v;
  // Only the common prefix is compared, and a length mismatch is reported once below rather than
  // per missing field. For a 10-field part against a 12-field whole, fields 0..9 are checked and
  // one length violation is added.
  for (std::size_t i = 0; i < part.size() && i < whole.size(); ++i) {
    const DecodedField& p = part[i];
    const DecodedField& w = whole[i];
    if (p.marker)
      fuzz::Expect(v, !p.value || w.value, p.name + ": the part is recognised, the whole is not");
    // A field unset on either side is skipped, since a cut reply may simply not reach it.
    if (p.followsBytes && p.value && w.value) {
      fuzz::Expect(
          v, *p.value == *w.value,
          p.name + " is " + Shown(p.value) + " in the part, " + Shown(w.value) + " in the whole");
    }
  }
  fuzz::Expect(v, part.size() == whole.size(), "field lists differ in length");
  return v;
}

fuzz::Violations CheckSame(const DecodedFields& a, const DecodedFields& b) {
  fuzz::Violations v;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    // Unlike CheckPartAgrees, unset counts as a value here: unset against "0" is a violation.
    fuzz::Expect(v, a[i].value == b[i].value,
                 a[i].name + " is " + Shown(a[i].value) + ", then " + Shown(b[i].value));
  }
  fuzz::Expect(v, a.size() == b.size(), "field lists differ in length");
  return v;
}

}  // namespace kv::sweep
