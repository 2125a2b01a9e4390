/*
 * Runs the page's jobs through the window: read() and apply() each set task_ and hand a job to
 * form_.RunJob, and the job's callback (readDone, or applyDone then verifyDone) turns its result
 * into a ReadOutcome or ApplyOutcome for onRead or onApplied. An apply is one chain sharing
 * outcome_: applyDone gathers details, may reopen the serial port, then starts the verify job, and
 * finishApply ends it. Progress of each job reaches onStep through stepper, tagged with the task's
 * name. task_ stays set from the start to the last callback, so running() refuses a second job
 * across the whole chain.
 */
#include "app/gateway/job_runner.h"

#include <utility>

#include "app/form.h"
#include "gateway/setting_lists.h"
#include "gateway/setting_words.h"
#include "jobs/job_status.h"

namespace {

using kv::jobs::JobStatus;

QString Words(const std::string& text) { return QString::fromStdString(text); }

QString Count(std::size_t n, const QString& thing) {
  // Adds an "s" unless n is 1: Count(1, "frame") gives "1 frame", Count(0, "frame") gives "0
  // frames".
  return QStringLiteral("%1 %2%3").arg(n).arg(thing).arg(n == 1 ? "" : "s");
}

QStringList Lines(const std::vector<std::string>& lines) {
  QStringList out;
  for (const std::string& line : lines) out << Words(line);
  return out;
}

// "a; b and 3 more": the first few of a list, for one line of outcome; a setting's words hold
// commas.
QString FirstFew(const std::vector<kv::gw::Difference>& differences) {
  constexpr std::size_t kNamed = 3;
  QStringList paths;
  for (std::size_t i = 0; i < differences.size() && i < kNamed; ++i)
    paths << Words(kv::gw::PathWords(differences[i].path));
  QString text = paths.join(QStringLiteral("; "));
  // With five differences: three paths joined by "; ", then " and 2 more".
  if (differences.size() > kNamed)
    text += QStringLiteral(" and %1 more").arg(differences.size() - kNamed);
  return text;
}

}  // namespace

// The settings hold indices into kRs485BaudRates and kParityNames, not a rate or a parity name, so
// both are checked to be set and inside their tables before they are looked up.
std::optional<QString> Rs485Words(const kv::gw::SystemConfig& system) {
  const auto rate = system.rs485BaudRate;
  const auto parity = system.rs485Parity;
  if (!rate || !parity || *rate < 0 || *rate >= static_cast<int>(kv::gw::kRs485BaudRates.size()) ||
      *parity < 0 || *parity >= static_cast<int>(kv::gw::kParityNames.size()))
    return std::nullopt;
  const std::string_view parityName = kv::gw::kParityNames[static_cast<std::size_t>(*parity)];
  return QStringLiteral("%1 baud, parity %2")
      .arg(kv::gw::kRs485BaudRates[static_cast<std::size_t>(*rate)])
      .arg(QString::fromLatin1(parityName.data(), static_cast<qsizetype>(parityName.size())));
}

GatewayJobRunner::GatewayJobRunner(TForm1& form) : form_(form) {}

GatewayJobRunner::~GatewayJobRunner() {
  // The page that listens is going: the job's report must reach no one.
  onStep = nullptr;
  onRead = nullptr;
  onApplied = nullptr;
  // running() is checked first, so only a job this runner started is stopped, with the Cancel
  // reason.
  if (running()) form_.StopJob(kCancelled);
}

QString GatewayJobRunner::linkWords() const { return form_.LinkWords(); }

bool GatewayJobRunner::linkOpen() const { return form_.LinkOpen(); }

kv::jobs::LinkKind GatewayJobRunner::linkKind() const { return form_.JobLink(); }

// Each progress report becomes a JobStep carrying the task name given here, so the page can tell
// reading, applying and verifying apart.
kv::jobs::ProgressFn GatewayJobRunner::stepper(const QString& task) {
  return [this, task](const kv::jobs::Progress& p) {
    if (onStep) onStep({task, p.step, p.steps, Words(p.exchange)});
  };
}

