// hart: the instrument on one channel through transparent mode: its identity (command 0), then
// the universal commands asked for, each reply as named fields. The gateway's working mode is
// set to transparent mode for it when needed and put back afterwards.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <string>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/interrupt_watch.h"
#include "hart/hart_frames.h"
#include "hart/hart_reply.h"
#include "hart/universal_commands.h"
#include "jobs/instruments_job.h"

namespace kv::cli {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

std::string StatusWords(const hart::HartReplyCheck& reply) {
  std::string words = reply.responseWords;
  // Gives the response words, then each device status after a comma: "<response>, <status1>,
  // <status2>".
  for (const std::string& status : reply.statusWords) words += ", " + status;
  return words;
}

// Command 0 first, then the others as they came.
std::vector<const hart::HartReplyCheck*> Replies(const jobs::InstrumentReading& reading) {
  std::vector<const hart::HartReplyCheck*> replies;
  // These are pointers into reading, valid only while reading lives.
  if (reading.identityReply) replies.push_back(&*reading.identityReply);
  for (const hart::HartReplyCheck& reply : reading.replies) replies.push_back(&reply);
  return replies;
}

void PrintText(const jobs::InstrumentReading& reading, const Console& console) {
  console.out("HART instrument on channel " + std::to_string(reading.channel + 1) +
              ", through transparent mode");
  for (const hart::HartReplyCheck* reply : Replies(reading)) {
    std::size_t width = 0;
    // The width is taken per reply, so each reply's names line up with its own longest name plus
    // two spaces.
    for (const hart::ReplyField& f : reply->fields) width = std::max(width, f.name.size());
    for (const hart::ReplyField& f : reply->fields) {
      std::string name = f.name;
      name.resize(width + 2, ' ');
      console.out("  " + name + f.value);
    }
    // Every reply shown here is expected to carry its command number.
    console.out("  command " + std::to_string(*reply->command) + ": " + StatusWords(*reply));
  }
}

QJsonObject CommandJson(const hart::HartReplyCheck& reply) {
  QJsonArray fields;
  QJsonArray status;
  for (const std::string& s : reply.statusWords) status.append(Text(s));
  QJsonObject out{{"command", *reply.command},
                  {"response", Text(reply.responseWords)},
                  {"deviceStatus", status}};
  // The "name" key is added only for commands found among the universal commands.
  if (const hart::UniversalCommand* command = hart::FindUniversalCommand(*reply.command))
    out.insert("name", QString::fromLatin1(command->name));
  // A decoded universal reply gives fields with units, and a "missing" list when it has entries.
  // Otherwise the plain fields are given, without units.
  if (reply.universal) {
    for (const hart::UniversalField& f : reply.universal->fields)
      fields.append(
          QJsonObject{{"name", Text(f.name)}, {"value", Text(f.value)}, {"unit", Text(f.unit)}});
    QJsonArray missing;
    for (const std::string& m : reply.universal->missing) missing.append(Text(m));
    if (!missing.isEmpty()) out.insert("missing", missing);
  } else {
    for (const hart::ReplyField& f : reply.fields)
      fields.append(QJsonObject{{"name", Text(f.name)}, {"value", Text(f.value)}});
  }
  out.insert("fields", fields);
  return out;
}

void PrintJson(const jobs::InstrumentReading& reading, const jobs::ModeOutcome& mode,
               const Console& console) {
  // Reached only when the reading finished, and the identity is relied on to be present then.
  const hart::HartIdentity& id = *reading.identity;
  QJsonObject identity{{"manufacturerId", id.manufacturerId},
                       {"deviceType", id.deviceType},
                       {"preamblesRequested", id.preambleCount},
                       {"deviceId", Text(hart::DeviceIdText(id.deviceId)).toInt()}};
  QJsonObject root{{"channel", reading.channel + 1},
                   {"identity", identity},
                   {"command0", Text(StatusWords(*reading.identityReply))},
                   {"workingMode", Text(jobs::ModeOutcomeWords(mode))}};
  QJsonArray commands;
  for (const hart::HartReplyCheck& reply : reading.replies) {
    commands.append(CommandJson(reply));
    // Only command 3 adds the top-level keys; a second command 3 would overwrite the first.
    if (*reply.command != 3) continue;
    // Command 3 as it always stood here.
    QJsonArray variables;
    for (const hart::VariableReading& v : reply.variables) {
      variables.append(QJsonObject{{"name", Text(v.name)},
                                   {"value", Text(v.value)},
                                   {"unit", Text(v.unit)},
                                   {"unitCode", v.unitCode}});
    }
    root.insert("variables", variables);
    root.insert("command3", Text(StatusWords(reply)));
    // Written only when the reply carried a loop current.
    if (reply.loopCurrent) root.insert("loopCurrentMilliamperes", Text(*reply.loopCurrent));
  }
  root.insert("commands", commands);
  console.write(QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString());
}

// The instrument answered, but refused a command or the line to it failed.
bool AnsweredWithAnError(const jobs::InstrumentReading& reading) {
  return std::any_of(
      reading.replies.begin(), reading.replies.end(), [](const hart::HartReplyCheck& reply) {
        // Only replies with a response code count, and the identity reply is not checked.
        return reply.responseCode && hart::IsErrorResponse(*reply.command, *reply.responseCode);
      });
}

// The reading, or why there is none; the exit code that tells which.
int PrintResult(const jobs::InstrumentsResult& result, const jobs::ModeOutcome& mode,
                const CliOptions& options, const Console& console) {
  // The job's status is checked first, then the reading's own status.
  if (!result.status.done()) {
    console.error(result.status.words);
    return ExitCodeOf(result.status);
  }
  // The plan names one channel, so a finished job is expected to hold exactly that one reading.
  const jobs::InstrumentReading& reading = result.instruments.front();
  if (!reading.status.done()) {
    console.error(reading.status.words);
    return ExitCodeOf(reading.status);
  }
  if (options.json) {
    PrintJson(reading, mode, console);
  } else {
    PrintText(reading, console);
  }
  // The reading is printed either way; a refused command turns a success into 1.
  return AnsweredWithAnError(reading) ? kNotAsWished : kSuccess;
}

}  // namespace

