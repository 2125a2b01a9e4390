/*
 * Parses the simulator's command line into Options and builds its help text. Option names live in
 * two tables: the faults, and the numeric options with their ranges. The parser, the error
 * messages and the help all read these tables, so a new fault or number option needs one table
 * entry. ParseOptions stops at the first error and reports it in ParsedOptions.error. HelpText and
 * its helpers fill in channels, tags and factors from the instrument table and fault constants.
 */
#include "sim/sim_options.h"

#include <charconv>
#include <cstdio>
#include <iterator>
#include <optional>

#include "sim/gateway_state.h"
#include "sim/instrument_table.h"
#include "sim/line_match.h"
#include "sim/loop_faults.h"

namespace kv::sim {
namespace {

// Accepts only a whole decimal int within lo..hi. from_chars takes a leading minus but no plus or
// spaces. Trailing text such as "12ms" leaves end short of the string's end and fails, as does
// "-5" for lo 0 or a number too big for int.
std::optional<int> Number(const std::string& text, int lo, int hi) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lo ||
      value > hi) {
    return std::nullopt;
  }
  return value;
}

struct FaultName {
  const char* name;
  Fault fault;
};

// The order here is the order FaultNameList prints; a Fault can be chosen with --fault only if it
// has an entry here.
constexpr FaultName kFaultNames[] = {
    {"none", Fault::None},
    {"silent", Fault::Silent},
    {"garble", Fault::Garble},
    {"truncate", Fault::Truncate},
    {"refuse", Fault::Refuse},
    {"malfunction", Fault::Malfunction},
    {"word-order", Fault::WordOrder},
    {"coefficient", Fault::Coefficient},
    {"silent-instrument", Fault::SilentInstrument},
    {"busy-instrument", Fault::BusyInstrument},
    {"no-mode-restore", Fault::NoModeRestore},
    {"current-scale", Fault::CurrentScale},
    {"write-protect", Fault::WriteProtect},
    {"multidrop", Fault::Multidrop},
};

// Exact, case-sensitive match; an unknown name gives nothing, which the caller turns into an error
// listing every name.
std::optional<Fault> FaultNamed(const std::string& name) {
  for (const FaultName& f : kFaultNames)
    if (name == f.name) return f.fault;
  return std::nullopt;
}

// "none, silent, ... or no-mode-restore", from the same table the parser reads.
std::string FaultNameList() {
  std::string list;
  const std::size_t count = std::size(kFaultNames);
  for (std::size_t i = 0; i < count; ++i)
    list += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(kFaultNames[i].name);
  return list;
}

struct NumberOption {
  const char* name;
  // Points to the int member of Options that the option sets, so one loop in ParseOptions handles
  // every entry.
  int Options::*field;
  int lo, hi;
};

// lo and hi are inclusive and appear verbatim in the error message, e.g. "--chunks takes a number
// from 1 to 64".
constexpr NumberOption kNumberOptions[] = {
    {"--port", &Options::port, 0, 65535},        {"--delay", &Options::delayMs, 0, 60000},
    {"--chunks", &Options::chunks, 1, 64},       {"--chunk-gap", &Options::chunkGapMs, 0, 60000},
    {"--baud", &Options::baud, 300, 4000000},    {"--turnaround", &Options::turnaroundMs, 0, 60000},
    {"--hold", &Options::holdSeconds, 0, 86400},
};

std::string ChannelAndTag(int channel) {
  // channel is zero-based; index 0 is shown as channel 1.
  return "channel " + std::to_string(channel + 1) + " (" + InstrumentOn(channel).tag + ")";
}

std::string FactorText(double factor) {
  char text[32];
  // %g drops trailing zeros, so a factor of 2.5 prints as "2.5" and 10 as "10".
  std::snprintf(text, sizeof text, "%g", factor);
  return text;
}

