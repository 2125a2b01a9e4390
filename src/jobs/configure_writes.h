// The write commands that bring an instrument's fields to what a technician wants, one at a
// time and from what the instrument holds by then, and the command that reads each back.
#pragma once
#include <array>
#include <optional>
#include <vector>

#include "hart/universal_values.h"
#include "hart/write_requests.h"
#include "jobs/configure_fields.h"

namespace kv::jobs {

// The order the writes go out: who the instrument is first, then the PV's units before its
// range (a range is written in the units the PV has by then: command 44 may convert it), then
// the damping.
inline constexpr std::array<int, 7> kWriteOrder = {18, 17, 22, 19, 44, 35, 34};

struct PlannedWrite {
  int command = 0;
  std::vector<ConfigureField> fields;  // those it changes (18 writes three, some as they are)
  hart::WriteRequest request;          // the data, or why it may not be sent
  int readBack = 0;                    // the command that tells the fields again
};

// What `command` of kWriteOrder must write to make `now` what `wanted` asks; none when
// `wanted` does not ask for its fields or they are as wanted already. A write the instrument
// cannot take (a long tag before HART 6, a unit of another kind than the PV's, a field that
// goes out with others not read) comes with its refusal and is not sent.
std::optional<PlannedWrite> PlanWrite(int command, const InstrumentTarget& wanted,
                                      const InstrumentTarget& now,
                                      std::optional<int> hartRevision);

// The fields a reply to a read (12, 13, 15, 16, 20) or a write tells, into `target`.
void TakeValues(const hart::UniversalValues& values, InstrumentTarget& target);

}  // namespace kv::jobs
