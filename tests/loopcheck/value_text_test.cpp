// The loop check's numbers in words: as many decimals as the tolerance can tell (one digit finer
// than it), never more than a single holds, with the window's decimal separator; the HART and
// MODBUS sides of a value with its unit, "not used" and "-" where there is no number.
#include "loopcheck/value_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace kv::loopcheck {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(ValueText, DecimalsFollowTheTolerance) {
  const struct {
    double value, tolerance;
    char separator;
    const char* text;
  } cases[] = {
      {18.226387, 0.02, '.', "18.226"},
      {0.0014476776, 0.02, '.', "0.001"},
      {21.5, 0.0215, '.', "21.500"},
      {50, 0.1, '.', "50.00"},
      {0.001, 0.001, '.', "0.0010"},
      {27.4, 1.03, '.', "27.4"},
      {1250, 50, '.', "1250"},
      {18.2, 0.02, ',', "18,200"},
      {-3.2, 0.2, '.', "-3.20"},
      {-0.0001, 0.02, '.', "0.000"},        // no sign on a value that rounds to 0
      {1234567.8, 0.0001, '.', "1234568"},  // a single's 7 digits, no more
      {0.12345678, 1e-12, '.', "0.1234568"},
      {12.5, 0, ',', "12,5"},  // no tolerance: the single's shortest text
      {kNan, 0.02, '.', "NAN"},
      {-std::numeric_limits<double>::infinity(), 0.02, '.', "-INF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ValueText(c.value, c.tolerance, c.separator), c.text)
        << c.value << " within " << c.tolerance;
  EXPECT_EQ(ToleranceDecimals(0.1), 2);
  EXPECT_EQ(ToleranceDecimals(0.02), 3);
  EXPECT_EQ(ToleranceDecimals(10), 0);
  EXPECT_EQ(ToleranceDecimals(0), std::nullopt);
  EXPECT_EQ(ToleranceDecimals(kNan), std::nullopt);
}

TEST(ValueText, ApproximateTextKeepsThreeDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0.98540145, "0.985"}, {25, "25"},     {1000, "1000"},           {0.1, "0.1"},
               {1.0006, "1"},         {-2.5, "-2.5"}, {0.000123456, "0.000123"}};
  for (const auto& c : cases) EXPECT_EQ(ApproximateText(c.value), c.text) << c.value;
  EXPECT_EQ(ApproximateText(0.98540145, ','), "0,985");
}

TEST(ValueText, TheSidesOfAValue) {
  ValueCheck v;
  v.unit = "mA";
  v.tolerance = 0.02;
  EXPECT_EQ(HartText(v), "-");
  EXPECT_EQ(ModbusText(v), "-");
  v.hartLow = 18.226387;
  v.hartHigh = 18.396;
  v.modbus = 18.4174476776;
  v.compared = true;
  v.difference = 0.0214476776;
  EXPECT_EQ(HartText(v), "18.226 to 18.396 mA");
  EXPECT_EQ(HartText(v, ','), "18,226 to 18,396 mA");
  EXPECT_EQ(ModbusText(v), "18.417 mA");
  EXPECT_EQ(DifferenceText(v), "0.021 mA");
  v.hartHigh = 18.2264;  // the same to the digits told
  EXPECT_EQ(HartText(v), "18.226 mA");

  ValueCheck notUsed;
  notUsed.hartNotUsed = true;
  notUsed.modbus = 12.5;
  notUsed.compared = true;
  EXPECT_EQ(HartText(notUsed), "not used");
  EXPECT_EQ(ModbusText(notUsed), "12.5");
  EXPECT_EQ(DifferenceText(notUsed), "-");
  ValueCheck nan;
  nan.registerText = "NAN";
  EXPECT_EQ(ModbusText(nan), "NAN");
}

}  // namespace
}  // namespace kv::loopcheck
