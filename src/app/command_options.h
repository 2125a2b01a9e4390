// How a command departs from the usual command cycle. The usual cycle, TForm1::RunCommand: empty
// Edit8 and Memo10, build the frame into TxFrame, show it as text in Edit8, send it on the link
// ComboBox2 selects, record its request with that request's time-out kind and start Timer3 at
// 3000 ms. A command that does otherwise says so here, field by field.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "link/request_kind.h"
#include "link/timeout_kind.h"

struct CommandOptions {
  enum class Displays {
    EmptiedFirst,      // both emptied before the frame is built; the frame shown before the send
    KeptUntilShown,    // neither emptied; Edit8 shows the frame before the send
    WrittenAfterSend,  // neither touched until the frame has gone out; then Edit8 shows it and
                       // Memo10 is emptied
  };
  enum class Shown { AsText, AsHex, Not };
  enum class Route { SelectedLink, SerialPort, TcpBuffer };

  // Recorded once the frame has gone out, with its time-out kind, and Timer3 started. With
  // neither this nor timeoutKindOnly, nothing is recorded (the factory command).
  std::optional<kv::RequestKind> request{};
  // Recorded instead of a request: only this time-out kind; PendingRequest and Timer3 stay.
  std::optional<kv::Timeout> timeoutKindOnly{};
  Displays displays = Displays::EmptiedFirst;
  Shown shown = Shown::AsText;
  Route route = Route::SelectedLink;
  bool setsTimeoutInterval = true;  // false: Timer3 keeps the interval it has
  bool intoTxFrame = true;          // false: built as text, TxFrame keeps the last byte frame
};

// Builds the frame from the controls. It may throw a conversion error, which ends the cycle
// with nothing sent; or refuse, having told the operator why, by returning no frame.
using FrameBuilder = std::function<std::optional<std::string>()>;
