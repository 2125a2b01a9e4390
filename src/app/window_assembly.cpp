/*
 * Builds the traffic log, wraps the given links in logging links, optionally decorates those, and
 * builds the window on the outermost links; the logging links then ask the window for its pending
 * request.
 */
#include "app/window_assembly.h"

#include <utility>

#include "app/frame_words.h"

WindowAssembly::WindowAssembly(Parts parts)
    : traffic_(parts.clock, std::move(parts.wallClock)),
      loggedSerial_(parts.serial, traffic_, DescribeFrame),
      loggedTcp_(parts.tcp, traffic_, DescribeFrame) {
  if (parts.decorateSerial) decoratedSerial_ = parts.decorateSerial(loggedSerial_);
  if (parts.decorateTcp) decoratedTcp_ = parts.decorateTcp(loggedTcp_);
  // Without a decorator the window talks to the logging link directly.
  kv::SerialLink& serial = decoratedSerial_ ? *decoratedSerial_ : loggedSerial_;
  kv::TcpClient& tcp = decoratedTcp_ ? *decoratedTcp_ : loggedTcp_;
  form_ = std::make_unique<TForm1>(
      FormDeps{parts.clock, serial, tcp, parts.messages, parts.launcher, parts.programDir,
               parts.decimalSeparator, &traffic_, std::move(parts.discoverPorts)});
  // The lambda keeps a raw pointer to the window, so it must not be called once the window is
  // gone.
  const auto pending = [form = form_.get()] { return form->Request.PendingRequest; };
  loggedSerial_.setPendingSource(pending);
  loggedTcp_.setPendingSource(pending);
}

WindowAssembly::~WindowAssembly() {
  // Cleared before the window is reset, so no logging link calls the lambda on a destroyed window.
  loggedSerial_.setPendingSource(nullptr);
  loggedTcp_.setPendingSource(nullptr);
  // The window lets go of its links before the decorators under it go.
  form_.reset();
}
