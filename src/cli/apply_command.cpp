// apply: every setting of a file into the gateway, then the gateway read back and compared;
// then the file's instrument sections into the instruments, each field read back.
#include <string>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/instrument_apply.h"
#include "gateway/setting_lists.h"
#include "jobs/apply_job.h"
#include "jobs/verify.h"

namespace kv::cli {
namespace {

// Count(1, "frame") gives "1 frame", Count(3, "frame") gives "3 frames".
std::string Count(std::size_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// "19200 baud, parity Odd"
std::string Rs485Words(const gw::SystemConfig& system) {
  // Used only after the gateway accepted the RS485 settings, where both fields are read without a
  // check; the baud field indexes kRs485BaudRates and the parity field kParityNames.
  return std::to_string(gw::kRs485BaudRates[static_cast<std::size_t>(*system.rs485BaudRate)]) +
         " baud, parity " +
         std::string(gw::kParityNames[static_cast<std::size_t>(*system.rs485Parity)]);
}

}  // namespace

// File problems return kUsage before any link opens; a link that fails to open returns
// kLinkUnavailable; otherwise the first step that does not finish gives the exit code, and the
// instruments are applied only after the gateway is written and, with verify on, reads back as
// written.
int RunApply(const CliOptions& options, const Console& console) {
  const auto file = LoadFile(options.file, console);
  if (!file) return kUsage;
  // Every refusal is printed, and nothing is written.
  if (const auto refusals = InstrumentSectionRefusals(*file); !refusals.empty()) {
    for (const std::string& refusal : refusals) console.error(refusal);
    return kUsage;
  }
  const bool sections = !config::ChannelsWithInstruments(*file).empty();
  // Without --rs485 the plan leaves the RS485 settings out, and the apply and verify jobs both get
  // the same choice.
  const gw::Rs485 rs485 = options.rs485 ? gw::Rs485::Write : gw::Rs485::Leave;
  // The plan is made here only to count its frames; a file with nothing writable is a usage error
  // before the link is opened.
  const std::size_t frames = gw::PlanApply(file->gateway, rs485).frames.size();
  if (frames == 0) {
    console.error(options.file.toStdString() + " holds no setting that could be written");
    return kUsage;
  }
  LinkSession session(console);
  if (const auto error = session.open(options.link)) {
    console.error(*error);
    return kLinkUnavailable;
  }
  // One deadline serves both jobs: it allows for the frames and, when verifying, the read steps,
  // and whatever the apply uses up is gone for the verify.
  const QDeadlineTimer deadline =
      DeadlineFor(options.verify ? jobs::kReadSteps : 0, static_cast<int>(frames));

  std::optional<jobs::ApplyResult> applied;
  session.run(jobs::ApplyJob(file->gateway, rs485, session.kind(), nullptr,
                             [&applied](const jobs::ApplyResult& r) { applied = r; }),
              deadline);
  // No result means the job never reported back.
  if (!applied) {
    console.error("the apply did not start");
    return kNoAnswer;
  }
  // Skipped frames are printed as notes, not treated as failures.
  for (const gw::SkippedFrame& skipped : applied->plan.skipped) {
    console.note(gw::Describe(skipped));
  }
  // Reports how far it got, e.g. "...; 3 of 5 frames written before it".
  if (!applied->status.done()) {
    console.error(applied->status.words + "; " + std::to_string(applied->accepted) + " of " +
                  Count(frames, "frame") + " written before it");
    return ExitCodeOf(applied->status);
  }
  std::string wrote = "wrote " + Count(frames, "settings frame") + " of " +
                      options.file.toStdString() + " over " + session.words();
  if (!options.rs485) wrote += "; the RS485 settings are left as they are (--rs485 writes them)";
  console.out(wrote);

  // Once the gateway took the file's RS485 rate and parity, a serial link is reopened to match, so
  // the verify and the instrument steps can still reach it.
  if (applied->rs485Accepted) {
    const gw::SystemConfig& system = file->gateway.system;
    if (session.kind() == jobs::LinkKind::Serial) {
      console.out("the gateway's RS485 port now runs at " + Rs485Words(system) + ": reopening " +
                  session.link().serial.portName + " at that rate and parity");
      const int rate = gw::kRs485BaudRates[static_cast<std::size_t>(*system.rs485BaudRate)];
      if (const auto error = session.reopenSerial(rate, *system.rs485Parity)) {
        console.error(*error);
        return kLinkUnavailable;
      }
    } else {
      console.out("the gateway's RS485 port now runs at " + Rs485Words(system) +
                  "; the TCP link goes on as it is");
    }
  }
  // Unverified, the instruments are applied straight after the write.
  if (!options.verify) {
    console.out("not verified (--no-verify)");
    return ApplyInstruments(session, *file, console);
  }

  std::optional<jobs::VerifyResult> verified;
  session.run(jobs::VerifyJob(
                  file->gateway, rs485, session.kind(), nullptr,
                  [&verified](const jobs::VerifyResult& r) { verified = r; }, "file"),
              deadline);
  if (!verified) {
    console.error("the verification did not start");
    return kNoAnswer;
  }
  // The read's notes are printed whether or not the read finished.
  for (const std::string& note : verified->read.notes) console.note(note);
  if (!verified->read.status.done()) {
    console.error("verifying: " + verified->read.status.words);
    return ExitCodeOf(verified->read.status);
  }
  // Each differing setting is printed, and the instruments are left alone.
  if (!verified->verified()) {
    for (const gw::Difference& d : verified->differences) console.out(d.text);
    console.error("not verified: " + Count(verified->differences.size(), "setting") + " of " +
                  options.file.toStdString() + " read back differently");
    if (sections) console.note("the instrument sections are not written: the gateway is not as the file has it");
    return kNotAsWished;
  }
  console.out("verified: the gateway reads back every setting written from " +
              options.file.toStdString());
  return ApplyInstruments(session, *file, console);
}

}  // namespace kv::cli
