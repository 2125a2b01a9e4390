// One read of holding registers: MODBUS RTU with its CRC on a serial link, MODBUS TCP on the
// network with a transaction id of its own. The reply ends at the length its header announces.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/job.h"
#include "jobs/job_status.h"
#include "jobs/link_kind.h"
#include "modbus/reply_check.h"

namespace kv::jobs {

// The transaction ids of a program's MODBUS TCP requests: 1, 2, 3, ... for as long as it runs
// (after 65535 the count starts again at 0), so that a late reply to an earlier request is
// told apart.
class TransactionIds {
 public:
  std::uint16_t next() { return next_++; }

 private:
  std::uint16_t next_ = 1;
};

struct ModbusRead {
  int slave = 1;  // slave address (RTU) or unit id (TCP)
  int start = 0;  // address of the first register, 0-based
  int count = 10;
};

struct ModbusReadResult {
  modbus::ReadRequest request;
  // Done: a well-formed reply with the registers. Refused: an exception reply (named).
  JobStatus status;
  std::optional<modbus::ReadReplyCheck> reply;  // the reply when it was well formed
  std::vector<engine::ExchangeResult> exchanges;
};

using ModbusDone = std::function<void(const ModbusReadResult&)>;

// The engine's verdict on a read's reply: well formed (an exception reply too) is good; the
// reply of another slave, function or transaction is foreign; anything else wrong is garbled.
engine::Verdict ReadVerdict(const modbus::ReadReplyCheck& check);

// The read as one exchange whose good reply lands in `into` (request set here); a TCP request
// takes the next id of `ids` now.
engine::Exchange ModbusReadExchange(LinkKind link, const ModbusRead& read, TransactionIds& ids,
                                    const std::shared_ptr<ModbusReadResult>& into);

// A TCP request takes the next id of `ids` when the job is made.
engine::Job ModbusReadJob(LinkKind link, const ModbusRead& read, TransactionIds& ids,
                          ModbusDone onDone);

}  // namespace kv::jobs
