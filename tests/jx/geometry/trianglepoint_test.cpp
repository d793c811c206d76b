/*
 * Checks the functions that relate points, lines and lattices to a triangle, using tables worked
 * out by hand and cross-checks on seeded random input. Triangles are flat arrays of corner
 * coordinates, P1, P2, P3, so the order of the corners also sets the orientation. A table row
 * pairs an input with its expected results, and a failing row prints its input.
 * triangle_barycentric_2d hands its array over to the caller, so each result is released with
 * delete[]. The lattice tests reach the steppers through enumerate, which owns the state they
 * carry from call to call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<double> V;
typedef std::vector<std::pair<int, int>> Points;

// The same three corners in opposite orders. The second corner has x = 1 in ccw and x = 0 in cw,
// so printing t[2] in a failure message tells which triangle was used.
const double ccw[] = {0, 0, 1, 0, 0, 1}, cw[] = {0, 0, 0, 1, 1, 0};
// The ccw triangle laid in the plane z = 0, so a line meets its plane where the line's z is 0.
const double space[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};

/* Every point a lattice stepper hands out, from more = false until it comes
   back false. */
template <class Step>
Points enumerate(Step step, int c0, int c1, int c2) {
  const int c[3] = {c0, c1, c2};
  // With more false the stepper has to set v itself; a leftover -7 would show up among the points.
  int v[2] = {-7, -7};
  bool more = false;
  Points points;
  for (;;) {
    step(c, v, &more);
    // Test more before storing, because the call that ends the sequence hands out no point.
    if (!more) break;
    points.push_back({v[0], v[1]});
    if (points.size() > 10000) break;  // a stepper that never ends
  }
  return points;
}

}  // namespace

TEST(TriangleCoordinates, TwoOrdersOfBarycentricWeights) {
  // Twice the area is 4 * 5 - 1 * 1 = 19, the common denominator. The weight of P2, for example,
  // comes from the vectors P1 to p and P1 to P3: (1 * 5 - 2 * 1) / 19 = 3 / 19.
  const double t[] = {1, 1, 5, 2, 2, 6}, p[] = {2, 3};
  double xsi[3];
  triangle_xy_to_xsi_2d(t, p, xsi);
  EXPECT_TRUE(near({9.0 / 19, 3.0 / 19, 7.0 / 19}, xsi));
  double* b = triangle_barycentric_2d(t, p);  // the weights of P2, P3, P1
  EXPECT_TRUE(near({3.0 / 19, 7.0 / 19, 9.0 / 19}, b));
  delete[] b;

  int seed = 4242;
  for (int i = 0; i < 100; ++i) {
    // Six numbers make the triangle and the last two the point. The point may fall outside, so
    // negative weights must survive the round trip too.
    const V r = geomtest::uniform(8, -3, 3, seed);
    const double* tr = r.data();
    const double* q = tr + 6;
    triangle_xy_to_xsi_2d(tr, q, xsi);
    double back[2];
    triangle_xsi_to_xy_2d(tr, xsi, back);
    EXPECT_TRUE(near(q[0], back[0], 1e-9));
    EXPECT_TRUE(near(q[1], back[1], 1e-9));
    double* w = triangle_barycentric_2d(tr, q);
    EXPECT_TRUE(near(xsi[1], w[0], 1e-9));
    EXPECT_TRUE(near(xsi[2], w[1], 1e-9));
    EXPECT_TRUE(near(xsi[0], w[2], 1e-9));
    delete[] w;
  }
  // The weights need not sum to 1.
  const double weights[] = {1, 1, 0};
  // The result is the plain weighted sum, with no division by the total: P1 + P2 = (1 + 5, 1 + 2)
  // = (6, 3).
  double p2[2];
  triangle_xsi_to_xy_2d(t, weights, p2);
  EXPECT_TRUE(near({6, 3}, p2));
}

