// apply's second part: the file's instrument sections written into the instruments behind
// their channels, after the gateway's settings, each field read back.
#pragma once
#include <string>
#include <vector>

#include "cli/console.h"
#include "cli/link_session.h"
#include "config/config_file.h"

namespace kv::cli {

// What the sections ask that cannot be sent, one line each ("channel 2: Tag: ..."); empty when
// every section may be written.
std::vector<std::string> InstrumentSectionRefusals(const config::ConfigFile& file);

// Configures every channel's instrument that has a section, prints each as found and as left,
// and returns the exit code: 0 when every field reads back as the file has it.
int ApplyInstruments(LinkSession& session, const config::ConfigFile& file, const Console& console);

}  // namespace kv::cli
