// Runs the "Gateway" page's jobs on the window's link, one at a time: the read of the whole
// gateway, and the apply of a configuration followed by its verification (with the serial port
// reopened in between when the gateway took new RS485 settings). It turns the jobs' progress and
// results into what the page shows: the step under way, and one line of outcome.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gateway/config_compare.h"
#include "gateway/config_frames.h"
#include "gateway/gateway_config.h"
#include "jobs/apply_job.h"
#include "jobs/link_kind.h"
#include "jobs/progress.h"
#include "jobs/read_job.h"
#include "jobs/verify.h"

class TForm1;

// Where a job stands, for the progress bar.
struct JobStep {
  QString task;  // "Reading", "Applying", "Verifying"
  int step = 0;  // 1-based
  int steps = 0;
  QString exchange;  // "channels[2] query"
};

struct ReadOutcome {
  // Every query was answered; only then does the reading replace what the page knew.
  bool complete = false;
  kv::gw::GatewayConfig config;
  QStringList notes;  // what a reply held that could not be taken
  QString words;      // "read: done", "read: cancelled", "read: channels[3] query: no answer ..."
};

struct ApplyOutcome {
  QString words;        // "verified", "not verified: ...", "not applied: ...", ...
  QStringList details;  // frames not written, what was written, the link, read notes, the
                        // settings that did not take
  std::vector<kv::gw::Difference> notTaken;       // read back otherwise than written
  std::optional<kv::gw::GatewayConfig> readBack;  // the verification's whole reading
  bool verified = false;
};

class GatewayJobRunner {
 public:
  // The reason a job stopped by the page's Cancel gives.
  static constexpr const char* kCancelled = "cancelled";

  explicit GatewayJobRunner(TForm1& form);
  ~GatewayJobRunner();
  GatewayJobRunner(const GatewayJobRunner&) = delete;
  GatewayJobRunner& operator=(const GatewayJobRunner&) = delete;

  // The link the window's "Communication Mode:" selects, in words: "Serial Port COM4, 9600 baud,
  // parity None" or "IP Ethernet 127.0.0.1:7000", with "(not open)" or "(not connected)".
  QString linkWords() const;
  bool linkOpen() const;
  bool running() const { return task_ != Task::None; }

  // Each refused (false, nothing happens) while a job runs on the window's link.
  bool read();
  bool apply(const kv::gw::GatewayConfig& config, kv::gw::Rs485 rs485);
  // Stops the job under way; it reports kCancelled.
  void cancel();

  // What an apply of `written` changes in a gateway last read as `gateway`: the settings
  // `written` knows that the reading does not hold equal, the RS485 ones aside.
  static std::vector<kv::gw::Difference> Changes(const kv::gw::GatewayConfig& written,
                                                 const kv::gw::GatewayConfig& gateway);

  std::function<void(const JobStep&)> onStep;
  std::function<void(const ReadOutcome&)> onRead;
  std::function<void(const ApplyOutcome&)> onApplied;

 private:
  enum class Task { None, Reading, Applying, Verifying };

  kv::jobs::LinkKind linkKind() const;
  kv::jobs::ProgressFn stepper(const QString& task);
  void readDone(const kv::jobs::ReadResult& result);
  void applyDone(const kv::jobs::ApplyResult& result);
  void verifyDone(const kv::jobs::VerifyResult& result);
  void finishApply();
  // After new RS485 settings: the window's serial port at the gateway's new rate and parity.
  bool reopenSerial(const kv::gw::SystemConfig& system);

  TForm1& form_;
  Task task_ = Task::None;
  kv::gw::GatewayConfig written_;
  kv::gw::Rs485 rs485_ = kv::gw::Rs485::Leave;
  ApplyOutcome outcome_;  // of the apply under way
};

// "19200 baud, parity Odd"; none unless both settings are known.
std::optional<QString> Rs485Words(const kv::gw::SystemConfig& system);