TEST(TriangleContainment, ThreeTestsAndTheirOrientations) {
  // One expected answer per containment function. They part ways at (0.2, 0.2) in cw, where the
  // second says false because it depends on the orientation. Points on an edge or a corner count
  // as inside for all three.
  struct Case {
    const double* t;
    V p;
    bool in1, in2, in3;
  };
  const double line[] = {0, 0, 1, 1, 2, 2};
  const Case cases[] = {
      {ccw, {0.2, 0.2}, true, true, true},   {ccw, {0.5, 0.5}, true, true, true},
      {ccw, {0, 0}, true, true, true},       {ccw, {2, 2}, false, false, false},
      {ccw, {-0.1, 0.5}, false, false, false}, {cw, {0.2, 0.2}, true, false, true},
      {cw, {2, 2}, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.in1, triangle_contains_point_2d_1(c.t, c.p.data())) << c.t[2] << " " << c.p[0] << " " << c.p[1];
    EXPECT_EQ(c.in2, triangle_contains_point_2d_2(c.t, c.p.data())) << c.t[2] << " " << c.p[0] << " " << c.p[1];
    EXPECT_EQ(c.in3, triangle_contains_point_2d_3(c.t, c.p.data())) << c.t[2] << " " << c.p[0] << " " << c.p[1];
  }
  // Every edge value 0: a flat triangle holds the points of its line.
  const double on[] = {3, 3}, off[] = {3, 4};
  // (3, 3) lies past the last corner (2, 2) and is still accepted, since it is on the line through
  // all three corners.
  EXPECT_TRUE(triangle_contains_point_2d_3(line, on));
  EXPECT_FALSE(triangle_contains_point_2d_3(line, off));
}

TEST(TriangleDistances, SignedUnsignedAndNearest) {
  // For ccw the signed distance is negative inside and positive outside. The point nearest to (2,
  // 2) is (0.5, 0.5) on the slanted edge, 1.5 away in x and in y, hence sqrt(4.5). For (-1, -1)
  // the nearest point is a corner.
  struct Case {
    const double* t;
    V p;
    double signed_dist, dist;
    V near_point;
  };
  const Case cases[] = {
      {ccw, {0.2, 0.2}, -0.2, 0.2, {0.2, 0}},
      {ccw, {0.1, 0.5}, -0.1, 0.1, {0, 0.5}},
      {ccw, {0.5, -1}, 1, 1, {0.5, 0}},
      {ccw, {2, 2}, std::sqrt(4.5), std::sqrt(4.5), {0.5, 0.5}},
      {ccw, {-1, -1}, std::sqrt(2.0), std::sqrt(2.0), {0, 0}},
      {cw, {0.2, 0.2}, 0.2, 0.2, {0, 0.2}},  // clockwise: positive inside too
      {ccw, {0.25, 0.25}, -0.25, 0.25, {0.25, 0}},  // a tie: the earlier edge
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(near(c.signed_dist, triangle_point_dist_signed_2d(c.t, c.p.data()))) << c.p[0] << " " << c.p[1];
    EXPECT_TRUE(near(c.dist, triangle_point_dist_2d(c.t, c.p.data()))) << c.p[0] << " " << c.p[1];
    double pn[2], d;
    triangle_point_near_2d(c.t, c.p.data(), pn, &d);
    EXPECT_TRUE(near(c.near_point, pn)) << c.p[0] << " " << c.p[1];
    EXPECT_TRUE(near(c.dist, d)) << c.p[0] << " " << c.p[1];
  }
  // In space: to the boundary, even above the face.
  const double above[] = {0.25, 0.25, 1}, beside[] = {2, 0, 0};
  // The nearest edge is 0.25 away in the plane and the height is 1, which gives sqrt(1 + 0.0625).
  // The distance to the face itself would be 1.
  EXPECT_TRUE(near(std::sqrt(1 + 0.0625), triangle_point_dist_3d(space, above)));
  EXPECT_TRUE(near(1, triangle_point_dist_3d(space, beside)));
}

