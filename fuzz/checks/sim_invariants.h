// Replies of the simulated gateway, checked against the kind of frame it answers with, and its
// settings, checked through the replies to its own queries: whatever it was sent, what it says
// about itself must still decode in the tool.
#pragma once
#include <string_view>

#include "checks/violations.h"

namespace kv::fuzz {

// The command language answers in printable ASCII.
Violations CheckCommandTextReply(std::string_view reply);

// A HART reply: preambles, a reply delimiter, the byte count matching what follows, the right
// checksum, and the command of the request.
Violations CheckSimHartReply(std::string_view request, std::string_view reply);

// A MODBUS RTU reply: only to a request with a right CRC for this slave; the slave address and
// function echoed (or its exception), the byte count matching the data, a right CRC.
Violations CheckSimRtuReply(std::string_view request, int slaveAddress, std::string_view reply);

// A MODBUS TCP reply: transaction and unit echoed, protocol 0, the MBAP length matching the
// bytes after it, the function echoed (or its exception), the byte count matching the data.
Violations CheckSimTcpReply(std::string_view request, std::string_view reply);

// The reply to the link check holds "QV:".
Violations CheckLinkCheckReply(std::string_view reply);
// The reply to the system query decodes whole: every field, no conversion failure.
Violations CheckSystemQueryReply(std::string_view reply);
// The reply to a channel query decodes without a conversion failure, up to the custom commands.
Violations CheckChannelQueryReply(std::string_view reply, int currentInstrumentType);

}  // namespace kv::fuzz
