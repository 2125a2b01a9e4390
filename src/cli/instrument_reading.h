// The instruments' settings on some channels for read and diff: read through transparent mode
// inside the mode guard, the gateway's working mode put back also after Ctrl+C.
#pragma once
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/console.h"
#include "cli/link_session.h"
#include "jobs/instrument_settings.h"
#include "jobs/mode_guard.h"

namespace kv::cli {

struct InstrumentReadings {
  std::map<int, jobs::InstrumentSettings> settings;  // by channel: the instruments that answered
  // 0 when every instrument answered; else the exit code of the one not read that matters most.
  int exitCode = 0;
  jobs::ModeOutcome mode;
};

// Each channel's instrument (0-based channels); an instrument that is not read is named on
// standard error with why and `missing` ("no instrument section"), what the command does without
// it; what an instrument refused to tell is noted. Nothing when the read itself failed (the mode
// could not be read or set, Ctrl+C, the link is gone): the reason is written and `exitCode` set.
// The mode's outcome is written either way.
std::optional<InstrumentReadings> ReadInstruments(LinkSession& session,
                                                  const std::vector<int>& channels,
                                                  std::string_view missing, const Console& console,
                                                  int& exitCode);

}  // namespace kv::cli
