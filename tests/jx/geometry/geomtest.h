#ifndef TESTS_JX_GEOMETRY_GEOMTEST_H
#define TESTS_JX_GEOMETRY_GEOMTEST_H

/* Shared by the geometry tests: stream capture, fatal errors turned into
   exceptions, seeded inputs from the collection's own generator, and a
   relative comparison. */

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "jx/geometry/geometry.h"

namespace geomtest {

/* Swaps the buffers of std::cout and std::cerr for string buffers while
   alive. */
class Capture {
 public:
  Capture() : mOut(std::cout.rdbuf(mOutText.rdbuf())), mErr(std::cerr.rdbuf(mErrText.rdbuf())) {}
  ~Capture() {
    std::cout.rdbuf(mOut);
    std::cerr.rdbuf(mErr);
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::string out() const { return mOutText.str(); }
  std::string err() const { return mErrText.str(); }

 private:
  std::ostringstream mOutText, mErrText;
  std::streambuf* mOut;
  std::streambuf* mErr;
};

/* What the throwing exit hook throws. */
struct FatalExit {
  int status;
};

inline void throwingExit(int status) { throw FatalExit{status}; }

/* Installs the throwing exit hook while alive. */
class ThrowOnFatal {
 public:
  ThrowOnFatal() : mOld(jx::geometry::set_fatal_exit_hook(throwingExit)) {}
  ~ThrowOnFatal() { jx::geometry::set_fatal_exit_hook(mOld); }
  ThrowOnFatal(const ThrowOnFatal&) = delete;
  ThrowOnFatal& operator=(const ThrowOnFatal&) = delete;

 private:
  jx::geometry::fatal_exit_hook mOld;
};

struct Outcome {
  bool ended = false;  // the routine went to the exit hook
  int status = 0;
  std::string out, err;
};

/* Runs call under capture with the throwing hook. */
inline Outcome run(const std::function<void()>& call) {
  Outcome o;
  ThrowOnFatal hook;
  Capture capture;
  try {
    call();
  } catch (const FatalExit& e) {
    o.ended = true;
    o.status = e.status;
  }
  o.out = capture.out();
  o.err = capture.err();
  return o;
}

/* One row of a fatal table: the call must end with status 1 after writing
   exactly err to std::cerr and out to std::cout. */
struct FatalCase {
  const char* what;
  std::function<void()> call;
  std::string err;
  std::string out;
};

inline void expectFatal(const FatalCase& c) {
  const Outcome o = run(c.call);
  EXPECT_TRUE(o.ended) << c.what;
  EXPECT_EQ(1, o.status) << c.what;
  EXPECT_EQ(c.err, o.err) << c.what;
  EXPECT_EQ(c.out, o.out) << c.what;
}

/* n values uniform in [a, b] drawn with the collection's generator. */
inline std::vector<double> uniform(int n, double a, double b, int& seed) {
  std::vector<double> v(n);
  for (double& x : v) x = jx::geometry::r8_uniform(a, b, &seed);
  return v;
}

/* The seed after `steps` draws of the collection's generator from seed. */
inline int advanced(int seed, int steps) {
  for (int i = 0; i < steps; ++i) jx::geometry::r8_uniform_01(&seed);
  return seed;
}

/* |expected - actual| <= rel · max(1, |expected|); equal infinities match. */
inline ::testing::AssertionResult near(double expected, double actual, double rel = 1e-12) {
  if (expected == actual) return ::testing::AssertionSuccess();
  const double tol = rel * std::fmax(1.0, std::fabs(expected));
  if (std::fabs(expected - actual) <= tol) return ::testing::AssertionSuccess();
  std::ostringstream s;
  s.precision(17);
  s << actual << " differs from " << expected << " by " << std::fabs(expected - actual) << " > " << tol;
  return ::testing::AssertionFailure() << s.str();
}

inline ::testing::AssertionResult near(const std::vector<double>& expected, const double* actual,
                                       double rel = 1e-12) {
  for (size_t i = 0; i < expected.size(); ++i) {
    ::testing::AssertionResult r = near(expected[i], actual[i], rel);
    if (!r) return r << " at entry " << i;
  }
  return ::testing::AssertionSuccess();
}

/* Brings r8_normal_01 to the start of a pair, whatever earlier tests left:
   a fresh draw from seed 1 moves that seed to 16807, a handed-out partner
   puts back the partner's seed instead. */
inline void startNormalPair() {
  int s = 1;
  jx::geometry::r8_normal_01(&s);
  if (s == 16807) {
    int t = 1;
    jx::geometry::r8_normal_01(&t);
  }
}

}  // namespace geomtest

#endif
