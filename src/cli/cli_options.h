// The command line of kv730r-cli: a command word, its file, and options that may stand before
// or after the command word.
#pragma once
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "jobs/configure_fields.h"
#include "jobs/link_kind.h"
#include "jobs/modbus_job.h"
#include "link/serial_link.h"
#include "loopcheck/loop_compare.h"
#include "monitor/poll_job.h"

namespace kv::cli {

enum class Command { Read, Diff, Apply, Modbus, Hart, Poll, Check, CurrentTest, Find };

struct LinkOptions {
  jobs::LinkKind kind = jobs::LinkKind::Tcp;
  SerialSettings serial;  // port name, baud rate and parity
  std::string host;
  int port = 0;
};

// "serial /dev/ttyUSB0 9600 none", "tcp 127.0.0.1:7000": the link in a file's and a report's
// words.
std::string LinkWords(const LinkOptions& link);

struct CliOptions {
  Command command = Command::Read;
  LinkOptions link;
  QString file;              // diff and apply: the configuration file
  QString output;            // read, poll: the file to write; empty for standard output
  bool instruments = false;  // read: each enabled channel's instrument settings too
  bool rs485 = false;
  bool verify = true;
  jobs::ModbusRead modbus;
  bool slaveGiven = false;  // modbus: --slave was given, over the slave address of --config's file
  // modbus, poll: take the channels' formats and coefficients from this file; check: every setting
  QString config;
  // poll: the channels (all eight unless --channels), the slave, the interval, the bound
  monitor::PollSetup poll;
  int channel = 0;                           // hart: 0-based
  std::vector<int> hartCommands = {3};       // hart: after command 0, in order
  std::string hartVariables = {0, 1, 2, 3};  // hart: command 9's device variable codes
  // hart --write: the instrument's fields to set, checked; none: the commands are read
  std::optional<jobs::InstrumentTarget> hartWrite;
  bool resetChanged = false;  // hart --write: command 38 after the writes
  std::vector<int> channels;           // check: 0-based, ascending (all eight unless --channels)
  loopcheck::Tolerances tolerances;    // check; current-test: the loop current's alone
  std::vector<double> points = {4, 12, 20};  // current-test: mA
  bool ask = false;  // current-test: the control system's reading typed in at each point
  std::vector<std::string> findPorts;  // find: the --serial ports given; none: every port found
  bool json = false;
  bool verbose = false;
};

struct ParsedCommandLine {
  std::optional<CliOptions> options;  // set unless help or the version was asked for, or on error
  bool help = false;
  bool version = false;
  std::string error;  // one line: what is wrong
};

// `arguments` with the program's name first, as QCoreApplication::arguments() gives them.
ParsedCommandLine ParseCommandLine(const QStringList& arguments);

std::string HelpText();

}  // namespace kv::cli
