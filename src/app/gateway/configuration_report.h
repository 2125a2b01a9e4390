// The instrument configuration's part of the commissioning report: per instrument configured, each
// field as found and as left with what became of it, and when. HTML of the subset QTextDocument
// reads, like the rest of the report.
#pragma once
#include <QString>
#include <vector>

#include "app/configuration_record.h"

// "2 instruments: 1 as written, 1 not" or "none".
QString ConfigurationSummary(const std::vector<ConfigurationRecord>& records);

// The section, from its heading on; none when no instrument was configured.
QString ConfigurationHtml(const std::vector<ConfigurationRecord>& records);