// Which instrument answers what, from the instruments' own table.
std::string InstrumentsText() {
  std::string tags;
  // Ends as the highest channel index whose instrument has a HART revision below 6, or -1 when
  // there is none, in which case the HART 5 paragraph is left out.
  int hart5 = -1;
  for (int c = 0; c < kChannelCount; ++c) {
    tags += (c == 0 ? "" : ", ") + std::to_string(c + 1) + " " + InstrumentOn(c).tag;
    if (InstrumentOn(c).hartRevision < 6) hart5 = c;
  }
  std::string text = R"(
HART instruments (transparent mode), by channel:
  )" + tags + R"(.
Each answers command 0 at polling address 0 and at its long address, and at its long
address the universal commands 1, 2, 3, 7, 8, 9, 12, 13, 14, 15, 16, 20 and 48 with data of
its own (tag, descriptor, range, long tag, ...); any other command gets response code 64,
"command not implemented". A request to another address or with a bad checksum gets no
answer. It takes the writes 17 (message), 18 (tag, descriptor, date), 19 (final assembly
number), 22 (long tag), 34 (damping, to 0.1 s), 35 (range, within the sensor's limits of
command 14) and 44 (PV units, of the PV's quantity), keeps them and reports them in every
read; each sets "configuration changed" until command 38. Command 40 fixes the loop current
(3.6 to 21 mA, "loop current fixed"), which commands 2 and 3 and the MODBUS registers then
give, until command 40 with 0 or the simulator's end.)";
  if (hart5 >= 0)
    text += "\nThe instrument on " + ChannelAndTag(hart5) +
            R"( is a HART 5 instrument: it lacks commands 7, 9 and 20,
and 22 too, and its command 48 holds only the six device-specific status bytes.)";
  return text + "\n";
}

// The gateway's RS485 settings, and on a pseudo-terminal how its line behaves.
std::string LineText(bool pseudoTerminal) {
  // The defaults come from a default SystemSettings, so the help shows the gateway's own factory
  // rate and parity.
  const LineSettings factory = LineOf(SystemSettings{});
  const std::string text = "  --rs485-baud RATE the gateway's RS485 rate to start with (default " +
                           std::to_string(factory.baud) + R"(), one of
                    )" + BaudRateList() +
                           R"(
  --rs485-parity P  its parity to start with (default )" +
                           ParityWord(factory.parityIndex) + "): " + ParityNameList() + R"(.
                    "QQS#BA1:xy#" changes both; they take effect once its "OK" is out)";
  // Without a pseudo-terminal the paragraph on line behaviour is dropped and the text just ends
  // its line.
  if (!pseudoTerminal) return text + "\n";
  return text + R"(.
                    The pseudo-terminal hears only a port opened at the gateway's rate
                    and parity; it starts at them. At another rate or parity the gateway
                    understands no request and acts on none; the port gets garbage in
                    place of the reply, or nothing when the rates are )" +
         std::to_string(kSilentRatio) + R"( or more times
                    apart. A Linux pseudo-terminal keeps a port's rate and odd parity but
                    not whether parity is on: even parity cannot be told from none there.
                    TCP ignores these settings
)";
}

}  // namespace

