// kv730r-cli: the whole gateway from a command line, for technicians and their scripts.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "cli/cli_options.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "kv_version.h"

namespace kv::cli {

// Hart goes to the write path only when a write was given; the return after the switch is reached
// only for a value that no case names, and gives kUsage.
int RunCommand(const CliOptions& options, const Console& console) {
  switch (options.command) {
    case Command::Read: return RunRead(options, console);
    case Command::Diff: return RunDiff(options, console);
    case Command::Apply: return RunApply(options, console);
    case Command::Modbus: return RunModbus(options, console);
    case Command::Hart:
      return options.hartWrite ? RunHartWrite(options, console) : RunHart(options, console);
    case Command::Poll: return RunPoll(options, console);
    case Command::Check: return RunCheck(options, console);
    case Command::CurrentTest: return RunCurrentTest(options, console);
    case Command::Find: return RunFind(options, console);
  }
  return kUsage;
}

}  // namespace kv::cli

// Help, version and parse errors are answered before the event loop starts.
int main(int argc, char** argv) {
  using namespace kv::cli;
#if defined(_WIN32)
  // The bytes as written, as on Linux: text mode would turn the CSV's CRLF into CR CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kv730r-cli"));
  const ParsedCommandLine parsed = ParseCommandLine(QCoreApplication::arguments());
  if (parsed.help) {
    std::fputs(HelpText().c_str(), stdout);
    return kSuccess;
  }
  if (parsed.version) {
    std::printf("kv730r-cli %s\n", kv::kVersion);
    return kSuccess;
  }
  if (!parsed.options) {
    // Verbose output stays off here, since the options that would turn it on did not parse.
    Console(false).error(parsed.error + " (see kv730r-cli --help)");
    return kUsage;
  }
  int exitCode = kSuccess;
  // A zero-time single-shot timer runs the command once exec has started the application's event
  // loop; the code is kept in exitCode as well as passed to exit, and main returns it.
  QTimer::singleShot(0, &app, [&] {
    exitCode = RunCommand(*parsed.options, Console(parsed.options->verbose));
    QCoreApplication::exit(exitCode);
  });
  QCoreApplication::exec();
  return exitCode;
}
