// kv730r-sim: a simulated gateway to learn the commissioning tool with and to test it against.
#include <QCoreApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kv_version.h"
#include "sim/responder.h"
#include "sim/sim_options.h"
#include "sim/tcp_endpoint.h"

// Windows has no pseudo-terminals, and Ctrl+C ends a console program there without a link to
// remove: the simulator is TCP only.
#if defined(_WIN32)
constexpr bool kPseudoTerminal = false;
#else
#include "sim/pty_endpoint.h"
#include "sim/quit_on_signal.h"
constexpr bool kPseudoTerminal = true;
#endif

int main(int argc, char** argv) {
  using namespace kv::sim;
  // Line by line, so that a script or test reading the start-up lines through a pipe sees them at
  // once. Windows' C library takes line buffering as full buffering: there, no buffer at all.
  std::setvbuf(stdout, nullptr, kPseudoTerminal ? _IOLBF : _IONBF, 0);
  const ParsedOptions parsed =
      ParseOptions(std::vector<std::string>(argv + 1, argv + argc), kPseudoTerminal);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "kv730r-sim: %s\n", parsed.error.c_str());
    return 2;
  }
  const Options& options = parsed.options;
  if (options.help) {
    std::fputs(HelpText(kPseudoTerminal).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("kv730r-sim %s\n", kv::kVersion);
    return 0;
  }

  QCoreApplication app(argc, argv);
#if !defined(_WIN32)
  QuitOnSignal quitOnSignal;
#endif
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
#if !defined(_WIN32)
  std::unique_ptr<PtyEndpoint> pty;
  if (options.pty) {
    pty = std::make_unique<PtyEndpoint>(responder);
    if (!pty->open(options.ptyLink, error)) {
      std::fprintf(stderr, "kv730r-sim: %s\n", error.c_str());
      return 1;
    }
  }
#endif

  if (tcp) std::printf("kv730r-sim: TCP on 127.0.0.1:%d\n", tcp->port());
#if !defined(_WIN32)
  if (pty) {
    std::printf("kv730r-sim: serial port %s", pty->devicePath().c_str());
    if (!options.ptyLink.empty()) std::printf(" (also %s)", options.ptyLink.c_str());
    std::printf("\n");
  }
#endif
  std::printf("kv730r-sim: ready; Ctrl+C stops it\n");
  return app.exec();
}
