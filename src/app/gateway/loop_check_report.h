// The loop check's part of the commissioning report: the line for the first page, the section
// with each checked channel's instrument and values, and the lines signed by hand at the end.
// HTML of the subset QTextDocument reads, like the rest of the report.
#pragma once
#include <QString>
#include <optional>

#include "app/loop_check_record.h"

// "8 of 8 loops pass (2026-12-13 19:40)", or "none was run".
QString LoopCheckSummary(const std::optional<LoopCheckRecord>& record);

// The section, from its heading on; says so when no loop check was run.
QString LoopCheckHtml(const std::optional<LoopCheckRecord>& record);

// "Commissioned by", "Accepted by", "Date", "Signature", each with room to write.
QString SignOffHtml();
