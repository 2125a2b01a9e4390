// hart: the instrument on one channel through transparent mode, its identity and variables.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <string>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "hart/hart_reply.h"
#include "jobs/hart_job.h"

namespace kv::cli {
namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

std::string StatusWords(const hart::HartReplyCheck& reply) {
  std::string words = reply.responseWords;
  for (const std::string& status : reply.statusWords) words += ", " + status;
  return words;
}

void PrintText(int channel, const jobs::HartResult& result, const Console& console) {
  console.out("HART instrument on channel " + std::to_string(channel + 1) +
              ", through transparent mode");
  for (const hart::HartReplyCheck* reply : {&*result.identityReply, &*result.variablesReply}) {
    std::size_t width = 0;
    for (const hart::ReplyField& f : reply->fields) width = std::max(width, f.name.size());
    for (const hart::ReplyField& f : reply->fields) {
      std::string name = f.name;
      name.resize(width + 2, ' ');
      console.out("  " + name + f.value);
    }
    console.out("  command " + std::to_string(*reply->command) + ": " + StatusWords(*reply));
  }
}

void PrintJson(int channel, const jobs::HartResult& result, const Console& console) {
  const hart::HartIdentity& id = *result.identity;
  QJsonObject identity{{"manufacturerId", id.manufacturerId},
                       {"deviceType", id.deviceType},
                       {"preamblesRequested", id.preambleCount},
                       {"deviceId", Text(hart::DeviceIdText(id.deviceId)).toInt()}};
  QJsonArray variables;
  for (const hart::VariableReading& v : result.variablesReply->variables) {
    variables.append(QJsonObject{{"name", Text(v.name)},
                                 {"value", Text(v.value)},
                                 {"unit", Text(v.unit)},
                                 {"unitCode", v.unitCode}});
  }
  QJsonObject root{{"channel", channel + 1},
                   {"identity", identity},
                   {"variables", variables},
                   {"command0", Text(StatusWords(*result.identityReply))},
                   {"command3", Text(StatusWords(*result.variablesReply))}};
  if (result.variablesReply->loopCurrent) {
    root.insert("loopCurrentMilliamperes", Text(*result.variablesReply->loopCurrent));
  }
  console.write(QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString());
}

}  // namespace

int RunHart(const CliOptions& options, const Console& console) {
  LinkSession session(console);
  if (const auto error = session.open(options.link)) {
    console.error(*error);
    return kLinkUnavailable;
  }
  std::optional<jobs::HartResult> result;
  session.run(jobs::HartJob(session.kind(), options.channel, nullptr,
                            [&result](const jobs::HartResult& r) { result = r; }),
              DeadlineFor(jobs::kHartSteps, 1));
  if (!result) {
    console.error("the HART exchange did not start");
    return kNoAnswer;
  }
  if (!result->status.done()) {
    std::string words = result->status.words;
    if (result->status.kind == jobs::JobStatus::Kind::NoAnswer)
      words += "; the gateway passes HART through in \"Transparent Mode\" only";
    console.error(words);
    return ExitCodeOf(result->status);
  }
  if (options.json) {
    PrintJson(options.channel, *result, console);
  } else {
    PrintText(options.channel, *result, console);
  }
  return kSuccess;
}

}  // namespace kv::cli
