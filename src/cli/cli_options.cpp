/*
 * Turns the program's arguments into a checked CliOptions and builds the help text, both driven by
 * one table of options. ParseCommandLine creates a Parser, which registers every row of OptionRows
 * with a QCommandLineParser and parses at once. run then checks, in a fixed order, the parse
 * result, --help, --version, the command word and its file count, options set for other commands,
 * the link, and the command's own options, and stops at the first error. Each private helper fills
 * one part of CliOptions and returns an empty QString on success or a one-line message. HelpText
 * lists the same table, so the Options section shows the same rows the parser registers.
 */
#include "cli/cli_options.h"

#include <QCommandLineParser>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "gateway/gateway_config.h"
#include "hart/universal_commands.h"
#include "hart/variable_codes.h"
#include "loopcheck/current_test_job.h"
#include "loopcheck/tolerance_rule.h"

namespace kv::cli {
namespace {

// An option: its names, the name of its value (none: a switch), the commands it belongs to
// (none: every command) and its line in the help.
struct OptionRow {
  // Every name is registered as an alias. The last one is the name run and the belonging check
  // look the option up by, so "output" for -o.
  QStringList names;
  // Empty makes the option a switch that takes no value; otherwise HelpText prints this name after
  // the option's names.
  QString valueName;
  // Empty lets the option through for every command; otherwise run refuses the option when it is
  // set and the chosen command is not listed here.
  std::vector<Command> commands;
  const char* help;
};

// Built once on first use and shared by Parser and HelpText. The order here is the order of the
// help's Options section and of run's belonging check, so when several options are misplaced, the
// first one in this order is reported.
const std::vector<OptionRow>& OptionRows() {
  static const std::vector<OptionRow> rows = {
      {{"serial"}, "PORT", {}, "serial port: COM1..COM12 or a device path such as /dev/ttyUSB0"},
      {{"baud"}, "N", {}, "serial baud rate (default 9600)"},
      {{"parity"}, "P", {}, "serial parity: none, odd or even (default none)"},
      {{"tcp"}, "HOST:PORT", {}, "the gateway's network port, such as 127.0.0.1:7000"},
      {{"o", "output"},
       "FILE",
       {Command::Read, Command::Poll},
       "read, poll: write the file here, not to standard output"},
      {{"instruments"},
       {},
       {Command::Read},
       "read: each enabled channel's instrument settings too, through \"Transparent Mode\""},
      {{"rs485"}, {}, {Command::Apply}, "apply: write the RS485 baud rate and parity too, last"},
      {{"no-verify"}, {}, {Command::Apply}, "apply: do not read the gateway back"},
      {{"slave"},
       "N",
       {Command::Modbus, Command::Poll},
       "modbus, poll: slave address or unit id, 0..255 (default 1; see modbus)"},
      {{"start"}, "N", {Command::Modbus}, "modbus: first register address, 0..255 (default 0)"},
      {{"count"},
       "N",
       {Command::Modbus, Command::Poll},
       "modbus: registers to read, 1..125 (default 10); poll: polls to make"},
      {{"config"},
       "FILE",
       {Command::Modbus, Command::Poll, Command::Check, Command::CurrentTest},
       "modbus, poll: take the channels' formats and coefficients from FILE; check, "
       "current-test: every setting"},
      {{"channels"},
       "LIST",
       {Command::Poll, Command::Check, Command::CurrentTest},
       "poll, check, current-test: the channels, such as 1,3 (default all 8)"},
      {{"points"},
       "LIST",
       {Command::CurrentTest},
       "current-test: the currents to force, mA, 3.5..23 (default 4,12,20)"},
      {{"ask"},
       {},
       {Command::CurrentTest},
       "current-test: at each point, wait for what the control system shows, typed in"},
      {{"interval"},
       "MS",
       {Command::Poll},
       "poll: between poll starts (default 1000; 0: as fast as possible)"},
      {{"duration"}, "S", {Command::Poll}, "poll: stop after S seconds"},
      {{"channel"}, "N", {Command::Hart}, "hart: the gateway channel, 1..8 (required)"},
      {{"command"},
       "LIST",
       {Command::Hart},
       "hart: the universal commands after command 0, such as 13,15,48 (default 3)"},
      {{"variables"},
       "LIST",
       {Command::Hart},
       "hart: command 9's device variable codes, 1 to 8 of 0..255 (default 0,1,2,3)"},
      {{"write"},
       "NAME=VALUE",
       {Command::Hart},
       "hart: set a field of the instrument and read it back, once per field: tag, descriptor, "
       "message, date (YYYY-MM-DD), long-tag, final-assembly, units, range (LOWER:UPPER), "
       "damping (s)"},
      {{"reset-changed"},
       {},
       {Command::Hart},
       "hart --write: reset the instrument's configuration changed flag (command 38) afterwards"},
      {{"tolerance-pv"},
       "PCT",
       {Command::Check},
       "check: PV's tolerance, percent of the instrument's span (default 0.1)"},
      {{"tolerance"},
       "PCT",
       {Command::Check},
       "check: the other variables' tolerance, percent of the value (default 0.1)"},
      {{"tolerance-ma"},
       "MA",
       {Command::Check, Command::CurrentTest},
       "check, current-test: the loop current's tolerance in mA (default 0.02)"},
      {{"json"},
       {},
       {Command::Hart, Command::Check, Command::CurrentTest},
       "hart, check, current-test: print JSON"},
      {{"v", "verbose"}, {}, {}, "print every frame sent and every reply on standard error"},
      {{"h", "help"}, {}, {}, "print this help"},
      {{"version"}, {}, {}, "print the version"},
  };
  return rows;
}

// Maps a command word to its Command and to the number of positional FILE arguments that must
// follow it; run accepts no more and no fewer.
struct CommandRow {
  Command command;
  const char* word;
  int files;  // positional FILE arguments after the word
};

// Holds one row per Command enumerator, so WordOf finds a word for each. run matches the typed
// word against these exactly and case-sensitively.
constexpr std::array<CommandRow, 9> kCommands = {{{Command::Read, "read", 0},
                                                  {Command::Diff, "diff", 1},
                                                  {Command::Apply, "apply", 1},
                                                  {Command::Modbus, "modbus", 0},
                                                  {Command::Hart, "hart", 0},
                                                  {Command::Poll, "poll", 0},
                                                  {Command::Check, "check", 0},
                                                  {Command::CurrentTest, "current-test", 0},
                                                  {Command::Find, "find", 0}}};

// Gives a command's word for error messages; the empty string comes back only for a Command that
// has no row in kCommands.
const char* WordOf(Command command) {
  for (const CommandRow& row : kCommands)
    if (row.command == command) return row.word;
  return "";
}

// Parses decimal text into an int within min..max inclusive. Text that is not a number, or is out
// of range, gives nullopt: Number("256", 0, 255) and Number("", 1, 8) both fail.
std::optional<int> Number(const QString& text, int min, int max) {
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  if (!ok || value < min || value > max) return std::nullopt;
  return value;
}

class Parser {
 public:
  // Every option is registered before parsing, since QCommandLineParser refuses options it does
  // not know. parse, unlike process, neither prints nor exits, so errors and --help come back
  // through run. By default options may also follow positional arguments, which lets them stand
  // after the command word.
  explicit Parser(const QStringList& arguments) {
    for (const OptionRow& row : OptionRows()) {
      options_.emplace_back(row.names, QString::fromLatin1(row.help), row.valueName);
      parser_.addOption(options_.back());
    }
    ok_ = parser_.parse(arguments);
  }

