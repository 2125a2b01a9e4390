// read and diff: the whole gateway, into a file or against one.
#include <QDateTime>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "gateway/config_compare.h"

namespace kv::cli {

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
  if (options.output.isEmpty()) {
    console.write(config::WriteConfigFile(file).toStdString());
    return kSuccess;
  }
  if (const QString error = config::SaveConfigFile(options.output, file); !error.isEmpty()) {
    console.error(error.toStdString());
    return kUsage;
  }
  console.out("read the gateway (version \"" + file.gateway.version.value_or("unknown") +
              "\") over " + session.words() + " into " + options.output.toStdString());
  return kSuccess;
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
  return differences.empty() ? kSuccess : kNotAsWished;
}

}  // namespace kv::cli
