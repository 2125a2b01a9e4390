// read and diff: the whole gateway, into a file or against one; with the instruments' settings
// of the channels' "instrument" sections when asked (read --instruments) or when the file has
// them (diff).
#include <QDateTime>
#include <algorithm>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/instrument_reading.h"
#include "gateway/config_compare.h"
#include "jobs/instrument_compare.h"

namespace kv::cli {
namespace {

// The channels the gateway reads, whose instruments read --instruments asks.
std::vector<int> EnabledChannels(const gw::GatewayConfig& config) {
  std::vector<int> channels;
  for (int c = 0; c < gw::kChannelCount; ++c)
    if (config.channels[static_cast<std::size_t>(c)].enable == true) channels.push_back(c);
  return channels;
}

// read --instruments: each enabled channel's instrument into its section; false when the read
// failed (the reason written, `exitCode` set). `words`: " and 7 of 8 instruments".
bool ReadSections(LinkSession& session, config::ConfigFile& file, std::string& words,
                  jobs::ModeOutcome& mode, const Console& console, int& exitCode) {
  const std::vector<int> channels = EnabledChannels(file.gateway);
  std::size_t answered = 0;
  if (channels.empty()) {
    console.note("no channel is enabled: no instrument was read");
  } else {
    const auto readings =
        ReadInstruments(session, channels, "no instrument section", console, exitCode);
    if (!readings) return false;
    for (const auto& [channel, settings] : readings->settings)
      file.instruments[static_cast<std::size_t>(channel)] = settings;
    answered = readings->settings.size();
    exitCode = readings->exitCode;
    mode = readings->mode;
  }
  words = " and " + std::to_string(answered) + " of " + std::to_string(channels.size()) +
          " instruments";
  return true;
}

}  // namespace

int RunRead(const CliOptions& options, const Console& console) {
  LinkSession session(console);
  if (const auto error = session.open(options.link)) {
    console.error(*error);
    return kLinkUnavailable;
  }
  int exitCode = kSuccess;
  const auto read = ReadGateway(session, DeadlineFor(jobs::kReadSteps, 0), console, exitCode);
  if (!read) return exitCode;

  config::ConfigFile file;
  file.gateway = read->config;
  file.readAt = QDateTime::currentDateTimeUtc();
  file.link = QString::fromStdString(session.words());
  std::string instruments;  // what was read of them, in words
  jobs::ModeOutcome mode;
  if (options.instruments && !ReadSections(session, file, instruments, mode, console, exitCode))
    return exitCode;
  if (options.output.isEmpty()) {
    console.write(config::WriteConfigFile(file).toStdString());
    return ExitCodeWith(exitCode, mode);
  }
  if (const QString error = config::SaveConfigFile(options.output, file); !error.isEmpty()) {
    console.error(error.toStdString());
    return ExitCodeWith(kUsage, mode);
  }
  console.out("read the gateway (version \"" + file.gateway.version.value_or("unknown") + "\")" +
              instruments + " over " + session.words() + " into " + options.output.toStdString());
  return ExitCodeWith(exitCode, mode);
}

int RunDiff(const CliOptions& options, const Console& console) {
  const auto file = LoadFile(options.file, console);
  if (!file) return kUsage;
  LinkSession session(console);
  if (const auto error = session.open(options.link)) {
    console.error(*error);
    return kLinkUnavailable;
  }
  int exitCode = kSuccess;
  const auto read = ReadGateway(session, DeadlineFor(jobs::kReadSteps, 0), console, exitCode);
  if (!read) return exitCode;
  const std::vector<gw::Difference> differences =
      gw::CompareConfigs(file->gateway, read->config, "file", "gateway");
  for (const gw::Difference& d : differences) console.out(d.text);
  int code = differences.empty() ? kSuccess : kNotAsWished;

  const std::vector<int> channels = config::ChannelsWithInstruments(*file);
  if (channels.empty()) return code;
  const auto readings = ReadInstruments(session, channels, "its instrument section is not compared",
                                        console, exitCode);
  if (!readings) return exitCode;
  for (const auto& [channel, found] : readings->settings) {
    const auto c = static_cast<std::size_t>(channel);
    const auto instrument = jobs::CompareInstrument(c, *file->instruments[c], found);
    for (const gw::Difference& d : instrument) console.out(d.text);
    if (!instrument.empty()) code = std::max<int>(code, kNotAsWished);
  }
  // An instrument not read leaves the comparison short: its code wins over differences.
  return ExitCodeWith(std::max(code, readings->exitCode), readings->mode);
}

}  // namespace kv::cli
