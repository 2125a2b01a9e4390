// A channel's "instrument" section in the file, internal to the loader and the writer: an
// object with any of the fields of jobs/instrument_settings.h, each left out when not set.
//
//   "instrument": {"tag": "PT-101", "descriptor": "INLET PRESSURE", "message": "PUMP 1 SUCTION",
//                  "longTag": "PT-101 inlet pressure, pump 1", "finalAssembly": 100101,
//                  "units": "KPa", "range": [0, 200], "damping": 0.5}
//
// "units" is the unit's name in the HART unit table ("bar", "KPa", "%"), or the unit code for a
// unit the table lacks; "range" is [lower, upper], the PV at 4 and at 20 mA, in those units;
// "damping" is in seconds. Null stands for a field left out.
#pragma once
#include <QJsonObject>
#include <string>

#include "jobs/instrument_settings.h"

namespace kv::config::section {

// The section found at `path` ("channels[0].instrument"); the first field that is wrong, or a
// name that is no field, ends the load (load::Fail) with both named.
jobs::InstrumentSettings LoadInstrumentSection(const QJsonObject& section, const std::string& path);

QJsonObject InstrumentSectionJson(const jobs::InstrumentSettings& settings);

}  // namespace kv::config::section