  // Returns at the first problem. --help and --version win over everything checked after them,
  // even a missing command word. Only a CliOptions that passed every check is placed in
  // parsed.options.
  ParsedCommandLine run() {
    ParsedCommandLine parsed;
    if (!ok_) return Fail(parser_.errorText());
    if (parser_.isSet("help")) {
      parsed.help = true;
      return parsed;
    }
    if (parser_.isSet("version")) {
      parsed.version = true;
      return parsed;
    }
    // The command word comes first, then its FILE if it takes one.
    const QStringList words = parser_.positionalArguments();
    if (words.isEmpty())
      return Fail("no command: read, diff, apply, modbus, hart, poll, check, current-test or find");
    const CommandRow* command = nullptr;
    for (const CommandRow& row : kCommands)
      if (words.front() == QLatin1String(row.word)) command = &row;
    if (!command) return Fail("unknown command \"" + words.front() + "\"");
    CliOptions o;
    o.command = command->command;
    // words counts the command word too. For "diff" alone, size 1 - 1 = 0 files against the 1
    // required, which fails with "diff takes one FILE"; "read x.json" fails with "read takes no
    // file".
    if (words.size() - 1 != command->files) {
      return Fail(QString::fromLatin1(command->word) +
                  (command->files == 0 ? " takes no file" : " takes one FILE"));
    }
    if (command->files == 1) o.file = words.at(1);

    // Rows with an empty command list (the link options, verbose, help, version) are skipped here.
    // Any other set option must list the chosen command, so --rs485 with read fails as "--rs485
    // does not belong to read".
    for (const OptionRow& row : OptionRows()) {
      if (row.commands.empty() || !parser_.isSet(row.names.back())) continue;
      if (std::find(row.commands.begin(), row.commands.end(), o.command) == row.commands.end())
        return Fail("--" + row.names.back() + " does not belong to " + WordOf(o.command));
    }
    // find leaves o.link at its defaults. It collects every --serial given, one port each, and
    // leaves the list empty when none is given.
    if (o.command == Command::Find) {
      // Several ports, or none: the search finds the rate and parity itself.
      if (parser_.isSet("tcp") || parser_.isSet("baud") || parser_.isSet("parity"))
        return Fail(
            "find searches serial ports at every rate and parity: it takes --serial "
            "PORT only");
      for (const QString& port : parser_.values("serial"))
        o.findPorts.push_back(port.toStdString());
    } else if (const QString error = link(o.link); !error.isEmpty()) {
      return Fail(error);
    }
    // Reached only after the link has passed, so a link error is reported before any error in the
    // command's own options.
    if (const QString error = commandOptions(o); !error.isEmpty()) return Fail(error);
    o.verbose = parser_.isSet("verbose");
    parsed.options = o;
    return parsed;
  }

