/*
 * Checks that error formats its arguments printf-style into a std::runtime_error, cutting long
 * text, and that numberText writes doubles in Lua's form.
 */
#include "jx/common/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

TEST(Error, FormatsAndThrowsRuntimeError) {
  try {
    jx::error("bad %s %d", "thing", 3);
    // Reached only if error returns, which would otherwise let the test pass unnoticed.
    FAIL() << "no throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("bad thing 3", e.what());
  }
}

TEST(Error, CutsLongMessagesTo1023Characters) {
  std::string longText(5000, 'x');
  try {
    jx::error("%s", longText.c_str());
    FAIL() << "no throw";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(1023u, std::string(e.what()).size());
  }
}

TEST(Error, NumbersAsLuaPrintsThem) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x;
    const char* text;
  };
  // Fourteen significant digits turn 0.1 + 0.2 into 0.3 and drop the last digit of
  // 123456789012345. A NaN prints without its sign.
  const Case cases[] = {{0.5, "0.5"},      {-1, "-1"},   {1e300, "1e+300"}, {0.1 + 0.2, "0.3"},
                        {inf, "inf"},      {-inf, "-inf"}, {nan, "nan"},    {std::copysign(nan, -1.0), "nan"},
                        {123456789012345.0, "1.2345678901234e+14"}};
  for (const Case& c : cases) EXPECT_EQ(c.text, jx::numberText(c.x)) << c.x;
}
