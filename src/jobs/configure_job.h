// Configures HART instruments through the gateway's transparent mode, inside the mode guard.
// Per channel: the transparent-mode channel command and command 0, then the instrument as
// found (commands 13, 12, 20 from HART 6 on, 15 and 16); a write-protected instrument is
// reported and nothing is written to it. Then each write the wanted fields need (configure_
// writes.h), each followed by the read that tells its fields again, and command 38 when asked.
// As left is what the last reply of each read told: every value in it was read from the
// instrument after the writes that could change it.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/job.h"
#include "hart/hart_identity.h"
#include "hart/reply_check.h"
#include "jobs/configure_fields.h"
#include "jobs/job_status.h"
#include "jobs/link_kind.h"
#include "jobs/mode_guard.h"
#include "jobs/progress.h"

namespace kv::jobs {

struct ConfigureRequest {
  int channel = 0;         // 0-based
  InstrumentTarget wanted;  // the fields to set; those absent stay as found
  bool resetConfigurationChanged = false;  // command 38 after the writes
};

enum class WriteVerdict {
  Written,      // the instrument took it and reads it back as written
  Refused,      // the instrument answered with an error, or it could not be sent (local words)
  ReadsBackOther,  // taken, but it reads back otherwise (set to the nearest possible value...)
  NotVerified,  // sent, but no read told it back: it may or may not be written
  NotSent,      // the instrument is write-protected, or the channel ended before it
};

struct FieldWrite {
  ConfigureField field = ConfigureField::Tag;
  std::string wanted;  // in words, as the instrument would store it
  WriteVerdict verdict = WriteVerdict::NotSent;
  // "written", "written (set to nearest possible value)", "refused: in write protect mode
  // (code 7)", "reads back 0.4 s", "not written: the instrument is write-protected".
  std::string words;
};

struct InstrumentConfiguration {
  int channel = 0;
  // Done: as found read (an error reply to a read is an answer), every write tried. Otherwise
  // why the channel ended: the channel command refused, silence, a reply that did not read.
  JobStatus status;
  std::optional<hart::HartIdentity> identity;
  std::optional<int> hartRevision;
  InstrumentTarget asFound;
  InstrumentTarget asLeft;
  std::optional<bool> writeProtected;  // command 15's code; none when it did not tell
  std::vector<ConfigureField> unchanged;  // asked for, and found as wanted: not written
  std::vector<FieldWrite> writes;         // the others asked for, in the order written
  // When asked: "reset", or why not ("refused: ...", "the instrument still reports ...").
  std::optional<std::string> flagReset;
  bool flagResetDone = false;
  // What the instrument refused to tell: "HART command 12: command not implemented".
  std::vector<std::string> notes;
  std::vector<hart::HartReplyCheck> replies;  // every reply after command 0, as they came
};

// Every write asked for reads back as written, and the flag is reset when asked.
bool AsWished(const InstrumentConfiguration& instrument);

struct ConfigureResult {
  // Done: every channel was tried (each has its own status). Otherwise why the job ended.
  JobStatus status;
  ModeOutcome mode;
  std::vector<InstrumentConfiguration> instruments;
};

using ConfigureDone = std::function<void(const ConfigureResult&)>;

// The exchanges one request plans at most, for a progress bar and a deadline: the channel
// command, command 0, the five reads, a write and a read back per command its fields need, and
// command 38.
int PlannedSteps(const ConfigureRequest& request);

// `requests` must pass CheckTarget. `preambleSetting`: n + 1 preambles before each request.
engine::Job ConfigureJob(std::vector<ConfigureRequest> requests, LinkKind link,
                         int preambleSetting, ProgressFn onProgress, ConfigureDone onDone);

}  // namespace kv::jobs
