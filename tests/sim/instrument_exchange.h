// One HART exchange with the instrument behind transparent mode, as a master makes it: the
// identity learned by command 0, the request built by the universal command table, the reply
// checked and decoded by the window's own reply check.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "gateway/channel_frames.h"
#include "hart/hart_frames.h"
#include "hart/hart_reply.h"
#include "hart/reply_check.h"
#include "hart/universal_commands.h"
#include "sim_test_support.h"

namespace kv::sim::test {

constexpr int kPreambleSetting = 6;

// Chooses `channel` (0-based) and learns its instrument's identity.
inline hart::HartIdentity SelectInstrument(Gateway& gateway, int channel) {
  EXPECT_EQ(Ask(gateway, gw::TransparentChannelFrame(channel)), "OK");
  const hart::IdentityReply id =
      hart::DecodeIdentityReply(Ask(gateway, hart::Command0Frame(kPreambleSetting, true)));
  EXPECT_TRUE(id.found && id.manufacturerId && id.deviceType && id.preambleCount && id.deviceId);
  if (!id.found || !id.manufacturerId || !id.deviceType || !id.preambleCount || !id.deviceId)
    return {};
  return {*id.manufacturerId, *id.deviceType, *id.preambleCount, *id.deviceId};
}

// The request to the long address: by the command table where its rule allows the data,
// otherwise (a command it lacks, data it refuses) by the bare long-frame builder.
inline std::string UniversalRequest(const hart::HartIdentity& identity, int command,
                                    std::string_view data = {}) {
  const hart::UniversalCommand* row = hart::FindUniversalCommand(command);
  if (row && hart::RequestDataFits(*row, data))
    return *hart::UniversalRequestFrame(kPreambleSetting, true, identity, *row, data);
  return hart::LongCommandFrame(kPreambleSetting, true, identity,
                                static_cast<std::uint8_t>(command), data);
}

inline hart::HartReplyCheck AskInstrument(Gateway& gateway, const hart::HartIdentity& identity,
                                          int command, std::string_view data = {},
                                          double seconds = kMoment) {
  const std::string reply =
      Ask(gateway, UniversalRequest(identity, command, data), Transport::Serial, seconds);
  const hart::HartReplyCheck check = hart::CheckHartReply(reply, command);
  EXPECT_TRUE(check.found && check.longFrame) << Hex(reply);
  EXPECT_EQ(check.checksum, hart::ChecksumVerdict::Right) << Hex(reply);
  EXPECT_EQ(check.command, command) << Hex(reply);
  return check;
}

// The decoded fields as "name=value", in reply order.
inline std::vector<std::string> FieldTexts(const hart::HartReplyCheck& check) {
  std::vector<std::string> texts;
  if (check.universal)
    for (const hart::UniversalField& f : check.universal->fields)
      texts.push_back(f.name + "=" + f.value);
  return texts;
}

// The typed values of a decoded reply, or a failed expectation.
template <typename Values>
Values ValuesOf(const hart::HartReplyCheck& check) {
  if (check.universal)
    if (const auto* values = std::get_if<Values>(&check.universal->values)) return *values;
  ADD_FAILURE() << "no decoded values of the expected command";
  return {};
}

}  // namespace kv::sim::test
