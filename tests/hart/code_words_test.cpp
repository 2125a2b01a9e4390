// The code tables of the universal commands' replies in words.
#include "hart/code_words.h"

#include <gtest/gtest.h>

#include <string>

namespace kv::hart {
namespace {

// One row per code: table only labels failure messages, text is the table's conversion function,
// and code is an int so rows read as decimal numbers; it is cast to std::uint8_t for the call.
struct CodeCase {
  const char* table;
  std::string (*text)(std::uint8_t);
  int code;
  const char* words;
};

TEST(CodeWords, EachTableNamesItsCodesAndShowsOthersByNumber) {
  // Rows cover the named codes of each table plus at least one unnamed code. Unnamed codes come
  // back as "code N", except in the device variable table, where every row starts with the bare
  // number. That table adds a name in parentheses only for 244, 245, 246 and 249.
  const CodeCase cases[] = {
      {"transfer function", TransferFunctionText, 0, "linear"},
      {"transfer function", TransferFunctionText, 1, "square root"},
      {"transfer function", TransferFunctionText, 2, "square root third power"},
      {"transfer function", TransferFunctionText, 5, "square"},
      {"transfer function", TransferFunctionText, 250, "not used"},
      {"transfer function", TransferFunctionText, 99, "code 99"},
      {"alarm selection", AlarmSelectionText, 0, "high"},
      {"alarm selection", AlarmSelectionText, 1, "low"},
      {"alarm selection", AlarmSelectionText, 239, "hold last"},
      {"alarm selection", AlarmSelectionText, 250, "not used"},
      {"alarm selection", AlarmSelectionText, 251, "none"},
      {"alarm selection", AlarmSelectionText, 252, "unknown"},
      {"alarm selection", AlarmSelectionText, 2, "code 2"},
      {"write protect", WriteProtectText, 0, "no"},
      {"write protect", WriteProtectText, 1, "yes"},
      {"write protect", WriteProtectText, 250, "not used"},
      {"write protect", WriteProtectText, 2, "code 2"},
      {"classification", ClassificationText, 0, "not classified"},
      {"classification", ClassificationText, 64, "temperature"},
      {"classification", ClassificationText, 65, "pressure"},
      {"classification", ClassificationText, 66, "volumetric flow"},
      {"classification", ClassificationText, 72, "mass flow"},
      {"classification", ClassificationText, 84, "current"},
      {"classification", ClassificationText, 1, "code 1"},
      {"classification", ClassificationText, 255, "code 255"},
      {"loop current mode", LoopCurrentModeText, 0, "disabled"},
      {"loop current mode", LoopCurrentModeText, 1, "enabled"},
      {"loop current mode", LoopCurrentModeText, 2, "code 2"},
      {"device variable", DeviceVariableCodeText, 0, "0"},
      {"device variable", DeviceVariableCodeText, 243, "243"},
      {"device variable", DeviceVariableCodeText, 244, "244 (percent of range)"},
      {"device variable", DeviceVariableCodeText, 245, "245 (loop current)"},
      {"device variable", DeviceVariableCodeText, 246, "246 (PV)"},
      {"device variable", DeviceVariableCodeText, 249, "249 (QV)"},
      {"device variable", DeviceVariableCodeText, 250, "250"},
  };
  // A mismatch is reported with the table name and code, so the wrong row is found without
  // counting.
  for (const auto& c : cases)
    EXPECT_EQ(c.text(static_cast<std::uint8_t>(c.code)), c.words) << c.table << " " << c.code;
}

}  // namespace
}  // namespace kv::hart
