/*
 * Checks the conversions between three ways to give a plane: three points, the coefficients of ax
 * + by + cz + d = 0, and a point with a normal. Exact cases fix signs and the choice of points,
 * then seeded random planes go from one form to another and must still contain the original
 * points. The last test replays random draws by hand, which depends on a normal value that
 * r8vec_normal_01_new can hold between calls, so that state is cleared around the draws.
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

// Left side of the plane equation at p: 0 on the plane, elsewhere the signed distance times the
// length of (a, b, c). Callers divide by that length when the normal is not of unit length.
double value(double a, double b, double c, double d, const double p[3]) {
  return a * p[0] + b * p[1] + c * p[2] + d;
}

}  // namespace

TEST(PlaneForms, Cases) {
  const double o[] = {0, 0, 0}, x[] = {1, 0, 0}, y[] = {0, 1, 0};
  double a, b, c, d, n[3], p0[3];
  plane_exp2imp_3d(o, x, y, &a, &b, &c, &d);
  EXPECT_EQ((V{0, 0, 1, 0}), (V{a, b, c, d}));
  plane_exp_normal_3d(o, x, y, n);
  EXPECT_EQ((V{0, 0, 1}), V(n, n + 3));
  // Exchanging the last two points reverses the orientation, so the normal changes sign.
  plane_exp_normal_3d(o, y, x, n);
  EXPECT_EQ((V{0, 0, -1}), V(n, n + 3));
  const double q1[] = {1, 2, 3}, q2[] = {2, 2, 3}, q3[] = {1, 2, 5};
  plane_exp2normal_3d(q1, q2, q3, p0, n);
  EXPECT_EQ(V(q1, q1 + 3), V(p0, p0 + 3));
  // The edges (1, 0, 0) and (0, 0, 2) have the cross product (0, -2, 0), which is scaled to unit
  // length.
  EXPECT_EQ((V{0, -1, 0}), V(n, n + 3));
  const double p[] = {7, 9, -1};
  // The three points span the plane y = 2, and 9 - 2 = 7.
  EXPECT_EQ(7.0, plane_exp_point_dist_3d(q1, q2, q3, p));

  // z - 1 = 0 and -z + 1 = 0: the origin's side is negative either way.
  const double origin[] = {0, 0, 0}, high[] = {0, 0, 2};
  EXPECT_EQ(-1.0, plane_imp_point_dist_signed_3d(0, 0, 1, -1, origin));
  EXPECT_EQ(1.0, plane_imp_point_dist_signed_3d(0, 0, 1, -1, high));
  EXPECT_EQ(-1.0, plane_imp_point_dist_signed_3d(0, 0, -1, 1, origin));
  EXPECT_EQ(1.0, plane_imp_point_dist_signed_3d(0, 0, -1, 1, high));
  EXPECT_EQ(1.0, plane_imp_point_dist_3d(0, 0, -2, 2, high));

  double foot[3];
  const double p345[] = {3, 4, 5};
  // The plane is z = 1 written with a normal of length 2. Without dividing by the squared length
  // the foot would miss the plane.
  plane_imp_point_near_3d(0, 0, 2, -2, p345, foot);
  EXPECT_EQ((V{3, 4, 1}), V(foot, foot + 3));

  plane_imp2normal_3d(0, 0, 2, -4, p0, n);
  EXPECT_EQ((V{0, 0, 2, 0, 0, 1}), (V{p0[0], p0[1], p0[2], n[0], n[1], n[2]}));
  // The point is taken on a coordinate axis: here y = -8 / -4 = 2, and in the next case x = 6 / 2
  // = 3. The normal (0, -4, 3) is divided by its length 5.
  plane_imp2normal_3d(0, -4, 3, 8, p0, n);
  EXPECT_EQ((V{0, 2, 0, 0, -0.8, 0.6}), (V{p0[0], p0[1], p0[2], n[0], n[1], n[2]}));
  plane_imp2normal_3d(2, 1, 1, -6, p0, n);
  EXPECT_EQ((V{3, 0, 0}), V(p0, p0 + 3));

  plane_normal2imp_3d(p345, V{0, 2, 0}.data(), &a, &b, &c, &d);
  // d is minus the dot product of normal and point, -(2 * 4) = -8. The normal is passed through
  // without scaling.
  EXPECT_EQ((V{0, 2, 0, -8}), (V{a, b, c, d}));

  EXPECT_TRUE(plane_imp_is_degenerate_3d(0, 0, 0));
  // The square of 1e-300 underflows to 0, so a check based on the squared length would wrongly
  // call this plane degenerate.
  EXPECT_FALSE(plane_imp_is_degenerate_3d(0, 0, 1e-300));
}

TEST(PlaneForms, ConversionsKeepThePlane) {
  int seed = 123;
  for (int i = 0; i < 100; ++i) {
    const V p1 = geomtest::uniform(3, -2, 2, seed), p2 = geomtest::uniform(3, -2, 2, seed),
            p3 = geomtest::uniform(3, -2, 2, seed);
    double a, b, c, d;
    plane_exp2imp_3d(p1.data(), p2.data(), p3.data(), &a, &b, &c, &d);
    const double scale = std::sqrt(a * a + b * b + c * c);
    for (const V* p : {&p1, &p2, &p3}) EXPECT_TRUE(near(0, value(a, b, c, d, p->data()) / scale, 1e-12));

    double q1[3], q2[3], q3[3];
    plane_imp2exp_3d(a, b, c, d, q1, q2, q3);
    for (const double* q : {q1, q2, q3}) EXPECT_TRUE(near(0, value(a, b, c, d, q) / scale, 1e-12));
    // The second and third points are placed at distance 1 from the first.
    EXPECT_TRUE(near(1, r8vec_distance(3, q1, q2)));
    EXPECT_TRUE(near(1, r8vec_distance(3, q1, q3)));

    double p0[3], n[3], a2, b2, c2, d2;
    plane_exp2normal_3d(p1.data(), p2.data(), p3.data(), p0, n);
    plane_normal2imp_3d(p0, n, &a2, &b2, &c2, &d2);
    // No division by a scale here, since n already has unit length.
    for (const V* p : {&p1, &p2, &p3}) EXPECT_TRUE(near(0, value(a2, b2, c2, d2, p->data()), 1e-12));

    // The foot of a point lies in the plane at the point's distance.
    const V x = geomtest::uniform(3, -2, 2, seed);
    double foot[3];
    plane_imp_point_near_3d(a, b, c, d, x.data(), foot);
    EXPECT_TRUE(near(0, value(a, b, c, d, foot) / scale, 1e-12));
    EXPECT_TRUE(near(plane_imp_point_dist_3d(a, b, c, d, x.data()), r8vec_distance(3, foot, x.data()), 1e-12));
    // The three-point form gives an unsigned distance, so the signed one is compared by magnitude.
    EXPECT_TRUE(near(plane_exp_point_dist_3d(p1.data(), p2.data(), p3.data(), x.data()),
                     std::fabs(plane_imp_point_dist_signed_3d(a, b, c, d, x.data())), 1e-12));
  }
}

TEST(PlaneForms, AxesMapPointsBothWays) {
  const double n5[] = {0, 0, 5}, p0[] = {1, 2, 3};
  double b1[3], b2[3];
  // The normal has length 5 on purpose: the basis must be of unit length whatever the length of
  // the normal.
  plane_normal_basis_3d(p0, n5, b1, b2);
  EXPECT_TRUE(near(1, r8vec_norm(3, b1)));
  EXPECT_TRUE(near(1, r8vec_norm(3, b2)));
  EXPECT_TRUE(near(0, r8vec_dot_product(3, b1, b2)));
  // The product is returned as a new array that the caller owns, and unique_ptr<double[]> frees it
  // with delete[].
  std::unique_ptr<double[]> up(r8vec_cross_product_3d(b1, b2));
  EXPECT_TRUE(near({0, 0, 1}, up.get()));

  int seed = 777;
  for (int trial = 0; trial < 20; ++trial) {
    const V normal = geomtest::uniform(3, -1, 1, seed), base = geomtest::uniform(3, -3, 3, seed);
    plane_normal_basis_3d(base.data(), normal.data(), b1, b2);
    std::unique_ptr<double[]> along(r8vec_cross_product_3d(b1, b2));
    EXPECT_TRUE(near(0, r8vec_dot_product(3, b1, normal.data()), 1e-12));
    EXPECT_GT(r8vec_dot_product(3, along.get(), normal.data()), 0.0);  // right-handed with the normal

    // Five plane coordinates to points and back, every one of them.
    const int n = 5;
    const V qr = geomtest::uniform(2 * n, -4, 4, seed);
    // Takes n pairs (q, r) and gives n triples, base + q * b1 + r * b2. The inverse call must
    // recover the same pairs.
    std::unique_ptr<double[]> xyz(plane_normal_qr_to_xyz(base.data(), normal.data(), b1, b2, n, qr.data()));
    std::unique_ptr<double[]> back(plane_normal_xyz_to_qr(base.data(), normal.data(), b1, b2, n, xyz.get()));
    EXPECT_TRUE(near(qr, back.get(), 1e-12));
    for (int j = 0; j < n; ++j) {
      double d[3];
      for (int i = 0; i < 3; ++i) d[i] = xyz[3 * j + i] - base[i];
      EXPECT_TRUE(near(0, r8vec_dot_product(3, d, normal.data()), 1e-12)) << j;
    }
    double p1[3], p2[3], p3[3];
    plane_normal2exp_3d(base.data(), normal.data(), p1, p2, p3);
    EXPECT_EQ(base, V(p1, p1 + 3));
    // The second and third points are the base moved by b1 and b2, so plane_normal2exp_3d has to
    // build the same basis as plane_normal_basis_3d.
    EXPECT_TRUE(near(V{base[0] + b1[0], base[1] + b1[1], base[2] + b1[2]}, p2));
    EXPECT_TRUE(near(V{base[0] + b2[0], base[1] + b2[1], base[2] + b2[2]}, p3));
  }
}

TEST(PlaneForms, AngleBetweenPlanes) {
  EXPECT_TRUE(near(pi / 2, planes_imp_angle_3d(1, 0, 0, 5, 0, 2, 0, -1)));
  EXPECT_EQ(0.0, planes_imp_angle_3d(0.1, 0.7, 0, 1, 0.1, 0.7, 0, 2));  // cosine rounding past 1
  // Opposite normals give pi, not 0, although the planes are parallel: the angle is measured
  // between the normals.
  EXPECT_EQ(pi, planes_imp_angle_3d(0.1, 0.7, 0, 1, -0.1, -0.7, 0, 2));
  const geomtest::Outcome o = geomtest::run([] {
    // A zero normal has no direction, so the result is the marker r8_huge(), with nothing printed.
    EXPECT_EQ(r8_huge(), planes_imp_angle_3d(0, 0, 0, 1, 1, 0, 0, 0));
    EXPECT_EQ(r8_huge(), planes_imp_angle_3d(1, 0, 0, 1, 0, 0, 0, 0));
  });
  EXPECT_EQ("", o.out + o.err);
}

TEST(PlaneForms, RandomPlanesDrawThePointThenTheNormal) {
  delete[] r8vec_normal_01_new(-1, nullptr);  // no left-over normal value
  int seed = 123456789;
  double p0[3], n[3];
  plane_normal_uniform_3d(&seed, p0, n);
  EXPECT_LE(r8vec_norm(3, p0), 1.0);
  EXPECT_TRUE(near(1, r8vec_norm(3, n)));

  // The same draws by hand: a point of the ball, then three normal values.
  delete[] r8vec_normal_01_new(-1, nullptr);
  int s = 123456789;
  std::unique_ptr<double[]> ball(ball_unit_sample_3d(&s));
  std::unique_ptr<double[]> normal(r8vec_normal_01_new(3, &s));
  const double len = r8vec_norm(3, normal.get());
  EXPECT_EQ(V(ball.get(), ball.get() + 3), V(p0, p0 + 3));
  EXPECT_TRUE(near(V{normal[0] / len, normal[1] / len, normal[2] / len}, n, 1e-15));
  // Equal seeds show that both ways used the same number of draws, not just that the values agree.
  EXPECT_EQ(s, seed);

  int seed4 = 42;
  double q0[4], m[4];
  plane_normal_uniform_nd(4, &seed4, q0, m);
  EXPECT_LE(r8vec_norm(4, q0), 1.0);
  EXPECT_TRUE(near(1, r8vec_norm(4, m)));
  int seed0 = 42;
  plane_normal_uniform_nd(0, &seed0, q0, m);  // nothing to write; the radius draw only
  // One draw multiplies the seed by 16807, giving 705894.
  EXPECT_EQ(42 * 16807, seed0);
  // Clears the held value again so that later tests in the same process do not start with it.
  delete[] r8vec_normal_01_new(-1, nullptr);
}
