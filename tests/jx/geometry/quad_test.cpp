/*
 * Checks areas, containment, distances and sampling for quadrilaterals, parallelograms and the
 * unit hexagon. Small shapes with answers that can be worked out by hand sit in tables, while
 * random shapes are checked by comparing routines with each other, such as the two plane area
 * formulas and the space one. Points are flat arrays of coordinates, vertex after vertex, and the
 * order of the vertices decides the sign of a plane area.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<double> V;

// The same unit square in both directions: the first runs counterclockwise and has area 1, the
// second clockwise with area -1.
const double square[] = {0, 0, 1, 0, 1, 1, 0, 1}, square_cw[] = {0, 0, 0, 1, 1, 1, 1, 0};

}  // namespace

TEST(Quadrilaterals, SpaceAreas) {
  const double square3[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const double slanted[] = {0, 0, 0, 2, 0, 0, 3, 1, 0, 1, 1, 0};
  const double upright[] = {0, 0, 0, 0, 2, 0, 0, 2, 3, 0, 0, 3};
  EXPECT_EQ(1.0, quad_area_3d(square3));
  EXPECT_EQ(2.0, quad_area_3d(slanted));
  EXPECT_EQ(6.0, quad_area_3d(upright));
  EXPECT_EQ(2.0, parallelogram_area_3d(slanted));
  EXPECT_EQ(6.0, parallelogram_area_3d(upright));
}

TEST(Quadrilaterals, PlaneAreasAgree) {
  EXPECT_EQ(1.0, quad_area_2d(square));
  EXPECT_EQ(1.0, quad_area2_2d(square));
  EXPECT_EQ(-1.0, quad_area_2d(square_cw));
  EXPECT_EQ(-1.0, quad_area2_2d(square_cw));
  const double slanted[] = {0, 0, 2, 0, 3, 1, 1, 1};
  EXPECT_EQ(2.0, parallelogram_area_2d(slanted));
  EXPECT_EQ(-2.0, parallelogram_area_2d(V{0, 0, 1, 1, 3, 1, 2, 0}.data()));

  int seed = 1111;
  for (int i = 0; i < 200; ++i) {
    const V q = geomtest::uniform(8, -3, 3, seed);
    // The random corners may form a crossed shape, yet the signed areas must still agree. The
    // space area has no sign, hence fabs, and listing the corners backwards flips the sign in the
    // plane.
    const double area = quad_area_2d(q.data());
    EXPECT_TRUE(near(area, quad_area2_2d(q.data()), 1e-12)) << i;
    const V q3 = {q[0], q[1], 0, q[2], q[3], 0, q[4], q[5], 0, q[6], q[7], 0};
    EXPECT_TRUE(near(std::fabs(area), quad_area_3d(q3.data()), 1e-12)) << i;
    const V back = {q[6], q[7], q[4], q[5], q[2], q[3], q[0], q[1]};
    EXPECT_TRUE(near(-area, quad_area_2d(back.data()), 1e-12)) << i;
  }
}

TEST(Quadrilaterals, ContainmentDistancesAndNearestPoints) {
  struct Case {
    V p;
    bool inside;
    double dist, signed_dist;
  };
  // Boundary points count as inside. The signed distance is negative inside: (0.2, 0.5) lies 0.2
  // from the edge x = 0 and gives -0.2. Both vertex orders of the square must give the same
  // answers.
  const Case cases[] = {
      {{0.5, 0.5}, true, 0.5, -0.5},
      {{0.2, 0.5}, true, 0.2, -0.2},
      {{0, 0}, true, 0, 0},
      {{1, 0.5}, true, 0, 0},
      {{1.5, 0.5}, false, 0.5, 0.5},
      {{0.5, -0.1}, false, 0.1, 0.1},
      {{2, 2}, false, std::sqrt(2.0), 1},  // outside a corner: the edge lines' distance
  };
  for (const Case& c : cases) {
    for (const double* q : {square, square_cw}) {
      EXPECT_EQ(c.inside, quad_contains_point_2d(q, c.p.data())) << c.p[0] << " " << c.p[1];
      EXPECT_TRUE(near(c.dist, quad_point_dist_2d(q, c.p.data()))) << c.p[0] << " " << c.p[1];
      EXPECT_TRUE(near(c.signed_dist, quad_point_dist_signed_2d(q, c.p.data()))) << c.p[0] << " " << c.p[1];
    }
  }
  struct Near {
    V p, pn;
    double dist;
  };
  const Near nears[] = {
      {{2, 0.5}, {1, 0.5}, 1},
      {{2, 2}, {1, 1}, std::sqrt(2.0)},
      {{0.5, 0.5}, {0.5, 0}, 0.5},  // every edge ties: the first wins
      {{-1, 0.3}, {0, 0.3}, 1},
  };
  for (const Near& c : nears) {
    double pn[2], d;
    quad_point_near_2d(square, c.p.data(), pn, &d);
    EXPECT_TRUE(near(c.pn, pn)) << c.p[0] << " " << c.p[1];
    EXPECT_TRUE(near(c.dist, d)) << c.p[0] << " " << c.p[1];
  }
}

TEST(Quadrilaterals, RandomConvexQuadrilaterals) {
  int seed = 123456789;
  double q[8];
  quad_convex_random(&seed, q);
  // The expected values carry six decimals, hence the tolerance of 1e-6. This first quadrilateral
  // takes eight draws, two for each of its four corners.
  EXPECT_TRUE(near({0.218418, 0.956318, 0.257578, 0.109957, 0.415307, 0.066119, 0.829509, 0.561695}, q, 1e-6));
  EXPECT_EQ(geomtest::advanced(123456789, 8), seed);

  for (int i = 0; i < 100; ++i) {
    const int before = seed;
    quad_convex_random(&seed, q);
    EXPECT_EQ(1, polygon_is_convex(4, q)) << i;
    for (double x : q) EXPECT_TRUE(0 <= x && x <= 1);
    for (int k = 1; k < 4; ++k) EXPECT_LE(q[0], q[2 * k]);  // from the leftmost point
    // A further attempt costs another eight draws, so the final seed must lie a multiple of eight
    // steps past the starting one. The limit of 50 attempts makes a seed that is not met fail the
    // check below instead of looping on.
    int tries = 0, s = before;
    while (s != seed && tries < 50) {
      s = geomtest::advanced(s, 8);
      ++tries;
    }
    EXPECT_EQ(seed, s) << i;
  }
}

TEST(Parallelograms, ContainmentInThePlaneAndInSpace) {
  const double p1[] = {0, 0}, p2[] = {1, 0}, p3[] = {0, 1};
  struct Case2 {
    V p;
    bool inside;
  };
  // p2 and p3 are the neighbours of corner p1, so the fourth corner is p2 + p3 - p1 = (1, 1),
  // which counts as inside.
  const Case2 cases2[] = {{{0.5, 0.5}, true}, {{1, 1}, true}, {{0, 0}, true}, {{1.5, 0.5}, false}, {{0.5, -0.01}, false}};
  for (const Case2& c : cases2)
    EXPECT_EQ(c.inside, parallelogram_contains_point_2d(p1, p2, p3, c.p.data())) << c.p[0] << " " << c.p[1];

  const double q1[] = {0, 0, 0}, q2[] = {1, 0, 0}, q3[] = {0, 1, 0};
  struct Case3 {
    V p;
    bool inside;
    double dist;
  };
  // Containment in space allows a small height off the plane: over this unit square 1e-5 passes
  // and 1.2e-5 fails. The distance has no such allowance and reports even 1e-6. Beside the square,
  // (1.5, 0.5, 1) is nearest to (1, 0.5, 0), which gives sqrt(0.25 + 1).
  const Case3 cases3[] = {
      {{0.5, 0.5, 0}, true, 0},
      {{1, 1, 0}, true, 0},
      {{0.5, 0.5, 1e-6}, true, 1e-6},
      {{0.5, 0.5, -1e-6}, true, 1e-6},
      {{1.5, 0.5, 0}, false, 0.5},
      {{0.5, 0.5, 0.1}, false, 0.1},
      {{0.9, 0.1, 1e-5}, true, 1e-5},
      {{0.9, 0.1, 1.2e-5}, false, 1.2e-5},
      {{0.5, 0.5, 1}, false, 1},  // above the inside: the height
      {{0.5, 0.5, -2}, false, 2},
      {{1.5, 0.5, 1}, false, std::sqrt(1.25)},  // beside it: the nearest edge
  };
  for (const Case3& c : cases3) {
    EXPECT_EQ(c.inside, parallelogram_contains_point_3d(q1, q2, q3, c.p.data())) << c.p[0] << " " << c.p[2];
    EXPECT_TRUE(near(c.dist, parallelogram_point_dist_3d(q1, q2, q3, c.p.data()))) << c.p[0] << " " << c.p[2];
  }
  // A slanted one, held by its three corners the other way round.
  const double s1[] = {1, 1, 1}, s2[] = {1, 3, 1}, s3[] = {3, 2, 1}, over[] = {2.5, 2.5, 4}, mid[] = {2, 2.5, 1};
  // The cross product of the two sides points down the z axis here, and the plane is z = 1. The
  // point over projects inside the shape, so its distance is the height 4 - 1 = 3.
  EXPECT_TRUE(parallelogram_contains_point_3d(s1, s2, s3, mid));
  EXPECT_TRUE(near(3.0, parallelogram_point_dist_3d(s1, s2, s3, over)));
}

TEST(Hexagons, UnitHexagon) {
  double h[12];
  hexagon_vertices_2d(h);
  const double r3 = 0.8660254037844386;
  EXPECT_TRUE(near({1, 0, 0.5, r3, -0.5, r3, -1, 0, -0.5, -r3, 0.5, -r3}, h));
  EXPECT_EQ(2.598076211353316, hexagon_unit_area_2d());
  EXPECT_TRUE(near(10.392304845413264, hexagon_area_2d(2)));
  EXPECT_TRUE(near(hexagon_unit_area_2d(), polygon_area_2d(6, h)));

  struct Case {
    V p;
    bool inside;
  };
  const Case cases[] = {{{0, 0}, true}, {{0.9, 0}, true}, {{0.75, 0.433}, true}, {{1, 0}, true},
                        {{1.1, 0}, false}, {{0, 0.87}, false}};
  for (const Case& c : cases) EXPECT_EQ(c.inside, hexagon_contains_point_2d(h, c.p.data())) << c.p[0] << " " << c.p[1];

  struct Shape {
    double angle;
    V p;
  };
  // Angles are in degrees and wrap: 420 gives the point for 60, and -30 the one for 330. At 30 the
  // point is the middle of an edge, 0.866 from the centre and not 1.
  const Shape shapes[] = {
      {0, {1, 0}},          {360, {1, 0}},         {30, {0.75, r3 / 2}},   {60, {0.5, r3}},  {420, {0.5, r3}},
      {90, {0, r3}},        {120, {-0.5, r3}},     {150, {-0.75, r3 / 2}}, {180, {-1, 0}},   {240, {-0.5, -r3}},
      {270, {0, -r3}},      {300, {0.5, -r3}},     {330, {0.75, -r3 / 2}}, {-30, {0.75, -r3 / 2}},
  };
  for (const Shape& s : shapes) {
    double p[2];
    hexagon_shape_2d(s.angle, p);
    EXPECT_TRUE(near(s.p, p, 1e-15)) << s.angle;
  }
  // Every direction lands on the boundary, in that direction.
  for (int a = 0; a < 360; a += 7) {
    double p[2];
    hexagon_shape_2d(a, p);
    EXPECT_TRUE(near(a * 3.141592653589793 / 180, atan4(p[1], p[0]), 1e-12)) << a;
    // The hexagon is convex and centred on the origin, so shrinking a boundary point by 0.1
    // percent must land inside and stretching it by as much must land outside.
    const double in[] = {0.999 * p[0], 0.999 * p[1]}, out[] = {1.001 * p[0], 1.001 * p[1]};
    EXPECT_TRUE(hexagon_contains_point_2d(h, in)) << a;
    EXPECT_FALSE(hexagon_contains_point_2d(h, out)) << a;
  }
}