 private:
  // Sets only error, so options stays empty and help and version stay false.
  static ParsedCommandLine Fail(const QString& error) {
    ParsedCommandLine parsed;
    parsed.error = error.toStdString();
    return parsed;
  }

  // Fills link from --serial or --tcp and returns an empty string on success. Exactly one of the
  // two must be set, so giving both or neither fails.
  QString link(LinkOptions& link) const {
    const bool serial = parser_.isSet("serial");
    const bool tcp = parser_.isSet("tcp");
    if (serial == tcp) return "choose one link: --serial PORT or --tcp HOST:PORT";
    if (tcp) {
      if (parser_.isSet("baud") || parser_.isSet("parity"))
        return "--baud and --parity belong to --serial";
      const QString value = parser_.value("tcp");
      const qsizetype colon = value.lastIndexOf(':');
      const auto port = colon > 0 ? Number(value.mid(colon + 1), 1, 65535) : std::nullopt;
      if (!port) return "--tcp takes HOST:PORT, such as 127.0.0.1:7000, not \"" + value + "\"";
      link.kind = jobs::LinkKind::Tcp;
      link.host = value.left(colon).toStdString();
      link.port = *port;
      return {};
    }
    // Fields of SerialSettings that --baud or --parity do not set keep their defaults.
    link.kind = jobs::LinkKind::Serial;
    link.serial.portName = parser_.value("serial").toStdString();
    if (link.serial.portName.empty()) return "--serial takes a port name or device path";
    if (parser_.isSet("baud")) {
      const auto baud = Number(parser_.value("baud"), 1, 4000000);
      if (!baud) return "--baud takes a rate such as 9600, not \"" + parser_.value("baud") + "\"";
      link.serial.baudRate = *baud;
    }
    if (parser_.isSet("parity")) {
      const QString parity = parser_.value("parity");
      const QStringList names = {"none", "odd", "even"};  // the serial link's order
      if (!names.contains(parity)) {
        return "--parity takes none, odd or even, not \"" + parity + "\"";
      }
      // The stored value is the index: 0 none, 1 odd, 2 even. LinkWords maps it back through the
      // same order.
      link.serial.parity = static_cast<int>(names.indexOf(parity));
    }
    return {};
  }

