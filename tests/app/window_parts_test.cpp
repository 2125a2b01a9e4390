// The window's own widgets (the combo box, the filtered edit, the double-click label), its
// message boxes and the launcher of the companion program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/launcher.h"
#include "app/message_sink.h"
#include "app/widgets/click_label.h"
#include "app/widgets/filtered_edit.h"
#include "app/widgets/vcl_combo_box.h"
#include "support/form_fixture.h"

namespace kv::test {
namespace {

const QStringList kPorts = {"COM1", "COM2", "COM3", "COM4"};

class PartsTest : public ::testing::Test {
 protected:
  PartsTest() { EnsureQtApplication(); }

  // A combo with the port list, counting its change events.
  std::unique_ptr<VclComboBox> combo(bool editable = true) {
    auto box = std::make_unique<VclComboBox>(nullptr, editable);
    box->addItems(kPorts);
    box->OnChange = [this] { ++changes; };
    return box;
  }
  int changes = 0;
};

// ---- VclComboBox --------------------------------------------------------------------------------

TEST_F(PartsTest, SelectionSetByTheProgramRunsNoChangeHandler) {
  struct Case {
    int start;     // selection before; -1 with the text "typed"
    int index;     // SetItemIndex argument
    int expected;  // selection after
    QString text;  // text after
  };
  const Case cases[] = {
      {-1, 2, 2, "COM3"},
      {1, 3, 3, "COM4"},
      {1, 0, 0, "COM1"},
      {2, -1, -1, ""},
      {2, 4, -1, ""},
      {2, -7, -1, ""},
      // A box without a selection keeps what it shows.
      {-1, -1, -1, "typed"},
      {-1, 99, -1, "typed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " -> " << c.index);
    auto box = combo();
    if (c.start >= 0) {
      box->SetItemIndex(c.start);
    } else {
      box->SetItemIndex(-1);
      box->setEditText("typed");
    }
    changes = 0;
    box->SetItemIndex(c.index);
    EXPECT_EQ(box->ItemIndex(), c.expected);
    EXPECT_EQ(box->Text(), c.text);
    EXPECT_EQ(changes, 0);
  }
}

TEST_F(PartsTest, TextSetByTheProgramSelectsNothingAndRunsTheChangeHandler) {
  for (const QString& text : {QString("9600"), QString("COM2"), QString()}) {
    SCOPED_TRACE(text.toStdString());
    auto box = combo();
    box->SetItemIndex(3);
    changes = 0;
    int indexSeen = 99;
    QString textSeen;
    box->OnChange = [&] {
      ++changes;
      indexSeen = box->ItemIndex();
      textSeen = box->Text();
    };
    box->SetText(text);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(indexSeen, -1);  // the handler already sees the new state
    EXPECT_EQ(textSeen, text);
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(box->Text(), text);
  }
}

TEST_F(PartsTest, ListWithoutTypingShowsOnlyItsItems) {
  auto box = combo(/*editable=*/false);
  box->SetItemIndex(0);
  box->SetText("COM3");
  EXPECT_EQ(box->ItemIndex(), 2);
  EXPECT_EQ(changes, 1);
  box->SetText("COM9");
  EXPECT_EQ(box->ItemIndex(), -1);
  EXPECT_EQ(changes, 2);
}

TEST_F(PartsTest, OperatorPickingAnItemRunsTheChangeHandlerOnce) {
  for (bool editable : {true, false}) {
    SCOPED_TRACE(editable);
    auto box = combo(editable);
    box->SetItemIndex(1);
    changes = 0;
    int indexSeen = -2;
    box->OnChange = [&] {
      ++changes;
      indexSeen = box->ItemIndex();
    };
    QTest::keyClick(box.get(), Qt::Key_Down);
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(indexSeen, 2);
    EXPECT_EQ(box->Text(), "COM3");
    EXPECT_EQ(changes, 1);
  }
}

TEST_F(PartsTest, TypingKeepsTheTypedTextWithNoItemSelected) {
  auto box = combo();
  box->show();
  box->SetItemIndex(3);
  changes = 0;
  QLineEdit* edit = box->lineEdit();
  edit->setFocus();
  edit->setCursorPosition(3);  // between "COM" and "4"
  QTest::keyClicks(edit, "1");
  EXPECT_EQ(box->Text(), "COM14");
  EXPECT_EQ(edit->cursorPosition(), 4);
  EXPECT_EQ(box->ItemIndex(), -1);
  EXPECT_EQ(changes, 1);

  // An item's text typed in full, then Enter and leaving the box: still nothing selected,
  // and no completion was added to the typed text.
  edit->clear();
  changes = 0;
  QTest::keyClicks(edit, "CO");
  EXPECT_EQ(box->Text(), "CO");
  QTest::keyClicks(edit, "M2");
  QTest::keyClick(edit, Qt::Key_Return);
  emit edit->editingFinished();
  EXPECT_EQ(box->Text(), "COM2");
  EXPECT_EQ(box->ItemIndex(), -1);
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(box->count(), kPorts.size());  // nothing typed is added to the list
}

// ---- FilteredEdit -------------------------------------------------------------------------------

TEST_F(PartsTest, FilteredEditPassesTypedCharactersThroughItsFilter) {
  FilteredEdit edit;
  QString seen;
  // Digits pass, "x" is dropped, "a" becomes "b".
  edit.OnKeyPress = [&](QChar& key) {
    seen += key;
    if (key == 'x') key = QChar();
    if (key == 'a') key = 'b';
  };
  edit.show();
  QTest::keyClicks(&edit, "1x2a3");
  EXPECT_EQ(edit.text(), "12b3");
  EXPECT_EQ(seen, "1x2a3");

  // Keys without a character are not filtered; Backspace reaches the filter as character 8.
  seen.clear();
  QTest::keyClick(&edit, Qt::Key_Left);
  QTest::keyClick(&edit, Qt::Key_Left);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(seen, QString(QChar(8)));
  EXPECT_EQ(edit.text(), "1b3");
  QTest::keyClick(&edit, Qt::Key_Delete);
  EXPECT_EQ(edit.text(), "13");
  EXPECT_EQ(seen, QString(QChar(8)));
}

TEST_F(PartsTest, FilterThatDiscardsEverythingLeavesTheTextAlone) {
  FilteredEdit edit("1.000");
  edit.OnKeyPress = [](QChar& key) { key = QChar(); };
  edit.show();
  QTest::keyClicks(&edit, "25");
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), "1.000");
}

// ---- ClickLabel ---------------------------------------------------------------------------------

TEST_F(PartsTest, DoubleClickOnTheLabelRunsItsHandler) {
  ClickLabel label;
  label.resize(17, 33);
  label.show();
  int clicks = 0;
  label.OnDblClick = [&] { ++clicks; };
  QTest::mouseClick(&label, Qt::LeftButton);
  EXPECT_EQ(clicks, 0);
  QTest::mouseDClick(&label, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

// ---- Message boxes ------------------------------------------------------------------------------

// Shows a box through the sink, reads it while it is up and closes it with its OK button.
struct SeenBox {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool modal = false, hasOk = false, seen = false;
};
SeenBox ShowAndRead(const std::function<void()>& show) {
  SeenBox seen;
  // Polls from inside the box's own event loop; stops with the function.
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || seen.seen) return;
    seen = {box->windowTitle(),
            box->text(),
            box->icon(),
            box->isModal(),
            box->button(QMessageBox::Ok) != nullptr,
            true};
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
      ok->click();
    } else {
      box->close();
    }
  });
  poll.start();
  show();
  poll.stop();
  return seen;
}

