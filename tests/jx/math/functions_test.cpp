#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "jx/math/functions.h"

using jx::Vec3;

namespace {

const double points[][3] = {{0.3, 0.7, 0.1}, {-1.25, 3.5, 8.75}, {12.1, -0.4, 0.9}, {100.33, 7.7, -3.1}};

}  // namespace

TEST(Noise, ZeroAtLatticePoints) {
  const double lattice[][3] = {{0, 0, 0}, {1, 2, 3}, {-1, -7, 4}, {255, 256, 257}, {-300, 12, 1000}};
  for (const auto& p : lattice) {
    EXPECT_EQ(0, jx::noise(p[0], p[1], p[2]));
    EXPECT_EQ(0, jx::noise(p[0], p[1]));
    EXPECT_EQ(0, jx::noise(p[0]));
  }
}

TEST(Noise, MissingCoordinatesAreZero) {
  for (const auto& p : points) {
    EXPECT_EQ(jx::noise(p[0], 0, 0), jx::noise(p[0]));
    EXPECT_EQ(jx::noise(p[0], p[1], 0), jx::noise(p[0], p[1]));
  }
}

TEST(Noise, VariesWithinRangeAndRepeatsEvery256) {
  double lo = 0, hi = 0;
  for (int i = 0; i < 2000; ++i) {
    const double x = i * 0.137, y = i * 0.071 - 40, z = 3 - i * 0.013;
    const double n = jx::noise(x, y, z);
    lo = std::min(lo, n);
    hi = std::max(hi, n);
    EXPECT_NEAR(n, jx::noise(x + 256, y - 256, z + 512), 1e-9);
  }
  EXPECT_LT(lo, -0.3);
  EXPECT_GT(hi, 0.3);
  EXPECT_GE(lo, -1.1);
  EXPECT_LE(hi, 1.1);
}

/* Coordinates beyond the int range (which the noise's lattice cast cannot
   take) and coordinates that are not finite. */
TEST(Noise, AnyCoordinate) {
  const double big = std::ldexp(1.0, 40);  // a multiple of the period
  // Few fraction bits, so that the sums below are exact.
  const double dyadic[][3] = {{0.25, 0.625, 0.125}, {-1.375, 3.5, 8.75}, {12.0625, -0.4375, 0.875}};
  for (const auto& p : dyadic) {
    EXPECT_EQ(jx::noise(p[0], p[1], p[2]), jx::noise(p[0] + big, p[1] - big, p[2] + 4 * big));
    EXPECT_EQ(jx::noise(p[0], p[1]), jx::noise(p[0] - big, p[1] + big));
  }
  for (double huge : {1e308, -1e308, 3e9, -2147483648.0, 4294967296.0}) {
    EXPECT_EQ(0, jx::noise(huge, 0.5 * huge, -huge)) << huge;  // whole numbers: lattice points
    EXPECT_EQ(0, jx::noise(huge));
  }
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {inf, -inf, std::nan("")}) {
    EXPECT_TRUE(std::isnan(jx::noise(bad))) << bad;
    EXPECT_TRUE(std::isnan(jx::noise(0.5, bad))) << bad;
    EXPECT_TRUE(std::isnan(jx::noise(0.5, 0.25, bad))) << bad;
  }
}