  // Copies the options shared by several commands, then hands poll, check and current-test to
  // their own helpers before the MODBUS numbers are read, so for those three o.modbus keeps its
  // defaults.
  QString commandOptions(CliOptions& o) const {
    if (o.command == Command::Read || o.command == Command::Poll)
      o.output = parser_.value("output");
    o.instruments = parser_.isSet("instruments");
    o.rs485 = parser_.isSet("rs485");
    // verify stays true unless --no-verify is given.
    o.verify = !parser_.isSet("no-verify");
    o.config = parser_.value("config");
    o.json = parser_.isSet("json");
    const struct {
      const char* name;
      int* into;
      int min, max;
    } numbers[] = {{"slave", &o.modbus.slave, 0, 255},
                   {"start", &o.modbus.start, 0, 255},
                   {"count", &o.modbus.count, 1, 125}};
    if (o.command == Command::Poll) return pollOptions(o);
    if (o.command == Command::Check) return checkOptions(o);
    if (o.command == Command::CurrentTest) return currentTestOptions(o);
    o.slaveGiven = parser_.isSet("slave");
    // Each set value is range-checked before it is stored. --count 200 fails with "--count takes a
    // number from 1 to 125", and the default is not replaced.
    for (const auto& n : numbers) {
      if (!parser_.isSet(n.name)) continue;
      const auto value = Number(parser_.value(n.name), n.min, n.max);
      if (!value) {
        return QString("--%1 takes a number from %2 to %3").arg(n.name).arg(n.min).arg(n.max);
      }
      *n.into = *value;
    }
    if (o.command == Command::Hart) {
      // An absent --channel gives an empty value, which Number refuses, so the option is required.
      // 1..8 on the command line becomes 0..7: --channel 3 stores 2.
      const auto channel = Number(parser_.value("channel"), 1, 8);
      if (!channel) return "hart needs --channel N, N from 1 to 8";
      o.channel = *channel - 1;
      return hartOptions(o);
    }
    return {};
  }

  // Chooses between writing fields (--write) and reading commands (--command, --variables), which
  // cannot be mixed. --reset-changed is accepted only together with --write.
  QString hartOptions(CliOptions& o) const {
    if (parser_.isSet("write")) {
      if (parser_.isSet("command") || parser_.isSet("variables"))
        return "hart takes --write or --command, not both";
      return writeOptions(o);
    }
    if (parser_.isSet("reset-changed")) return "--reset-changed goes with --write";
    if (parser_.isSet("command")) {
      // A given --command replaces the default list {3} instead of adding to it.
      o.hartCommands.clear();
      // Each comma-separated item must be 0..255. "0,13,15" stores {13,15}, and "0" alone leaves
      // the list empty. An empty item, as in "13,,15", fails, and duplicates are kept in the order
      // given.
      for (const QString& item : parser_.value("command").split(',')) {
        const auto number = Number(item.trimmed(), 0, 255);
        const hart::UniversalCommand* command =
            number ? hart::FindUniversalCommand(*number) : nullptr;
        // A read changes nothing in the instrument.
        if (!number || (*number != 0 && (!command || command->changesInstrument)))
          return "--command takes HART commands of " + UniversalCommandList() + ", not \"" + item +
                 "\"";
        // Command 0 comes first always: it teaches the address the others go to.
        if (*number != 0) o.hartCommands.push_back(*number);
      }
    }
    if (parser_.isSet("variables")) {
      // On success the parsed codes replace the default {0,1,2,3}.
      const auto codes = hart::ParseVariableCodes(parser_.value("variables").toStdString());
      if (!codes) return QStringLiteral("--variables takes ") + hart::kVariableCodesWords;
      o.hartVariables = *codes;
    }
    return {};
  }