TEST(TriangleLines, ExplicitLineThroughTheTriangle) {
  // The value expected in all three coordinates when the line is parallel to the plane and off it.
  // A line lying in the plane gives its first point instead.
  const double inf = r8_huge();
  struct Case {
    V p1, p2;
    bool inside;
    V pint;
  };
  const Case cases[] = {
      {{0.2, 0.2, -1}, {0.2, 0.2, 1}, true, {0.2, 0.2, 0}},
      {{2, 2, -1}, {2, 2, 1}, false, {2, 2, 0}},
      {{0, 0, 1}, {1, 0, 1}, false, {inf, inf, inf}},   // parallel
      {{0, 0, 0}, {1, 1, 0}, false, {0, 0, 0}},          // in the plane
      {{1, 0, 5}, {1, 0, -5}, true, {1, 0, 0}},          // through a vertex
      {{0.5, -0.2, -1}, {0.5, -0.2, 1}, false, {0.5, -0.2, 0}},
  };
  for (const Case& c : cases) {
    // Starts as the wrong answer, so a call that leaves inside unwritten fails.
    bool inside = !c.inside;
    double pint[3];
    triangle_contains_line_exp_3d(space, c.p1.data(), c.p2.data(), &inside, pint);
    EXPECT_EQ(c.inside, inside) << c.p1[0] << " " << c.p1[1];
    EXPECT_TRUE(near(c.pint, pint)) << c.p1[0] << " " << c.p1[1];
  }
}

TEST(TriangleLines, ParametricLineDecidesInsideByTheEdges) {
  // The line is a point and a direction here, not two points. A parallel line off the plane gives
  // zeros, where the two-point form gives r8_huge(). In the slanted row one full step of pd leads
  // from (4/3, 4/3, 1) to (1/3, 1/3, 0).
  struct Case {
    V p0, pd;
    bool inside;
    V pint;
  };
  const Case cases[] = {
      {{0.2, 0.2, -1}, {0, 0, 1}, true, {0.2, 0.2, 0}},
      {{0, 0, 1}, {1, 0, 0}, false, {0, 0, 0}},              // parallel, off the plane
      {{0, 0, 0}, {1, 1, 0}, false, {0, 0, 0}},              // in the plane: p0
      {{0.3, 0.4, 0}, {1, 1, 1e-6}, false, {0.3, 0.4, 0}},  // within the tolerance of parallel
      {{0, 0, -1}, {0, 0, 1}, true, {0, 0, 0}},              // at a vertex
      {{0.5, 0.5, -2}, {0, 0, 2}, true, {0.5, 0.5, 0}},      // on an edge
      {{0.5, -0.2, -1}, {0, 0, 1}, false, {0.5, -0.2, 0}},  // outside near an edge
      {{0.5, -0.3, -1}, {0, 0, 1}, false, {0.5, -0.3, 0}},
      {{4.0 / 3, 4.0 / 3, 1}, {-1, -1, -1}, true, {1.0 / 3, 1.0 / 3, 0}},  // slanted
  };
  for (const Case& c : cases) {
    bool inside = !c.inside;
    // The nines let the rows that expect zeros prove that pint was really written.
    double pint[3] = {9, 9, 9};
    triangle_contains_line_par_3d(space, c.p0.data(), c.pd.data(), &inside, pint);
    EXPECT_EQ(c.inside, inside) << c.p0[0] << " " << c.p0[1] << " " << c.p0[2];
    EXPECT_TRUE(near(c.pint, pint)) << c.p0[0] << " " << c.p0[1] << " " << c.p0[2];
  }
  // Both forms agree on seeded lines through seeded triangles.
  int seed = 8080;
  for (int i = 0; i < 200; ++i) {
    const V t = geomtest::uniform(9, -1, 1, seed), a = geomtest::uniform(3, -2, 2, seed),
            b = geomtest::uniform(3, -2, 2, seed);
    // a + d is b, so both calls below describe the same line.
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    bool in_exp, in_par;
    double p_exp[3], p_par[3];
    triangle_contains_line_exp_3d(t.data(), a.data(), b.data(), &in_exp, p_exp);
    triangle_contains_line_par_3d(t.data(), a.data(), d, &in_par, p_par);
    EXPECT_EQ(in_exp, in_par) << i;
  }
}

