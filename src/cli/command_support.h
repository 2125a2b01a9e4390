// What the commands share: their time bound, the configuration file, the gateway's read.
#pragma once
#include <QDeadlineTimer>
#include <QString>
#include <optional>

#include "cli/console.h"
#include "cli/link_session.h"
#include "config/config_file.h"
#include "jobs/modbus_job.h"
#include "jobs/mode_guard.h"
#include "jobs/read_job.h"

namespace kv::cli {

// The ids of this program's MODBUS TCP requests, one sequence for all its commands.
jobs::TransactionIds& Transactions();

// The bound of a command that sends `queries` queries and `sets` set commands once its link is
// open. Every exchange ends by its own time-out; this only keeps a fault of the tool from
// holding up a script for ever.
QDeadlineTimer DeadlineFor(int queries, int sets);

// A guarded job that was stopped (Ctrl+C, or out of time) left the gateway's working mode to put
// back: the restore runs now, and `mode` says how it went.
void PutModeBack(LinkSession& session, jobs::ModeOutcome& mode);
// The mode's outcome on standard error: an error when it may not be back, else a note.
void ReportMode(const jobs::ModeOutcome& mode, const Console& console);

// The file, or nothing once the reason is written.
std::optional<config::ConfigFile> LoadFile(const QString& path, const Console& console);

// The whole gateway, or nothing once the reason is written (with `exitCode` to return); notes
// on what could not be taken are written either way.
std::optional<jobs::ReadResult> ReadGateway(LinkSession& session, const QDeadlineTimer& deadline,
                                            const Console& console, int& exitCode);

}  // namespace kv::cli