  // Each field once; every value checked before anything is sent.
  QString writeOptions(CliOptions& o) const {
    // Builds one InstrumentTarget from all --write values in the order given. Nothing reaches o
    // unless each field parses and CheckTarget then finds no refusal, so any failure leaves
    // hartWrite empty.
    jobs::InstrumentTarget target;
    std::vector<jobs::ConfigureField> given;
    for (const QString& item : parser_.values("write")) {
      // Splits at the first '=', so the value may itself hold '=' or ':': "range=0:16" names range
      // with the value "0:16". An item with no '=' is refused, and the message lists the field
      // names.
      const qsizetype equals = item.indexOf('=');
      const auto field =
          equals < 0 ? std::nullopt : jobs::ConfigureFieldNamed(item.left(equals).toStdString());
      if (!field) {
        QStringList names;
        for (const jobs::ConfigureFieldName& f : jobs::ConfigureFields())
          names << QString::fromUtf8(f.name.data(), static_cast<qsizetype>(f.name.size()));
        return "--write takes NAME=VALUE with NAME one of " + names.join(", ") + ", not \"" +
               item + "\"";
      }
      // given holds the fields seen so far, so a second "tag=..." fails even when its value is the
      // same.
      if (std::find(given.begin(), given.end(), *field) != given.end())
        return "--write sets " + item.left(equals) + " twice";
      given.push_back(*field);
      if (const auto refusal =
              jobs::SetFieldFromText(target, *field, item.mid(equals + 1).toStdString()))
        return QString::fromStdString(*refusal);
    }
    // After each field has parsed on its own, the whole target is checked once more. All of its
    // refusals are joined with "; " into one line.
    const std::vector<std::string> refusals = jobs::CheckTarget(target);
    if (!refusals.empty()) {
      QStringList lines;
      for (const std::string& r : refusals) lines << QString::fromStdString(r);
      return lines.join("; ");
    }
    o.hartWrite = target;
    // Only reachable with --write, since hartOptions refuses --reset-changed otherwise.
    o.resetChanged = parser_.isSet("reset-changed");
    return {};
  }

  // The list shown in the --command error: "0" first, then each universal command that does not
  // change the instrument, in the order UniversalCommands gives them, joined with commas.
  static QString UniversalCommandList() {
    QStringList numbers = {"0"};
    for (const hart::UniversalCommand& c : hart::UniversalCommands())
      if (!c.changesInstrument) numbers << QString::number(c.number);
    return numbers.join(',');
  }

  // Fills o.poll rather than o.modbus, so --slave here sets the poll's slave. --count and
  // --duration exclude each other.
  QString pollOptions(CliOptions& o) const {
    monitor::PollSetup& poll = o.poll;
    if (parser_.isSet("count") && parser_.isSet("duration"))
      return "poll takes --count or --duration, not both";
    const struct {
      const char* name;
      int min, max;
      // Each setter writes through a reference to poll, which outlives this table.
      std::function<void(int)> into;
    } numbers[] = {
        {"slave", 0, 255, [&](int v) { poll.slave = v; }},
        {"interval", 0, 3600000, [&](int v) { poll.interval = v; }},
        {"count", 1, 100000000, [&](int v) { poll.polls = v; }},
        {"duration", 1, 604800, [&](int v) { poll.duration = Millis{v} * 1000; }},
    };
    // Values are checked in table order, so when two are bad, the earlier row is the one reported.
    for (const auto& n : numbers) {
      if (!parser_.isSet(n.name)) continue;
      const auto value = Number(parser_.value(n.name), n.min, n.max);
      if (!value) {
        return QString("--%1 takes a number from %2 to %3").arg(n.name).arg(n.min).arg(n.max);
      }
      n.into(*value);
    }
    // Channels are read last, after every number has passed.
    return channelList(poll.channels);
  }

  // --channels, 1-based on the command line, into 0-based channels in ascending order.
  QString channelList(std::vector<int>& channels) const {
    // Cleared first, so the result never mixes with earlier contents.
    channels.clear();
    if (!parser_.isSet("channels")) {
      // No --channels: every channel from 0 to kChannelCount - 1.
      for (int c = 0; c < gw::kChannelCount; ++c) channels.push_back(c);
      return {};
    }
    for (const QString& item : parser_.value("channels").split(',')) {
      const auto channel = Number(item.trimmed(), 1, gw::kChannelCount);
      if (!channel) return "--channels takes channel numbers 1..8, such as 1,3";
      // Duplicates are dropped and the list is then sorted, so "3,1,3" gives {2,0} and then {0,2}.
      if (!std::count(channels.begin(), channels.end(), *channel - 1))
        channels.push_back(*channel - 1);
    }
    std::sort(channels.begin(), channels.end());
    return {};
  }

