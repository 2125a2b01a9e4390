// How replies go out (delay, pieces, faults) and the command line that chooses it.
#include "sim/reply_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/sim_options.h"

namespace kv::sim {
namespace {

// One row of the planning table: the options to set, the reply to plan, and the bytes and send
// times the plan must give, compared as two parallel lists in order.
struct PlanCase {
  const char* name;
  // delayMs is the time of the first piece, chunks is how many pieces are asked for, and gapMs is
  // the spacing between successive pieces; with one piece the gap is never used, as the 150 in the
  // first two rows shows.
  int delayMs, chunks, gapMs;
  std::string reply;
  std::vector<std::string> pieces;
  std::vector<int> times;
};

// The rows pin down the split rule: "ABCDEFGH" in 3 pieces leaves 8 % 3 = 2 spare bytes, so the
// first two pieces get 3 bytes and the last gets 2, sent at 20, 120 and 220 ms (the delay plus one
// gap per earlier piece). Asking for 5 pieces of "OK" gives only 2, so no piece is empty, and an
// empty reply plans no pieces at all.
TEST(SimReplyPlan, PiecesComeInOrderAtTheirTimesAndMakeUpTheReply) {
  const PlanCase cases[] = {
      {"whole at once", 0, 1, 150, "QX#BA1:30#", {"QX#BA1:30#"}, {0}},
      {"delayed", 250, 1, 150, "OK", {"OK"}, {250}},
      {"even split", 0, 2, 150, "ABCDEF", {"ABC", "DEF"}, {0, 150}},
      {"remainder to the first pieces",
       20,
       3,
       100,
       "ABCDEFGH",
       {"ABC", "DEF", "GH"},
       {20, 120, 220}},
      {"more pieces than bytes", 0, 5, 10, "OK", {"O", "K"}, {0, 10}},
      {"empty reply", 0, 3, 10, "", {}, {}},
  };
  for (const PlanCase& c : cases) {
    // All rows share the same expectations, so the row name is attached to any failure to show
    // which case broke.
    SCOPED_TRACE(c.name);
    Options options;
    options.delayMs = c.delayMs;
    options.chunks = c.chunks;
    options.chunkGapMs = c.gapMs;
    std::vector<std::string> pieces;
    std::vector<int> times;
    // Only the bytes and time of each planned piece are kept, in the order PlanReply returns them,
    // so the comparison also checks the ordering.
    for (const ReplyPiece& piece : PlanReply(c.reply, options)) {
      pieces.push_back(piece.bytes);
      times.push_back(piece.atMs);
    }
    EXPECT_EQ(pieces, c.pieces);
    EXPECT_EQ(times, c.times);
  }
}

TEST(SimReplyPlan, FaultsDamageTheReplyAsNamed) {
  const std::string reply = "QV:V1.0-SIM#";
  EXPECT_EQ(ApplyFault(reply, Fault::None), reply);
  EXPECT_EQ(ApplyFault(reply, Fault::Silent), "");
  // For this 12-byte reply, Truncate keeps the first 6 bytes.
  EXPECT_EQ(ApplyFault(reply, Fault::Truncate), "QV:V1.");
  // A failed instrument's reply is whole: its status bytes say what is wrong.
  EXPECT_EQ(ApplyFault(reply, Fault::Malfunction), reply);

  // Garble keeps the length but changes every odd-indexed byte and leaves every even-indexed one,
  // which the loop checks position by position.
  const std::string garbled = ApplyFault(reply, Fault::Garble);
  ASSERT_EQ(garbled.size(), reply.size());
  for (std::size_t i = 0; i < reply.size(); ++i) EXPECT_EQ(garbled[i] == reply[i], i % 2 == 0) << i;
  // A garbled link-check answer no longer passes as one.
  EXPECT_EQ(garbled.find("QV:"), std::string::npos);

  // The fault also acts through PlanReply: a Silent reply produces no pieces at all, not one empty
  // piece.
  Options options;
  options.fault = Fault::Silent;
  EXPECT_TRUE(PlanReply(reply, options).empty());
}

TEST(SimOptions, CommandLinesThatAreUnderstood) {
  // With no arguments both transports are on, the port is 7000, there is one piece per reply and
  // no fault.
  const ParsedOptions defaults = ParseOptions({});
  ASSERT_EQ(defaults.error, "");
  EXPECT_TRUE(defaults.options.tcp && defaults.options.pty);
  EXPECT_EQ(defaults.options.port, 7000);
  EXPECT_EQ(defaults.options.chunks, 1);
  EXPECT_EQ(defaults.options.fault, Fault::None);

  // Every option that takes a value appears once. Port 0 is accepted, and --no-tcp is accepted
  // while the pseudo-terminal stays on.
  const ParsedOptions all =
      ParseOptions({"--port", "0", "--no-tcp", "--pty-link", "/tmp/x", "--delay", "40", "--chunks",
                    "3", "--chunk-gap", "120", "--fault", "truncate", "--verbose", "--baud", "9600",
                    "--turnaround", "12"});
  ASSERT_EQ(all.error, "");
  EXPECT_EQ(all.options.port, 0);
  EXPECT_FALSE(all.options.tcp);
  EXPECT_TRUE(all.options.pty);
  EXPECT_EQ(all.options.ptyLink, "/tmp/x");
  EXPECT_EQ(all.options.delayMs, 40);
  EXPECT_EQ(all.options.chunks, 3);
  EXPECT_EQ(all.options.chunkGapMs, 120);
  EXPECT_EQ(all.options.fault, Fault::Truncate);
  EXPECT_TRUE(all.options.verbose);
  EXPECT_EQ(all.options.baud, 9600);
  EXPECT_EQ(all.options.turnaroundMs, 12);
  EXPECT_EQ(defaults.options.baud, 0);  // no pacing unless asked for

  // Only the help flag is checked here, not whether the parse also reports an error.
  EXPECT_TRUE(ParseOptions({"--help"}).options.help);
  // Each fault is named in lower case with hyphens. The refused lines further down show that
  // underscores, plurals and capitals do not match.
  const struct {
    const char* name;
    Fault fault;
  } faults[] = {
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
  for (const auto& f : faults) {
    // Each name is parsed with --no-pty added, so it must also parse cleanly alongside that
    // option.
    const ParsedOptions parsed = ParseOptions({"--fault", f.name, "--no-pty"});
    EXPECT_EQ(parsed.error, "") << f.name;
    EXPECT_EQ(parsed.options.fault, f.fault) << f.name;
  }
}

TEST(SimOptions, CommandLinesThatAreRefused) {
  // Each line must be refused. The cases are: a missing value; a port above 65535, negative or
  // with trailing characters; an empty delay; zero chunks; a negative gap or turnaround; a zero or
  // non-numeric baud; switching off both transports; an unknown option; a bare argument; and fault
  // names off by an underscore, a plural or a capital.
  const std::vector<std::vector<std::string>> refused = {
      {"--port"},
      {"--port", "65536"},
      {"--port", "-1"},
      {"--port", "7x"},
      {"--delay", ""},
      {"--chunks", "0"},
      {"--chunk-gap", "-5"},
      {"--fault", "loud"},
      {"--fault"},
      {"--pty-link"},
      {"--no-tcp", "--no-pty"},
      {"--bogus"},
      {"192.168.0.88"},
      {"--baud", "0"},
      {"--baud", "fast"},
      {"--turnaround", "-1"},
      {"--fault", "word_order"},
      {"--fault", "silent-instruments"},
      {"--fault", "Coefficient"},
  };
  for (const auto& args : refused) {
    std::string line;
    // The arguments are joined with spaces so that a failure prints the command line that was
    // wrongly accepted.
    for (const auto& a : args) line += a + " ";
    EXPECT_NE(ParseOptions(args).error, "") << line;
  }
  // The message for an unknown fault lists all fourteen names, in the same order as the table of
  // accepted faults.
  EXPECT_EQ(ParseOptions({"--fault", "loud"}).error,
            "--fault takes none, silent, garble, truncate, refuse, malfunction, word-order, "
            "coefficient, silent-instrument, busy-instrument, no-mode-restore, current-scale, "
            "write-protect or multidrop");
  // Every option the program takes is explained.
  const std::string help = HelpText();
  // Only the presence of each option name in the help text is checked, not what is said about it.
  for (const char* option :
       {"--port", "--no-tcp", "--no-pty", "--pty-link", "--delay", "--chunks", "--chunk-gap",
        "--fault", "--verbose", "--help", "--baud", "--turnaround"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  // So are the fault modes and which instrument answers what.
  for (const char* words :
       {"garble", "truncate", "refuse", "malfunction: the HART instrument on channel 3 (TT-103)",
        "word-order: channel 2 (FT-102) publishes variable 2",
        "coefficient: channel 4 (LT-104) publishes variable 1 multiplied by",
        "10 times its coefficient",
        "silent-instrument: the HART instrument on channel 6 (FT-106) never",
        "busy-instrument: the HART instrument on channel 7 (PT-107) answers",
        "no-mode-restore: once set to \"Transparent Mode\", the gateway answers",
        "current-scale: channel 1 (PT-101) publishes its loop current",
        "write-protect: the HART instrument on channel 8 (LT-108) is",
        "multidrop: the HART instrument on channel 5 (FT-105) is at polling\n"
        "                    address 3",
        "It takes the writes 17 (message), 18 (tag, descriptor, date), 19 (final assembly",
        "1 PT-101, 2 FT-102, 3 TT-103, 4 LT-104, 5 FT-105, 6 FT-106, 7 PT-107, 8 LT-108",
        "1, 2, 3, 7, 8, 9, 12, 13, 14, 15, 16, 20 and 48",
        "channel 8 (LT-108) is a HART 5 instrument: it lacks commands 7, 9 and 20"}) {
    // Each phrase is matched word for word, including the line break and indentation inside the
    // multidrop text, so rewording or rewrapping the help text fails this test.
    EXPECT_NE(help.find(words), std::string::npos) << words;
  }
}

// Windows has no pseudo-terminals: TCP is all there is, and the help says so.
TEST(SimOptions, WithoutPseudoTerminalsTheSimulatorIsTcpOnly) {
  // The second argument false parses as on a platform without pseudo-terminals. There the default
  // keeps TCP on and the pseudo-terminal off.
  const ParsedOptions defaults = ParseOptions({}, false);
  ASSERT_EQ(defaults.error, "");
  EXPECT_TRUE(defaults.options.tcp);
  EXPECT_FALSE(defaults.options.pty);
  // --no-pty is still accepted there, even though it changes nothing.
  EXPECT_EQ(ParseOptions({"--no-pty", "--port", "0"}, false).error, "");
  // The pseudo-terminal options are refused, and so is --no-tcp, which would leave no transport at
  // all.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--pty-link", "/tmp/x"}, {"--baud", "9600"}, {"--turnaround", "5"}, {"--no-tcp"}})
    EXPECT_NE(ParseOptions(args, false).error, "") << args[0];
  const std::string help = HelpText(false);
  EXPECT_NE(help.find("TCP only"), std::string::npos);
  // The help text for this platform leaves out every option and phrase that only applies to
  // pseudo-terminals.
  for (const char* option : {"--pty-link", "--no-pty", "--baud", "pseudo-terminal device"})
    EXPECT_EQ(help.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace kv::sim
