// An instrument's configuration as kv730r-cli prints it: each field as found and as left with
// what happened to it, as text lines or as JSON. hart --write and apply print alike.
#pragma once
#include <QJsonObject>
#include <string>
#include <vector>

#include "jobs/configure_job.h"

namespace kv::cli {

// "HART instrument on channel 1: configured" and one line per field, then the flag and notes.
std::vector<std::string> ConfigurationLines(const jobs::InstrumentConfiguration& configuration);

QJsonObject ConfigurationJson(const jobs::InstrumentConfiguration& configuration);

// "written", "refused", "reads back otherwise", "not verified", "not sent".
const char* VerdictWord(jobs::WriteVerdict verdict);

}  // namespace kv::cli