ParsedOptions ParseOptions(const std::vector<std::string>& args, bool pseudoTerminal) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  // pty starts on only where pseudo-terminals exist, so on a TCP-only system --no-tcp alone leaves
  // nothing to listen on.
  o.pty = pseudoTerminal;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    // Records the error and returns at once; later arguments are not looked at, and the options
    // parsed so far come back with the error.
    auto fail = [&](const std::string& why) {
      parsed.error = why;
      return parsed;
    };
    // Checked before any other handling, so these options are refused without a pseudo-terminal
    // even when their value is missing.
    if (!pseudoTerminal && (arg == "--pty-link" || arg == "--baud" || arg == "--turnaround"))
      return fail(arg + " needs a pseudo-terminal, which this system has not: TCP only");
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--verbose" || arg == "-v") {
      o.verbose = true;
    } else if (arg == "--no-tcp") {
      o.tcp = false;
    } else if (arg == "--no-pty") {
      o.pty = false;
    } else if (arg == "--pty-link") {
      // The value must exist and be non-empty; the next argument is taken whatever it is, even one
      // starting with --.
      if (!hasValue || args[i + 1].empty()) return fail("--pty-link needs a path");
      o.ptyLink = args[++i];
    } else if (arg == "--fault") {
      // Without a following argument the lookup is skipped, and the same error as for an unknown
      // name follows.
      const auto fault = hasValue ? FaultNamed(args[i + 1]) : std::nullopt;
      if (!fault) return fail("--fault takes " + FaultNameList());
      o.fault = *fault;
      // Options that take a value step i past it. A repeated option lets its last occurrence win.
      ++i;
    } else if (arg == "--rs485-baud") {
      // Checked in two steps: Number bounds the text to 1..1000000, then BaudIndexOf maps the rate
      // to its index in the gateway's list. A rate the list lacks fails with the same message as a
      // non-number.
      const auto rate = hasValue ? Number(args[i + 1], 1, 1000000) : std::nullopt;
      const auto index = rate ? BaudIndexOf(*rate) : std::nullopt;
      if (!index) return fail("--rs485-baud takes " + BaudRateList());
      o.rs485BaudIndex = *index;
      ++i;
    } else if (arg == "--rs485-parity") {
      // ParityIndexNamed decides which names match and gives an index into the gateway's parity
      // list; on failure the message lists ParityNameList.
      const auto index = hasValue ? ParityIndexNamed(args[i + 1]) : std::nullopt;
      if (!index) return fail("--rs485-parity takes " + ParityNameList());
      o.rs485ParityIndex = *index;
      ++i;
    } else {
      const NumberOption* option = nullptr;
      // Falls back to the numeric table; any argument not matched by then, including a stray
      // value, is an unknown option.
      for (const NumberOption& candidate : kNumberOptions) {
        if (arg == candidate.name) option = &candidate;
      }
      if (option == nullptr) return fail("unknown option " + arg + " (see --help)");
      const auto value = hasValue ? Number(args[i + 1], option->lo, option->hi) : std::nullopt;
      if (!value) {
        return fail(std::string(option->name) + " takes a number from " +
                    std::to_string(option->lo) + " to " + std::to_string(option->hi));
      }
      // Writes through the member pointer, so "--delay 250" sets delayMs to 250.
      o.*(option->field) = *value;
      ++i;
    }
  }
  // Checked after all arguments, so --no-tcp and --no-pty may come in any order. Only --help
  // excuses having no transport, and the message depends on whether pseudo-terminals exist.
  if (!o.help && !o.tcp && !o.pty)
    parsed.error = pseudoTerminal ? "--no-tcp and --no-pty leave nothing to listen on"
                                  : "--no-tcp leaves nothing to listen on: TCP only here";
  return parsed;
}

std::string HelpText(bool pseudoTerminal) {
  // Sections that only exist with a pseudo-terminal (its transport options, pacing, line
  // behaviour) are empty strings otherwise, so the help offers no option the parser would refuse.
  const std::string where = pseudoTerminal
                                ? "on 127.0.0.1 and on a pseudo-terminal of its\nown"
                                : "on 127.0.0.1 (TCP only: this system has no\npseudo-terminals)";
  const std::string ptyTransports = pseudoTerminal ? R"(  --no-pty          no pseudo-terminal
  --pty-link PATH   also make PATH a symlink to the pseudo-terminal (removed on exit);
                    type PATH (or the printed device) into the window's "Serial Port:" box
)"
                                                   : "";
  const std::string pacing =
      pseudoTerminal
          ? R"(  --baud N          pace the pseudo-terminal like a serial line at N baud (10 bits a byte,
                    about 1.04 ms at 9600): a request counts as over when its last byte
                    would be, the reply starts the turnaround after that and its bytes
                    come one byte time apart; a request ends after 3.5 byte times of
                    silence (at least 1.75 ms). --delay and --chunks then apply to TCP only
  --turnaround MS   with --baud: from a request's last byte to the reply's first (default 5)
)"
          : "";
  // Channel tags, variable numbers, the polling address and factors are spliced in from the fault
  // and instrument constants, so the text follows whatever values they hold.
  return R"(Usage: kv730r-sim [options]

