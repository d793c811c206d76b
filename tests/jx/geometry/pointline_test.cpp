/*
 * Checks distances, nearest points and parameters of a point against a line or a segment, in the
 * plane and in space. Hand-worked cases pin down the conventions first: a line reaches past its
 * two points, a segment stops at them, and equal ends fall back to the distance from the first.
 * The last test draws seeded points and lets the explicit, parametric, signed and cross-product
 * forms confirm one another, with crossDistance as the reference computed here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<double> V;

/* |d × (p - p1)| / |d|, the distance written another way. */
double crossDistance(const V& p1, const V& p2, const V& p) {
  const double d[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const double w[3] = {p[0] - p1[0], p[1] - p1[1], p[2] - p1[2]};
  // The cross product comes back as a new array that the caller owns. p1 and p2 must differ, or
  // the division below is 0 / 0.
  std::unique_ptr<double[]> c(r8vec_cross_product_3d(d, w));
  return r8vec_norm(3, c.get()) / r8vec_norm(3, d);
}

}  // namespace

TEST(PointLineDistances, LineAndSegmentInSpace) {
  struct Case {
    V p1, p2, p;
    double line, segment;
  };
  // In the first row the foot on the line is (5, 0, 0), so the line distance is |(3, 4)| = 5. The
  // segment stops at (1, 0, 0), which gives sqrt(16 + 9 + 16) = sqrt(41).
  const Case cases[] = {
      {{0, 0, 0}, {1, 0, 0}, {5, 3, 4}, 5.0, std::sqrt(41.0)},  // foot beyond p2 counts for the line only
      {{0, 0, 0}, {1, 0, 0}, {0.5, 0, 0}, 0.0, 0.0},
      {{0, 0, 0}, {1, 0, 0}, {-3, 4, 0}, 4.0, 5.0},            // beyond p1
      {{1, 1, 1}, {1, 1, 1}, {1, 4, 5}, 5.0, 5.0},             // equal ends measure from p1
      {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, 0.0, 0.0},
      {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, 0.0, 2.0},             // on the line beyond p2
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(near(c.line, line_exp_point_dist_3d(c.p1.data(), c.p2.data(), c.p.data()), 1e-15)) << c.p[0];
    EXPECT_TRUE(near(c.segment, segment_point_dist_3d(c.p1.data(), c.p2.data(), c.p.data()), 1e-15)) << c.p[0];
  }
}

TEST(PointLineDistances, SignedDistancesTellTheSide) {
  const double p1[] = {0, 0}, p2[] = {1, 0}, above[] = {0, 1}, below[] = {0, -1}, origin[] = {0, 0},
               high[] = {0, 2};
  // Looking from p1 towards p2, the left side is negative and the right side positive.
  EXPECT_EQ(-1.0, line_exp_point_dist_signed_2d(p1, p2, above));
  EXPECT_EQ(1.0, line_exp_point_dist_signed_2d(p1, p2, below));
  // y = 1 either way round: the origin's side is negative.
  EXPECT_EQ(-1.0, line_imp_point_dist_signed_2d(0, 1, -1, origin));
  EXPECT_EQ(1.0, line_imp_point_dist_signed_2d(0, 1, -1, high));
  // Negating all three coefficients describes the same line and must not swap the sides.
  EXPECT_EQ(-1.0, line_imp_point_dist_signed_2d(0, -1, 1, origin));
  EXPECT_EQ(1.0, line_imp_point_dist_signed_2d(0, -1, 1, high));
  // The coefficients need no unit normal: |-2 * 2 + 2| / 2 = 1.
  EXPECT_EQ(1.0, line_imp_point_dist_2d(0, -2, 2, high));
}

