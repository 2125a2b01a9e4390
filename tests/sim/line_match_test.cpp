// Whether a port at some rate and parity hears the gateway's RS485 line, what it hears when it
// does not, and the options that set the line the gateway starts with.
#include "sim/line_match.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/sim_options.h"
#include "sim/system_commands.h"

namespace kv::sim {
namespace {

// Parity indices are looked up by name, so the cases hold whatever order the parity list has.
const int kNone = ParityIndex("None");
const int kOdd = ParityIndex("Odd");
const int kEven = ParityIndex("Even");

TEST(SimLineMatch, ThePortHearsTheGatewayOnlyAtItsRateAndOddness) {
  // An answer needs the same rate and the same oddness. A rate ratio of 4 or more either way, or a
  // seen rate of 0, leaves the port silent, and anything else is garbled. For example, 38400
  // against 9600 is exactly 4 and silent, 38399 is garbled, and 57600 against 1200 is 48.
  const struct {
    const char* name;
    LineSettings gateway, seen;
    LineMatch match;
  } cases[] = {
      {"same rate and parity", {9600, kNone}, {9600, kNone}, LineMatch::Answers},
      {"same rate, both odd", {19200, kOdd}, {19200, kOdd}, LineMatch::Answers},
      {"twice as fast", {9600, kNone}, {19200, kNone}, LineMatch::Garbled},
      {"half as fast", {19200, kNone}, {9600, kNone}, LineMatch::Garbled},
      {"just under the silent ratio", {9600, kNone}, {38400 - 1, kNone}, LineMatch::Garbled},
      {"at the silent ratio", {9600, kNone}, {38400, kNone}, LineMatch::Silent},
      {"far slower", {57600, kNone}, {1200, kNone}, LineMatch::Silent},
      {"a rate the port could not tell", {9600, kNone}, {0, kNone}, LineMatch::Silent},
      {"odd gateway, port without parity", {9600, kOdd}, {9600, kNone}, LineMatch::Garbled},
      {"gateway without parity, odd port", {9600, kNone}, {9600, kOdd}, LineMatch::Garbled},
      {"odd gateway, even port", {9600, kOdd}, {9600, kEven}, LineMatch::Garbled},
      {"right parity, wrong rate", {19200, kOdd}, {9600, kOdd}, LineMatch::Garbled},
      // The limitation: a pseudo-terminal drops PARENB, so even is "not odd", like none.
      {"even gateway, port without parity", {9600, kEven}, {9600, kNone}, LineMatch::Answers},
      {"gateway without parity, even port", {9600, kNone}, {9600, kEven}, LineMatch::Answers},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Compare(c.gateway, c.seen), c.match);
  }
}

TEST(SimLineMatch, GarbageKeepsNoTextAndScalesWithTheRates) {
  // The link-check reply of the factory defaults serves as a long sample reply.
  const std::string linkCheck = LinkCheckReply(FactoryDefaults());
  // The garbage length follows the rate ratio, rounded up. A port twice as fast sees twice the
  // bytes, one half as fast sees (n + 1) / 2, and one a quarter as fast sees 1 byte of "OK". A
  // parity mismatch alone keeps the length, 31 characters in and 31 out.
  const struct {
    std::string reply;
    LineSettings gateway, seen;
    std::size_t size;
  } cases[] = {
      {linkCheck, {9600, kNone}, {19200, kNone}, 2 * linkCheck.size()},
      {linkCheck, {19200, kNone}, {9600, kNone}, (linkCheck.size() + 1) / 2},
      {"QX#BA1:30#MD:0#ADR:001#JTM:050#", {9600, kOdd}, {9600, kNone}, 31},
      {"OK", {9600, kNone}, {9600, kOdd}, 2},
      {"OK", {38400, kNone}, {9600, kNone}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply + " at " + std::to_string(c.seen.baud));
    const std::string garbled = Garble(c.reply, c.gateway, c.seen);
    EXPECT_EQ(garbled.size(), c.size);
    // The same input always gives the same garbage, so a test can compare it.
    EXPECT_EQ(Garble(c.reply, c.gateway, c.seen), garbled) << "always the same garbage";
    // No piece of the reply's text, and no separator, survives.
    for (const char* text : {"QV:", "OK", "QX", "#"})
      EXPECT_EQ(garbled.find(text), std::string::npos) << text;
  }
  // Empty in gives empty out, whatever the rates.
  EXPECT_EQ(Garble("", {9600, kNone}, {19200, kNone}), "");
}

TEST(SimLineMatch, TheOptionsSetTheLineTheGatewayStartsWith) {
  // Without options the line starts at 9600 baud with no parity.
  const Options defaults = ParseOptions({}).options;
  EXPECT_EQ(LineOf({defaults.rs485BaudIndex, defaults.rs485ParityIndex}).baud, 9600);
  EXPECT_EQ(defaults.rs485ParityIndex, kNone);

  // Parity names match whatever their case, as "odd", "Even" and "none" show.
  const struct {
    std::vector<std::string> args;
    int baud, parity;
  } understood[] = {
      {{"--rs485-baud", "19200", "--rs485-parity", "odd"}, 19200, kOdd},
      {{"--rs485-baud", "1200", "--rs485-parity", "Even"}, 1200, kEven},
      {{"--rs485-baud", "57600", "--rs485-parity", "none"}, 57600, kNone},
  };
  for (const auto& c : understood) {
    SCOPED_TRACE(c.args[1]);
    const ParsedOptions parsed = ParseOptions(c.args);
    ASSERT_EQ(parsed.error, "");
    // Only the baud index is checked here, so parity 0 is passed.
    EXPECT_EQ(LineOf({parsed.options.rs485BaudIndex, 0}).baud, c.baud);
    EXPECT_EQ(parsed.options.rs485ParityIndex, c.parity);
  }

  // The same message answers an unknown rate, a rate with trailing text and a missing value.
  const std::string rates = "--rs485-baud takes 1200, 2400, 4800, 9600, 19200, 38400 or 57600";
  const std::string parities = "--rs485-parity takes none, odd or even";
  const struct {
    std::vector<std::string> args;
    std::string error;
  } refused[] = {
      {{"--rs485-baud", "115200"}, rates}, {{"--rs485-baud", "9600x"}, rates},
      {{"--rs485-baud"}, rates},           {{"--rs485-parity", "mark"}, parities},
      {{"--rs485-parity"}, parities},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    EXPECT_EQ(ParseOptions(c.args).error, c.error);
  }

  // Both help texts name the two options, but only the pseudo-terminal one warns that even parity
  // cannot be told from none.
  for (const bool pty : {true, false}) {
    const std::string help = HelpText(pty);
    EXPECT_NE(help.find("--rs485-baud RATE"), std::string::npos);
    EXPECT_NE(help.find("--rs485-parity P"), std::string::npos);
    EXPECT_EQ(help.find("even parity cannot be told from none") != std::string::npos, pty);
  }
}

}  // namespace
}  // namespace kv::sim