TEST(FractalSums, Octaves) {
  const double amp = 0.6;
  for (const auto& p : points) {
    const double x = p[0], y = p[1], z = p[2];
    const double n1 = jx::noise(x, y, z), n2 = jx::noise(2 * x, 2 * y, 2 * z),
                 n4 = jx::noise(4 * x, 4 * y, 4 * z), n8 = jx::noise(8 * x, 8 * y, 8 * z);
    for (int octaves : {-1, 0, 1, 2}) {
      EXPECT_EQ(n1, jx::fracSum(x, y, z, octaves, amp)) << octaves;
      EXPECT_EQ(std::fabs(n1), jx::turbulence(x, y, z, octaves, amp)) << octaves;
    }
    EXPECT_DOUBLE_EQ(n1 + amp * n2, jx::fracSum(x, y, z, 3, amp));
    EXPECT_DOUBLE_EQ(n1 + amp * n2 + amp / 2 * n4 + amp / 4 * n8, jx::fracSum(x, y, z, 5, amp));
    EXPECT_DOUBLE_EQ(std::fabs(n1) + amp * std::fabs(n2), jx::turbulence(x, y, z, 3, amp));
    EXPECT_DOUBLE_EQ(std::fabs(n1) + amp * std::fabs(n2) + amp / 2 * std::fabs(n4) +
                         amp / 4 * std::fabs(n8),
                     jx::turbulence(x, y, z, 5, amp));
  }
  for (int i = 0; i < 500; ++i) EXPECT_GE(jx::turbulence(i * 0.31, -i * 0.17, i * 0.05, 6, 0.7), 0);
}

/* Up to the octave whose frequency is the largest finite power of two; more
   are refused, so that no count makes a call run for minutes. */
TEST(FractalSums, OctaveLimit) {
  EXPECT_TRUE(std::isfinite(jx::fracSum(0.3, 0.7, 0.1, 1024, 0.5)));
  EXPECT_TRUE(std::isfinite(jx::turbulence(0.3, 0.7, 0.1, 1024, 0.5)));
  for (int octaves : {1025, 2147483647}) {
    EXPECT_THROW(jx::fracSum(0.3, 0.7, 0.1, octaves, 0.5), std::runtime_error);
    EXPECT_THROW(jx::turbulence(0.3, 0.7, 0.1, octaves, 0.5), std::runtime_error);
  }
}

/* Far points reach the end of the double range before the last octave:
   from the first term whose scaled point overflows on, terms weigh
   nothing, so the sum is that of the octaves before it. 100 * 2^k is
   finite up to k = 1017: 1019 octaves end on that frequency, and the terms
   that 1020 and more add, from 2^1018 on, weigh nothing. */
TEST(FractalSums, FiniteForFarPointsUpToTheOctaveLimit) {
  for (int octaves : {1020, 1024}) {
    EXPECT_EQ(jx::fracSum(100, 0.2, 0.3, 1019, 0.5), jx::fracSum(100, 0.2, 0.3, octaves, 0.5));
    EXPECT_EQ(jx::turbulence(100, 0.2, 0.3, 1019, 0.5), jx::turbulence(100, 0.2, 0.3, octaves, 0.5));
  }
  const double far[][3] = {{1e5, -1e5, 1e5}, {-1e5, 0.5, 3.25}, {0.125, 1e5, -0.3}, {12345.678, -99999.9, 1e-3}};
  for (const auto& p : far)
    for (int octaves : {1000, 1020, 1024})
      for (double amp : {0.5, 1.0, 2.0}) {
        EXPECT_TRUE(std::isfinite(jx::fracSum(p[0], p[1], p[2], octaves, amp))) << p[0] << " " << octaves;
        EXPECT_TRUE(std::isfinite(jx::turbulence(p[0], p[1], p[2], octaves, amp))) << p[0] << " " << octaves;
      }
}

TEST(Random, DrawsFromTheSharedGeneratorIn15Bits) {
  // The runtime generator may reach 2^31 - 1; every draw is brought into 0..32767.
  std::srand(11);
  int top = 0;
  for (int i = 0; i < 20000; ++i) {
    const int r = jx::rand15();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
    top = std::max(top, r);
  }
  EXPECT_GT(top, 32000);

  std::srand(5);
  const int r1 = std::rand(), r2 = std::rand(), r3 = std::rand();
  std::srand(5);
  EXPECT_EQ((r1 % 32768) / 32767.0, jx::random());
  EXPECT_EQ(-2 + 6 * ((r2 % 32768) / 32767.0), jx::random(-2, 4));
  // A draw by anyone else in between (Lua's math.random uses the same rand)
  // moves the sequence on.
  std::srand(5);
  jx::random();
  std::rand();
  EXPECT_EQ((r3 % 32768) / 32767.0, jx::random());
}

