// The instrument settings a configuration file keeps, as the instruments job reads them: the
// commands that tell them, and the settings their replies hold.
#pragma once
#include <string>
#include <vector>

#include "jobs/instrument_settings.h"
#include "jobs/instruments_job.h"

namespace kv::jobs {

// Per channel command 13 (tag, descriptor), 12 (message), 20 (long tag; a HART 5 instrument is
// not asked), 15 (PV units, range, damping, write protection) and 16 (final assembly number).
InstrumentPlan InstrumentSettingsPlan(std::vector<int> channels);

struct InstrumentSettingsRead {
  InstrumentSettings settings;  // what the replies told
  // What the instrument refused to tell, and that it is write-protected:
  // "channel 3, HART command 12: command not implemented".
  std::vector<std::string> notes;
};

// The settings of a reading whose instrument answered (status done or not: what it told).
InstrumentSettingsRead SettingsOf(const InstrumentReading& reading);

}  // namespace kv::jobs