Simulates a KV730-R HART-to-MODBUS gateway for the commissioning tool: its settings, the
command language, a HART instrument on each of its eight channels (transparent mode) and a
MODBUS slave (MODBUS_RTU mode). It only listens, )" +
         where + R"(; it never connects anywhere.

Transports
  --port N          TCP port on 127.0.0.1 (default 7000; 0 picks a free port). Several
                    clients may connect at once.
  --no-tcp          no TCP server
)" + ptyTransports +
         R"(
Replies
  --delay MS        wait MS milliseconds before replying (default 0)
  --chunks N        send each reply in N pieces (default 1)
  --chunk-gap MS    pause between the pieces (default 150, longer than the window's
                    100 ms read gap)
  --hold S          hold each process value for S seconds, as an instrument that updates
                    slowly (default 0: the values move smoothly); two readings less than
                    S seconds apart then bracket every value between them exactly
  --fault MODE      none (default); silent: never reply; garble: corrupt every second
                    byte of each reply; truncate: send only the first half of each reply;
                    refuse: answer "ERR" to every set command and change nothing;
                    malfunction: the HART instrument on )" +
         ChannelAndTag(kMalfunctionChannel) + R"( reports
                    "field device malfunction" and "more status available" in every
                    reply, and its command 48 a failed measuring circuit (device-specific
                    byte 0, bit 0) and "electronic defect" (standardized status 0).
                    The loop faults, each on one channel, for a loop check to find:
                    word-order: )" +
         ChannelAndTag(kWrongWordOrderChannel) + " publishes variable " +
         std::to_string(kWrongWordOrderValue) + R"( with its two
                    registers in the other order than its data format says (FF4 FF3 FF2
                    FF1 and FF2 FF1 FF4 FF3 swapped, float or Uint32 kept);
                    coefficient: )" +
         ChannelAndTag(kWrongCoefficientChannel) + " publishes variable " +
         std::to_string(kWrongCoefficientValue) + R"( multiplied by
                    )" +
         FactorText(kWrongCoefficientFactor) + R"( times its coefficient;
                    silent-instrument: the HART instrument on )" +
         ChannelAndTag(kSilentInstrumentChannel) + R"( never
                    answers, while the gateway still publishes its registers;
                    busy-instrument: the HART instrument on )" +
         ChannelAndTag(kBusyInstrumentChannel) + R"( answers
                    command 3 "device is busy" (32) without its values.
                    no-mode-restore: once set to "Transparent Mode", the gateway answers
                    no further working-mode set and stays in it: it cannot be put back;
                    current-scale: )" +
         ChannelAndTag(kWrongCurrentScaleChannel) + R"( publishes its loop current
                    with a span error: right at 12 mA, 0.4 mA off at 4 and 20 mA;
                    write-protect: the HART instrument on )" +
         ChannelAndTag(kWriteProtectChannel) + R"( is
                    write-protected: command 15 says so, and every write gets response
                    code 7;
                    multidrop: the HART instrument on )" +
         ChannelAndTag(kMultidropChannel) + R"( is at polling
                    address )" +
         std::to_string(kMultidropPollingAddress) +
         R"( (command 0 finds it there only), its loop current
                    parked at 4 mA; it refuses command 40 with response code 11
)" + pacing +
         LineText(pseudoTerminal) +
         R"(  --verbose, -v     print every request and reply in hex
  --version         print the version
  --help, -h        this text

A request is whatever arrives in one burst: bytes are collected until 30 ms of silence.
Set commands answer "OK", or "ERR" when unknown or malformed. "QQS#RESET#" restores the
factory settings; "QQS#HCS:n#" chooses the channel behind transparent mode (default 1).
The MODBUS slave answers function 3 for register addresses 0..79 (40001..40080, ten per
channel) at the configured slave address (MODBUS TCP also accepts unit id 0 and 255).
The start-up lines give the bound TCP port)" +
         (pseudoTerminal ? " and the pseudo-terminal device" : "") + ".\n" + InstrumentsText();
}

}  // namespace kv::sim
