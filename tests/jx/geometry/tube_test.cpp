/*
 * Checks distances, nearest points and ray exits for regular polygons given by a centre and a
 * first corner, then the two side lines drawn around a path by tube_2d. Fixed shapes have answers
 * worked out by hand. Random zigzag paths have none, so they are tested by properties instead:
 * side and off place each tube corner relative to the line through a path segment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<double> V;

const double pi = 3.141592653589793;
const double centre[2] = {0, 0}, first[2] = {1, 0};  // the square (1,0) (0,1) (-1,0) (0,-1)

/* The side of the line through u and w that q lies on. */
int side(const double u[2], const double w[2], const double q[2]) {
  // The line is a * x + b * y + c = 0. From (0, 0) to (1, 0) this reduces to y, so points on the
  // left of the direction u to w give 1, as do points on the line itself.
  const double a = u[1] - w[1], b = w[0] - u[0], c = u[0] * w[1] - w[0] * u[1];
  return a * q[0] + b * q[1] + c < 0 ? -1 : 1;
}

/* The distance of q from the line through u and w. */
double off(const double u[2], const double w[2], const double q[2]) {
  const double a = u[1] - w[1], b = w[0] - u[0], c = u[0] * w[1] - w[0] * u[1];
  // hypot(a, b) is the length from u to w, so the two points must differ.
  return std::fabs(a * q[0] + b * q[1] + c) / std::hypot(a, b);
}

}  // namespace

TEST(RegularShapes, DistancesAndNearestPointsOfTheSquare) {
  const struct {
    V p;
    double dist;
  } cases[] = {{{0, 0}, 0.7071067811865476}, {{2, 0}, 1}, {{0, 2}, 1}, {{0.5, 0.5}, 0}, {{-3, -3}, 3.5355339059327373}};
  for (const auto& c : cases) EXPECT_TRUE(near(c.dist, shape_point_dist_2d(centre, first, 4, c.p.data()))) << c.p[0];
  double pn[2], d;
  // From the centre all four sides are equally far; the expected answer is the middle of the side
  // from (0, -1) back to the first corner.
  shape_point_near_2d(centre, first, 4, centre, pn, &d);
  EXPECT_TRUE(near({0.5, -0.5}, pn));
  EXPECT_TRUE(near(0.7071067811865476, d));
  const double p[2] = {0.2, 0.1};
  shape_point_near_2d(centre, first, 4, p, pn, &d);
  EXPECT_TRUE(near({0.55, 0.45}, pn));
  EXPECT_TRUE(near(0.7 / std::sqrt(2.0), d));
  // A hexagon about (1, 2) turned by its first corner.
  const double hc[2] = {1, 2}, h1[2] = {1, 4}, east[2] = {4, 2};
  EXPECT_TRUE(near(3 - std::sqrt(3.0), shape_point_dist_2d(hc, h1, 6, east)));
  EXPECT_TRUE(near(std::sqrt(3.0), shape_point_dist_2d(hc, h1, 6, hc)));
  // No radius: measured from the centre.
  const double q[2] = {3, 4};
  EXPECT_EQ(5.0, shape_point_dist_2d(centre, centre, 4, q));
  shape_point_near_2d(centre, centre, 4, q, pn, &d);
  EXPECT_EQ(V({0, 0}), V(pn, pn + 2));
  EXPECT_EQ(5.0, d);
}

TEST(RegularShapes, WhereARayLeavesTheSquare) {
  double pi_[2];
  // Points the ray passes through, not its ends. On the square |x| + |y| = 1, so (-1, 0.2) is
  // scaled by 1 / 1.2.
  const double b1[2] = {1, 1}, b2[2] = {-1, 0.2};
  shape_ray_int_2d(centre, first, 4, centre, b1, pi_);
  EXPECT_TRUE(near({0.5, 0.5}, pi_));
  shape_ray_int_2d(centre, first, 4, centre, b2, pi_);
  EXPECT_TRUE(near({-1.0 / 1.2, 0.2 / 1.2}, pi_));
}

TEST(Tubes, StraightAndRightAngledPaths) {
  V p1(6), p2(6);
  const double straight[6] = {0, 0, 1, 0, 2, 0};
  tube_2d(0.1, 3, straight, p1.data(), p2.data());
  // p1 runs on the right of the path and p2 on the left, and both ends reach 0.1 beyond the path.
  EXPECT_TRUE(near({-0.1, -0.1, 1, -0.1, 2.1, -0.1}, p1.data()));
  EXPECT_TRUE(near({-0.1, 0.1, 1, 0.1, 2.1, 0.1}, p2.data()));
  const double bend[6] = {0, 0, 1, 0, 1, 1};
  tube_2d(0.1, 3, bend, p1.data(), p2.data());
  EXPECT_TRUE(near({-0.1, -0.1, 1.1, -0.1, 1.1, 1.1}, p1.data()));
  EXPECT_TRUE(near({-0.1, 0.1, 0.9, 0.1, 0.9, 1.1}, p2.data()));
}

TEST(Tubes, SharpTurnsKeepEachSideToOneSideOfEverySegment) {
  int seed = 99991;
  for (int trial = 0; trial < 100; ++trial) {
    const int n = 8;
    V p(2 * n);
    double heading = r8_uniform(0, 2 * pi, &seed);
    for (int j = 1; j < n; ++j) {
      // The lower bound keeps segments from shrinking to a point, which would leave off without a
      // line to measure from.
      const double len = r8_uniform(0.5, 2, &seed);
      p[2 * j] = p[2 * j - 2] + len * std::cos(heading);
      p[2 * j + 1] = p[2 * j - 1] + len * std::sin(heading);
      // Turns between a quarter and nearly a half turn, either way.
      heading += (j % 2 ? 1 : -1) * r8_uniform(pi / 2, 0.995 * pi, &seed);
    }
    V p1(2 * n), p2(2 * n);
    tube_2d(0.05, n, p.data(), p1.data(), p2.data());
    for (int j = 1; j < n; ++j) {
      const double *u = &p[2 * j - 2], *w = &p[2 * j];
      // Each tube line must stay on its own side along the segment, and the two must lie on
      // opposite sides. At sharp turns a corner may sit far from the path point, but off measures
      // from the endless line, so 0.05 still holds.
      EXPECT_EQ(side(u, w, &p1[2 * j - 2]), side(u, w, &p1[2 * j])) << trial << " " << j;
      EXPECT_EQ(side(u, w, &p2[2 * j - 2]), side(u, w, &p2[2 * j])) << trial << " " << j;
      EXPECT_NE(side(u, w, &p1[2 * j]), side(u, w, &p2[2 * j])) << trial << " " << j;
      EXPECT_TRUE(near(0.05, off(u, w, &p1[2 * j]), 1e-9)) << trial << " " << j;
      EXPECT_TRUE(near(0.05, off(u, w, &p2[2 * j]), 1e-9)) << trial << " " << j;
    }
  }
}
