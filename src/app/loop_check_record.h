// The last loop check the window ran, kept for the commissioning report.
#pragma once
#include <QDateTime>
#include <QString>

#include "loopcheck/loop_check_job.h"

struct LoopCheckRecord {
  kv::loopcheck::LoopCheckResult result;
  QDateTime at;  // when it ended
  QString link;  // the link it ran on, in words
};
