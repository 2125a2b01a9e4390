// find: which serial port, baud rate and parity the gateway answers on, when nobody remembers:
// each port given (or every port this machine has) searched at every rate and parity, most
// common first, until the gateway answers the link check; the options that reach it printed.
#include <QDeadlineTimer>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/interrupt_watch.h"
#include "cli/link_session.h"
#include "jobs/gateway_search.h"
#include "link/port_discovery.h"

namespace kv::cli {
namespace {

// Room beyond an exchange's own time-out before the command gives up on it.
constexpr int kDeadlineMarginMs = 2000;

std::vector<std::string> PortsToSearch(const CliOptions& options) {
  if (!options.findPorts.empty()) return options.findPorts;
  std::vector<std::string> ports;
  for (const SerialPortEntry& entry : DiscoverSerialPorts()) ports.push_back(entry.path);
  return ports;
}

// The reply of the one exchange `job` holds, empty when none came; false when the search must
// stop (Ctrl+C, or the link went away).
bool RunExchange(LinkSession& session, const engine::Exchange& exchange, std::string& reply,
                 std::string& stopped) {
  engine::Job job;
  job.name = exchange.name;
  job.policy = {.atNoAnswer = false, .atBadReply = false};
  job.next = engine::InOrder({exchange});
  std::optional<engine::JobReport> report;
  job.onDone = [&report](const engine::JobReport& r) { report = r; };
  const int waitMs =
      static_cast<int>(exchange.timeout) * (1 + exchange.retries) + kDeadlineMarginMs;
  session.run(std::move(job), QDeadlineTimer(waitMs, Qt::PreciseTimer));
  reply.clear();
  if (!report) return true;
  if (report->end == engine::JobEnd::Stopped) {
    stopped = report->words;
    return false;
  }
  if (!report->results.empty()) reply = report->results.back().reply;
  return true;
}

}  // namespace

int RunFind(const CliOptions& options, const Console& console) {
  jobs::SearchPlan plan(PortsToSearch(options));
  if (plan.step().action == jobs::SearchPlan::Action::Done) {
    console.error("no serial port to search: name one with --serial PORT");
    return kLinkUnavailable;
  }
  std::optional<LinkSession> session;
  std::optional<InterruptWatch> watch;
  std::string port;  // the one the session has open
  while (plan.step().action != jobs::SearchPlan::Action::Done) {
    const jobs::SearchPlan::Step step = plan.step();
    std::string reply, stopped;
    bool goOn = true;
    switch (step.action) {
      case jobs::SearchPlan::Action::Open: {
        console.note("trying " + plan.progressWords());
        std::optional<std::string> error;
        if (port != step.port) {
          watch.reset();
          session.reset();
          session.emplace(console);
          LinkOptions link;
          link.kind = jobs::LinkKind::Serial;
          link.serial.portName = step.port;
          link.serial.baudRate = step.line.baudRate;
          link.serial.parity = step.line.parity;
          error = session->open(link);
          port = error ? std::string() : step.port;
          if (!error) watch.emplace(*session);
        } else {
          error = session->reopenSerial(step.line.baudRate, step.line.parity);
          if (error) port.clear();
        }
        plan.opened(error);
        break;
      }
      case jobs::SearchPlan::Action::LinkCheck:
        goOn = RunExchange(*session, jobs::LinkCheckTry(step.line), reply, stopped);
        if (goOn) plan.linkCheckReplied(reply);
        break;
      case jobs::SearchPlan::Action::Confirm:
        goOn = RunExchange(*session, jobs::ConfirmQuery(), reply, stopped);
        if (goOn) plan.confirmReplied(reply);
        break;
      case jobs::SearchPlan::Action::Done: break;
    }
    if (!goOn) plan.stop(stopped);
  }

  bool anyOpened = false;
  for (const jobs::PortOutcome& outcome : plan.outcomes()) {
    for (const std::string& note : outcome.notes) console.note(outcome.port + ": " + note);
    console.out(outcome.words);
    if (outcome.kind != jobs::PortOutcome::Kind::NotOpened) anyOpened = true;
  }
  if (const jobs::PortOutcome* found = plan.found()) {
    static const char* const kParities[] = {"none", "odd", "even"};
    console.out("reach it with: --serial " + found->port + " --baud " +
                std::to_string(found->found->baudRate) + " --parity " +
                kParities[found->found->parity]);
    return kSuccess;
  }
  return anyOpened ? kNoAnswer : kLinkUnavailable;
}

}  // namespace kv::cli
