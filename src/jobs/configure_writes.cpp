/*
 * Plans each universal write command for the configure job: which wanted fields it changes, the
 * request data to send, and the command whose reply tells those fields again. PlanWrite is asked
 * per command with the wanted target and the instrument's latest known values; a command whose
 * fields are all stored as wanted plans nothing, and one that cannot be built returns a plan
 * holding refusal words instead of data. TakeValues goes the other way, merging a decoded read
 * reply into a target, so reads and read backs keep up the record that later plans compare
 * against.
 */
#include "jobs/configure_writes.h"

#include <algorithm>
#include <variant>

#include "hart/hart_constants.h"

namespace kv::jobs {
namespace {

using F = ConfigureField;

// The fields of `fields` that `wanted` asks for and `now` does not hold so.
std::vector<ConfigureField> Changed(std::initializer_list<ConfigureField> fields,
                                    const InstrumentTarget& wanted, const InstrumentTarget& now) {
  // A field counts only when wanted holds it (FieldText gives words) and now would not store it
  // alike; a field absent from wanted is never written.
  std::vector<ConfigureField> changed;
  for (ConfigureField f : fields)
    if (FieldText(wanted, f) && !SameAsStored(wanted, now, f)) changed.push_back(f);
  return changed;
}

// The request carries no data, only the refusal; the read back still names the command pair.
PlannedWrite Refused(int command, std::vector<ConfigureField> fields, std::string words,
                     int readBack) {
  return {command, std::move(fields), {{}, std::move(words)}, readBack};
}

std::optional<PlannedWrite> TagDescriptorDate(const InstrumentTarget& wanted,
                                              const InstrumentTarget& now) {
  auto fields = Changed({F::Tag, F::Descriptor, F::Date}, wanted, now);
  if (fields.empty()) return std::nullopt;
  const InstrumentSettings& w = wanted.settings;
  const InstrumentSettings& n = now.settings;
  // Command 18 sends all three together, so each one not asked for is resent as found. Example:
  // only tag asked for, descriptor and date come from command 13's reply; only changed fields get
  // verdicts.
  const auto tag = w.tag ? w.tag : n.tag;
  const auto descriptor = w.descriptor ? w.descriptor : n.descriptor;
  const auto date = wanted.date ? wanted.date : now.date;
  // One of the three unknown both as wanted and as found refuses the whole write.
  if (!tag || !descriptor || !date) {
    return Refused(18, std::move(fields),
                   "command 18 writes tag, descriptor and date together, and command 13 did not "
                   "tell them all",
                   13);
  }
  return PlannedWrite{18, std::move(fields),
                      hart::TagDescriptorDateRequest(*tag, *descriptor, *date), 13};
}

std::optional<PlannedWrite> Units(const InstrumentTarget& wanted, const InstrumentTarget& now) {
  auto fields = Changed({F::Units}, wanted, now);
  if (fields.empty()) return std::nullopt;
  // The request is built from both the wanted and the present unit, so without command 15's unit
  // it cannot be made.
  if (!now.settings.pvUnits)
    return Refused(44, std::move(fields), "command 15 did not tell the PV's unit now", 15);
  return PlannedWrite{44, std::move(fields),
                      hart::PvUnitsRequest(*wanted.settings.pvUnits, *now.settings.pvUnits), 15};
}

// Only a wanted range plans command 35; a change of units alone goes through command 44.
std::optional<PlannedWrite> Range(const InstrumentTarget& wanted, const InstrumentTarget& now) {
  if (!wanted.settings.range) return std::nullopt;
  // The range in the units asked for, else in those the PV has.
  InstrumentTarget asked = wanted;
  asked.settings.pvUnits = wanted.settings.pvUnits ? wanted.settings.pvUnits : now.settings.pvUnits;
  auto fields = Changed({F::Range}, asked, now);
  if (fields.empty()) return std::nullopt;
  if (!now.settings.pvUnits || !asked.settings.pvUnits)
    return Refused(35, std::move(fields), "command 15 did not tell the PV's unit now", 15);
  const PvRange& range = *wanted.settings.range;
  return PlannedWrite{35, std::move(fields),
                      hart::RangeValuesRequest(*asked.settings.pvUnits, range.upper, range.lower,
                                               *now.settings.pvUnits),
                      15};
}

}  // namespace

// Unknown commands plan nothing. Each plan names the read whose reply tells its fields again: 13,
// 12, 20, 16 or 15.
std::optional<PlannedWrite> PlanWrite(int command, const InstrumentTarget& wanted,
                                      const InstrumentTarget& now,
                                      std::optional<int> hartRevision) {
  const InstrumentSettings& w = wanted.settings;
  switch (command) {
    case 18:
      return TagDescriptorDate(wanted, now);
    case 17: {
      auto fields = Changed({F::Message}, wanted, now);
      if (fields.empty()) return std::nullopt;
      // Changed listed Message only because wanted holds it, so *w.message has a value; the same
      // holds for the other single-field writes.
      return PlannedWrite{17, std::move(fields), hart::MessageRequest(*w.message), 12};
    }
    case 22: {
      auto fields = Changed({F::LongTag}, wanted, now);
      if (fields.empty()) return std::nullopt;
      // Refused only when the revision is known and below the long-tag revision; an unknown
      // revision still sends command 22.
      if (hartRevision && *hartRevision < hart::kLongTagRevision) {
        return Refused(22, std::move(fields),
                       "a HART " + std::to_string(*hartRevision) +
                           " instrument has no long tag (it came with HART 6)",
                       20);
      }
      return PlannedWrite{22, std::move(fields), hart::LongTagRequest(*w.longTag), 20};
    }
    case 19: {
      auto fields = Changed({F::FinalAssembly}, wanted, now);
      if (fields.empty()) return std::nullopt;
      return PlannedWrite{19, std::move(fields), hart::FinalAssemblyNumberRequest(*w.finalAssembly),
                          16};
    }
    case 44:
      return Units(wanted, now);
    case 35:
      return Range(wanted, now);
    case 34: {
      auto fields = Changed({F::Damping}, wanted, now);
      if (fields.empty()) return std::nullopt;
      return PlannedWrite{34, std::move(fields), hart::DampingRequest(*w.damping), 15};
    }
    default:
      return std::nullopt;
  }
}

// Overwrites only what the reply told; values it did not tell keep their earlier ones, and reply
// kinds not handled here change nothing.
void TakeValues(const hart::UniversalValues& values, InstrumentTarget& target) {
  InstrumentSettings& s = target.settings;
  if (const auto* v = std::get_if<hart::TagDescriptorDate>(&values)) {
    if (v->tag) s.tag = v->tag;
    if (v->descriptor) s.descriptor = v->descriptor;
    // A date is taken only with day, month and year all present.
    if (v->day && v->month && v->year) target.date = hart::HartDate{*v->day, *v->month, *v->year};
  } else if (const auto* m = std::get_if<hart::Message>(&values)) {
    if (m->text) s.message = m->text;
  } else if (const auto* l = std::get_if<hart::LongTag>(&values)) {
    if (l->text) s.longTag = l->text;
  } else if (const auto* n = std::get_if<hart::FinalAssemblyNumber>(&values)) {
    if (n->number) s.finalAssembly = n->number;
  } else if (const auto* i = std::get_if<hart::DeviceInformation>(&values)) {
    if (i->rangeUnitCode) s.pvUnits = i->rangeUnitCode;
    // A range needs both bounds; a single bound leaves the earlier range in place.
    if (i->lowerRangeValue && i->upperRangeValue)
      s.range = PvRange{*i->lowerRangeValue, *i->upperRangeValue};
    if (i->dampingSeconds) s.damping = i->dampingSeconds;
  }
}

}  // namespace kv::jobs
