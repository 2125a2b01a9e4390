/*
 * Checks ErrorBoxText against a table of messages. A message gets a full stop only when its last
 * character orders after '.', so a letter, a digit or '/' ends with one. A trailing space, '-',
 * '!' or '.' stays as given, and so does the empty message.
 */
#include "link/errors.h"

#include <gtest/gtest.h>

#include <string>

namespace kv {
namespace {

struct BoxCase {
  std::string message;
  std::string shown;
};

class ErrorBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ErrorBox, AppendsAFullStopAfterACharacterThatSortsAfterIt) {
  EXPECT_EQ(ErrorBoxText(GetParam().message), GetParam().shown);
}

// '/' sits just above '.' and '-' just below it. The final byte 0xA9 still gets a stop, so bytes
// above 0x7F order after '.'.
INSTANTIATE_TEST_SUITE_P(
    Texts, ErrorBox,
    ::testing::Values(
        BoxCase{"Error opening serial port", "Error opening serial port."},
        BoxCase{"Asynchronous socket error 111", "Asynchronous socket error 111."},
        BoxCase{"'12a' is not a valid integer value", "'12a' is not a valid integer value."},
        BoxCase{"File handle is not a comm handle ", "File handle is not a comm handle "},
        BoxCase{"ends with a stop.", "ends with a stop."}, BoxCase{"minus-", "minus-"},
        BoxCase{"slash/", "slash/."}, BoxCase{"!", "!"}, BoxCase{"\xc3\xa9", "\xc3\xa9."},
        BoxCase{"", ""}));

}  // namespace
}  // namespace kv
