#include "codec_inputs.h"

#include "codec/hex_display.h"
#include "gateway/channel_frames.h"
#include "gateway/system_frames.h"
#include "hart/hart_frames.h"
#include "hart/hart_identity.h"
#include "hart/hart_reply.h"
#include "sim/gateway.h"

namespace kv::bench {
namespace {

std::string Ask(sim::Gateway& gateway, const std::string& request) {
  const sim::Reply reply = gateway.Handle(request, sim::Transport::Serial, 1.0);
  return reply ? *reply : std::string();
}

// `reply` at the end of kReplySize bytes, the rest `filler`.
std::string Padded(const std::string& reply, char filler) {
  if (reply.empty() || reply.size() >= kReplySize) return reply;
  return std::string(kReplySize - reply.size(), filler) + reply;
}

}  // namespace

CodecInputs MakeCodecInputs() {
  CodecInputs in;
  sim::Gateway gateway;
  // Text replies: blanks ahead of the records, as a line with noise would bring them.
  in.systemReply = Padded(Ask(gateway, gw::SystemQueryFrame()), ' ');

  gw::BasicSettings custom;  // the custom meter: the decoder goes on to its records
  custom.channel = 0;
  custom.enable = 1;
  custom.readMode = 1;
  custom.instrumentType = 0;
  custom.preamble = 1;
  custom.bufferClearTime = 10;
  Ask(gateway, gw::BasicSettingsFrame(custom));
  in.channelReply = Padded(Ask(gateway, gw::ChannelQueryFrame(0)), ' ');

  // HART replies: preamble bytes (0xFF) ahead of the frame.
  const std::string identity = Ask(gateway, hart::Command0Frame(5, true));
  in.identityReply = Padded(identity, '\xFF');
  const hart::IdentityReply decoded = hart::DecodeIdentityReply(identity);
  hart::HartIdentity id;
  id.manufacturerId = decoded.manufacturerId.value_or(0);
  id.deviceType = decoded.deviceType.value_or(0);
  id.preambleCount = decoded.preambleCount.value_or(0);
  if (decoded.deviceId) id.deviceId = *decoded.deviceId;
  in.variablesReply = Padded(Ask(gateway, hart::Command3Frame(5, true, id)), '\xFF');

  in.bytes.resize(kReplySize);
  for (std::size_t i = 0; i < kReplySize; ++i) in.bytes[i] = static_cast<char>(i * 7 % 256);
  in.hexText = BytesToHexText(in.bytes);
  return in;
}

}  // namespace kv::bench
