// The HART reply check of the commissioning page on any received bytes. The first byte picks
// the command that was sent (bit 0: 3, else 0); the rest is the reply. The same reply cut after
// the bytes that were both announced and received must give the same fields.
#include <cstddef>
#include <cstdint>

#include "checks/exact_copy.h"
#include "checks/fuzz_inputs.h"
#include "checks/hart_check_invariants.h"
#include "hart/reply_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kv::fuzz;
  const std::string_view input = AsText(data, size);
  const int command = size > 0 && (data[0] & 0x01) ? 3 : 0;
  const ExactCopy rx(input.substr(size > 0 ? 1 : 0));
  const ExactCopy cut(rx.view().substr(0, HartFieldBytes(rx.view())));

  const kv::hart::HartReplyCheck whole = kv::hart::CheckHartReply(rx.view(), command, '.');
  AbortOn(CheckHartReplyVerdicts(rx.view(), command, whole), "CheckHartReply", input);
  AbortOn(CheckHartFieldsBounded(whole, kv::hart::CheckHartReply(cut.view(), command, '.'),
                                 kv::hart::CheckHartReply(rx.view(), command, ',')),
          "CheckHartReply", input);
  return 0;
}
