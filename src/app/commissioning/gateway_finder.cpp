/*
 * Drives a kv::jobs::SearchPlan over the window's serial link, one step at a time. start closes
 * the operator's port, builds the plan and calls step. step opens ports inline and hands each link
 * check or confirm query to exchange, which runs it as a job. That job's onDone feeds the reply
 * back to the plan and calls step again, so the search moves on between jobs without blocking.
 * finish closes the port, reports every port's outcome through onDone and, when a port answered,
 * sets the serial controls and clicks Open. running_ and plan_ are shared by all of these.
 */
#include "app/commissioning/gateway_finder.h"

#include "app/form.h"
#include "link/errors.h"
#include "link/serial_permission.h"

GatewayFinder::GatewayFinder(TForm1& form) : form_(form) {}

bool GatewayFinder::start(std::vector<std::string> ports) {
  // Refused with no side effect while a search or any other job is active, so the operator's port
  // stays as it was.
  if (running_ || form_.JobRunning()) return false;
  // An empty list means every discovered port; without discoverPorts it stays empty.
  if (ports.empty() && discoverPorts) ports = discoverPorts();
  // The search runs on the serial link; the operator's port is closed for it.
  if (!form_.SerialSelected()) {
    form_.ComboBox2->SetItemIndex(TForm1::kSerialLinkItem);
    form_.ComboBox2Change();
  }
  // Marks the operator's port closed and resets the button caption, so the window's state matches
  // the closed Comm1.
  form_.SerialOpen = false;
  form_.Button1->setText("open");
  form_.Comm1.close();
  plan_.emplace(std::move(ports));
  running_ = true;
  // Steps at once until the first job starts, or to the end if the plan has nothing to try.
  step();
  return true;
}

void GatewayFinder::cancel() {
  // Only a job under way is stopped; its report then reaches the plan as a stop through the job's
  // onDone.
  if (running_ && form_.JobRunning()) form_.StopJob(kCancelled);
}

std::optional<std::string> GatewayFinder::openAt(const kv::jobs::SearchPlan::Step& step) {
  kv::SerialSettings settings;
  settings.portName = step.port;
  settings.baudRate = step.line.baudRate;
  settings.parity = step.line.parity;
  // Closing first lets the same port be opened again at the next rate and parity.
  form_.Comm1.close();
  try {
    form_.Comm1.open(settings);
  } catch (const kv::CommsError& error) {
    // The failure text goes to the plan through opened(); nullopt tells it the port is open.
    return kv::SerialOpenFailure(step.port, error);
  }
  return std::nullopt;
}

void GatewayFinder::step() {
  using Action = kv::jobs::SearchPlan::Action;
  // Open steps are done here and the loop goes on; a link check or confirm leaves the loop to wait
  // for its job, whose onDone calls step again.
  while (running_) {
    const kv::jobs::SearchPlan::Step s = plan_->step();
    switch (s.action) {
      case Action::Open:
        if (onProgress) onProgress(QString::fromStdString(plan_->progressWords()));
        plan_->opened(openAt(s));
        continue;
      case Action::LinkCheck:
        return exchange(kv::jobs::LinkCheckTry(s.line), &kv::jobs::SearchPlan::linkCheckReplied);
      case Action::Confirm:
        return exchange(kv::jobs::ConfirmQuery(), &kv::jobs::SearchPlan::confirmReplied);
      case Action::Done: return finish();
    }
  }
}

void GatewayFinder::exchange(const kv::engine::Exchange& e,
                             void (kv::jobs::SearchPlan::*take)(std::string_view)) {
  kv::engine::Job job;
  job.name = "gateway search";
  job.policy = {.atNoAnswer = false, .atBadReply = false};
  job.next = kv::engine::InOrder({e});
  job.onDone = [this, take](const kv::engine::JobReport& report) {
    if (report.end == kv::engine::JobEnd::Stopped) {
      plan_->stop(report.words);
    } else {
      ((*plan_).*take)(report.results.empty() ? std::string() : report.results.back().reply);
    }
    step();
  };
  if (!form_.RunJob(std::move(job))) {
    // If the job cannot start, the plan is stopped and the search ends at once.
    plan_->stop("another job holds the link");
    finish();
  }
}

void GatewayFinder::finish() {
  running_ = false;
  form_.Comm1.close();
  const kv::jobs::PortOutcome* found = plan_->found();
  // One line for every port; what answered garbled is counted here and listed in the tooltip.
  QStringList lines, notes;
  // A Found outcome with notes gets their count appended, e.g. two notes add " (2 garbled answers
  // at other settings)"; each note goes to the tooltip, prefixed with its port.
  const auto line = [&notes](const kv::jobs::PortOutcome& outcome) {
    QString words = QString::fromStdString(outcome.words);
    if (outcome.kind == kv::jobs::PortOutcome::Kind::Found && !outcome.notes.empty())
      words += QStringLiteral(" (%1 garbled answers at other settings)").arg(outcome.notes.size());
    for (const std::string& note : outcome.notes)
      notes << QString::fromStdString(outcome.port + ": " + note);
    return words;
  };
  // The found port leads; the loop skips it by address so it is not listed twice.
  if (found) lines << line(*found);
  for (const kv::jobs::PortOutcome& outcome : plan_->outcomes())
    if (&outcome != found) lines << line(outcome);
  if (lines.isEmpty()) lines << QStringLiteral("no serial port to search");
  if (found) {
    // As the operator sets them: the port, the rate and the parity, then "Open".
    form_.SPREALCOM->SetText(QString::fromStdString(found->port));
    form_.ComboBox11->SetText(QString::number(found->found->baudRate));
    form_.ComboBox10->SetItemIndex(found->found->parity);
    // Open is clicked through the form's own handler, so the port opens as the operator's click
    // would open it.
    form_.Guard([this] { form_.Button1Click(); });
  }
  if (onDone) onDone(lines.join(QStringLiteral("; ")), notes.join('\n'), found != nullptr);
}
