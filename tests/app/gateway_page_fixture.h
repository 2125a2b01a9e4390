// The "Gateway" page in the window on fake links and the manual clock, against the simulator's
// gateway in process: every frame the window writes is answered with what the gateway (or a
// test's own reply) says, as the clock moves on in small steps. Files, the confirmation and the
// clock of the report are the test's own.
#pragma once
#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/gateway/gateway_page.h"
#include "sim/gateway.h"
#include "support/form_fixture.h"

namespace kv::test {

class GatewayPageTest : public FormTest {
 protected:
  GatewayPageTest();

  // Opens the serial port, or connects the TCP client with "IP Ethernet" selected.
  void openLink(bool serial);
  // Answers the frames the window writes until `done` holds; false when two minutes of virtual
  // time pass first.
  bool serveUntil(const std::function<bool()>& done);
  // Serves until the page's job (a read, or an apply and its verification) has ended.
  ::testing::AssertionResult serveJob();
  // Serves until the window has written `count` frames more than it has now.
  bool serveFrames(std::size_t count);
  // The simulator's answer to a frame.
  std::optional<std::string> simReply(const std::string& frame);

  // A configuration file in the test's directory.
  QString writeFile(const kv::config::ConfigFile& file, const QString& name = "gateway.json");
  QString writeText(const QByteArray& text, const QString& name);
  // Opens `path` with the page's Open...
  void open(const QString& path);
  // The gateway read with the page's Read gateway, to the end.
  void read();

  QString outcome() const { return page->GatewayOutcome->text(); }
  QStringList listed() const;
  QString channelCell(int channel, std::string_view key) const;
  QString systemCell(std::string_view key) const;
  // The paths of every highlighted cell of both tables.
  std::vector<std::string> highlightedPaths() const;
  // The frames the window wrote, as the gateway received them, from the `from`-th on.
  std::vector<std::string> framesFrom(std::size_t from) const;

  GatewayPage* page = nullptr;
  sim::Gateway gateway;
  // What the gateway answers; the simulator unless a test says otherwise. Nothing: silence.
  std::function<std::optional<std::string>(const std::string& frame)> reply;
  QTemporaryDir dir;
  QString openPath, savePath, reportPath;
  std::vector<ApplyQuestion> questions;
  ApplyAnswer answer = kv::gw::Rs485::Leave;
  const QDateTime at{QDate(2026, 12, 12), QTime(10, 20, 30)};

 private:
  std::vector<std::string>& sent();
  std::size_t answered_ = 0;
};

}  // namespace kv::test
