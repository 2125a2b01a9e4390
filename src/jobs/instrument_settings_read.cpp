#include "jobs/instrument_settings_read.h"

#include <variant>

#include "gateway/setting_words.h"
#include "hart/hart_reply.h"
#include "hart/universal_commands.h"

namespace kv::jobs {
namespace {

constexpr int kLongTagCommand = 20;
constexpr int kLongTagRevision = 6;
constexpr std::uint8_t kWriteProtected = 1;  // command 15's write-protect code

void Take(const hart::TagDescriptorDate& v, InstrumentSettings& s) {
  s.tag = v.tag;
  s.descriptor = v.descriptor;
}
void Take(const hart::Message& v, InstrumentSettings& s) { s.message = v.text; }
void Take(const hart::LongTag& v, InstrumentSettings& s) { s.longTag = v.text; }
void Take(const hart::FinalAssemblyNumber& v, InstrumentSettings& s) { s.finalAssembly = v.number; }
void Take(const hart::DeviceInformation& v, InstrumentSettings& s) {
  s.pvUnits = v.rangeUnitCode;
  if (v.lowerRangeValue && v.upperRangeValue)
    s.range = PvRange{*v.lowerRangeValue, *v.upperRangeValue};
  s.damping = v.dampingSeconds;
}
template <class Other>
void Take(const Other&, InstrumentSettings&) {}

}  // namespace

InstrumentPlan InstrumentSettingsPlan(std::vector<int> channels) {
  InstrumentPlan plan;
  plan.channels = std::move(channels);
  plan.commands = {13, 12, kLongTagCommand, 15, 16};
  plan.moreStatus = false;  // the status is not what is read here
  plan.sinceRevision = {{kLongTagCommand, kLongTagRevision}};
  return plan;
}

InstrumentSettingsRead SettingsOf(const InstrumentReading& reading) {
  InstrumentSettingsRead read;
  const std::string where = gw::ChannelWords(static_cast<std::size_t>(reading.channel));
  for (const hart::HartReplyCheck& reply : reading.replies) {
    if (!reply.command || !reply.responseCode) continue;
    if (hart::IsErrorResponse(*reply.command, *reply.responseCode)) {
      read.notes.push_back(where + ", HART command " + std::to_string(*reply.command) + ": " +
                           reply.responseWords);
      continue;
    }
    if (!reply.universal) continue;
    std::visit([&read](const auto& values) { Take(values, read.settings); },
               reply.universal->values);
    const auto* info = std::get_if<hart::DeviceInformation>(&reply.universal->values);
    if (info && info->writeProtect == kWriteProtected)
      read.notes.push_back(where + ": the instrument is write-protected");
  }
  return read;
}

}  // namespace kv::jobs
