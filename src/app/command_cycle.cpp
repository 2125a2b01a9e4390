// The command cycle every gateway, HART and MODBUS command runs through.
#include "app/form.h"
#include "app/request_log.h"
#include "codec/hex_display.h"

void TForm1::RunCommand(const FrameBuilder& build, const CommandOptions& options) {
  using Displays = CommandOptions::Displays;
  using Shown = CommandOptions::Shown;
  using Route = CommandOptions::Route;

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