TEST(PointLineDistances, NearestPointsAndParameters) {
  const double p1[] = {0, 0, 0}, p2[] = {2, 0, 0}, p[] = {3, 1, 0};
  double pn[3], dist, t;
  // For a line t is not clamped: p projects to x = 3 on a span of 2, so t = 1.5.
  line_exp_point_near_3d(p1, p2, p, pn, &dist, &t);
  EXPECT_EQ(1.5, t);
  EXPECT_EQ((V{3, 0, 0}), V(pn, pn + 3));
  EXPECT_EQ(1.0, dist);
  // The segment form clamps that 1.5 to 1, so pn becomes p2 and the distance runs from (2, 0, 0)
  // to (3, 1, 0).
  segment_point_near_3d(p1, p2, p, pn, &dist, &t);
  EXPECT_EQ(1.0, t);
  EXPECT_EQ((V{2, 0, 0}), V(pn, pn + 3));
  EXPECT_EQ(std::sqrt(2.0), dist);
  double s;
  // Here t stays unclamped and s is the distance from the line, not from the segment.
  segment_point_coords_3d(p1, p2, p, &s, &t);
  EXPECT_EQ(1.5, t);
  EXPECT_EQ(1.0, s);
  segment_point_coords_3d(p1, p1, p, &s, &t);
  EXPECT_EQ(0.0, t);
  EXPECT_EQ(std::sqrt(10.0), s);

  const double q1[] = {0, 0}, q2[] = {2, 0}, q[] = {-1, 1};
  // The plane forms fill just the first two entries of pn.
  line_exp_point_near_2d(q1, q2, q, pn, &dist, &t);
  EXPECT_EQ(-0.5, t);
  EXPECT_EQ((V{-1, 0}), V(pn, pn + 2));
  segment_point_near_2d(q1, q2, q, pn, &dist, &t);
  EXPECT_EQ(0.0, t);
  EXPECT_EQ(std::sqrt(2.0), dist);
  segment_point_coords_2d(q1, q1, q, &s, &t);
  EXPECT_EQ(0.0, t);
  EXPECT_EQ(std::sqrt(2.0), s);

  bool flag = true;
  std::unique_ptr<double[]> foot(line_exp_perp_2d(q1, q2, q, &flag));
  EXPECT_FALSE(flag);
  EXPECT_EQ((V{-1, 0}), V(foot.get(), foot.get() + 2));
  foot.reset(line_exp_perp_2d(q1, q1, q, &flag));
  EXPECT_TRUE(flag);
  // With equal ends there is no perpendicular; the flag reports it and both coordinates hold
  // r8_huge().
  EXPECT_EQ(r8_huge(), foot[0]);
  EXPECT_EQ(r8_huge(), foot[1]);
}

TEST(PointLineDistances, EveryFormAgreesOnSeededPoints) {
  int seed = 20240611;
  for (int i = 0; i < 200; ++i) {
    const V p1 = geomtest::uniform(3, -5, 5, seed), p2 = geomtest::uniform(3, -5, 5, seed),
            p = geomtest::uniform(3, -5, 5, seed);
    const double line = line_exp_point_dist_3d(p1.data(), p2.data(), p.data());
    EXPECT_TRUE(near(crossDistance(p1, p2, p), line, 1e-10));
    EXPECT_TRUE(near(line, line_par_point_dist_3d(p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2], p1[0], p1[1],
                                                  p1[2], p.data()),
                     1e-10));
    // A segment is part of its line, so it can't be nearer than the line; the slack covers
    // rounding.
    EXPECT_LE(line, segment_point_dist_3d(p1.data(), p2.data(), p.data()) + 1e-12);

    // The plane forms equal the space forms at z = 0.
    const V a = {p1[0], p1[1], 0}, b = {p2[0], p2[1], 0}, c = {p[0], p[1], 0};
    const double line2 = line_exp_point_dist_2d(p1.data(), p2.data(), p.data());
    EXPECT_TRUE(near(line_exp_point_dist_3d(a.data(), b.data(), c.data()), line2, 1e-12));
    EXPECT_TRUE(near(segment_point_dist_3d(a.data(), b.data(), c.data()),
                     segment_point_dist_2d(p1.data(), p2.data(), p.data()), 1e-12));
    EXPECT_TRUE(near(line2, std::fabs(line_exp_point_dist_signed_2d(p1.data(), p2.data(), p.data())), 1e-10));
    EXPECT_TRUE(
        near(line2, line_par_point_dist_2d(p2[0] - p1[0], p2[1] - p1[1], p1[0], p1[1], p.data()), 1e-10));
    double pn[2], dist, t, s, u;
    segment_point_near_2d(p1.data(), p2.data(), p.data(), pn, &dist, &t);
    segment_point_coords_2d(p1.data(), p2.data(), p.data(), &s, &u);
    EXPECT_TRUE(near(line2, s, 1e-12));
    // The two parameters differ only by clamping: u = -0.5 must give t = 0, and u = 1.5 must give
    // t = 1.
    EXPECT_EQ(t, u < 0 ? 0.0 : (u > 1 ? 1.0 : u));
  }
}
