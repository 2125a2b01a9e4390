// The commissioning report: when, over which link, which gateway, the technician's notes, the
// outcome of the last apply and verify, the system settings and the channels with their MODBUS
// registers, the last loop check, and the lines signed by hand; laid out as one rich-text
// document and written as a PDF.
#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "app/configuration_record.h"
#include "app/current_test_record.h"
#include "app/loop_check_record.h"
#include "gateway/gateway_config.h"

struct ReportContent {
  QDateTime at;                 // when the report was made
  QString link;                 // in words
  QString gatewayVersion;       // "?" while unknown
  QString configurationSource;  // what the settings are: "read from the gateway at ..."
  kv::gw::GatewayConfig config;
  QString applyOutcome;  // empty: nothing was applied since the page was opened
  QStringList applyDetails;
  QDateTime appliedAt;
  QString notes;                             // the technician's name, site, anything
  std::optional<LoopCheckRecord> loopCheck;  // none: no loop check was run
  std::vector<ConfigurationRecord> configurations;  // the instruments configured, in order
  std::optional<CurrentTestRecord> currentTest;     // none: no loop current test was run
};

// The document as HTML of the subset QTextDocument reads.
QString ReportHtml(const ReportContent& content);

// Writes the report as a landscape A4 PDF at `path` (the eight channels side by side need the
// width), replacing the file only once it is whole. Empty when written, else why not.
QString WriteReportPdf(const QString& path, const ReportContent& content);
