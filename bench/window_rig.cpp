/*
 * Assembles the window with the rig's own links and recorded messages. With a hold above zero, the
 * serial and TCP links are each wrapped by a holding link around the logged one, so every reply
 * keeps the window's thread busy for holdMs.
 */
#include "window_rig.h"

#include <QCoreApplication>

#include "holding_links.h"

namespace kv::bench {
namespace {

WindowAssembly::Parts RigParts(Clock& clock, SerialLink& serial, TcpClient& tcp,
                               MessageSink& messages, Launcher& launcher, Millis holdMs) {
  WindowAssembly::Parts parts{
      clock, serial, tcp, messages, launcher, QCoreApplication::applicationDirPath(), '.'};
  if (holdMs > 0) {
    parts.decorateSerial = [holdMs](SerialLink& logged) {
      return std::make_unique<HoldingSerialLink>(logged, holdMs);
    };
    parts.decorateTcp = [holdMs](TcpClient& logged) {
      return std::make_unique<HoldingTcpClient>(logged, holdMs);
    };
  }
  return parts;
}

}  // namespace

WindowRig::WindowRig(Millis holdMs)
    : window_(RigParts(clock_, serial_, tcp_, messages_, launcher_, holdMs)) {
  form().Edit2->setText("127.0.0.1");  // never the window's default address
}

}  // namespace kv::bench
