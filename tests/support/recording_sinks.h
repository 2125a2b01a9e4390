// Message boxes and the launcher, recorded instead of shown or started.
#pragma once
#include <QString>
#include <QStringList>
#include <vector>

#include "app/launcher.h"
#include "app/message_sink.h"

namespace kv::test {

// Stores each message box as an entry instead of showing it. Messages and errors share one list,
// so a test can check their order across kinds; messages() and errors() filter that list.
class RecordingMessageSink : public MessageSink {
 public:
  enum class Kind { Message, Error };
  struct Entry {
    Kind kind;
    QString text;
  };

  void showMessage(const QString& text) override { entries.push_back({Kind::Message, text}); }
  void showError(const QString& text) override { entries.push_back({Kind::Error, text}); }

  QStringList messages() const { return of(Kind::Message); }
  QStringList errors() const { return of(Kind::Error); }
  void clear() { entries.clear(); }

  std::vector<Entry> entries;  // in the order shown

 private:
  QStringList of(Kind kind) const;
};

// Records each path the window asks to open; nothing is started.
class RecordingLauncher : public Launcher {
 public:
  void open(const QString& path) override { opened.push_back(path); }
  QStringList opened;
};

}  // namespace kv::test
