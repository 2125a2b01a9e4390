/*
 * Builds the read plan for the settings a file's instrument section keeps, and gathers the
 * settings out of one channel's replies, together with notes on the commands refused and on write
 * protection.
 */
#include "jobs/instrument_settings_read.h"

#include "gateway/setting_words.h"
#include "hart/hart_constants.h"
#include "hart/hart_reply.h"
#include "hart/universal_commands.h"
#include "jobs/configure_writes.h"

namespace kv::jobs {
namespace {

constexpr int kLongTagCommand = 20;

}  // namespace

InstrumentPlan InstrumentSettingsPlan(std::vector<int> channels) {
  InstrumentPlan plan;
  plan.channels = std::move(channels);
  // The commands go out in this order after command 0.
  plan.commands = {13, 12, kLongTagCommand, 15, 16};
  // A "more status available" bit then adds no command 48.
  plan.moreStatus = false;  // the status is not what is read here
  // Command 20 is skipped for an instrument whose command 0 tells an older revision.
  plan.sinceRevision = {{kLongTagCommand, hart::kLongTagRevision}};
  return plan;
}

InstrumentSettingsRead SettingsOf(const InstrumentReading& reading) {
  InstrumentSettingsRead read;
  const std::string where = gw::ChannelWords(static_cast<std::size_t>(reading.channel));
  InstrumentTarget target;
  for (const hart::HartReplyCheck& reply : reading.replies) {
    if (!reply.command || !reply.responseCode) continue;
    // A refused command gives a note, and its values are not taken.
    if (hart::IsErrorResponse(*reply.command, *reply.responseCode)) {
      read.notes.push_back(where + ", HART command " + std::to_string(*reply.command) + ": " +
                           reply.responseWords);
      continue;
    }
    if (!reply.universal) continue;
    // The values of every accepted reply go into `target` in reply order.
    TakeValues(reply.universal->values, target);
    const auto* info = std::get_if<hart::DeviceInformation>(&reply.universal->values);
    if (info && info->writeProtect == hart::kWriteProtected)
      read.notes.push_back(where + ": the instrument is write-protected");
  }
  read.settings = target.settings;
  return read;
}

}  // namespace kv::jobs
