// The command cycle every gateway, HART and MODBUS command runs through.
//
// A request's life, from the send to the decode:
//  1. RunCommand (here) empties the displays, builds and shows the frame, sends it with
//     SendFrame, and RecordRequest (both in form_helpers.cpp) sets PendingRequest and
//     TimeoutKind and starts Timer3, the reply time-out.
//  2. The link delivers the reply: a serial chunk once no byte has come for 100 ms
//     (clock/read_gap_chunker.cpp), or a TCP read event. connectHandlers (form.cpp) posts it
//     through the event gate Gate.
//  3. The intake, Comm1ReceiveData or ClientSocket1Read (handlers_link.cpp), holds the gate
//     300 ms (serial) or 500 ms (TCP) so that more of the reply can arrive (link/event_gate.cpp);
//     then it stores the chunk (link/request_state.cpp) and takeIn shows it, stops Timer3 and,
//     where the pending kind's row says so (link/request_kind.cpp), starts Timer2.
//  4. Timer2's single tick, 300 ms later, hands the reply to the pending kind's decoder
//     (Timer2Timer, handlers_link.cpp). Without a reply, Timer3's tick shows the time-out message
//     of TimeoutKind instead (Timer3Timer, handlers_link.cpp; link/timeout_kind.cpp).
#include "app/form.h"
#include "app/request_log.h"
#include "codec/hex_display.h"

void TForm1::RunCommand(const FrameBuilder& build, const CommandOptions& options) {
  using Displays = CommandOptions::Displays;
  using Shown = CommandOptions::Shown;
  using Route = CommandOptions::Route;

  // The link is the operator's again before anything happens; while the gateway's mode is
  // being put back, the command waits for it.
  if (!TakeLinkFor([this, build, options] { RunCommand(build, options); })) return;
  if (options.displays == Displays::EmptiedFirst) ClearDisplays();
  std::optional<std::string> built = build();
  if (!built) return;  // refused: the builder has told the operator why
  if (options.intoTxFrame) TxFrame = *built;
  const std::string& frame = *built;

  const auto show = [&] {
    switch (options.shown) {
      case Shown::AsText: Edit8->setText(Text(frame)); break;
      case Shown::AsHex: Edit8->setText(Text(kv::BytesToHexText(frame))); break;
      case Shown::Not: break;
    }
  };
  if (options.displays != Displays::WrittenAfterSend) show();
  switch (options.route) {
    case Route::SelectedLink: SendFrame(frame); break;
    case Route::SerialPort: Comm1.write(frame); break;
    case Route::TcpBuffer: ClientSocket1.sendBuf(frame); break;
  }
  if (options.displays == Displays::WrittenAfterSend) {
    show();
    Memo10->clear();
  }

  if (options.request) {
    RecordRequest(*options.request, kv::TimeoutOf(*options.request), options.setsTimeoutInterval);
  } else if (options.timeoutKindOnly) {
    qCDebug(lcRequest) << "time-out kind" << kv::CodeOf(*options.timeoutKindOnly)
                       << "sent; pending request stays" << kv::CodeOf(Request.PendingRequest);
    Request.TimeoutKind = *options.timeoutKindOnly;
  }
}