TEST_F(PartsTest, MessageBoxesAreModalTitledWithTheProgramAndCloseWithOk) {
  QWidget owner;
  QtMessageSink sink(&owner);
  struct Case {
    bool error;
    QString text;
    QMessageBox::Icon icon;
  };
  for (const Case& c : {Case{false, "parameter query timeout!", QMessageBox::NoIcon},
                        Case{true, "Error opening serial port.", QMessageBox::Critical}}) {
    SCOPED_TRACE(c.text.toStdString());
    const SeenBox box = ShowAndRead([&] {
      if (c.error)
        sink.showError(c.text);
      else
        sink.showMessage(c.text);
    });
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.title, "KV730-R");
    EXPECT_EQ(box.text, c.text);
    EXPECT_EQ(box.icon, c.icon);
    EXPECT_TRUE(box.modal);
    EXPECT_TRUE(box.hasOk);
  }
}

// ---- Launcher -----------------------------------------------------------------------------------

// The stand-in companion program leaves "started" beside itself: a script on Linux, a small
// program of the tests' own on Windows, where the shell opens only programs as programs.
TEST_F(PartsTest, LauncherStartsAnExistingProgram) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString program = dir.filePath("VXLINK.EXE");
  const QString marker = dir.filePath("started");
#if defined(_WIN32)
  ASSERT_TRUE(QFile::copy(QStringLiteral(KV_STARTED_MARKER_PROGRAM), program));
#else
  {
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QString("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
#endif
  DesktopLauncher launcher;
  launcher.open(dir.filePath("MISSING.EXE"));  // ignored, like the shell's failure
  launcher.open(program);
  const QDeadlineTimer deadline(10000);
  while (!QFile::exists(marker) && !deadline.hasExpired()) QTest::qWait(20);
  EXPECT_TRUE(QFile::exists(marker));
}

}  // namespace
}  // namespace kv::test
