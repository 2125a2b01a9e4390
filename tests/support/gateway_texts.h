// The gateway texts that the tests' own peers and the window exchange.
#pragma once

namespace kv::test {

constexpr const char* kLinkCheckFrame = "PPPPPP#VAR#";
constexpr const char* kGoodLinkReply = "QV:KV730-R 1.0\r\n";
constexpr const char* kLinkTimeout =
    "Connection timeout, please contact Veltrax Electronics0419-55501627!";
constexpr const char* kQueryTimeout = "parameter query timeout!";

}  // namespace kv::test
