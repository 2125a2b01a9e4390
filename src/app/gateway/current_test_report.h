// The loop current test's part of the commissioning report: per channel a sheet of its points
// (forced, what the instrument says, what the gateway publishes, what the control system shows,
// the difference, the verdict), the channel's verdict, and whether its loop was given back.
#pragma once
#include <QString>
#include <optional>

#include "app/current_test_record.h"

// "2 of 2 channels pass (2026-12-14 10:15)", or "none was run".
QString CurrentTestSummary(const std::optional<CurrentTestRecord>& record);

// The section, from its heading on; none when no test was run.
QString CurrentTestHtml(const std::optional<CurrentTestRecord>& record);
