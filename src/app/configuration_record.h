// An instrument the window configured, kept for the commissioning report.
#pragma once
#include <QDateTime>
#include <QString>

#include "jobs/configure_job.h"

struct ConfigurationRecord {
  kv::jobs::InstrumentConfiguration configuration;
  QDateTime at;  // when the write ended
  QString link;  // the link it ran on, in words
};
