#include "gateway/system_reply.h"

#include "gateway/record_reader.h"
#include "gateway/reply_key.h"

namespace kv::gw {

SystemReply DecodeSystemReply(std::string_view reply) {
  SystemReply out;
  out.valid = FindReplyKey(reply, "QX").has_value();
  if (!out.valid) return out;

  // Each key is searched from the start of the reply; a failed conversion ends the decode.
  if (const auto p = FindReplyKey(reply, "BA1:")) {
    RecordReader r(reply, *p);
    out.baudIndex = r.Digit(4);
    out.parityIndex = r.Digit(5);
    if ((out.failure = r.failure())) return out;
  }
  if (const auto p = FindReplyKey(reply, "MD:")) {
    RecordReader r(reply, *p);
    out.workingMode = r.Digit(3);
    if ((out.failure = r.failure())) return out;
  }
  if (const auto p = FindReplyKey(reply, "ADR:"))
    out.slaveAddress = RecordReader(reply, *p).Text(4, 3);
  if (const auto p = FindReplyKey(reply, "JTM:"))
    out.pollingInterval = RecordReader(reply, *p).Text(4, 3);
  return out;
}

}  // namespace kv::gw