TEST(TriangleLines, ImplicitLineCrossingTheEdges) {
  const double t[] = {0, 0, 2, 0, 0, 2};
  struct Case {
    double a, b, c;
    V points;
  };
  // One point is reported for each edge that is crossed, so at most three. In the first row x - y
  // = 0 meets P1P2 at (0, 0), P2P3 at (1, 1) and P3P1 at (0, 0) again. An edge parallel to the
  // line adds nothing.
  const Case cases[] = {
      {1, -1, 0, {0, 0, 1, 1, 0, 0}},  // through a vertex: once per edge
      {1, 1, -2, {2, 0, 0, 2}},        // along an edge: its ends from the other two
      {1, 0, -5, {}},
      {0, 1, -1, {1, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    int n = -1;
    double p[6];
    triangle_line_imp_int_2d(t, c.a, c.b, c.c, &n, p);
    // Stop on a wrong count: p starts uninitialised, so comparing its entries makes sense only
    // when n is right.
    ASSERT_EQ(static_cast<int>(c.points.size() / 2), n) << c.a << " " << c.b << " " << c.c;
    EXPECT_TRUE(near(c.points, p)) << c.a << " " << c.b << " " << c.c;
  }
}

TEST(TriangleGrid, PointsFromP3ToP1) {
  const double t[] = {0, 0, 6, 0, 0, 6};
  struct Case {
    int sub_num, grid_max;
    V points;
  };
  // Rows run parallel to edge P3P2, starting on it and shrinking toward P1. With sub_num 2 they
  // are (0, 6) (3, 3) (6, 0), then (0, 3) (3, 0), then (0, 0). A smaller grid_max cuts the
  // sequence short, and sub_num 0 gives the centroid.
  const Case cases[] = {
      {2, 20, {0, 6, 3, 3, 6, 0, 0, 3, 3, 0, 0, 0}},
      {2, 4, {0, 6, 3, 3, 6, 0, 0, 3}},
      {0, 20, {2, 2}},
      {0, 0, {}},
      {1, 3, {0, 6, 6, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    int n = -1;
    double g[40];
    triangle_gridpoints_2d(t, c.sub_num, c.grid_max, &n, g);
    ASSERT_EQ(static_cast<int>(c.points.size() / 2), n) << c.sub_num << " " << c.grid_max;
    EXPECT_TRUE(near(c.points, g)) << c.sub_num << " " << c.grid_max;
  }
  int n = 0;
  // Ten subdivisions give rows of 11, 10, ..., 1 points, 66 in all, with two coordinates each.
  std::vector<double> g(2 * 66);
  triangle_gridpoints_2d(t, 10, 1000, &n, g.data());
  EXPECT_EQ(triangle_unit_lattice_point_num_2d(10), n);
}

TEST(TriangleSample, PointsInsideTwoDrawsEach) {
  const double t[] = {1, 1, 5, 2, 2, 6};
  const int count = 2000;
  std::vector<double> p(2 * count);
  int seed = 99;
  triangle_sample(t, count, &seed, p.data());
  // Two draws for each of the 2000 points move the seed on by 4000 steps.
  EXPECT_EQ(geomtest::advanced(99, 2 * count), seed);
  double mean[2] = {0, 0};
  int low = 0;  // below the line through the midpoints of P1P3 and P2P3
  for (int k = 0; k < count; ++k) {
    double* w = triangle_barycentric_2d(t, &p[2 * k]);
    EXPECT_TRUE(w[0] >= -1e-12 && w[1] >= -1e-12 && w[2] >= -1e-12) << k;
    // w[1] is the weight of P3. The points where it is at least 0.5 form a half-size triangle at
    // P3, a quarter of the area.
    if (w[1] < 0.5) ++low;
    delete[] w;
    mean[0] += p[2 * k] / count;
    mean[1] += p[2 * k + 1] / count;
  }
  // Uniform: three quarters of the area lies below the mid-line toward P3.
  EXPECT_NEAR(0.75, static_cast<double>(low) / count, 0.03);
  EXPECT_NEAR(8.0 / 3, mean[0], 0.05);
  EXPECT_NEAR(3.0, mean[1], 0.05);
  int untouched = 5;
  triangle_sample(t, 0, &untouched, p.data());
  EXPECT_EQ(5, untouched);
}

TEST(TriangleLattice, ThePointsInOrder) {
  // With L the least common multiple of c0 and c1, a point belongs when c1 * x + c0 * y <= L * c2.
  // For 2, 3, 1 that is 3x + 2y <= 6, which reaches (2, 0) and (0, 3). x advances first, then y.
  // With layer set, points at or below L * (c2 - 1) are left out.
  struct Case {
    bool layer;
    int c0, c1, c2;
    Points points;
  };
  const Case cases[] = {
      {false, 2, 3, 1, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}, {0, 3}}},
      {false, 1, 1, 0, {{0, 0}}},
      {true, 2, 3, 0, {{0, 0}}},
      {true, 2, 3, 1, {{1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}, {0, 3}}},
      {true, 1, 1, 2, {{2, 0}, {1, 1}, {0, 2}}},
      // Common divisor 2: L = 12, layer 2 starts past 12 / 6 on the x axis.
      {true, 4, 6, 2, {{3, 0}, {4, 0}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {1, 3}, {2, 3}, {0, 4}, {1, 4}, {0, 5},
                       {0, 6}}},
  };
  for (const Case& c : cases) {
    const Points got = c.layer ? enumerate(triangle_lattice_layer_point_next, c.c0, c.c1, c.c2)
                               : enumerate(triangle_lattice_point_next, c.c0, c.c1, c.c2);
    EXPECT_EQ(c.points, got) << c.layer << " " << c.c0 << " " << c.c1 << " " << c.c2;
  }
  EXPECT_EQ(10u, enumerate(triangle_lattice_point_next, 1, 1, 3).size());
}

TEST(TriangleLattice, CountsDuplicatesBoundsAndLayers) {
  struct Coefficients {
    int c0, c1;
  };
  const Coefficients cases[] = {{2, 3}, {1, 1}, {4, 6}, {2, 4}, {3, 3}, {6, 4}, {5, 1}};
  for (const Coefficients& k : cases)
    for (int c2 = 0; c2 <= 4; ++c2) {
      // l is a multiple of both coefficients, so the divisions that give the two legs below are
      // exact: 2, 3 with c2 = 1 has rhs 6 and legs 2 and 3.
      const int l = i4_lcm(k.c0, k.c1), rhs = l * c2;
      const Points all = enumerate(triangle_lattice_point_next, k.c0, k.c1, c2);
      SCOPED_TRACE(testing::Message() << k.c0 << " " << k.c1 << " " << c2);
      EXPECT_EQ(triangle_right_lattice_point_num_2d(rhs / k.c1, rhs / k.c0), static_cast<int>(all.size()));
      const std::set<std::pair<int, int>> distinct(all.begin(), all.end());
      EXPECT_EQ(all.size(), distinct.size());
      for (const auto& p : all) {
        EXPECT_TRUE(p.first >= 0 && p.second >= 0);
        EXPECT_LE(k.c1 * p.first + k.c0 * p.second, rhs);
      }
      // Layers 0 .. c2 split the same points between them.
      Points layers;
      for (int n = 0; n <= c2; ++n) {
        const Points layer = enumerate(triangle_lattice_layer_point_next, k.c0, k.c1, n);
        for (const auto& p : layer) {
          const int value = k.c1 * p.first + k.c0 * p.second;
          // A point on the border between two layers belongs to the lower one. For 2, 3 the value
          // 6 is in layer 1, and layer 2 starts above it.
          EXPECT_TRUE(n == 0 ? value == 0 : (n - 1) * l < value && value <= n * l) << n;
        }
        layers.insert(layers.end(), layer.begin(), layer.end());
      }
      // The two lists come in different orders, so both are sorted first. A point found in two
      // layers, or in none, then makes them differ.
      Points sorted = all;
      std::sort(sorted.begin(), sorted.end());
      std::sort(layers.begin(), layers.end());
      EXPECT_EQ(sorted, layers);
    }
}

TEST(TriangleLattice, PointCounts) {
  // a and b are the legs along x and y. For 3 and 5 the columns x = 0 to 3 hold 6 + 4 + 2 + 1 = 13
  // points. A zero leg leaves a segment, so 3 and 0 give 4.
  struct Case {
    int a, b, count;
  };
  const Case cases[] = {{0, 0, 1}, {3, 0, 4}, {0, 3, 4}, {2, 4, 9}, {3, 5, 13}, {4, 4, 15}};
  for (const Case& c : cases) EXPECT_EQ(c.count, triangle_right_lattice_point_num_2d(c.a, c.b)) << c.a << " " << c.b;
  EXPECT_EQ(10, triangle_unit_lattice_point_num_2d(3));
  EXPECT_EQ(1, triangle_unit_lattice_point_num_2d(0));
}