bool GatewayJobRunner::read() {
  // form_.JobRunning() also refuses while a job started elsewhere holds the window's link.
  if (running() || form_.JobRunning()) return false;
  task_ = Task::Reading;
  const bool started = form_.RunJob(
      kv::jobs::ReadJob(linkKind(), stepper(QStringLiteral("Reading")),
                        [this](const kv::jobs::ReadResult& result) { readDone(result); }));
  // A refused start puts task_ back, so running() stays false.
  if (!started) task_ = Task::None;
  return started;
}

void GatewayJobRunner::readDone(const kv::jobs::ReadResult& result) {
  task_ = Task::None;
  ReadOutcome outcome;
  // A reply that did not read leaves its settings unknown; every query was answered all the same.
  outcome.complete = result.status.done() || result.status.kind == JobStatus::Kind::BadReply;
  outcome.config = result.config;
  outcome.notes = Lines(result.notes);
  // BadReply counts as complete and gives "read: done, but <status words>"; a stopped job gives
  // "read: <words>" alone; any other failure adds "; nothing of it taken".
  if (result.status.done()) {
    outcome.words = QStringLiteral("read: done");
  } else if (outcome.complete) {
    outcome.words = QStringLiteral("read: done, but %1").arg(Words(result.status.words));
  } else {
    outcome.words = QStringLiteral("read: %1").arg(Words(result.status.words));
    if (result.status.kind != JobStatus::Kind::Stopped)
      outcome.words += QStringLiteral("; nothing of it taken");
  }
  if (onRead) onRead(outcome);
}

bool GatewayJobRunner::apply(const kv::gw::GatewayConfig& config, kv::gw::Rs485 rs485) {
  if (running() || form_.JobRunning()) return false;
  task_ = Task::Applying;
  // written_ and rs485_ are kept for the verify job and the port reopen; outcome_ is cleared so no
  // detail of a former apply remains.
  written_ = config;
  rs485_ = rs485;
  outcome_ = {};
  const bool started = form_.RunJob(
      kv::jobs::ApplyJob(config, rs485, linkKind(), stepper(QStringLiteral("Applying")),
                         [this](const kv::jobs::ApplyResult& result) { applyDone(result); }));
  if (!started) task_ = Task::None;
  return started;
}

void GatewayJobRunner::applyDone(const kv::jobs::ApplyResult& result) {
  // Frames the plan skipped are listed first, whatever the apply's end.
  for (const kv::gw::SkippedFrame& skipped : result.plan.skipped)
    outcome_.details << Words(kv::gw::Describe(skipped));
  const std::size_t frames = result.plan.frames.size();
  if (!result.status.done()) {
    const bool stopped = result.status.kind == JobStatus::Kind::Stopped;
    // A stop after 3 of 10 frames gives "apply: <reason>; 3 of 10 frames written before it"; any
    // other failure begins "not applied" instead.
    outcome_.words = QStringLiteral("%1: %2; %3 of %4 written before it")
                         .arg(stopped ? QStringLiteral("apply") : QStringLiteral("not applied"),
                              Words(result.status.words))
                         .arg(result.accepted)
                         .arg(Count(frames, QStringLiteral("frame")));
    return finishApply();
  }
  outcome_.details
      << QStringLiteral("wrote %1").arg(Count(frames, QStringLiteral("settings frame")));
  if (rs485_ == kv::gw::Rs485::Leave)
    outcome_.details << QStringLiteral("the RS485 settings were left as they are");
  // Only when the gateway took new RS485 settings: over a serial link the port is reopened at
  // them, and if that fails no verification is started; over TCP the link is left as it is.
  if (result.rs485Accepted) {
    const QString rs485 = Rs485Words(written_.system).value_or(QString());
    if (linkKind() == kv::jobs::LinkKind::Serial) {
      if (!reopenSerial(written_.system)) {
        outcome_.words = QStringLiteral(
                             "applied, not verified: the serial port could not be "
                             "reopened at %1")
                             .arg(rs485);
        return finishApply();
      }
      outcome_.details << QStringLiteral(
                              "the gateway's RS485 port now runs at %1: the serial port "
                              "was reopened at that rate and parity")
                              .arg(rs485);
    } else {
      outcome_.details << QStringLiteral(
                              "the gateway's RS485 port now runs at %1; the TCP link "
                              "goes on as it is")
                              .arg(rs485);
    }
  }
  // The verification reads back and compares with written_, under the same RS485 choice as the
  // apply.
  task_ = Task::Verifying;
  const bool started = form_.RunJob(kv::jobs::VerifyJob(
      written_, rs485_, linkKind(), stepper(QStringLiteral("Verifying")),
      [this](const kv::jobs::VerifyResult& verify) { verifyDone(verify); }, "file"));
  // A refused verify still ends the apply, so each apply that started reaches onApplied once.
  if (!started) {
    outcome_.words = QStringLiteral("applied, not verified: the verification did not start");
    finishApply();
  }
}

