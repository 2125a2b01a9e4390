// HART frames through the gateway's transparent mode as exchanges: the reply ends by the length
// its byte count gives; a read goes out once more when it gets no answer.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/exchange.h"
#include "engine/outcome.h"
#include "hart/hart_identity.h"
#include "hart/reply_check.h"
#include "jobs/link_kind.h"

namespace kv::jobs {

engine::Exchange HartExchange(std::string name, std::string frame, LinkKind link,
                              engine::Decode decode);

// A reply found, whole and with a right checksum is good when it answers `command` (whatever
// its response code: the instrument answered); another command's reply is foreign, anything
// else garbled. `keep` gets the check of a good reply.
engine::Decode HartDecode(int command, std::function<void(hart::HartReplyCheck)> keep);

// The identity a reply to command 0 holds whole; none when any of it is missing.
std::optional<hart::HartIdentity> IdentityOf(const engine::ExchangeResult& result);

}  // namespace kv::jobs
