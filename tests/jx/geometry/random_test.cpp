/*
 * Pins the uniform generator, the normal samplers, the clock seeds and the time stamp text to
 * exact values. Seeds are passed by pointer and moved on by the draws, so many tests compare the
 * seed afterwards with advanced(start, k), k steps on, as well as the values. The normal samplers
 * also keep a value between calls, so the order of calls matters there, and a count of -1 drops
 * what the vector routine has kept.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <climits>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::advanced;

namespace {

std::tm timeOfDay(int hour, int min, int sec) {
  std::tm t = std::tm();
  t.tm_hour = hour;
  t.tm_min = min;
  t.tm_sec = sec;
  return t;
}

}  // namespace

TEST(Generator, PinnedSteps) {
  int seed = 1;
  // One step multiplies the seed by 16807 modulo 2147483647 and returns the new seed times
  // 4.656612875e-10. From 1 the seeds are 16807 and 16807 * 16807 = 282475249.
  EXPECT_EQ(16807 * 4.656612875e-10, r8_uniform_01(&seed));
  EXPECT_EQ(16807, seed);
  EXPECT_EQ(282475249 * 4.656612875e-10, r8_uniform_01(&seed));
  EXPECT_EQ(282475249, seed);

  seed = 2147483646;  // step 2 goes negative and wraps back
  r8_uniform_01(&seed);
  // The seed before was -1 modulo 2147483647, so this one is 2147483647 - 16807 = 2147466840.
  EXPECT_EQ(2147466840, seed);

  // Zero is a fixed point: the seed stays 0, and the range version returns its lower bound.
  seed = 0;
  EXPECT_EQ(0.0, r8_uniform_01(&seed));
  EXPECT_EQ(0, seed);
  EXPECT_EQ(2.0, r8_uniform(2.0, 5.0, &seed));
}

TEST(Generator, ArraysEqualSuccessiveDraws) {
  const int start = 13579;
  int s = start;
  std::vector<double> expected(6);
  for (double& v : expected) v = r8_uniform(-1.0, 3.0, &s);
  std::vector<double> expected01(6);
  s = start;
  for (double& v : expected01) v = r8_uniform_01(&s);
  const int end = s;

  struct Case {
    const char* what;
    std::function<double*(int*)> make;
    const std::vector<double>& values;
  };
  // The matrices must hold the six scalar draws in storage order, so 2 by 3 and 3 by 2 share one
  // expected vector. Values are compared exactly, and the seed must end where six scalar draws
  // leave it.
  const Case cases[] = {
      {"r8vec_uniform_01_new", [](int* seed) { return r8vec_uniform_01_new(6, seed); }, expected01},
      {"r8vec_uniform_new", [](int* seed) { return r8vec_uniform_new(6, -1.0, 3.0, seed); }, expected},
      {"r8mat_uniform_01_new", [](int* seed) { return r8mat_uniform_01_new(2, 3, seed); }, expected01},
      {"r8mat_uniform_new", [](int* seed) { return r8mat_uniform_new(3, 2, -1.0, 3.0, seed); }, expected},
      {"r8mat_uniform_01",
       [](int* seed) {
         double* r = new double[6];
         r8mat_uniform_01(3, 2, seed, r);
         return r;
       },
       expected01},
  };
  for (const Case& c : cases) {
    int seed = start;
    double* r = c.make(&seed);
    EXPECT_EQ(c.values, std::vector<double>(r, r + 6)) << c.what;
    EXPECT_EQ(end, seed) << c.what;
    delete[] r;
  }
}

TEST(Generator, UniformIntegers) {
  int s1 = 24, s2 = 24;
  std::set<int> seen;
  for (int k = 0; k < 1000; ++k) {
    const int v = i4_uniform(1, 5, &s1);
    EXPECT_EQ(v, i4_uniform(5, 1, &s2));
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 5);
    seen.insert(v);
  }
  EXPECT_EQ(5u, seen.size());
  int s = 77;
  EXPECT_EQ(3, i4_uniform(3, 3, &s));
  // A range of one value still uses a draw.
  EXPECT_EQ(advanced(77, 1), s);

  /* The widest range: a draw that rounds to 1 in single precision gives
     2^31, past int; it is clamped before it is converted. */
  s = 739806647;  // steps to 2147483646
  EXPECT_EQ(INT_MAX, i4_uniform(INT_MIN, INT_MAX, &s));
  EXPECT_EQ(2147483646, s);
  s = 1;
  // In exact arithmetic the draw is about 33614 above INT_MIN, near -2147450034. Single-precision
  // numbers of this size lie 128 apart, and the nearest is -2147449984.
  EXPECT_EQ(-2147449984, i4_uniform(INT_MIN, INT_MAX, &s));

  int v1 = 31;
  std::vector<int> expected;
  for (int k = 0; k < 8; ++k) expected.push_back(i4_uniform(-3, 4, &v1));
  int v2 = 31;
  int* got = i4vec_uniform_new(8, 4, -3, &v2);
  EXPECT_EQ(expected, std::vector<int>(got, got + 8));
  EXPECT_EQ(v1, v2);
  delete[] got;
}

TEST(NormalValues, PairsHandOutThePartnerAndItsSeed) {
  geomtest::startNormalPair();
  int s = 12345;
  for (int pair = 0; pair < 1000; ++pair) {
    const int before = s;
    r8_normal_01(&s);
    ASSERT_EQ(advanced(before, 1), s) << pair;
    r8_normal_01(&s);
    ASSERT_EQ(advanced(before, 2), s) << pair;
  }

  /* The same pair as the vector routine makes from the same seed. */
  r8vec_normal_01_new(-1, &s);
  // The loop stopped at the end of a pair and the call with -1 dropped any left-over, so both
  // routines start fresh from the same seed.
  int a = 4242, b = 4242;
  const double x = r8_normal_01(&a), y = r8_normal_01(&a);
  double* v = r8vec_normal_01_new(2, &b);
  EXPECT_EQ(x, v[0]);
  EXPECT_EQ(y, v[1]);
  EXPECT_EQ(a, b);
  delete[] v;
}

