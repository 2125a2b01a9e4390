// Exchanges of the gateway's command language. Its replies carry no length: silence ends them.
// A query goes out once more when it gets no answer; a set command does not, since it may have
// taken effect. A query's reply without its marker is foreign; a set command answered "ERR" was
// refused.
#pragma once
#include <string>

#include "engine/exchange.h"
#include "engine/outcome.h"
#include "jobs/link_kind.h"

namespace kv::jobs {

inline constexpr int kQueryRetries = 1;

// `decode` judges the reply (foreign without the query's marker) and keeps what it reads.
engine::Exchange QueryExchange(std::string name, std::string frame, LinkKind link,
                               engine::Decode decode);
// Any answer is taken as good by the engine; Accepted tells a refusal from an acceptance.
engine::Exchange SetExchange(std::string name, std::string frame, LinkKind link);

// Whether a set command's exchange ended in the gateway's acceptance: a reply came and it is no
// refusal.
bool Accepted(const engine::ExchangeResult& result);

// "channels[2] coefficients: the gateway answered "ERR""
std::string RefusalWords(const engine::ExchangeResult& result);

}  // namespace kv::jobs
