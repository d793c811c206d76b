/*
 * Checks what boxes, half-planes and half-spaces contain, how they cut segments and triangles, and
 * where a ray leaves a box. Cutting functions return a code or count and write coordinates over
 * the caller's points or into its buffer, so both are checked. Tables fix the edge cases, and
 * seeded random cuts are tested against the geometric definition.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<double> V;

}  // namespace

TEST(Boxes, Containment) {
  const double lo[] = {0, 0}, hi[] = {2, 1};
  // (1.5, 0.5) lies between the right sides of the unit box and the box from lo to hi, and tells
  // the two apart.
  struct Case {
    V p;
    bool unit, box;
  };
  const Case cases[] = {
      {{0.5, 0.5}, true, true}, {{0, 1}, true, true},  {{1, 0}, true, true}, {{1.5, 0.5}, false, true},
      {{2, 1}, false, true},    {{-0.1, 0.5}, false, false}, {{0.5, 1.1}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.unit, box_01_contains_point_2d(c.p.data())) << c.p[0] << " " << c.p[1];
    EXPECT_EQ(c.unit, box_01_contains_point_nd(2, c.p.data())) << c.p[0] << " " << c.p[1];
    EXPECT_EQ(c.box, box_contains_point_2d(lo, hi, c.p.data())) << c.p[0] << " " << c.p[1];
    EXPECT_EQ(c.box, box_contains_point_nd(2, lo, hi, c.p.data())) << c.p[0] << " " << c.p[1];
  }
  const double out[] = {5, 5, 5};
  // With no dimensions there is no coordinate that could fail.
  EXPECT_TRUE(box_contains_point_nd(0, lo, hi, out));
  EXPECT_TRUE(box_01_contains_point_nd(0, out));
  EXPECT_FALSE(box_01_contains_point_nd(1, out));

  // The half-plane lies left of the directed line and includes it, so swapping a and b selects the
  // other side.
  const double a[] = {0, 0}, b[] = {1, 0}, up[] = {0, 1}, on[] = {5, 0}, down[] = {0, -1};
  EXPECT_TRUE(halfplane_contains_point_2d(a, b, up));
  EXPECT_TRUE(halfplane_contains_point_2d(a, b, on));
  EXPECT_FALSE(halfplane_contains_point_2d(a, b, down));
  EXPECT_TRUE(halfplane_contains_point_2d(b, a, down));
}

TEST(Boxes, SegmentClipping) {
  const double lo[] = {0, 0}, hi[] = {1, 1};
  // result is -1 when nothing is left; otherwise 1 means p1 moved, 2 that p2 did, and 3 both. A
  // rejected segment may still be changed: in the last row the slope is 1, so p1 has moved to (0,
  // 2.5) before the segment is found to miss.
  struct Case {
    V p1, p2;
    int result;
    V c1, c2;
  };
  const Case cases[] = {
      {{-1, 0.5}, {2, 0.5}, 3, {0, 0.5}, {1, 0.5}},
      {{0.5, 0.5}, {2, 0.5}, 2, {0.5, 0.5}, {1, 0.5}},
      {{-1, 0.5}, {0.5, 0.5}, 1, {0, 0.5}, {0.5, 0.5}},
      {{0.2, 0.5}, {0.5, 0.5}, 0, {0.2, 0.5}, {0.5, 0.5}},
      {{2, 2}, {3, 3}, -1, {2, 2}, {3, 3}},
      {{-1, 2}, {2, -1}, 3, {0, 1}, {1, 0}},
      {{0.5, -1}, {0.5, 3}, 3, {0.5, 0}, {0.5, 1}},
      // Misses the corner: moved by the x edges, then wholly above.
      {{-1, 1.5}, {0.5, 3}, -1, {0, 2.5}, {0.5, 3}},
  };
  for (const Case& c : cases) {
    double p1[2] = {c.p1[0], c.p1[1]}, p2[2] = {c.p2[0], c.p2[1]};
    EXPECT_EQ(c.result, box_segment_clip_2d(lo, hi, p1, p2)) << c.p1[0] << " " << c.p1[1];
    EXPECT_TRUE(near(c.c1, p1, 1e-15)) << c.p1[0] << " " << c.p1[1];
    EXPECT_TRUE(near(c.c2, p2, 1e-15)) << c.p1[0] << " " << c.p1[1];
  }
}

TEST(Boxes, ClippedSegmentsStayInTheBoxAndOnTheLine) {
  const double lo[] = {-1, -2}, hi[] = {2, 1};
  int seed = 5555;
  int kept = 0;
  for (int i = 0; i < 300; ++i) {
    const V a = geomtest::uniform(2, -4, 4, seed), b = geomtest::uniform(2, -4, 4, seed);
    double p1[2] = {a[0], a[1]}, p2[2] = {b[0], b[1]};
    const int r = box_segment_clip_2d(lo, hi, p1, p2);
    // Must come before the bit tests, because -1 has both bits set.
    if (r < 0) continue;
    ++kept;
    for (const double* p : {p1, p2}) {
      // Rounding can put a clipped coordinate just past an edge.
      const double grown_lo[] = {lo[0] - 1e-12, lo[1] - 1e-12}, grown_hi[] = {hi[0] + 1e-12, hi[1] + 1e-12};
      EXPECT_TRUE(box_contains_point_2d(grown_lo, grown_hi, p)) << i;
      EXPECT_NEAR(0, line_exp_point_dist_2d(a.data(), b.data(), p), 1e-12) << i;
    }
    EXPECT_EQ((r & 1) != 0, p1[0] != a[0] || p1[1] != a[1]) << i;
    EXPECT_EQ((r & 2) != 0, p2[0] != b[0] || p2[1] != b[1]) << i;
  }
  EXPECT_GT(kept, 30);
}

TEST(Boxes, RaysLeaveThroughTheRightSide) {
  const double lo[] = {0, 0}, hi[] = {2, 1}, pa[] = {1, 0.5};
  // pb gives a direction, not an end: towards (2, 1) the ray meets two sides at once, at the
  // corner.
  struct Case {
    V pb, exit;
  };
  const Case cases[] = {
      {{3, 0.5}, {2, 0.5}}, {{1, 2}, {1, 1}}, {{-5, 0.5}, {0, 0.5}}, {{1, -7}, {1, 0}}, {{2, 1}, {2, 1}},
      {{1.5, 0.5}, {2, 0.5}},  // pb inside: the ray goes on past it
  };
  for (const Case& c : cases) {
    double p[2];
    box_ray_int_2d(lo, hi, pa, c.pb.data(), p);
    EXPECT_TRUE(near(c.exit, p, 1e-15)) << c.pb[0] << " " << c.pb[1];
  }
}

TEST(Boxes, HalfspaceKeepsTheNonPositiveSide) {
  const V t = {0, 0, 0, 2, 0, 0, 0, 2, 0};
  // e0 to e2 are the plane's values at the vertices, interpolated along the edges. With 1, 1, -3
  // the edge from (2, 0, 0) to (0, 2, 0) reaches 0 after a quarter, at (1.5, 0.5, 0). A vertex at
  // exactly 0 is kept, so a lone point or edge can remain.
  struct Case {
    double e0, e1, e2;
    V kept;
  };
  const Case cases[] = {
      {-1, 1, 1, {0, 0, 0, 1, 0, 0, 0, 1, 0}},
      {-1, -1, 1, {0, 0, 0, 2, 0, 0, 1, 1, 0, 0, 1, 0}},
      {1, 1, 1, {}},
      {-1, -1, -1, {0, 0, 0, 2, 0, 0, 0, 2, 0}},
      {0, 1, 1, {0, 0, 0}},
      {0, 0, 1, {0, 0, 0, 2, 0, 0}},
      {1, -1, 1, {1, 0, 0, 2, 0, 0, 1, 1, 0}},
      {1, 1, -3, {1.5, 0.5, 0, 0, 2, 0, 0, 0.5, 0}},
  };
  for (const Case& c : cases) {
    // Room for four points, the most a cut triangle can have.
    double p[12];
    const int count = halfspace_triangle_int_3d(c.e0, c.e1, c.e2, t.data(), p);
    EXPECT_EQ(c.kept, V(p, p + 3 * count)) << c.e0 << " " << c.e1 << " " << c.e2;
  }

  // Normal form keeps what the normal points away from.
  const double p0[] = {0, 0, 1}, normal[] = {0, 0, 1};
  const double slope[] = {0, 0, 0, 1, 0, 2, 0, 1, 2};
  double p[12];
  int count = halfspace_norm_triangle_int_3d(p0, normal, slope, p);
  EXPECT_EQ((V{0, 0, 0, 0.5, 0, 1, 0, 0.5, 1}), V(p, p + 3 * count));
  // Coefficients of z - 1 <= 0.
  count = halfspace_imp_triangle_int_3d(0, 0, 1, -1, slope, p);  // the same half-space
  EXPECT_EQ((V{0, 0, 0, 0.5, 0, 1, 0, 0.5, 1}), V(p, p + 3 * count));
  const double flipped[] = {0, 0, -1};
  // The part with z of at least 1 has four corners.
  count = halfspace_norm_triangle_int_3d(p0, flipped, slope, p);
  EXPECT_EQ((V{0.5, 0, 1, 1, 0, 2, 0, 1, 2, 0, 0.5, 1}), V(p, p + 3 * count));

  // Every kept point of seeded cuts has a value of at most 0.
  int seed = 31;
  for (int i = 0; i < 100; ++i) {
    const V tri = geomtest::uniform(9, -2, 2, seed), n = geomtest::uniform(3, -1, 1, seed),
            base = geomtest::uniform(3, -1, 1, seed);
    count = halfspace_norm_triangle_int_3d(base.data(), n.data(), tri.data(), p);
    EXPECT_LE(count, 4);
    for (int k = 0; k < count; ++k) {
      double v = 0;
      for (int c = 0; c < 3; ++c) v += n[c] * (p[3 * k + c] - base[c]);
      EXPECT_LE(v, 1e-12) << i << " " << k;
    }
  }
}
