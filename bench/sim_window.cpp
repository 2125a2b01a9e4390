/*
 * Builds the window against a started simulator. The constructor starts the simulator, shows the
 * form, waits up to 5 s for it to be exposed, then opens the serial or TCP link through the form's
 * own controls. Any failure leaves a reason in error_, which ready() reads. A failed simulator
 * start returns before the window is shown.
 */
#include "sim_window.h"

#include <QWindow>

#include "event_wait.h"

namespace kv::bench {

SimWindow::SimWindow(const std::string& simProgram, Link link, const QStringList& simOptions,
                     int width, int height)
    : link_(link), sim_(QString::fromStdString(simProgram)) {
  if (!sim_.start(simOptions)) {
    error_ = sim_.error();
    return;
  }
  TForm1& form = rig_.form();
  if (width > 0 && height > 0) form.resize(width, height);
  form.show();
  RunUntil([&] { return form.windowHandle() && form.windowHandle()->isExposed(); }, 5000);
  openLink(form);
}

bool SimWindow::openLink(TForm1& form) {
  if (link_ == Link::Serial) {
    form.ComboBox2->SetItemIndex(TForm1::kSerialLinkItem);
    form.ComboBox2Change();
    form.SPREALCOM->SetText(QString::fromStdString(sim_.device()));
    form.Button1->click();
    // SerialOpen is read right after the click with no wait, unlike the TCP path, which waits up
    // to 5 s for the status label.
    if (!form.SerialOpen) error_ = "cannot open " + sim_.device();
    return form.SerialOpen;
  }
  form.ComboBox2->SetItemIndex(TForm1::kTcpLinkItem);
  form.ComboBox2Change();
  form.Edit2->setText("127.0.0.1");  // never the window's default address
  form.Edit34->setText(QString::number(sim_.port()));
  form.Button8->click();
  if (!RunUntil([&] { return form.Label146->text() == "connected"; }, 5000))
    error_ = "cannot connect to the simulator";
  return error_.empty();
}

const char* LinkName(SimWindow::Link link) {
  return link == SimWindow::Link::Serial ? "serial" : "tcp";
}

}  // namespace kv::bench