TEST(Random, StaysWithinBothEnds) {
  std::srand(3);
  for (int i = 0; i < 20000; ++i) {
    const double u = jx::random();
    ASSERT_GE(u, 0);
    ASSERT_LE(u, 1);
    const double v = jx::random(-3, -1);
    ASSERT_GE(v, -3);
    ASSERT_LE(v, -1);
  }
  EXPECT_EQ(5, jx::random(5, 5));
}

TEST(RandomN, PolarMethodWithSpare) {
  // Rebuild the first deviate pair from the generator's values.
  std::srand(42);
  double u, v, s;
  do {
    u = 2.0 * (std::rand() % 32768) / 32767 - 1;
    v = 2.0 * (std::rand() % 32768) / 32767 - 1;
    s = u * u + v * v;
  } while (s >= 1);
  const double f = std::sqrt(-2 * std::log(s) / s);
  const int next = std::rand();

  std::srand(42);
  jx::resetRandomN();
  EXPECT_DOUBLE_EQ(1 + 2 * u * f, jx::randomN(1, 2));
  // The spare, under this call's mean and sd, without touching the generator.
  EXPECT_DOUBLE_EQ(-5 + 0.5 * v * f, jx::randomN(-5, 0.5));
  EXPECT_EQ(next, std::rand());

  // After a reset the spare is gone: the next call draws afresh.
  std::srand(42);
  jx::resetRandomN();
  jx::randomN(0, 1);
  jx::resetRandomN();
  EXPECT_NE(0 + 1 * v * f, jx::randomN(0, 1));
}

TEST(RandomN, MeanAndSpread) {
  std::srand(7);
  jx::resetRandomN();
  const int n = 20000;
  double sum = 0, sum2 = 0;
  for (int i = 0; i < n; ++i) {
    const double x = jx::randomN(3, 2);
    sum += x;
    sum2 += x * x;
  }
  const double mean = sum / n, var = sum2 / n - mean * mean;
  EXPECT_NEAR(3, mean, 0.1);
  EXPECT_NEAR(4, var, 0.2);
  jx::resetRandomN();
}

TEST(DirectionSlerp, UnitDirectionsBetween) {
  const Vec3 a(3, 0, 0), b(0, 0.5, 0);
  EXPECT_TRUE(jx::approx(Vec3(1, 0, 0), jx::slerp(a, b, 0), 1e-12));
  EXPECT_TRUE(jx::approx(Vec3(0, 1, 0), jx::slerp(a, b, 1), 1e-12));
  EXPECT_TRUE(jx::approx(Vec3(std::sqrt(0.5), std::sqrt(0.5), 0), jx::slerp(a, b, 0.5), 1e-12));
  const Vec3 c(1, -2, 2), d(-4, 1, 0.5);
  EXPECT_TRUE(jx::approx(c.normalised(), jx::slerp(c, d, 0), 1e-12));
  EXPECT_TRUE(jx::approx(d.normalised(), jx::slerp(c, d, 1), 1e-12));
  for (double t : {0.1, 0.5, 0.9}) EXPECT_NEAR(1, jx::length(jx::slerp(c, d, t)), 1e-12);
}

TEST(Approx, StrictlyBelowEps) {
  EXPECT_TRUE(jx::approx(1.0, 1.25, 0.5));
  EXPECT_TRUE(jx::approx(1.25, 1.0, 0.5));
  EXPECT_FALSE(jx::approx(0.0, 0.5, 0.5));
  EXPECT_FALSE(jx::approx(0.0, NAN, 1.0));
  EXPECT_TRUE(jx::approx(Vec3(1, 2, 3), Vec3(1.25, 1.75, 3), 0.5));
  EXPECT_FALSE(jx::approx(Vec3(1, 2, 3), Vec3(1, 2, 3.5), 0.5));
  EXPECT_FALSE(jx::approx(Vec3(1, 2, 3), Vec3(1, 1.5, 3), 0.5));
  EXPECT_FALSE(jx::approx(Vec3(1, 2, 3), Vec3(0.5, 2, 3), 0.5));
}
