/*
 * Checks the scalar shaping functions against hand-worked results. The calls sit in one table of
 * label, result and expected value, and a single loop compares them. Cases that a tolerance cannot
 * express, a NaN and a vector blend, follow the loop.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "jx/math/shaping.h"
#include "jx/math/vec3.h"

TEST(Shaping, Table) {
  struct Case {
    const char* what;
    // The results are computed while the table is initialised, so every call in it has run before
    // the first comparison.
    double got, want;
  } cases[] = {
      {"smoothstep(0, 1, 0)", jx::smoothstep(0.0, 1.0, 0.0), 0},
      {"smoothstep(0, 1, 1)", jx::smoothstep(0.0, 1.0, 1.0), 1},
      {"smoothstep(0, 1, 0.5)", jx::smoothstep(0.0, 1.0, 0.5), 0.5},
      {"smoothstep(0, 1, 0.25)", jx::smoothstep(0.0, 1.0, 0.25), 0.15625},
      {"smoothstep(2, 4, 1)", jx::smoothstep(2.0, 4.0, 1.0), 0},
      {"smoothstep(2, 4, 9)", jx::smoothstep(2.0, 4.0, 9.0), 1},
      {"gammaCorrect(2, 9)", jx::gammaCorrect(2.0, 9.0), 3},
      {"mix(2, 6, 0.25)", jx::mix(2.0, 6.0, 0.25), 3},
      {"lerp(2, 6, 0.75)", jx::lerp(2.0, 6.0, 0.75), 5},
      {"lerp(2, 6, 1.5)", jx::lerp(2.0, 6.0, 1.5), 8},
      {"sqr(-3)", jx::sqr(-3.0), 9},
      {"invSqrt(4)", jx::invSqrt(4.0), 0.5},
      {"sign(2.5)", jx::sign(2.5), 1},
      {"sign(-0.1)", jx::sign(-0.1), -1},
      {"sign(0)", jx::sign(0.0), 0},
      {"step(1, 1)", jx::step(1.0, 1.0), 1},
      {"step(1, 0.99)", jx::step(1.0, 0.99), 0},
      {"pulse(0, 1, 0)", jx::pulse(0.0, 1.0, 0.0), 1},
      {"pulse(0, 1, 1)", jx::pulse(0.0, 1.0, 1.0), 0},
      {"pulse(0, 1, -1)", jx::pulse(0.0, 1.0, -1.0), 0},
      {"pulse(1, 0, 0.5)", jx::pulse(1.0, 0.0, 0.5), -1},
      {"clamp(5, 0, 1)", jx::clamp(5.0, 0.0, 1.0), 1},
      {"clamp(-5, 0, 1)", jx::clamp(-5.0, 0.0, 1.0), 0},
      {"clamp(0.5, 0, 1)", jx::clamp(0.5, 0.0, 1.0), 0.5},
      {"clamp(0.5, 1, 0)", jx::clamp(0.5, 1.0, 0.0), 0},
      {"bias(0.5, 0.3)", jx::bias(0.5, 0.3), 0.3},
      {"bias(0.8, 0.5)", jx::bias(0.8, 0.5), 0.8},
      {"bias(0.25, 0.25)", jx::bias(0.25, 0.25), 0.0625},
      {"gain(0.5, 0.3)", jx::gain(0.5, 0.3), 0.3},
      {"gain(0.25, 0.25)", jx::gain(0.25, 0.25), 0.375},
      {"gain(0.25, 0.75)", jx::gain(0.25, 0.75), 0.625},
      {"gain(0.9, 0.5)", jx::gain(0.9, 0.5), 0.5},
  };
  // All rows fail at this same source line, so the label is what identifies the row.
  for (const Case& c : cases) EXPECT_NEAR(c.want, c.got, 1e-12) << c.what;

  // NaN is not near anything, itself included, so this case cannot be a table row.
  EXPECT_TRUE(std::isnan(jx::invSqrt(-1.0)));
  // Halfway values such as (2 + 5) / 2 = 3.5 are exact in binary, so plain equality holds.
  EXPECT_EQ(jx::Vec3(2, 3.5, -1), jx::lerp(jx::Vec3(0, 2, 1), jx::Vec3(4, 5, -3), 0.5));
}
