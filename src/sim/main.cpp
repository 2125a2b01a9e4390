// kv730r-sim: a simulated gateway to learn the commissioning tool with and to test it against.
#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kv_version.h"
#include "sim/pty_endpoint.h"
#include "sim/quit_on_signal.h"
#include "sim/responder.h"
#include "sim/sim_options.h"
#include "sim/tcp_endpoint.h"

int main(int argc, char** argv) {
  using namespace kv::sim;
  // Line by line, so that a script or test reading the start-up lines through a pipe sees them at
  // once.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const ParsedOptions parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "kv730r-sim: %s\n", parsed.error.c_str());
    return 2;
  }
  const Options& options = parsed.options;
  if (options.help) {
    std::fputs(HelpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("kv730r-sim %s\n", kv::kVersion);
    return 0;
  }

  QCoreApplication app(argc, argv);
  QuitOnSignal quitOnSignal;
  Responder responder(options);
  std::string error;

  std::unique_ptr<TcpEndpoint> tcp;
  if (options.tcp) {
    tcp = std::make_unique<TcpEndpoint>(responder);
    if (!tcp->listen(options.port, error)) {
      std::fprintf(stderr, "kv730r-sim: %s\n", error.c_str());
      return 1;
    }
  }
  std::unique_ptr<PtyEndpoint> pty;
  if (options.pty) {
    pty = std::make_unique<PtyEndpoint>(responder);
    if (!pty->open(options.ptyLink, error)) {
      std::fprintf(stderr, "kv730r-sim: %s\n", error.c_str());
      return 1;
    }
  }

  if (tcp) std::printf("kv730r-sim: TCP on 127.0.0.1:%d\n", tcp->port());
  if (pty) {
    std::printf("kv730r-sim: serial port %s", pty->devicePath().c_str());
    if (!options.ptyLink.empty()) std::printf(" (also %s)", options.ptyLink.c_str());
    std::printf("\n");
  }
  std::printf("kv730r-sim: ready; Ctrl+C stops it\n");
  return app.exec();
}
