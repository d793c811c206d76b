/*
 * Checks circles, arcs, sectors and lunes in the plane, and a few circles in space. Results are
 * compared with worked tables, rich in touching, collinear and coincident input, or tested by a
 * defining property such as equal distance from the centre. Several points share one array as
 * consecutive coordinates. Arrays returned by pointer belong to the test, which frees them with
 * delete[]; other results go into variables it supplies.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

TEST(Circles, ThroughThreePoints) {
  // Two distinct points among the three are taken as the ends of a diameter, so (0, 0) and (2, 0)
  // give radius 1 at (1, 0). Three equal points give radius 0, and distinct collinear ones -1 with
  // the centre at (0, 0).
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

namespace {

typedef std::vector<double> V;
const double pi = 3.141592653589793;
const double origin[] = {0, 0};

}  // namespace

TEST(Circles, FormsRoundTrip) {
  const double a[] = {1, 2}, b[] = {5, 5};
  double r, pc[2];
  circle_dia2imp_2d(a, b, &r, pc);
  EXPECT_EQ(2.5, r);
  EXPECT_TRUE(near({3, 3.5}, pc));

  const double centre[] = {1, -2};
  double p1[2], p2[2], p3[2];
  // The points lie at 0, 120 and 240 degrees; the long literals are the sizes of their rounded
  // cosines and sines.
  circle_imp2exp_2d(2, centre, p1, p2, p3);
  EXPECT_TRUE(near({3, -2}, p1));
  EXPECT_TRUE(near({1 - 2 * 0.4999999999999998, -2 + 2 * 0.8660254037844387}, p2));
  EXPECT_TRUE(near({1 - 2 * 0.5000000000000004, -2 - 2 * 0.8660254037844384}, p3));

  int seed = 2718;
  for (int i = 0; i < 100; ++i) {
    const V p = geomtest::uniform(6, -4, 4, seed);
    circle_exp2imp_2d(&p[0], &p[2], &p[4], &r, pc);
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(near(r, r8vec_distance(2, pc, &p[2 * k]), 1e-9));
    double q1[2], q2[2], q3[2], r2, pc2[2];
    circle_imp2exp_2d(r, pc, q1, q2, q3);
    circle_exp2imp_2d(q1, q2, q3, &r2, pc2);
    EXPECT_TRUE(near(r, r2, 1e-9));
    EXPECT_TRUE(near(pc[0], pc2[0], 1e-9));
    EXPECT_TRUE(near(pc[1], pc2[1], 1e-9));
  }
}

TEST(Circles, ThroughTwoPointsWithARadius) {
  const double r3 = std::sqrt(3.0);
  // centres holds two x, y pairs. In the first row half the distance is 1, so they lie √(4 - 1) to
  // either side of the midpoint.
  struct Case {
    V p1, p2;
    double r;
    V centres;
  };
  const Case cases[] = {
      {{0, 0}, {2, 0}, 2, {1, -r3, 1, r3}},  // right of p1 -> p2 first
      {{0, 0}, {2, 0}, 1, {1, 0, 1, 0}},
      {{0, 0}, {4, 0}, 1, {2, 0, 2, 0}},     // too far apart: the midpoint twice
      {{0, 0}, {0, 2}, 2, {r3, 1, -r3, 1}},
  };
  for (const Case& c : cases) {
    double* pc = circle_ppr2imp_2d(c.p1.data(), c.p2.data(), c.r);
    EXPECT_TRUE(near(c.centres, pc)) << c.p2[0] << " " << c.r;
    delete[] pc;
  }

  const double a[] = {0, 0, 0}, b[] = {2, 0, 0}, side[] = {0, 1, 0}, far[] = {6, 0, 0};
  double pc[6], normal[3];
  // side fixes the plane and the direction of the normal, that of (b - a) x (side - a). The centre
  // on that side comes first, here the left of a -> b, where the plane version starts on the
  // right.
  circle_pppr2imp_3d(a, b, side, 2, pc, normal);
  EXPECT_TRUE(near({1, r3, 0, 1, -r3, 0}, pc));
  EXPECT_TRUE(near({0, 0, 1}, normal));
  // At 6 apart no circle of radius 2 fits, but the normal is still set.
  circle_pppr2imp_3d(a, far, side, 2, pc, normal);
  EXPECT_TRUE(near({3, 0, 0, 3, 0, 0}, pc));
  EXPECT_TRUE(near({0, 0, 1}, normal));
}

TEST(Circles, TangentToTwoLines) {
  const double p1[] = {0, 0}, p2[] = {1, 0}, q1[] = {0, 0}, q2[] = {0, 1};
  double* pc = circle_llr2imp_2d(p1, p2, q1, q2, 1);
  EXPECT_TRUE(near({-1, -1, 1, -1, -1, 1, 1, 1}, pc));
  delete[] pc;
  const double s1[] = {1, 1}, s2[] = {3, 1};  // slanted against the y axis
  pc = circle_llr2imp_2d(q1, q2, s1, s2, 0.5);
  // The lines are x = 0 and y = 1, so the centres have x of ±0.5 and y of 0.5 or 1.5. Checking
  // distances leaves their order free.
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(near(0.5, line_exp_point_dist_2d(q1, q2, pc + 2 * k)));
    EXPECT_TRUE(near(0.5, line_exp_point_dist_2d(s1, s2, pc + 2 * k)));
  }
  delete[] pc;
  // Parallel lines have no such centres.
  const double t1[] = {0, 3}, t2[] = {1, 3};
  pc = circle_llr2imp_2d(p1, p2, t1, t2, 1);
  // r8_huge() marks the slots as holding no centre.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r8_huge(), pc[i]);
  delete[] pc;
}

TEST(Circles, ContainmentCodes) {
  // Codes -1, 0 and 1 mean inside, on and outside for counter-clockwise points. From 2 up they
  // come in pairs, even for p on what is left of the circle and odd for p off it: a line up to 5,
  // a single point for 6 and 7.
  struct Case {
    V p1, p2, p3, p;
    int code;
  };
  const Case cases[] = {
      {{1, 0}, {0, 1}, {-1, 0}, {0, 0}, -1},   // counter-clockwise: inside
      {{1, 0}, {0, 1}, {-1, 0}, {2, 2}, 1},
      {{1, 0}, {0, 1}, {-1, 0}, {1, 0}, 0},
      {{1, 0}, {0, -1}, {-1, 0}, {0, 0}, 1},   // clockwise: signs swap
      {{1, 0}, {0, -1}, {-1, 0}, {2, 2}, -1},
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}, 2},     // collinear, p on the line
      {{0, 0}, {1, 1}, {2, 2}, {3, 4}, 3},
      {{0, 0}, {1, 1}, {1, 1}, {3, 3}, 2},     // p2 = p3 counts as collinear
      {{0, 0}, {2, 2}, {0, 0}, {3, 3}, 4},     // p1 = p3
      {{0, 0}, {2, 2}, {0, 0}, {3, 4}, 5},
      {{0, 0}, {0, 0}, {2, 2}, {3, 3}, 4},     // p1 = p2
      {{0, 0}, {0, 0}, {2, 2}, {3, 4}, 5},
      {{1, 1}, {1, 1}, {1, 1}, {1, 1}, 6},
      {{1, 1}, {1, 1}, {1, 1}, {1, 2}, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.code, circle_exp_contains_point_2d(c.p1.data(), c.p2.data(), c.p3.data(), c.p.data()))
        << c.p2[0] << " " << c.p2[1] << " " << c.p3[0] << " " << c.p[1];

  const double pc[] = {1, 1}, in[] = {1, 2}, out[] = {1, 2.01};
  EXPECT_TRUE(circle_imp_contains_point_2d(1, pc, in));
  EXPECT_FALSE(circle_imp_contains_point_2d(1, pc, out));
}

TEST(Circles, SectorContainment) {
  // The sector runs counter-clockwise from t1, and a t2 below t1 is moved on by a full turn. From
  // π/2 to 0 thus covers 90 to 360 degrees and holds (0.5, -0.5) at 315.
  struct Case {
    double t1, t2;
    V p;
    bool inside;
  };
  const Case cases[] = {
      {0, pi / 2, {0.5, 0.5}, true},     {0, pi / 2, {0.5, -0.5}, false}, {0, pi / 2, {1, 1}, false},
      {pi / 2, 0, {0.5, -0.5}, true},    // from π/2 on round to 2π
      {pi / 2, 0, {0.5, 0.5}, false},    {0, pi / 2, {0, 0.5}, true},
      {0, 2 * pi, {0.5, 0}, true},       // a full turn collapses to its ray
      {0, 2 * pi, {0.5, 0.5}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.inside, circle_sector_contains_point_2d(1, origin, c.t1, c.t2, c.p.data()))
        << c.t1 << " " << c.t2 << " " << c.p[0] << " " << c.p[1];
}

TEST(Circles, DistancesAndNearestPoints) {
  const double p20[] = {2, 0}, half[] = {0.5, 0}, p34[] = {3, 4};
  // Not the gap to the circle but √|d² - r²|, with d the distance to the centre: √(4 - 1) here,
  // although the circle is 1 away. The signed form is negative inside.
  EXPECT_TRUE(near(std::sqrt(3.0), circle_imp_point_dist_2d(1, origin, p20)));
  EXPECT_TRUE(near(std::sqrt(3.0), circle_imp_point_dist_signed_2d(1, origin, p20)));
  EXPECT_TRUE(near(-std::sqrt(0.75), circle_imp_point_dist_signed_2d(1, origin, half)));
  EXPECT_TRUE(near(1.0, circle_imp_point_dist_2d(1, origin, origin)));
  double pn[2];
  // This is the true gap, 5 - 2 = 3, and the nearest point is (3, 4) scaled by 2 / 5.
  EXPECT_TRUE(near(3.0, circle_imp_point_near_2d(2, origin, p34, pn)));
  EXPECT_TRUE(near({1.2, 1.6}, pn));
  // From the centre no direction is nearest, so the diagonal is the expected answer.
  EXPECT_EQ(2.0, circle_imp_point_near_2d(2, origin, origin, pn));
  EXPECT_TRUE(near({2 / std::sqrt(2.0), 2 / std::sqrt(2.0)}, pn));
}

TEST(Circles, NearestPointOfAnArc) {
  const double h = std::sqrt(0.5);
  // pn lies in p's direction if the arc covers it, and otherwise at the nearer end. (2, -1) falls
  // outside the first quarter and gets the start (1, 0), √2 away. The direction π + 0.3 is π/2 -
  // 0.3 from its arc's start but π/2 + 0.3 from the end.
  struct Case {
    double r, t1, t2;
    V p, pn;
    double dist;
  };
  const Case cases[] = {
      {1, 0, pi / 2, {2, 2}, {h, h}, 2 * std::sqrt(2.0) - 1},
      {1, 0, pi / 2, {2, -1}, {1, 0}, std::sqrt(2.0)},
      {1, 0, pi / 2, {-1, 2}, {0, 1}, std::sqrt(2.0)},
      {0, 0, pi / 2, {3, 4}, {0, 0}, 5},
      {1, 0, pi / 2, {0, 0}, {1, 0}, 1},  // the centre: the start of the arc
      // An arc through the angle 0, from 3π/2 to π/2: p lies nearer its start.
      {1, 3 * pi / 2, pi / 2, {2 * std::cos(pi + 0.3), 2 * std::sin(pi + 0.3)}, {0, -1},
       std::sqrt(4 * std::cos(pi + 0.3) * std::cos(pi + 0.3) + (2 * std::sin(pi + 0.3) + 1) * (2 * std::sin(pi + 0.3) + 1))},
      {1, 3 * pi / 2, pi / 2, {2 * std::cos(pi - 0.3), 2 * std::sin(pi - 0.3)}, {0, 1},
       std::sqrt(4 * std::cos(pi - 0.3) * std::cos(pi - 0.3) + (2 * std::sin(pi - 0.3) - 1) * (2 * std::sin(pi - 0.3) - 1))},
      {1, 3 * pi / 2, pi / 2, {2, 0.1}, {2 / std::sqrt(4.01), 0.1 / std::sqrt(4.01)}, std::sqrt(4.01) - 1},
  };
  for (const Case& c : cases) {
    double pn[2], d;
    circle_arc_point_near_2d(c.r, origin, c.t1, c.t2, c.p.data(), pn, &d);
    EXPECT_TRUE(near(c.pn, pn, 1e-12)) << c.t1 << " " << c.p[0] << " " << c.p[1];
    EXPECT_TRUE(near(c.dist, d, 1e-12)) << c.t1 << " " << c.p[0] << " " << c.p[1];
  }
}

TEST(Circles, PointsAroundCirclesAndArcs) {
  const double pc[] = {1, 2};
  double* p = circle_imp_points_2d(2, pc, 4);
  EXPECT_TRUE(near({3, 2, 1, 4, -1, 2, 1, 0}, p, 1e-15));
  delete[] p;
  // Asking for no points must still give something delete[] accepts.
  delete[] circle_imp_points_2d(2, pc, 0);

  const double c3[] = {1, 2, 3}, nc[] = {1, 1, 1};
  // nc has length √3, so the radius check also shows that its length does not scale the circle.
  p = circle_imp_points_3d(2, c3, nc, 7);
  for (int i = 0; i < 7; ++i) {
    const double d[3] = {p[3 * i] - 1, p[3 * i + 1] - 2, p[3 * i + 2] - 3};
    EXPECT_TRUE(near(2.0, r8vec_norm(3, d)));
    EXPECT_TRUE(near(0.0, r8vec_dot_product(3, d, nc)));
  }
  delete[] p;

  // An arc has points at both ends, and a single point goes in the middle. With t2 = 0 below t1 =
  // π/2 the end becomes 2π, so the middle is (π/2 + 2π) / 2 = 5π/4.
  struct Case {
    double t1, t2;
    int n;
    V angles;
  };
  const Case cases[] = {
      {0, pi / 2, 3, {0, pi / 4, pi / 2}},
      {0, pi / 2, 1, {pi / 4}},
      {pi / 2, 0, 3, {pi / 2, 5 * pi / 4, 2 * pi}},
      {0.5, 0.5 + 2 * pi, 3, {0.5, 0.5, 0.5}},  // a full turn collapses
  };
  for (const Case& c : cases) {
    double q[6];
    circle_imp_points_arc_2d(1, origin, c.t1, c.t2, c.n, q);
    for (int i = 0; i < c.n; ++i) {
      EXPECT_TRUE(near(std::cos(c.angles[i]), q[2 * i])) << c.t1 << " " << i;
      EXPECT_TRUE(near(std::sin(c.angles[i]), q[2 * i + 1])) << c.t1 << " " << i;
    }
  }
}

TEST(Circles, Intersections) {
  // The line is (x0, y0) + t (f, g), and its points come in order of growing t, so from (3, 3) the
  // upper right one is first.
  struct Line {
    double x0, y0, f, g;
    V points;
  };
  const Line lines[] = {
      {-2, 0, 1, 0, {-1, 0, 1, 0}},
      {-2, 1, 1, 0, {0, 1}},
      {-2, 2, 1, 0, {}},
      {3, 3, -2, -2, {std::sqrt(0.5), std::sqrt(0.5), -std::sqrt(0.5), -std::sqrt(0.5)}},
  };
  for (const Line& l : lines) {
    int n = -1;
    double p[4];
    circle_imp_line_par_int_2d(1, origin, l.x0, l.y0, l.f, l.g, &n, p);
    // A wrong count ends the test before p is read where nothing may have been written.
    ASSERT_EQ(static_cast<int>(l.points.size() / 2), n) << l.y0;
    EXPECT_TRUE(near(l.points, p)) << l.y0;
  }

  const double h = 0.8660254037844386;
  // n counts the common points, with 3 for identical circles. Unit circles one apart meet at x =
  // 0.5, y = ±√(1 - 0.25). The point left of pc1 -> pc2 comes first, and unused slots become 0,
  // which is why p starts as 9s.
  struct Pair {
    double r1;
    V pc1;
    double r2;
    V pc2;
    int n;
    V points;
  };
  const Pair pairs[] = {
      {1, {0, 0}, 1, {1, 0}, 2, {0.5, h, 0.5, -h}},
      {1, {0, 0}, 1, {2, 0}, 1, {1, 0, 0, 0}},   // touching outside
      {1, {0, 0}, 1, {3, 0}, 0, {0, 0, 0, 0}},
      {1, {0, 0}, 1, {0, 0}, 3, {0, 0, 0, 0}},   // the same circle
      {1, {0, 0}, 2, {0, 0}, 0, {0, 0, 0, 0}},   // concentric
      {2, {0, 0}, 1, {1, 0}, 1, {2, 0, 0, 0}},   // touching inside
      {1, {0, 0}, 1, {0, 1}, 2, {-h, 0.5, h, 0.5}},
      {1, {0, 0}, 0.5, {0.2, 0}, 0, {0, 0, 0, 0}},  // one inside the other
  };
  for (const Pair& c : pairs) {
    int n = -1;
    double p[4] = {9, 9, 9, 9};
    circles_imp_int_2d(c.r1, c.pc1.data(), c.r2, c.pc2.data(), &n, p);
    EXPECT_EQ(c.n, n) << c.r2 << " " << c.pc2[0] << " " << c.pc2[1];
    EXPECT_TRUE(near(c.points, p, 1e-15)) << c.r2 << " " << c.pc2[0] << " " << c.pc2[1];
  }
}

TEST(Circles, SectorsLunesAndTriangles) {
  const double pc[] = {5, 5};  // the areas do not read it
  EXPECT_TRUE(near(pi, circle_area_2d(1)));
  // The sector area is r²θ/2, the triangle r² sin(θ)/2 and the lune their difference. The triangle
  // keeps the sign of the angle: r = 2 and -π/2 give -2.
  EXPECT_TRUE(near(pi / 4, circle_sector_area_2d(1, pc, 0, pi / 2)));
  EXPECT_TRUE(near(pi / 4 - 0.5, circle_lune_area_2d(1, pc, 0, pi / 2)));
  EXPECT_TRUE(near(0.5, circle_triangle_area_2d(1, pc, 0, pi / 2)));
  EXPECT_TRUE(near(-2.0, circle_triangle_area_2d(2, pc, 0, -pi / 2)));
  EXPECT_TRUE(near(2.0, circle_sector_area_2d(2, pc, 1, 2)));

  struct Case {
    double t1, t2;
    V sector, lune;
  };
  // A sector's centroid lies 4r sin(θ/2) / (3θ) from the centre: 0.6002 for a quarter turn, or
  // 0.4244 along either axis. Thin sectors tend to 2r/3 and thin lunes to r. These limits are
  // needed at θ = 0, and at 1e-9 θ - sin θ already rounds to 0.
  const Case cases[] = {
      {0, pi / 2, {0.42441318157838753, 0.4244131815783875}, {0.5839794646280362, 0.5839794646280361}},
      {pi / 2, pi, {-0.4244131815783875, 0.42441318157838753}, {-0.5839794646280361, 0.5839794646280362}},
      {1, 1, {2.0 / 3 * std::cos(1.0), 2.0 / 3 * std::sin(1.0)}, {std::cos(1.0), std::sin(1.0)}},
      {1, 1 + 1e-9, {2.0 / 3 * std::cos(1.0), 2.0 / 3 * std::sin(1.0)}, {std::cos(1.0), std::sin(1.0)}},  // thin
  };
  for (const Case& c : cases) {
    double* s = circle_sector_centroid_2d(1, origin, c.t1, c.t2);
    double* l = circle_lune_centroid_2d(1, origin, c.t1, c.t2);
    EXPECT_TRUE(near(c.sector, s, 1e-9)) << c.t1 << " " << c.t2;
    EXPECT_TRUE(near(c.lune, l, 1e-9)) << c.t1 << " " << c.t2;
    delete[] s;
    delete[] l;
  }
  // Unlike the areas, the centroid moves with the centre.
  double* s = circle_sector_centroid_2d(1, pc, 0, pi / 2);
  EXPECT_TRUE(near({5.42441318157838753, 5.4244131815783875}, s));
  delete[] s;
}

TEST(Circles, TripleTangentAngles) {
  double a1, a2, a3;
  // The centres of three touching circles form a triangle whose sides are sums of two radii. For
  // 1, 2 and 3, a1 faces the side 2 + 3 = 5 of a 3, 4, 5 triangle and is the right angle.
  circle_triple_angles_2d(1, 1, 1, &a1, &a2, &a3);
  EXPECT_TRUE(near({pi / 3, pi / 3, pi / 3}, std::vector<double>{a1, a2, a3}.data()));
  circle_triple_angles_2d(1, 2, 3, &a1, &a2, &a3);  // sides 3, 4, 5
  EXPECT_TRUE(near(pi / 2, a1));
  EXPECT_TRUE(near(std::acos(0.6), a2));
  EXPECT_TRUE(near(std::acos(0.8), a3));
  int seed = 55;
  for (int i = 0; i < 100; ++i) {
    const V r = geomtest::uniform(3, 0.01, 10, seed);
    circle_triple_angles_2d(r[0], r[1], r[2], &a1, &a2, &a3);
    EXPECT_TRUE(near(pi, a1 + a2 + a3, 1e-12));
  }
}

TEST(Circles, PrintersKeepTheStreamFormat) {
  const double pc2[] = {1.5, -2}, pc3[] = {1, 2, 3}, nc[] = {0, 0, 1};
  const geomtest::Outcome o = geomtest::run([&] {
    // The printers must use this precision and leave it in place: 1/3 gives 0.333 and the π
    // printed after them 3.14, where fixed notation left on would give 3.142.
    std::cout.precision(3);
    circle_imp_print_2d(2.25, pc2, "  The circle:");
    circle_imp_print_3d(1.0 / 3, pc3, nc, "  In space:");
    circle_sector_print_2d(1, pc2, 0, pi / 2);
    std::cout << pi << "\n";
    // Puts back the default precision, which the second capture needs to print 0.333333.
    std::cout.precision(6);
  });
  EXPECT_EQ(
      "\n  The circle:\n\n  Radius = 2.25\n  Center = (1.5,  -2)\n"
      "\n  In space:\n\n  Radius = 0.333\n  Center = (1, 2, 3)\n  Normal = (0, 0, 1)\n"
      "\n  Circular sector definition:\n\n    Radius =            1\n    Center =          1.5            -2\n"
      "    Theta  =            0          1.57\n"
      "3.14\n",
      o.out);
  const geomtest::Outcome d = geomtest::run([&] { circle_imp_print_3d(1.0 / 3, pc3, nc, "T"); });
  EXPECT_EQ("\nT\n\n  Radius = 0.333333\n  Center = (1, 2, 3)\n  Normal = (0, 0, 1)\n", d.out);
}
