/*
 * Checks routines for lines in the plane against hand-worked cases and against 100 generated pairs
 * of points. A line comes as two points, as the coefficients of a*x + b*y + c = 0, or as a
 * direction (f, g) with a base point (x0, y0), and the sweep carries one line through these forms
 * and tests each result against the first coefficients or points. Results that must come out
 * exactly are compared with ==, rounded ones through near, mostly with an explicit tolerance.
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
const double pi = 3.141592653589793;

// Left side of the implicit equation: zero on the line, otherwise the distance from it times the
// length of (a, b). The sweep uses it to ask whether a converted point still lies on the line.
double value(double a, double b, double c, const double p[2]) { return a * p[0] + b * p[1] + c; }

}  // namespace

TEST(PlaneLines, IntersectionCodes) {
  struct Case {
    const char* what;
    double a1, b1, c1, a2, b2, c2;
    int code;
    V p;
  };
  // The code is 1 for one common point, 2 for the same line, 0 for distinct parallels, -1 or -2
  // when the first or second pair (A, B) is zero. Without a single common point the expected p is
  // (0, 0).
  const Case cases[] = {
      {"x - y = 0 and x + y = 2", 1, -1, 0, 1, 1, -2, 1, {1, 1}},
      {"x = 1 and 2x = 2", 1, 0, -1, 2, 0, -2, 2, {0, 0}},
      {"y = 1 and 3y = 3 (A1 = 0)", 0, 1, -1, 0, 3, -3, 2, {0, 0}},
      {"x = 1 and x = 3", 1, 0, -1, 1, 0, -3, 0, {0, 0}},
      {"first degenerate, second too", 0, 0, 1, 0, 0, 2, -1, {0, 0}},
      {"second degenerate", 1, 0, 0, 0, 0, 2, -2, {0, 0}},
  };
  for (const Case& c : cases) {
    // The 9 and the 7s are not expected in any row, so a routine that leaves an output unwritten
    // fails the comparison.
    int code = 9;
    double p[2] = {7, 7};
    lines_imp_int_2d(c.a1, c.b1, c.c1, c.a2, c.b2, c.c2, &code, p);
    EXPECT_EQ(c.code, code) << c.what;
    EXPECT_EQ(c.p, V(p, p + 2)) << c.what;
  }

  struct ExpCase {
    const char* what;
    V p1, p2, q1, q2;
    int code;
    V p;
  };
  // Two equal points stand for a point, not for an error: (1, 2) satisfies y = x + 1 and gives
  // code 1, (1, 3) does not and gives 0.
  const ExpCase exp[] = {
      {"point on the second line", {1, 2}, {1, 2}, {0, 1}, {2, 3}, 1, {1, 2}},
      {"point off the second line", {1, 3}, {1, 3}, {0, 1}, {2, 3}, 0, {0, 0}},
      {"second line a point on the first", {0, 1}, {2, 3}, {1, 2}, {1, 2}, 1, {1, 2}},
      {"two equal points", {4, 5}, {4, 5}, {4, 5}, {4, 5}, 1, {4, 5}},
      {"two different points", {4, 5}, {4, 5}, {4, 6}, {4, 6}, 0, {0, 0}},
      {"crossing lines", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, {1, 1}},
      {"one line twice", {0, 0}, {1, 1}, {2, 2}, {5, 5}, 2, {0, 0}},
      {"parallel lines", {0, 0}, {1, 1}, {0, 1}, {1, 2}, 0, {0, 0}},
  };
  for (const ExpCase& c : exp) {
    int code = 9;
    double p[2] = {7, 7};
    lines_exp_int_2d(c.p1.data(), c.p2.data(), c.q1.data(), c.q2.data(), &code, p);
    EXPECT_EQ(c.code, code) << c.what;
    EXPECT_EQ(c.p, V(p, p + 2)) << c.what;
  }
}

TEST(PlaneLines, ParametricIntersectionGivesBothParameters) {
  double t1, t2, p[2];
  lines_par_int_2d(1, 0, 0, 0, 0, 2, 3, -4, &t1, &t2, p);
  EXPECT_EQ(3.0, t1);
  EXPECT_EQ(2.0, t2);
  EXPECT_EQ((V{3, 0}), V(p, p + 2));
  // Parallel directions. The outputs still hold 3, 2 and (3, 0) from the call before, so four
  // zeros show that all of them are rewritten.
  lines_par_int_2d(1, 1, 0, 0, -2, -2, 5, 0, &t1, &t2, p);
  EXPECT_EQ((V{0, 0, 0, 0}), (V{t1, t2, p[0], p[1]}));
}

TEST(PlaneLines, EqualityTakesAllFourCollinearityTests) {
  struct Case {
    V p1, p2, q1, q2;
    bool equal;
  };
  const Case cases[] = {
      {{0, 0}, {1, 1}, {2, 2}, {-3, -3}, true},
      {{0, 0}, {1, 1}, {1, 1}, {0, 0}, true},
      {{0, 0}, {1, 1}, {2, 2}, {3, 4}, false},   // q1 on the line, q2 off
      {{0, 0}, {1, 1}, {2, 3}, {3, 3}, false},   // q1 off, q2 on
      {{0, 0}, {1, 1}, {0, 1}, {1, 2}, false},   // parallel
      // p1 = p2 passes the two tests through p1 and p2, not those through q1, q2.
      {{5, 5}, {5, 5}, {0, 0}, {1, 0}, false},
      {{5, 0}, {5, 0}, {0, 0}, {1, 0}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.equal, lines_exp_equal_2d(c.p1.data(), c.p2.data(), c.q1.data(), c.q2.data()))
        << c.q1[0] << " " << c.q2[1];
  // Directions b - a and d - c are both (1, 2); e - c is (1, 3), and the cross product 1*3 - 2*1 =
  // 1 is not zero.
  const double a[] = {0, 0}, b[] = {1, 2}, c[] = {5, 5}, d[] = {6, 7}, e[] = {6, 8};
  EXPECT_TRUE(lines_exp_parallel_2d(a, b, c, d));
  EXPECT_FALSE(lines_exp_parallel_2d(a, b, c, e));
}

TEST(PlaneLines, ConversionsKeepTheLine) {
  int seed = 4711;
  for (int i = 0; i < 100; ++i) {
    const V p1 = geomtest::uniform(2, -4, 4, seed), p2 = geomtest::uniform(2, -4, 4, seed);
    double a, b, c, f, g, x0, y0, q1[2], q2[2];
    // These coefficients are the reference for the later steps of this pass.
    line_exp2imp_2d(p1.data(), p2.data(), &a, &b, &c);
    EXPECT_TRUE(near(0, value(a, b, c, p1.data()), 1e-12));
    EXPECT_TRUE(near(0, value(a, b, c, p2.data()), 1e-12));

    line_imp2exp_2d(a, b, c, q1, q2);
    EXPECT_TRUE(near(0, value(a, b, c, q1), 1e-12));
    EXPECT_TRUE(near(0, value(a, b, c, q2), 1e-12));
    EXPECT_GT(r8vec_distance(2, q1, q2), 0.0);

    line_imp2par_2d(a, b, c, &f, &g, &x0, &y0);
    EXPECT_TRUE(near(1, f * f + g * g));
    EXPECT_GE(f, 0.0);
    line_par2exp_2d(f, g, x0, y0, q1, q2);
    EXPECT_TRUE(near(0, value(a, b, c, q1), 1e-12));
    EXPECT_TRUE(near(0, value(a, b, c, q2), 1e-12));
    double a2, b2, c2;
    // Coefficients of one line may differ by a common factor, so the new triple is tested on the
    // original points and not against a, b, c.
    line_par2imp_2d(f, g, x0, y0, &a2, &b2, &c2);
    EXPECT_TRUE(near(0, value(a2, b2, c2, p1.data()), 1e-12));
    EXPECT_TRUE(near(0, value(a2, b2, c2, p2.data()), 1e-12));

    line_exp2par_2d(p1.data(), p2.data(), &f, &g, &x0, &y0);
    EXPECT_EQ(p1, (V{x0, y0}));
    EXPECT_GE(f, 0.0);
    EXPECT_TRUE(near(0, value(a, b, c, V{x0 + 3 * f, y0 + 3 * g}.data()), 1e-12));

    // The returned array is released with delete[] by the unique_ptr, so the routine must allocate
    // it with new[].
    std::unique_ptr<double[]> n(line_exp_normal_2d(p1.data(), p2.data()));
    EXPECT_TRUE(near(1, r8vec_norm(2, n.get())));
    EXPECT_TRUE(near(0, n[0] * (p2[0] - p1[0]) + n[1] * (p2[1] - p1[1]), 1e-12));
    EXPECT_GT(r8vec_cross_product_2d(V{p2[0] - p1[0], p2[1] - p1[1]}.data(), n.get()), 0.0);  // counter-clockwise
  }
}

TEST(PlaneLines, ConversionCases) {
  double f, g, x0, y0;
  const double p1[] = {1, 1}, p2[] = {0, 0};
  // The direction from p1 to p2 is (-1, -1); it is scaled to length 1 and turned round so that f
  // is not negative. The base point stays p1.
  line_exp2par_2d(p1, p2, &f, &g, &x0, &y0);
  EXPECT_TRUE(near({std::sqrt(0.5), std::sqrt(0.5), 1, 1}, V{f, g, x0, y0}.data(), 1e-15));
  line_exp2par_2d(p1, p1, &f, &g, &x0, &y0);
  EXPECT_EQ((V{0, 0, 1, 1}), (V{f, g, x0, y0}));

  line_imp2par_2d(0, 1, -2, &f, &g, &x0, &y0);  // y = 2
  EXPECT_EQ((V{1, 0, 0, 2}), (V{f, g, x0, y0}));

  // Through the origin the second point is one unit along the line.
  double q1[2], q2[2];
  // 3x + 4y = 0 runs along (4, -3), which divided by its length 5 is (0.8, -0.6).
  line_imp2exp_2d(3, 4, 0, q1, q2);
  EXPECT_EQ((V{0, 0}), V(q1, q1 + 2));
  EXPECT_TRUE(near({0.8, -0.6}, q2, 1e-15));
  line_imp2exp_2d(0, 1, -2, q1, q2);
  EXPECT_EQ((V{0, 2}), V(q1, q1 + 2));
  EXPECT_EQ(2.0, q2[1]);
  EXPECT_NE(0.0, q2[0]);

  std::unique_ptr<double[]> n(line_exp_normal_2d(p1, p1));
  EXPECT_EQ((V{1.4142135623730951, 1.4142135623730951}), V(n.get(), n.get() + 2));
  EXPECT_TRUE(line_imp_is_degenerate_2d(0, 0, 5));
  EXPECT_FALSE(line_imp_is_degenerate_2d(0, 1e-100, 5));
}

TEST(PlaneLines, AnglesAndDistances) {
  EXPECT_EQ(0.0, lines_par_angle_2d(1, 0, 9, 9, 3, 0, -9, 4));
  // Angles are between directed lines: opposite directions give pi, not 0.
  EXPECT_EQ(pi, lines_par_angle_2d(1, 0, 0, 0, -2, 0, 0, 0));
  EXPECT_TRUE(near(pi / 2, lines_par_angle_2d(1, 1, 0, 0, -1, 1, 0, 0)));
  EXPECT_TRUE(near(pi / 4, lines_imp_angle_2d(1, 0, 5, 1, 1, 7)));
  // A cosine that rounds past 1 or -1 is clamped, not not-a-number.
  EXPECT_EQ(0.0, lines_imp_angle_2d(0.1, 0.7, 0, 0.1, 0.7, 0));
  EXPECT_EQ(pi, lines_imp_angle_2d(0.1, 0.7, 0, -0.1, -0.7, 0));

  EXPECT_EQ(0.0, lines_imp_dist_2d(1, 0, -1, 0, 1, -3));  // they meet
  EXPECT_EQ(2.0, lines_imp_dist_2d(1, 0, -1, 1, 0, -3));
  EXPECT_EQ(2.0, lines_imp_dist_2d(1, 0, -1, -1, 0, 3));  // normals facing away from each other
  // -2x + 2 = 0 is x = 1 with a scaled, reversed normal; the distance to x = 3 must still be 2.
  EXPECT_EQ(2.0, lines_imp_dist_2d(-2, 0, 2, 1, 0, -3));
  EXPECT_EQ(0.0, lines_imp_dist_2d(1, 0, -1, -1, 0, 1));
}
