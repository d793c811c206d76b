/*
 * Checks the triangle routines, which take three corners one after the other, as 6 doubles in the
 * plane or 9 in space. A 3-4-5 triangle has its measures worked out by hand, and degenerate
 * triangles fix what each routine returns when a measure does not exist. Seeded random triangles
 * then compare the different formulas for area, angles and circumcentre, lifting the plane
 * triangle into z = 0 for the space versions. Routines that return a pointer leave the delete[] to
 * the test.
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

/* The plane triangle t lifted into z = 0. */
V lifted(const double t[6]) { return {t[0], t[1], 0, t[2], t[3], 0, t[4], t[5], 0}; }

/* t turned by angle about the origin and moved by (dx, dy). */
V moved(const V& t, double angle, double dx, double dy) {
  V m(6);
  for (int k = 0; k < 3; ++k) {
    m[2 * k] = std::cos(angle) * t[2 * k] - std::sin(angle) * t[2 * k + 1] + dx;
    m[2 * k + 1] = std::sin(angle) * t[2 * k] + std::cos(angle) * t[2 * k + 1] + dy;
  }
  return m;
}

}  // namespace

TEST(TriangleMeasures, SpaceArea) {
  const double flat[] = {0, 0, 0, 4, 0, 0, 0, 3, 0}, tilted[] = {0, 0, 0, 0, 4, 0, 0, 0, 3},
               line[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  EXPECT_EQ(6.0, triangle_area_3d(flat));
  // The same 4 by 3 right triangle, now standing in the plane x = 0.
  EXPECT_EQ(6.0, triangle_area_3d(tilted));
  EXPECT_EQ(0.0, triangle_area_3d(line));
}

TEST(TriangleMeasures, RightTriangleThreeFourFive) {
  const double t[] = {0, 0, 4, 0, 0, 3}, reversed[] = {0, 0, 0, 3, 4, 0};
  const V s = lifted(t);
  EXPECT_EQ(6.0, triangle_area_2d(t));
  // The plane area is signed, positive for counterclockwise corners; the space versions cannot
  // tell and give 6.
  EXPECT_EQ(-6.0, triangle_area_2d(reversed));
  EXPECT_TRUE(near(6.0, triangle_area_3d_2(s.data())));
  EXPECT_TRUE(near(6.0, triangle_area_3d_3(s.data())));
  double* a = triangle_area_vector_3d(s.data());
  // The cross product of (4,0,0) and (0,3,0): its length is twice the area.
  EXPECT_TRUE(near({0, 0, 12}, a));
  delete[] a;

  // The angles at the corners in order: the right angle, atan(3/4) and atan(4/3).
  const V angles = {pi / 2, 0.6435011087932844, 0.9272952180016122};
  double angle[3];
  triangle_angles_2d(t, angle);
  EXPECT_TRUE(near(angles, angle));
  triangle_angles_3d(s.data(), angle);
  EXPECT_TRUE(near(angles, angle));
  // Both arrays are allocated before the loop starts, and each is freed in its own pass.
  for (double* fresh : {triangle_angles_2d_new(t), triangle_angles_3d_new(s.data())}) {
    EXPECT_TRUE(near(angles, fresh));
    delete[] fresh;
  }
  double* e = triangle_edge_length_2d(t);
  // Edges in the order t1t2, t2t3, t3t1.
  EXPECT_TRUE(near({4, 5, 3}, e));
  delete[] e;

  EXPECT_TRUE(near(5.0, triangle_diameter_2d(t)));
  // Twice the inradius over the circumradius: 2 * 1 / 2.5 = 0.8.
  EXPECT_TRUE(near(0.8, triangle_quality_2d(t)));
  EXPECT_TRUE(near(2.5, triangle_circumradius_2d(t)));
  EXPECT_TRUE(near(1.0, triangle_inradius_2d(t)));
  double pc[2], r;
  triangle_incircle_2d(t, pc, &r);
  EXPECT_TRUE(near({1, 1}, pc));
  EXPECT_TRUE(near(1.0, r));
  triangle_incenter_2d(t, pc);
  EXPECT_TRUE(near({1, 1}, pc));
  // Starts as true so that the false below shows the flag was written: an orthocentre exists, and
  // it is the corner with the right angle.
  bool flag = true;
  triangle_orthocenter_2d(t, pc, &flag);
  EXPECT_FALSE(flag);
  EXPECT_TRUE(near({0, 0}, pc));
  double* c = triangle_centroid_2d(t);
  EXPECT_TRUE(near({4.0 / 3, 1}, c));
  delete[] c;
  c = triangle_centroid_3d(s.data());
  EXPECT_TRUE(near({4.0 / 3, 1, 0}, c));
  delete[] c;
}

TEST(TriangleMeasures, FourCircumcentresAgree) {
  struct Case {
    V t, pc;
    double r;
  };
  const Case cases[] = {
      {{0, 0, 4, 0, 0, 3}, {2, 1.5}, 2.5},
      {{1, 1, 5, 2, 2, 6}, {2.552631578947368, 3.289473684210526}, 2.7662889528458736},
  };
  for (const Case& c : cases) {
    for (double* pc : {triangle_circumcenter_2d(c.t.data()), triangle_circumcenter_2d_2(c.t.data()),
                       triangle_circumcenter(2, c.t.data())}) {
      EXPECT_TRUE(near(c.pc, pc)) << c.t[2];
      delete[] pc;
    }
    double r, pc[2];
    triangle_circumcircle_2d(c.t.data(), &r, pc);
    EXPECT_TRUE(near(c.r, r));
    EXPECT_TRUE(near(c.pc, pc));
    triangle_circumcircle_2d_2(c.t.data(), &r, pc);
    EXPECT_TRUE(near(c.r, r));
    EXPECT_TRUE(near(c.pc, pc));
  }
  // In space the barycentric form finds the centre equidistant from all three.
  const double t3[] = {1, 0, 2, 0, 3, 1, -2, 1, 0};
  double* pc = triangle_circumcenter(3, t3);
  const double r = r8vec_distance(3, pc, t3);
  EXPECT_TRUE(near(r, r8vec_distance(3, pc, t3 + 3)));
  EXPECT_TRUE(near(r, r8vec_distance(3, pc, t3 + 6)));
  delete[] pc;
}

TEST(TriangleMeasures, DegenerateTriangles) {
  const double line[] = {0, 0, 1, 0, 2, 0};
  double r = 0, pc[2] = {9, 9};
  triangle_circumcircle_2d(line, &r, pc);
  EXPECT_EQ(-1.0, r);
  EXPECT_TRUE(near({0, 0}, pc));
  r = 0;
  // Reset so that the second routine has to write its own zeros.
  pc[0] = pc[1] = 9;
  triangle_circumcircle_2d_2(line, &r, pc);
  EXPECT_EQ(-1.0, r);
  EXPECT_TRUE(near({0, 0}, pc));
  EXPECT_EQ(-1.0, triangle_circumradius_2d(line));
  double* c = triangle_circumcenter_2d_2(line);
  EXPECT_TRUE(near({0, 0}, c));
  delete[] c;
  c = triangle_circumcenter_2d(line);
  // This form reports nothing for a flat triangle: at least one coordinate comes out infinite or
  // NaN, where the other form returns (0, 0).
  EXPECT_FALSE(std::isfinite(c[0]) && std::isfinite(c[1]));
  delete[] c;
  triangle_incircle_2d(line, pc, &r);
  // The corners are weighted by the opposite sides 1, 2 and 1: (0 * 1 + 1 * 2 + 2 * 1) / 4 = 1.
  EXPECT_TRUE(near({1, 0}, pc));
  EXPECT_EQ(0.0, r);
  EXPECT_EQ(0.0, triangle_quality_2d(line));

  const double point[] = {2, 3, 2, 3, 2, 3};
  triangle_incircle_2d(point, pc, &r);
  // The perimeter is 0, so there are no weights to divide by; the centre is the point itself.
  EXPECT_TRUE(near({2, 3}, pc));
  EXPECT_EQ(0.0, r);
  EXPECT_EQ(0.0, triangle_inradius_2d(point));

  double angle[3];
  const double twice[] = {0, 0, 0, 0, 3, 0};
  triangle_angles_2d(twice, angle);
  // With two corners in one place the angles are fixed values and sum to 2π, not π. The same holds
  // for three equal corners, with 2π/3 each.
  EXPECT_TRUE(near({pi, pi, 0}, angle));
  triangle_angles_2d(point, angle);
  EXPECT_TRUE(near({2 * pi / 3, 2 * pi / 3, 2 * pi / 3}, angle));

  const double s345[] = {3, 4, 5}, far[] = {1, 1, 5};
  EXPECT_EQ(6.0, triangle_area_heron(s345));
  // 1 + 1 < 5, so these sides cannot close, which is reported as -1.
  EXPECT_EQ(-1.0, triangle_area_heron(far));
  /* Three points on one line in space whose Heron product rounds below 0:
     the area is 0, the lengths alone make no triangle. */
  const double flat[] = {0.61481797296170715, -0.75432700001735942, 0.026110926135348711,
                         1.4611544399842711,  -0.37732411388366516, 0.31361939667321814,
                         1.1035203547431727,  -0.53663319197409687, 0.19212772891888882};
  const double sides[] = {r8vec_distance(3, flat, flat + 3), r8vec_distance(3, flat + 3, flat + 6),
                          r8vec_distance(3, flat + 6, flat)};
  EXPECT_EQ(-1.0, triangle_area_heron(sides));
  EXPECT_EQ(0.0, triangle_area_3d_3(flat));
  const double base0[] = {1, 1, 1, 1, 1, 1, 4, 5, 6};
  // The first two corners coincide, so the base has length 0 and cannot be divided by.
  EXPECT_EQ(0.0, triangle_area_3d_2(base0));

  bool flag = false;
  triangle_orthocenter_2d(line, pc, &flag);
  EXPECT_TRUE(flag);
  // When no orthocentre exists, the flag is true and both coordinates are r8_huge().
  EXPECT_EQ(r8_huge(), pc[0]);
  EXPECT_EQ(r8_huge(), pc[1]);
  for (const V& t : {V{0, 0, 1, 1, 1, 1}, V{0, 0, 1, 1, 0, 0}}) {  // P2 = P3, then P3 = P1
    flag = false;
    triangle_orthocenter_2d(t.data(), pc, &flag);
    EXPECT_TRUE(flag);
    EXPECT_EQ(r8_huge(), pc[0]);
  }
  const double acute[] = {0, 0, 4, 0, 1, 3};
  triangle_orthocenter_2d(acute, pc, &flag);
  EXPECT_FALSE(flag);
  // The altitude from (1,3) is x = 1 and the one from (0,0) is y = x; they meet at (1,1). The
  // flag, still true from the loop, must go back to false.
  EXPECT_TRUE(near({1, 1}, pc));
}

TEST(TriangleMeasures, DiameterOrientationAndDegeneracy) {
  // The orientation is 0 for counterclockwise, 1 for clockwise, 2 for three distinct points on a
  // line and 3 when corners coincide. Coinciding corners also lie on a line, yet 3 wins.
  struct Case {
    V t;
    double diameter;
    int orientation;
  };
  const Case cases[] = {
      {{0, 0, 1, 0, 0, 1}, std::sqrt(2.0), 0},
      {{0, 0, 0, 1, 1, 0}, std::sqrt(2.0), 1},
      {{0, 0, 1, 1, 2, 2}, std::sqrt(8.0), 2},
      {{1, 1, 0, 0, 1, 1}, std::sqrt(2.0), 3},
      {{0, 0, 10, 0, 5, 1}, 10, 0},  // obtuse: the longest edge
      {{0, 0, 0, 0, 3, 4}, 5, 3},
      {{3, 4, 3, 4, 3, 4}, 0, 3},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(near(c.diameter, triangle_diameter_2d(c.t.data()))) << c.t[2] << " " << c.t[4];
    EXPECT_EQ(c.orientation, triangle_orientation_2d(c.t.data())) << c.t[2] << " " << c.t[4];
  }
  const double equilateral[] = {0, 0, 2, 0, 1, std::sqrt(3.0)};
  EXPECT_TRUE(near(1.0, triangle_quality_2d(equilateral)));

  const double repeated[] = {0, 0, 0, 1, 0, 0, 0, 0, 0}, distinct[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  EXPECT_TRUE(triangle_is_degenerate_nd(3, repeated));
  EXPECT_FALSE(triangle_is_degenerate_nd(3, distinct));
  // In dimension 0 there are no coordinates in which two corners could differ, so they count as
  // equal.
  EXPECT_TRUE(triangle_is_degenerate_nd(0, distinct));
}

TEST(TriangleMeasures, SeededTrianglesAgreeAcrossForms) {
  int seed = 31415;
  for (int i = 0; i < 200; ++i) {
    const V t = geomtest::uniform(6, -5, 5, seed);
    const V s = lifted(t.data());
    const double area = triangle_area_2d(t.data());
    // The space routines return no sign, so they are compared with the absolute value. The
    // tolerance widens down to Heron's formula, which loses digits on thin triangles.
    EXPECT_TRUE(near(std::fabs(area), triangle_area_3d(s.data()), 1e-10));
    EXPECT_TRUE(near(std::fabs(area), triangle_area_3d_2(s.data()), 1e-9));
    EXPECT_TRUE(near(std::fabs(area), triangle_area_3d_3(s.data()), 1e-8));
    double* e = triangle_edge_length_2d(t.data());
    EXPECT_TRUE(near(std::fabs(area), triangle_area_heron(e), 1e-8));
    delete[] e;

    // Moving and turning keeps every measure; reversing negates the signed area.
    const V m = moved(t, 0.3 + i, 7, -2);
    EXPECT_TRUE(near(area, triangle_area_2d(m.data()), 1e-9));
    // Swapping the first and last corners reverses the direction around the triangle.
    const V back = {t[4], t[5], t[2], t[3], t[0], t[1]};
    EXPECT_TRUE(near(-area, triangle_area_2d(back.data()), 1e-12));

    double angle[3];
    triangle_angles_2d(t.data(), angle);
    EXPECT_TRUE(near(pi, angle[0] + angle[1] + angle[2], 1e-12));
    triangle_angles_3d(s.data(), angle);
    EXPECT_TRUE(near(pi, angle[0] + angle[1] + angle[2], 1e-12));

    double* c1 = triangle_circumcenter_2d(t.data());
    double* c2 = triangle_circumcenter_2d_2(t.data());
    double* c3 = triangle_circumcenter(2, t.data());
    double r, c4[2];
    triangle_circumcircle_2d(t.data(), &r, c4);
    for (const double* c : {c2, c3, &c4[0]}) {
      EXPECT_TRUE(near(c1[0], c[0], 1e-8));
      EXPECT_TRUE(near(c1[1], c[1], 1e-8));
    }
    // Ties the radius to the centre: all three corners must be at distance r from c1.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(near(r, r8vec_distance(2, c1, &t[2 * k]), 1e-8));
    delete[] c1;
    delete[] c2;
    delete[] c3;
  }
}
