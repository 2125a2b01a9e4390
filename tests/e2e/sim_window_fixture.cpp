/*
 * Builds the real window for each test on the real clock and the real serial and TCP links, with
 * recording sinks for message boxes and launches, and tears it down before the links and the
 * simulator. A test starts the simulator, opens a link, then drives buttons and lists through
 * press() and pickAndWait(). Both wait until settled() finds both timers stopped and the gate not
 * held. Every wait goes through waitFor(), bounded by kReplyWaitMs, and on failure it prints
 * shown(): the request field, the memo and every recorded message.
 */
#include "e2e/sim_window_fixture.h"

#include "support/form_fixture.h"
#include "support/wait_until.h"

namespace kv::test {

std::ostream& operator<<(std::ostream& os, Link link) {
  return os << (link == Link::Serial ? "Serial" : "Tcp");
}

// Setting the index first means the handlers connected to activated() read the new selection when
// the signal is emitted by hand, as an operator's pick would emit it.
void Pick(VclComboBox* box, int index) {
  box->setCurrentIndex(index);
  emit box->activated(index);
}

SimWindowTest::SimWindowTest() {
  EnsureQtApplication();
  form = std::make_unique<TForm1>(
      FormDeps{clock, serial, tcp, messages, launcher, QString("/opt/kv730r"), '.'});
  form->Edit2->setText("127.0.0.1");  // never the window's default address
}

SimWindowTest::~SimWindowTest() {
  // The window and its links go first, so the simulator's end is no lost link for anyone.
  form.reset();
  serial.close();
  tcp.setActive(false);
  sim.stop();
}

void SimWindowTest::startSimulator(const QStringList& extraOptions) {
  // The symlink path is set even when kPseudoTerminals is false, so openLink(Link::Serial) always
  // has a path to type. The --pty-link option goes to the simulator only when kPseudoTerminals
  // holds.
  ASSERT_TRUE(simDir.isValid()) << "no temporary directory for the pseudo-terminal's symlink";
  ptyLink = simDir.filePath(QStringLiteral("tty"));
  const QStringList pty =
      kPseudoTerminals ? QStringList{QStringLiteral("--pty-link"), ptyLink} : QStringList{};
  ASSERT_TRUE(sim.start(pty + extraOptions)) << sim.error();
}

void SimWindowTest::openLink(Link link) {
  if (link == Link::Serial) {
    // Serial: the symlink is typed as the port and the open button clicked. SerialOpen must
    // already be true after the click, with no wait.
    form->SPREALCOM->SetText(ptyLink);
    form->Button1->click();
    ASSERT_TRUE(form->SerialOpen) << shown();
    return;
  }
  // TCP: the network entry is picked first because that is what enables Button8. Then the address
  // and the simulator's port are typed, and the test waits until Label146 reads "connected".
  Pick(form->ComboBox2, 1);  // "IP Ethernet"
  ASSERT_TRUE(form->Button8->isEnabled());
  form->Edit2->setText("127.0.0.1");
  form->Edit34->setText(QString::number(sim.port()));
  form->Button8->click();
  ASSERT_NO_FATAL_FAILURE(
      waitFor([&] { return form->Label146->text() == "connected"; }, "the TCP connection"));
}

bool SimWindowTest::settled() const {
  return !form->Timer3.enabled() && !form->Timer2.enabled() && !form->Gate.held();
}

void SimWindowTest::waitFor(const std::function<bool()>& done, const char* what) {
  ASSERT_TRUE(WaitUntil(done, kReplyWaitMs)) << "waiting for " << what << "; " << shown();
}

void SimWindowTest::press(QPushButton* button) {
  ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
  button->click();
  // The wait is labelled with the button's object name, so a time-out names the button that was
  // pressed.
  ASSERT_NO_FATAL_FAILURE(waitFor([&] { return settled(); }, qPrintable(button->objectName())));
}

void SimWindowTest::pickAndWait(VclComboBox* box, int index) {
  Pick(box, index);
  ASSERT_NO_FATAL_FAILURE(waitFor([&] { return settled(); }, qPrintable(box->objectName())));
}

void SimWindowTest::emptySystemFields() {
  for (VclComboBox* box : {form->ComboBox7, form->ComboBox8, form->ComboBox9})
    box->SetItemIndex(-1);
  form->Edit14->clear();  // empties Edit18 as well
  form->Edit6->clear();
}

std::string SimWindowTest::shown() const {
  std::string text =
      "Edit8 '" + form->Edit8->text().toStdString() + "', Memo10 '" + memo() + "', messages:";
  for (const RecordingMessageSink::Entry& entry : messages.entries)
    text += " [" + entry.text.toStdString() + "]";
  return text;
}

}  // namespace kv::test
