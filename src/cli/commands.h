// The commands of kv730r-cli; each returns the program's exit code.
#pragma once
#include "cli/cli_options.h"
#include "cli/console.h"

namespace kv::cli {

// Each takes the options by const reference and the console as const, so the console's one
// setting, verbose, stays as it was built.
int RunRead(const CliOptions& options, const Console& console);
int RunDiff(const CliOptions& options, const Console& console);
int RunApply(const CliOptions& options, const Console& console);
int RunModbus(const CliOptions& options, const Console& console);
int RunHart(const CliOptions& options, const Console& console);
// hart --write
int RunHartWrite(const CliOptions& options, const Console& console);
int RunPoll(const CliOptions& options, const Console& console);
int RunCheck(const CliOptions& options, const Console& console);
int RunCurrentTest(const CliOptions& options, const Console& console);
int RunFind(const CliOptions& options, const Console& console);

int RunCommand(const CliOptions& options, const Console& console);

}  // namespace kv::cli
