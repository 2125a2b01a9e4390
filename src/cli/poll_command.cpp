// poll: the chosen channels' registers, poll after poll, as CSV lines of the instruments'
// values; the statistics at the end.
#include <QTimer>
#include <chrono>
#include <fstream>
#include <iostream>
#include <optional>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/interrupt_watch.h"
#include "codec/iso_time.h"
#include "jobs/register_meaning.h"
#include "monitor/poll_record.h"
#include "monitor/poll_statistics.h"

namespace kv::cli {
namespace {

// The bound of the polling: every read of every poll may wait for its whole time-out.
QDeadlineTimer PollDeadline(const monitor::PollSetup& setup) {
  // The times are in ms. For example, 10 polls of 2 reads at a 1000 ms interval give 10 * (1000 +
  // 2 * kReplyTimeout) + 10000; a poll count wins over a duration, and with neither the polling
  // has no bound.
  constexpr qint64 kMargin = 10000;
  const auto reads = static_cast<qint64>(monitor::PlanPoll(setup.channels).size());
  const qint64 perPoll = reads * engine::kReplyTimeout;
  if (setup.polls) return QDeadlineTimer(*setup.polls * (setup.interval + perPoll) + kMargin);
  if (setup.duration) return QDeadlineTimer(*setup.duration + perPoll + kMargin);
  return QDeadlineTimer(QDeadlineTimer::Forever);
}

// The chosen channels' formats and coefficients, or nothing once the reason is written.
std::optional<monitor::SettingsTable> ChannelSettings(const CliOptions& options,
                                                      LinkSession& session, const Console& console,
                                                      int& exitCode) {
  // The formats come from the file when one is given; otherwise they are queried from the gateway
  // over the session, one exchange per polled channel.
  gw::GatewayConfig config;
  if (!options.config.isEmpty()) {
    const auto file = LoadFile(options.config, console);
    if (!file) {
      exitCode = kUsage;
      return std::nullopt;
    }
    config = file->gateway;
  } else {
    std::optional<jobs::ReadResult> read;
    const auto channels = static_cast<int>(options.poll.channels.size());
    session.run(jobs::ChannelsReadJob(session.kind(), options.poll.channels, nullptr,
                                      [&read](const jobs::ReadResult& r) { read = r; }),
                DeadlineFor(channels, 0));
    if (!read || !read->status.done()) {
      console.error("reading the channels' formats: " +
                    (read ? read->status.words : std::string("the read did not start")));
      exitCode = read ? ExitCodeOf(read->status) : kNoAnswer;
      return std::nullopt;
    }
    config = read->config;
  }
  monitor::SettingsTable settings;
  // Every channel position in the table is filled from the config, not only the polled ones.
  for (std::size_t c = 0; c < settings.size(); ++c)
    settings[c] = jobs::ChannelSettingsOf(config.channels[c]);
  return settings;
}

}  // namespace

int RunPoll(const CliOptions& options, const Console& console) {
  // The output is opened before the link, so a bad path fails without touching the gateway; binary
  // mode writes the line endings unchanged, and trunc replaces an old file.
  std::ofstream file;
  if (!options.output.isEmpty()) {
    file.open(options.output.toStdString(), std::ios::binary | std::ios::trunc);
    if (!file) {
      console.error("cannot write " + options.output.toStdString());
      return kUsage;
    }
  }
  LinkSession session(console);
  if (const auto error = session.open(options.link)) {
    console.error(*error);
    return kLinkUnavailable;
  }
  int exitCode = kSuccess;
  const auto settings = ChannelSettings(options, session, console, exitCode);
  if (!settings) return exitCode;

  // Each line is flushed as it is written, so a reader sees every poll as it arrives, and the
  // lines already written stay when the polling is stopped.
  CsvWriter csv(options.output.isEmpty() ? std::cout : file, CsvFlush::EachLine);
  monitor::WritePollTitles(csv, options.poll.channels);
  monitor::PollStatistics statistics;
  std::optional<engine::JobReport> report;
  {
    InterruptWatch interrupt(session);
    session.run(monitor::PollJob(
                    session.kind(), options.poll, Transactions(), session.clock(),
                    [&](const monitor::Poll& poll) {
                      statistics.add(poll);
                      monitor::WritePollLine(csv, IsoUtcText(std::chrono::system_clock::now()),
                                             monitor::ReadingsOf(poll, *settings));
                    },
                    [&report](const engine::JobReport& r) { report = r; }),
                PollDeadline(options.poll));
  }
  console.note("statistics: " + statistics.text());
  // Only when every request timed out and none was good does the note about the gateway's mode
  // appear; a mix of outcomes gives no hint.
  if (statistics.requests > 0 && statistics.good == 0 && statistics.timeOuts == statistics.requests)
    console.note("the gateway answers MODBUS in \"MODBUS_RTU Mode\" only");
  // A job that never reported is treated as no answer.
  const jobs::JobStatus status =
      report ? jobs::StatusOf(*report) : jobs::JobStatus{jobs::JobStatus::Kind::NoAnswer, ""};
  // A stop by Ctrl+C, which InterruptWatch reports as "interrupted", ends the polling normally:
  // the statistics are already out and decide the code.
  if (status.kind != jobs::JobStatus::Kind::Done &&
      !(status.kind == jobs::JobStatus::Kind::Stopped && status.words == "interrupted")) {
    console.error("polling over " + session.words() + ": " + status.words);
    return ExitCodeOf(status);
  }
  // Success only when every request was good; 99 good of 100 gives kNotAsWished.
  return statistics.good == statistics.requests ? kSuccess : kNotAsWished;
}

}  // namespace kv::cli
