#include "support/form_fixture.h"

#include <QApplication>

namespace kv::test {

void EnsureQtApplication() {
  if (QApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#if defined(_WIN32)
  // Offscreen on Windows reads a folder of font files: the system's, where Arial lies.
  if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
    qputenv("QT_QPA_FONTDIR", qEnvironmentVariable("WINDIR").toLocal8Bit() + "\\Fonts");
#endif
  static int argc = 1;
  static char name[] = "kv730r-tests";
  static char* argv[] = {name, nullptr};
  // Lives until the test program ends, like the program's own application object.
  new QApplication(argc, argv);
}

FormTest::FormTest() {
  EnsureQtApplication();
  form = std::make_unique<TForm1>(
      FormDeps{clock, serial, tcp, messages, launcher, QString(kProgramDir), '.'});
}

FormTest::~FormTest() { form.reset(); }

void FormTest::openSerial() {
  form->Button1Click();
  ASSERT_TRUE(form->SerialOpen);
}

void FormTest::connectTcp() {
  form->Edit2->setText("127.0.0.1");
  form->Button8Click();
  tcp.acceptConnection();
  ASSERT_TRUE(tcp.connected());
}

void FormTest::selectLink(int position) {
  form->ComboBox2->SetItemIndex(position);
  form->ComboBox2Change();
}

}  // namespace kv::test
