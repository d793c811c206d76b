#include <gtest/gtest.h>

#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

TEST(Circles, ThroughThreePoints) {
  struct Case {
    std::vector<double> p1, p2, p3;
    double r;
    std::vector<double> pc;
  };
  const Case cases[] = {
      {{1, 1}, {5, 2}, {2, 6}, 2.7662889528458736, {2.552631578947368, 3.289473684210526}},
      {{0, 0}, {0, 0}, {2, 0}, 1, {1, 0}},
      {{0, 0}, {2, 0}, {2, 0}, 1, {1, 0}},
      {{0, 0}, {2, 0}, {0, 0}, 1, {1, 0}},
      {{0, 0}, {1, 0}, {2, 0}, -1, {0, 0}},
      {{3, 4}, {3, 4}, {3, 4}, 0, {3, 4}},
  };
  for (const Case& c : cases) {
    double r, pc[2];
    circle_exp2imp_2d(c.p1.data(), c.p2.data(), c.p3.data(), &r, pc);
    EXPECT_TRUE(near(c.r, r)) << c.p2[0] << " " << c.p3[0];
    EXPECT_TRUE(near(c.pc, pc)) << c.p2[0] << " " << c.p3[0];
  }
}