void GatewayJobRunner::verifyDone(const kv::jobs::VerifyResult& verify) {
  outcome_.details << Lines(verify.read.notes);
  // A verification read that did not finish leaves readBack empty and verified false.
  if (!verify.read.status.done()) {
    outcome_.words =
        QStringLiteral("applied, not verified: %1").arg(Words(verify.read.status.words));
    return finishApply();
  }
  outcome_.readBack = verify.read.config;
  outcome_.notTaken = verify.differences;
  outcome_.verified = verify.verified();
  if (outcome_.verified) {
    outcome_.words = QStringLiteral("verified");
  } else {
    // The count and the first three paths make the one line; each difference's full text goes to
    // details.
    outcome_.words = QStringLiteral("not verified: %1 did not take: %2")
                         .arg(Count(verify.differences.size(), QStringLiteral("setting")),
                              FirstFew(verify.differences));
    for (const kv::gw::Difference& d : verify.differences) outcome_.details << Words(d.text);
  }
  finishApply();
}

void GatewayJobRunner::finishApply() {
  // task_ is cleared before onApplied, so the listener sees running() false and may start another
  // job.
  task_ = Task::None;
  if (onApplied) onApplied(outcome_);
}

std::vector<kv::gw::Difference> GatewayJobRunner::Changes(const kv::gw::GatewayConfig& written,
                                                          const kv::gw::GatewayConfig& gateway) {
  return kv::jobs::VerifyDifferences(written, gateway, kv::gw::Rs485::Leave, "file");
}

void GatewayJobRunner::cancel() {
  // A job is stopped only if this runner started it and the window still runs one.
  if (running() && form_.JobRunning()) form_.StopJob(kCancelled);
}

// The window's own controls and "Open" button do it, so that the "System Parameter" page shows
// the rate the port now runs at, and the open goes the window's way (DTR and RTS boxes, caption,
// error box).
bool GatewayJobRunner::reopenSerial(const kv::gw::SystemConfig& system) {
  const QString rate =
      QString::number(kv::gw::kRs485BaudRates[static_cast<std::size_t>(*system.rs485BaudRate)]);
  form_.ComboBox11->SetItemIndex(form_.ComboBox11->findText(rate));
  // findText gives -1 when the rate is not among the list's items; the text is then set directly.
  if (form_.ComboBox11->Text() != rate) form_.ComboBox11->SetText(rate);
  // The parity list is chosen by the same index the gateway's setting holds.
  form_.ComboBox10->SetItemIndex(*system.rs485Parity);
  // Button1Click toggles the port: an open port is closed first so that the second click opens it
  // at the new rate and parity.
  form_.Guard([this] {
    if (form_.SerialOpen) form_.Button1Click();  // closes
    form_.Button1Click();                        // opens
  });
  // Success is whether the port is open after the last click.
  return form_.SerialOpen;
}
