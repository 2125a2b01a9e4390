// The last loop current test the window ran, kept for the commissioning report.
#pragma once
#include <QDateTime>
#include <QString>

#include "loopcheck/current_test_job.h"

struct CurrentTestRecord {
  kv::loopcheck::CurrentTestResult result;
  QDateTime at;  // when it ended, the loops given back
  QString link;  // the link it ran on, in words
};
