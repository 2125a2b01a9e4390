// What a technician wants to see of one instrument read by the instruments job, in words: who it
// is (tag, descriptor, manufacturer and device type codes, device id, HART revision), how it is
// set up (range with units, transfer function, damping), what it measures (PV with unit, loop
// current), and how it is (its status). A text is empty when the instrument did not tell it.
#pragma once
#include <string>

#include "jobs/instruments_job.h"

namespace kv::jobs {

struct InstrumentSummary {
  std::string tag;
  std::string descriptor;
  std::string manufacturer;  // the code: "38"
  std::string deviceType;    // the code: "6"
  std::string deviceId;      // "66051"
  std::string hartRevision;  // "7"
  std::string range;         // "0 to 100 bar"
  std::string transferFunction;
  std::string damping;      // "0.5 s"
  std::string pv;           // "52.25 bar"
  std::string loopCurrent;  // "12.36 mA"
  // "good" when no reply had a status bit set and every command was answered; otherwise the
  // device status bits, command 48's findings, the commands refused, or why the channel ended.
  std::string status;
  bool good = false;
};

InstrumentSummary SummaryOf(const InstrumentReading& reading, char decimalSeparator = '.');

}  // namespace kv::jobs