int RunHart(const CliOptions& options, const Console& console) {
  LinkSession session(console);
  if (const auto error = session.open(options.link)) {
    console.error(*error);
    return kLinkUnavailable;
  }
  jobs::InstrumentPlan plan;
  plan.channels = {options.channel};
  plan.commands = options.hartCommands;
  plan.command9Data = options.hartVariables;
  plan.moreStatus = false;  // what was asked for, no more
  std::optional<jobs::InstrumentsResult> result;
  // The mode query, command 0 and the commands asked, and the guard's mode sets, each of which
  // goes out again when unanswered; the channel command.
  const int queries = 2 + static_cast<int>(plan.commands.size()) + jobs::kGuardModeSets;
  {
    InterruptWatch interrupt(session);
    // With 2 commands asked, this is 4 + kGuardModeSets queries and one set.
    session.run(jobs::InstrumentsJob(plan, session.kind(), hart::kDefaultPreambleSetting, nullptr,
                                     [&result](const jobs::InstrumentsResult& r) { result = r; }),
                DeadlineFor(queries, 1));
  }
  if (!result) {
    console.error("the HART exchange did not start");
    return kNoAnswer;
  }
  jobs::ModeOutcome mode = result->mode;
  // The mode is restored and reported on standard error before the result is printed.
  PutModeBack(session, mode);
  ReportMode(mode, console);
  // Replaced by 5 when the working mode may not be back, whatever PrintResult returned.
  return ExitCodeWith(PrintResult(*result, mode, options, console), mode);
}

}  // namespace kv::cli
