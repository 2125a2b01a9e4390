/*
 * Turns one channel's reading into display texts. Identity codes come from the decoded identity,
 * and the HART revision from command 0's reply. The walk then goes through command 0's reply and
 * the other replies in order, so a later reply that tells a field again overwrites the earlier
 * text. Status words from every reply, the refused commands and command 48's findings are gathered
 * once each, in first-seen order. The channel's end reason is put in front, and the summary is
 * good only when nothing at all was gathered.
 */
#include "jobs/instrument_summary.h"

#include <algorithm>
#include <vector>

#include "codec/float_text.h"
#include "hart/code_words.h"
#include "hart/hart_reply.h"
#include "hart/status_words.h"
#include "hart/unit_table.h"
#include "hart/universal_commands.h"

namespace kv::jobs {
namespace {

constexpr int kAdditionalStatus = 48;

// Keeps the first-seen order; a word that two replies both give is listed once.
void AddOnce(std::vector<std::string>& words, const std::string& word) {
  if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(word);
}

// Null when the reply was not decoded as a universal command, or holds another kind of values.
template <typename Values>
const Values* ValuesOf(const hart::HartReplyCheck& check) {
  if (!check.universal) return nullptr;
  return std::get_if<Values>(&check.universal->values);
}

// Every number is written with the one decimal separator of the caller.
struct Texts {
  char separator;
  std::string number(float value) const { return ShortestText(value, separator); }
  std::string withUnit(const hart::UnitValue& v) const {
    // A variable marked not used shows no number and no unit.
    if (v.notUsed) return "not used";
    return number(v.value) + " " + hart::UnitCodeText(v.unitCode);
  }
};

void TakeDeviceInformation(const hart::DeviceInformation& info, const Texts& texts,
                           InstrumentSummary& summary) {
  // Both ends are needed; the unit is added only when its code was told: 0, 100 and the code for
  // bar give "0 to 100 bar".
  if (info.lowerRangeValue && info.upperRangeValue) {
    summary.range =
        texts.number(*info.lowerRangeValue) + " to " + texts.number(*info.upperRangeValue);
    if (info.rangeUnitCode) summary.range += " " + hart::UnitCodeText(*info.rangeUnitCode);
  }
  if (info.transferFunction)
    summary.transferFunction = hart::TransferFunctionText(*info.transferFunction);
  if (info.dampingSeconds) summary.damping = texts.number(*info.dampingSeconds) + " s";
}

void TakeAdditionalStatus(const hart::AdditionalStatus& status, std::vector<std::string>& words) {
  if (status.extendedStatus)
    for (const std::string& w : hart::ExtendedDeviceStatusTexts(*status.extendedStatus))
      AddOnce(words, w);
  // The byte index goes along, since each standardized status byte names its bits differently.
  for (int i = 0; i < 4; ++i)
    if (const auto& byte = status.standardized[static_cast<std::size_t>(i)])
      for (const std::string& w : hart::StandardizedStatusTexts(i, *byte)) AddOnce(words, w);
  // A zero mask means no channel is saturated, and adds no word.
  if (status.analogSaturated && *status.analogSaturated != 0)
    AddOnce(words,
            "saturated: " + hart::JoinedOrNone(hart::AnalogChannelTexts(*status.analogSaturated)));
  if (status.analogFixed && *status.analogFixed != 0)
    AddOnce(words, "fixed: " + hart::JoinedOrNone(hart::AnalogChannelTexts(*status.analogFixed)));
  // The device-specific bits are not named; any set byte adds the same word.
  if (std::any_of(status.deviceSpecific.begin(), status.deviceSpecific.end(),
                  [](char c) { return c != 0; }))
    AddOnce(words, "device-specific status set");
}

}  // namespace

InstrumentSummary SummaryOf(const InstrumentReading& reading, char decimalSeparator) {
  const Texts texts{decimalSeparator};
  InstrumentSummary summary;
  std::vector<std::string> status;
  if (reading.identity) {
    summary.manufacturer = std::to_string(reading.identity->manufacturerId);
    summary.deviceType = std::to_string(reading.identity->deviceType);
    summary.deviceId = hart::DeviceIdText(reading.identity->deviceId);
  }
  if (const auto revision = HartRevisionOf(reading))
    summary.hartRevision = std::to_string(*revision);
  std::vector<const hart::HartReplyCheck*> replies;
  // Command 0's reply is walked first, so its status words lead.
  if (reading.identityReply) replies.push_back(&*reading.identityReply);
  for (const hart::HartReplyCheck& reply : reading.replies) replies.push_back(&reply);

  for (const hart::HartReplyCheck* reply : replies) {
    for (const std::string& w : reply->statusWords) AddOnce(status, w);
    if (reply->command && reply->responseCode &&
        hart::IsErrorResponse(*reply->command, *reply->responseCode))
      AddOnce(status, "command " + std::to_string(*reply->command) + ": " + reply->responseWords);
    if (const auto* tag = ValuesOf<hart::TagDescriptorDate>(*reply)) {
      // A reply without a tag leaves an empty text, even where an earlier reply set one.
      summary.tag = tag->tag.value_or("");
      summary.descriptor = tag->descriptor.value_or("");
    }
    if (const auto* info = ValuesOf<hart::DeviceInformation>(*reply))
      TakeDeviceInformation(*info, texts, summary);
    if (const auto* dynamic = ValuesOf<hart::DynamicVariables>(*reply)) {
      if (dynamic->loopCurrent) summary.loopCurrent = texts.number(*dynamic->loopCurrent) + " mA";
      // The PV is the first dynamic variable, with its unit.
      if (!dynamic->variables.empty()) summary.pv = texts.withUnit(dynamic->variables.front());
    }
    // Additional status is read from command 48's reply only.
    if (reply->command == kAdditionalStatus)
      if (const auto* more = ValuesOf<hart::AdditionalStatus>(*reply))
        TakeAdditionalStatus(*more, status);
  }
  // Why the channel ended comes first in the status text.
  if (!reading.status.done()) status.insert(status.begin(), reading.status.words);
  // A status bit, a refused command or a channel cut short each make the instrument not good.
  summary.good = status.empty();
  summary.status = summary.good ? "good" : hart::JoinedOrNone(status);
  return summary;
}

}  // namespace kv::jobs