  // Reads --points and --tolerance-ma with no limits of their own, then lets CheckCurrentPlan
  // judge both together, so an out-of-range point or tolerance is refused there. --ask and the
  // channels are set only after the plan passes.
  QString currentTestOptions(CliOptions& o) const {
    if (parser_.isSet("points")) {
      // A given --points replaces the default {4,12,20}. Items are trimmed, so "4, 12,20" works,
      // and the first item that does not parse ends the loop with an error.
      o.points.clear();
      for (const QString& item : parser_.value("points").split(',')) {
        bool ok = false;
        o.points.push_back(item.trimmed().toDouble(&ok));
        if (!ok) return "--points takes currents in mA such as 4,12,20, not \"" + item + "\"";
      }
    }
    if (parser_.isSet("tolerance-ma")) {
      bool ok = false;
      o.tolerances.loopCurrentMa = parser_.value("tolerance-ma").toDouble(&ok);
      if (!ok) return "--tolerance-ma takes a number of mA, not \"" + parser_.value("tolerance-ma") + "\"";
    }
    // Runs even without --points or --tolerance-ma, so the defaults are checked too.
    if (const auto refusal = loopcheck::CheckCurrentPlan(o.points, o.tolerances.loopCurrentMa))
      return QString::fromStdString(*refusal);
    o.ask = parser_.isSet("ask");
    return channelList(o.channels);
  }

  // Each of the three tolerances is optional. A set one must parse as a double and pass
  // UsableTolerance before it replaces its default, and the error names its unit.
  QString checkOptions(CliOptions& o) const {
    const struct {
      const char* name;
      double* into;
      const char* what;
    } tolerances[] = {
        {"tolerance-pv", &o.tolerances.pvPercentOfSpan, "percent of span"},
        {"tolerance", &o.tolerances.otherPercent, "percent"},
        {"tolerance-ma", &o.tolerances.loopCurrentMa, "mA"},
    };
    for (const auto& t : tolerances) {
      if (!parser_.isSet(t.name)) continue;
      bool ok = false;
      const QString text = parser_.value(t.name);
      const double value = text.toDouble(&ok);
      if (!ok || !loopcheck::UsableTolerance(value))
        return QString("--%1 takes a non-negative number (%2), not \"%3\"")
            .arg(t.name, t.what, text);
      *t.into = value;
    }
    return channelList(o.channels);
  }

