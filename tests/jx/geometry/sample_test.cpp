#include <gtest/gtest.h>

#include <memory>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::advanced;

TEST(BallSamples, InsideTheBallAndTheDrawsTheyTake) {
  int seed = 123456789;
  for (int i = 0; i < 100; ++i) {
    const int before = seed;
    std::unique_ptr<double[]> p(ball_unit_sample_3d(&seed));
    EXPECT_LE(r8vec_norm(3, p.get()), 1.0);
    EXPECT_EQ(advanced(before, 3), seed);
    for (int n = 1; n <= 5; ++n) {
      const int start = seed;
      std::unique_ptr<double[]> q(ball_unit_sample_nd(n, &seed));
      EXPECT_LE(r8vec_norm(n, q.get()), 1.0 + 1e-15) << n;
      EXPECT_EQ(advanced(start, 2 * (n - 1) + 1), seed) << n;
    }
  }
  // One dimension: the single value u itself.
  int s = 99, t = 99;
  std::unique_ptr<double[]> x(ball_unit_sample_nd(1, &s));
  EXPECT_EQ(r8_uniform_01(&t), x[0]);
  // No dimensions: nothing written, the radius still drawn.
  s = 99;
  std::unique_ptr<double[]> none(ball_unit_sample_nd(0, &s));
  EXPECT_EQ(advanced(99, 1), s);
}
