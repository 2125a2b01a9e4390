/*
 * Builds a MODBUS holding-register read as one engine exchange and as a job made of that exchange
 * alone. The exchange's decoder checks each reply against the request parsed from its own frame.
 * It stores the check in the shared result only when the verdict is good. The job's onDone,
 * through HandOver, turns a well-formed exception reply into a Refused status before the caller
 * sees the result.
 */
#include "jobs/modbus_job.h"

#include <memory>
#include <utility>

#include "jobs/job_end.h"
#include "jobs/text_exchanges.h"
#include "modbus/read_request.h"
#include "modbus/reply_length.h"

namespace kv::jobs {

engine::Verdict ReadVerdict(const modbus::ReadReplyCheck& check) {
  if (check.wellFormed()) return engine::Verdict::good(check.framing);
  // These three findings are checked in turn. If any is present, the reply counts as foreign, and
  // its words come from the first problem listed, which may be a different finding.
  for (const auto finding : {modbus::Finding::UnitMismatch, modbus::Finding::FunctionMismatch,
                             modbus::Finding::TransactionMismatch}) {
    if (check.has(finding)) return engine::Verdict::foreign(check.problems.front().words);
  }
  return engine::Verdict::garbled(check.problems.front().words);
}

engine::Exchange ModbusReadExchange(LinkKind link, const ModbusRead& read, TransactionIds& ids,
                                    const std::shared_ptr<ModbusReadResult>& into) {
  engine::Exchange e;
  e.name = "MODBUS read";
  if (link == LinkKind::Serial) {
    e.frame = modbus::RtuReadRequest(read.slave, read.start, read.count);
    e.length = modbus::RtuReplyLength;
  } else {
    // The transaction id is taken once, here, and written into the frame. Every resend of this
    // frame carries the same id.
    e.frame = modbus::TcpReadRequest(read.slave, read.start, read.count, ids.next());
    e.length = modbus::TcpReplyLength;
  }
  e.quietGap = QuietGapOf(link);
  e.retries = kQueryRetries;  // a read changes nothing: it may go out again
  // The request is parsed back from the frame just built, so the decoder compares replies with
  // exactly what goes out.
  into->request = *modbus::ParseReadRequest(e.frame);
  e.decode = [result = into](std::string_view reply) {
    modbus::ReadReplyCheck check = modbus::CheckReadReply(result->request, reply);
    engine::Verdict verdict = ReadVerdict(check);
    // A garbled or foreign reply leaves `reply` empty, so a later good attempt is the only one
    // stored.
    if (verdict.kind == engine::Verdict::Kind::Good) result->reply = std::move(check);
    return verdict;
  };
  return e;
}

engine::Job ModbusReadJob(LinkKind link, const ModbusRead& read, TransactionIds& ids,
                          ModbusDone onDone) {
  auto result = std::make_shared<ModbusReadResult>();
  engine::Exchange e = ModbusReadExchange(link, read, ids, result);

  engine::Job job;
  job.name = "MODBUS read";
  job.next = engine::InOrder({std::move(e)});
  // A missing or unreadable reply halts the job. With a single exchange, that failure becomes the
  // job's status.
  job.policy = {.atNoAnswer = true, .atBadReply = true};
  // An exception reply is well formed, so the engine took it; it is still a refusal.
  job.onDone = HandOver<ModbusReadResult>(result, std::move(onDone), [](ModbusReadResult& read) {
    // This runs only when the job itself ended done: the engine took the reply as good, yet it
    // carries an exception code.
    if (read.status.done() && read.reply && read.reply->exceptionCode) {
      read.status = {JobStatus::Kind::Refused,
                     "MODBUS read: " + modbus::ExceptionText(*read.reply->exceptionCode)};
    }
  });
  return job;
}

}  // namespace kv::jobs