  // Holds the parse result that every helper queries through isSet, value and values.
  QCommandLineParser parser_;
  // The options registered in the constructor, kept for the parser's lifetime.
  std::vector<QCommandLineOption> options_;
  // Whether parse succeeded; when false, run reports the parser's errorText.
  bool ok_ = false;
};

}  // namespace

// Writes the link as one line of words: "tcp HOST:PORT", or "serial PORT BAUD PARITY" with the
// parity index mapped through the same none, odd, even order link() stores, such as "serial COM4
// 19200 odd".
std::string LinkWords(const LinkOptions& link) {
  if (link.kind == jobs::LinkKind::Tcp) return "tcp " + link.host + ":" + std::to_string(link.port);
  const char* const parities[] = {"none", "odd", "even"};
  return "serial " + link.serial.portName + " " + std::to_string(link.serial.baudRate) + " " +
         parities[link.serial.parity];
}

// The Parser lives only for this call; the returned ParsedCommandLine holds its results by value.
ParsedCommandLine ParseCommandLine(const QStringList& arguments) { return Parser(arguments).run(); }

// Fixed text surrounds the Options section, which is generated from OptionRows.
std::string HelpText() {
  std::string text = R"(Usage: kv730r-cli COMMAND [FILE] (--serial PORT | --tcp HOST:PORT) [options]

Reads, compares and writes the whole configuration of a KV730-R HART-to-MODBUS gateway, and
tests its MODBUS and HART sides. Options may stand before or after the command word.

Commands
  read [-o FILE] [--instruments]
                           read the gateway (link check, system query, the eight channel
                           queries) and write its configuration as a JSON file, with when and
                           over which link it was read and the gateway's version; with
                           --instruments also each enabled channel's HART instrument (tag,
                           descriptor, message, long tag, final assembly number, PV units,
                           range, damping) into the channel's "instrument" section, read in
                           "Transparent Mode", the mode found put back afterwards
  diff FILE                the differences between FILE and the gateway, one per line; a
                           channel's "instrument" section against its instrument, read as
                           read --instruments reads it, each field the section sets
  apply FILE [--rs485] [--no-verify]
                           write every setting FILE holds (not only those that differ), in
                           order, then read the gateway back and compare; the RS485 settings
                           only with --rs485 and last: on a serial link the port is then
                           reopened at the new rate and parity; then each channel's
                           "instrument" section into its instrument, as hart --write does
  modbus [--slave N] [--start N] [--count N] [--config FILE]
                           one MODBUS read of holding registers (RTU on a serial link, TCP on
                           the network) with the values the registers hold in their channels'
                           data formats and coefficients, read from the gateway's channel
                           queries first or taken from FILE; the gateway answers MODBUS in
                           "MODBUS_RTU Mode". The slave is --slave N, else FILE's
                           system.slaveAddress, else 1
  hart --channel N [--json]
                           HART command 0 and command 3 to the instrument on channel N through
                           transparent mode: its identity and its four variables with units;
                           the gateway passes HART through in "Transparent Mode"
  hart --channel N --write NAME=VALUE ... [--reset-changed] [--json]
                           configure the instrument on channel N: read it as found (commands
                           13, 12, 20, 15, 16), write each field given that it does not hold
                           already, read each back, and print as found, what was written and
                           as left. Every value is checked before anything is sent; a
                           write-protected instrument gets no write. Exit 0 when every write
                           reads back as written, 1 when the instrument refused one or one
                           reads back otherwise, 2 for a bad value (nothing sent), 4 when the
                           instrument or the gateway is silent
  poll [--channels 1,3] [--interval MS] [--count N | --duration S] [-o FILE] [--slave N]
       [--config FILE]
                           poll the channels' registers (RTU on a serial link, TCP on the
                           network) and write one CSV line per poll: its time (ISO 8601, UTC)
                           and each channel's current and four variables, every variable
                           divided by its coefficient as the gateway multiplied it; formats
                           and coefficients are read from the gateway first or taken from
                           FILE. Polls until N are made, S seconds have passed or Ctrl+C, then
                           prints the statistics on standard error
  check [--channels 1,3] [--tolerance-pv PCT] [--tolerance PCT] [--tolerance-ma MA]
        [--config FILE] [--json]
                           the loop check: each channel's instrument read over HART in
                           transparent mode (tag, range, its variables, before and after),
                           compared with what the control system reads from the channel's
                           registers in "MODBUS_RTU Mode" after the gateway has polled every
                           meter once; a value that does not match is tried in the ways a
                           setting could be wrong and the likely cause named. The settings are
                           read from the gateway first, before the working mode is changed, or
                           taken from FILE; the working mode found is put back at the end, also
                           after Ctrl+C, and the time the control system was without data is
                           printed. Exit 0 when every enabled channel checked passes, 1 when
                           one does not: a mismatch, no answer, or not proven (an instrument
                           that gave no values, such as a "device is busy" answer)
  current-test [--channels 1,3] [--points 4,12,20] [--tolerance-ma MA] [--ask] [--config FILE]
               [--json]
                           the loop current test: every chosen channel's instrument is
                           identified, then at each point all of them are fixed at it (HART
                           command 40), the gateway's current registers read after one meter
                           round in "MODBUS_RTU Mode" and compared; --ask waits for what the
                           control system shows, typed in. Every instrument is given back to
                           live current (command 40 with 0 mA, confirmed), also after Ctrl+C,
                           and then the working mode found. Exit 0 when every point passes, 1
                           when one does not, 6 when an instrument may still be fixed
  find [--serial PORT ...]
                           find the gateway when its rate and parity are unknown: each port
                           given (none: every serial port of this machine) at every rate and
                           parity, most common first, until the link check is answered; then
                           the system query confirms it and the options to reach it are
                           printed. Exit 0 when found, 4 when nothing answered, 3 when no port
                           could be opened

