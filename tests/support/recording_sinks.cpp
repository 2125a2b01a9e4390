/*
 * Collects the texts of the recorded entries of one kind, in the order they were shown.
 */
#include "support/recording_sinks.h"

namespace kv::test {

QStringList RecordingMessageSink::of(Kind kind) const {
  QStringList texts;
  for (const Entry& entry : entries)
    if (entry.kind == kind) texts.push_back(entry.text);
  return texts;
}

}  // namespace kv::test