TEST(NormalValues, VectorKeepsTheLeftOverValue) {
  int dummy = 1;
  EXPECT_EQ(nullptr, r8vec_normal_01_new(-1, &dummy));
  EXPECT_EQ(nullptr, r8vec_normal_01_new(0, &dummy));
  EXPECT_EQ(1, dummy);

  int s4 = 99;
  double* four = r8vec_normal_01_new(4, &s4);
  EXPECT_EQ(advanced(99, 4), s4);

  /* 3 values draw 4 uniforms and keep the last sine; the next 1 is that. */
  int s = 99;
  double* three = r8vec_normal_01_new(3, &s);
  EXPECT_EQ(advanced(99, 4), s);
  double* one = r8vec_normal_01_new(1, &s);
  EXPECT_EQ(advanced(99, 4), s);
  EXPECT_EQ((std::vector<double>(four, four + 4)),
            (std::vector<double>{three[0], three[1], three[2], one[0]}));
  delete[] three;
  delete[] one;

  /* Dropping the value in between makes the 1 draw afresh. */
  s = 99;
  delete[] r8vec_normal_01_new(3, &s);
  EXPECT_EQ(nullptr, r8vec_normal_01_new(-1, &s));
  one = r8vec_normal_01_new(1, &s);
  // Four draws for the 3 and two for the new pair behind the 1.
  EXPECT_EQ(advanced(99, 6), s);
  r8vec_normal_01_new(-1, &s);  // the 1 kept a sine of its own
  int t = advanced(99, 4);
  double* fresh = r8vec_normal_01_new(2, &t);
  EXPECT_EQ(fresh[0], one[0]);
  delete[] fresh;
  delete[] one;

  /* An even count after a left-over value: the value, then fresh pairs. */
  s = 99;
  delete[] r8vec_normal_01_new(3, &s);
  double* five = r8vec_normal_01_new(5, &s);
  EXPECT_EQ(four[3], five[0]);
  // Five values are the kept one and two new pairs, so the seed moves four steps past the first
  // four.
  EXPECT_EQ(advanced(99, 8), s);
  delete[] five;
  r8vec_normal_01_new(-1, &s);
  delete[] four;
}

TEST(ClockSeeds, FromTheTimeOfDay) {
  struct Case {
    int hour, min, sec, seed;
  };
  // Here v is 3600 * (hour - 1) + 60 * min + sec + 1 on a twelve-hour clock, and the seed is v *
  // 2147483647 / 43200, cut to an integer and held below the modulus. Midnight has hour 12, so v =
  // 39601 and the seed is 1968576386.
  const Case cases[] = {
      {12, 59, 59, 2147483646},  // v = 43200 would give the modulus itself
      {1, 0, 0, 49710},          // v = 1
      {13, 0, 0, 49710},
      {0, 59, 59, 2147483646},  // midnight counts as twelve
      {0, 0, 0, 1968576386},
      {23, 59, 59, 1968526676},
      {12, 59, 60, 2147483646},  // a leap second
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.seed, seed_from_time(timeOfDay(c.hour, c.min, c.sec))) << c.hour << ":" << c.min << ":" << c.sec;

  const int seed = get_seed();
  // A second call must return the first one's seed, even if the clock ticks in between.
  EXPECT_EQ(seed, get_seed());
  EXPECT_GE(seed, 1);
  EXPECT_LE(seed, 2147483646);
}

TEST(ClockSeeds, RandomInitializeSeedsTheRuntimeGenerator) {
  unsigned long got = 0;
  geomtest::Outcome o = geomtest::run([&] { got = random_initialize(7); });
  EXPECT_EQ(7ul, got);
  EXPECT_EQ("\nRANDOM_INITIALIZE\n  Initialize RANDOM with user SEED = 7\n", o.out);
  // Must be taken before std::srand(7) restarts the generator below; equal values then show that
  // random_initialize had seeded it with 7.
  const int first = std::rand();
  std::srand(7);
  EXPECT_EQ(std::rand(), first);

  o = geomtest::run([&] { got = random_initialize(0); });
  EXPECT_EQ(static_cast<unsigned long>(get_seed()), got);
  EXPECT_EQ("\nRANDOM_INITIALIZE\n  Initialize RANDOM with arbitrary SEED = " + std::to_string(get_seed()) + "\n",
            o.out);
}

TEST(TimeStamps, TextAndLine) {
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer. The "C" locale then fixes the month names and AM or PM.
  const std::string old = std::setlocale(LC_TIME, nullptr);
  std::setlocale(LC_TIME, "C");
  std::tm t = std::tm();
  // tm_year counts from 1900 and tm_mon from 0, so month 5 is June.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 5;
  t.tm_mday = 5;
  t.tm_hour = 15;
  t.tm_min = 4;
  t.tm_sec = 9;
  EXPECT_EQ("05 June 2026 03:04:09 PM", timestamp_text(t));
  t.tm_hour = 0;
  EXPECT_EQ("05 June 2026 12:04:09 AM", timestamp_text(t));

  const geomtest::Outcome o = geomtest::run([] { timestamp(); });
  EXPECT_TRUE(std::regex_match(o.out, std::regex("[0-9]{2} [A-Z][a-z]+ [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2} (AM|PM)\n")))
      << o.out;
  std::setlocale(LC_TIME, old.c_str());
}