Options
)";
  for (const OptionRow& row : OptionRows()) {
    QString names;
    for (const QString& name : row.names) {
      if (!names.isEmpty()) names += ", ";
      // One-letter names get a single dash and longer ones two, so {"o", "output"} becomes "-o,
      // --output".
      names += (name.size() == 1 ? "-" : "--") + name;
    }
    if (!row.valueName.isEmpty()) names += " " + row.valueName;
    std::string line = "  " + names.toStdString();
    // Pads the names to 27 characters so the help texts line up, or adds one space when the names
    // are already that long. "  -o, --output FILE" is 19 characters and gets 8 spaces.
    line.resize(std::max<std::size_t>(line.size() + 1, 27), ' ');
    text += line + row.help + "\n";
  }
  text += R"(
A JSON file names every setting with the gateway's own words ("MODBUS_RTU Mode", 19200, "Odd",
"2)KROHEN_HIFC070"); command bytes are hex text ("01 03 00"); null marks a setting as unknown.
Change a value with any text editor; apply checks the whole file before it writes anything.
A channel's "instrument" section holds any of "tag", "descriptor", "message" (capitals, digits
and signs; lower case stands for capitals), "longTag", "finalAssembly", "units" (a unit's name:
"bar", "KPa", "%"), "range" ([lower, upper]) and "damping" (s); a field left out is not
compared. apply writes the sections after the gateway's settings (in "Transparent Mode", the mode
found put back), each field only where the instrument holds another value, and reads it back.

Exit codes
  0  success: read, equal, applied and verified
  1  the gateway answered, but not as wished: differences, a failed verification, a refused
     setting ("ERR"), a MODBUS exception, or a reply that does not read
  2  usage: a wrong command, option or file
  3  the link cannot be opened: the serial port, or the TCP connection (5 s at most)
  4  no answer: the gateway stayed silent (each query is asked twice, 3 s each), or the link
     went away meanwhile; an instrument did not answer (read --instruments, diff: this wins
     over differences, since the comparison is not whole)
  5  the gateway's working mode may not be restored (hart, check, read --instruments, diff of a
     file with instrument sections): its restore was refused or not answered, also when tried
     again, and the gateway may be left in "Transparent Mode", where it does not answer the
     control system. This code wins over every other but 6
  6  an instrument that current-test fixed may still be fixed: its release was not confirmed,
     also when tried again, and it may send the plant a false value. This code wins over every
     other
Every command ends within a bound set by the exchanges it needs; poll without --count or
--duration runs until Ctrl+C.

Examples
  kv730r-cli read --tcp 127.0.0.1:7000 -o gw.json
  kv730r-cli read --instruments --tcp 127.0.0.1:7000 -o gw.json
  kv730r-cli --serial COM4 --baud 19200 --parity odd diff gw.json
  kv730r-cli apply gw.json --tcp 127.0.0.1:7000
  kv730r-cli apply gw.json --serial /dev/ttyUSB0 --rs485
  kv730r-cli modbus --tcp 127.0.0.1:7000 --start 10 --count 10
  kv730r-cli hart --channel 3 --serial /dev/ttyUSB0 --json
  kv730r-cli hart --channel 1 --tcp 127.0.0.1:7000 --write tag=PT-101 \
      --write descriptor="FEED PRESSURE" --write units=bar --write range=0:16 --write damping=0.5
  kv730r-cli poll --tcp 127.0.0.1:7000 --channels 1,3 --interval 500 -o trend.csv
  kv730r-cli check --tcp 127.0.0.1:7000 --channels 1,3 --tolerance-ma 0.05
  kv730r-cli current-test --tcp 127.0.0.1:7000 --channels 1,3 --points 4,12,20
  kv730r-cli find --serial /dev/ttyUSB0 --serial /dev/ttyUSB1
)";
  return text;
}

}  // namespace kv::cli
