#include "window_rig.h"

#include <QCoreApplication>

namespace kv::bench {

WindowRig::WindowRig(Millis holdMs) {
  SerialLink* serial = &loggedSerial_;
  TcpClient* tcp = &loggedTcp_;
  if (holdMs > 0) {
    heldSerial_ = std::make_unique<HoldingSerialLink>(loggedSerial_, holdMs);
    heldTcp_ = std::make_unique<HoldingTcpClient>(loggedTcp_, holdMs);
    serial = heldSerial_.get();
    tcp = heldTcp_.get();
  }
  form_ = std::make_unique<TForm1>(FormDeps{clock_, *serial, *tcp, messages_, launcher_,
                                            QCoreApplication::applicationDirPath(), '.', &traffic_});
  form_->Edit2->setText("127.0.0.1");  // never the window's default address
  const auto pending = [this] { return form_->Request.PendingRequest; };
  loggedSerial_.setPendingSource(pending);
  loggedTcp_.setPendingSource(pending);
}

WindowRig::~WindowRig() {
  loggedSerial_.setPendingSource(nullptr);
  loggedTcp_.setPendingSource(nullptr);
  form_.reset();
}

}  // namespace kv::bench
