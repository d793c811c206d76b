/*
 * Checks direction sampling, rotation, angle, basis and projection routines against pinned values
 * and geometric identities. The sampling tests compare the caller's seed with the value expected
 * after a counted number of steps, so an extra or missing draw fails even where the direction
 * looks right. Other tests rely on round trips and preserved lengths over seeded random input.
 * Returned arrays belong to the caller and are held in Array or freed with delete[].
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;
using geomtest::advanced;

namespace {

typedef std::vector<double> V;
typedef std::unique_ptr<double[]> Array;
const double pi = 3.141592653589793;

}  // namespace

TEST(Directions, PinnedDrawsAndSeedSteps) {
  int seed = 123456789;
  Array d2(direction_uniform_2d(&seed));
  EXPECT_TRUE(near({0.19713400197025235, 0.9803765527934624}, d2.get(), 1e-15));
  EXPECT_EQ(advanced(123456789, 1), seed);

  seed = 123456789;
  Array d3(direction_uniform_3d(&seed));
  EXPECT_TRUE(near({0.7954157742589905, -0.22396589955336632, -0.5631634060352484}, d3.get(), 1e-15));
  EXPECT_EQ(advanced(123456789, 2), seed);

  // Unit base vector. At concentration 0 the base has no influence, so the same seed must give the
  // uniform direction bit for bit, for the same two steps.
  const double dir[] = {0, 0.6, 0.8};
  seed = 123456789;
  Array spread(direction_pert_3d(0.0, dir, &seed));
  EXPECT_EQ(V(d3.get(), d3.get() + 3), V(spread.get(), spread.get() + 3));
  EXPECT_EQ(advanced(123456789, 2), seed);
  // From concentration 1 upwards the base comes back unchanged and no number is drawn, so the seed
  // keeps its value.
  seed = 123456789;
  Array kept(direction_pert_3d(1.0, dir, &seed));
  EXPECT_EQ(V(dir, dir + 3), V(kept.get(), kept.get() + 3));
  EXPECT_EQ(123456789, seed);
  Array above(direction_pert_3d(1.5, dir, &seed));
  EXPECT_EQ(V(dir, dir + 3), V(above.get(), above.get() + 3));

  // Made on both sides of the pinned draw, so that its count of four steps does not depend on
  // normals drawn by other tests.
  delete[] r8vec_normal_01_new(-1, nullptr);
  seed = 42;
  Array dn(direction_uniform_nd(4, &seed));
  EXPECT_TRUE(near(1, r8vec_norm(4, dn.get())));
  EXPECT_EQ(advanced(42, 4), seed);
  delete[] r8vec_normal_01_new(-1, nullptr);
}

TEST(Directions, PerturbedDirectionsGatherAroundTheirBase) {
  int seed = 2024;
  const double dir[] = {0.48, 0.6, 0.64};  // unit
  double closeMean = 0, wideMean = 0;
  for (int i = 0; i < 200; ++i) {
    const int before = seed;
    Array close(direction_pert_3d(0.95, dir, &seed));
    EXPECT_EQ(advanced(before, 2), seed);
    EXPECT_TRUE(near(1, r8vec_norm(3, close.get()), 1e-12));
    Array wide(direction_pert_3d(0.05, dir, &seed));
    EXPECT_TRUE(near(1, r8vec_norm(3, wide.get()), 1e-12));
    // Both vectors have length 1, so the dot product is the cosine of the angle between them.
    // Dividing by 200 at each turn leaves the mean after the loop.
    closeMean += r8vec_dot_product(3, close.get(), dir) / 200;
    wideMean += r8vec_dot_product(3, wide.get(), dir) / 200;
  }
  EXPECT_GT(closeMean, 0.9);
  EXPECT_LT(wideMean, 0.5);

  // A base a rounding step longer than 1 still gives a direction.
  const double up[] = {0, 0, 1.0000000000000002};
  Array tilted(direction_pert_3d(0.5, up, &seed));
  EXPECT_TRUE(near(1, r8vec_norm(3, tilted.get()), 1e-12));
}

TEST(Directions, Rotations) {
  const double x[] = {1, 0, 0}, z[] = {0, 0, 1}, z3[] = {0, 0, 3}, v[] = {1, 0, 2}, zero[] = {0, 0, 0},
               z5[] = {0, 0, 5};
  double w[3];
  vector_rotate_3d(x, z, pi / 2, w);
  EXPECT_TRUE(near({0, 1, 0}, w, 1e-15));
  // An axis of length 3 must turn like a unit axis: half a turn about z takes (1, 0, 2) to (-1, 0,
  // 2).
  vector_rotate_3d(v, z3, pi, w);
  EXPECT_TRUE(near({-1, 0, 2}, w, 1e-15));
  vector_rotate_3d(v, zero, 1.0, w);
  EXPECT_EQ(V(v, v + 3), V(w, w + 3));
  // A vector along the axis has no part to turn and is expected back exactly, without a tolerance.
  vector_rotate_3d(z5, z, 1.0, w);
  EXPECT_EQ(V(z5, z5 + 3), V(w, w + 3));

  // Seeded turns keep the length and the part along the axis, and turning
  // back undoes them.
  int seed = 321;
  for (int i = 0; i < 20; ++i) {
    const V axis = geomtest::uniform(3, -1, 1, seed), p = geomtest::uniform(3, -2, 2, seed);
    const double angle = r8_uniform(-3, 3, &seed);
    double back[3];
    vector_rotate_3d(p.data(), axis.data(), angle, w);
    vector_rotate_3d(w, axis.data(), -angle, back);
    EXPECT_TRUE(near(r8vec_norm(3, p.data()), r8vec_norm(3, w), 1e-12));
    // The axis is not of unit length, but it scales both dot products alike, so they can still be
    // compared.
    EXPECT_TRUE(near(r8vec_dot_product(3, p.data(), axis.data()), r8vec_dot_product(3, w, axis.data()), 1e-12));
    EXPECT_TRUE(near(p, back, 1e-12));
  }

  const double p2[] = {2, 1}, base[] = {1, 1};
  double q[2];
  // The offset from the base, (1, 0), turns to (0, 1); adding the base gives (1, 2).
  vector_rotate_base_2d(p2, base, pi / 2, q);
  EXPECT_TRUE(near({1, 2}, q, 1e-15));
  const double v2[] = {3, 4};
  vector_rotate_2d(v2, pi, q);
  EXPECT_TRUE(near({-3, -4}, q, 1e-15));
}

TEST(Directions, SeparationsAnglesAndUnits) {
  const double a[] = {1, 0, 0}, b[] = {0, 2, 0}, c[] = {-3, 0, 0}, d[] = {0.1, 0.7, 0}, e[] = {-0.1, -0.7, 0};
  EXPECT_TRUE(near(pi / 2, vector_separation_3d(a, b)));
  EXPECT_EQ(pi, vector_separation_3d(a, c));
  EXPECT_EQ(0.0, vector_separation_2d(d, d));  // cosine rounding past 1
  // The vectors are exact opposites, so this is the matching case at the other end, a cosine
  // rounding past -1.
  EXPECT_EQ(pi, vector_separation_2d(d, e));
  EXPECT_EQ(pi, vector_separation_nd(1, a, c));
  // With no components both lengths are 0 and the angle is undefined, which shows as NaN, not as a
  // fatal error.
  EXPECT_TRUE(std::isnan(vector_separation_nd(0, a, c)));

  double angle[3] = {7, 7, 7};
  const double v[] = {1, 1, 0};
  vector_directions_nd(3, v, angle);
  EXPECT_TRUE(near({pi / 4, pi / 4, pi / 2}, angle));
  const double o[] = {0, 0, 0};
  vector_directions_nd(3, o, angle);
  EXPECT_EQ((V{0, 0, 0}), V(angle, angle + 3));

  double u[] = {3, 0, 4};
  vector_unit_nd(3, u);
  EXPECT_TRUE(near({0.6, 0, 0.8}, u, 1e-15));
  double z[] = {0, 0};
  vector_unit_nd(2, z);
  EXPECT_EQ((V{0, 0}), V(z, z + 2));
}

TEST(Directions, BasisMapsAndFrames) {
  const double id[] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, singular[] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
  const double v[] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  Array a(basis_map_3d(id, v));
  EXPECT_EQ(V(v, v + 9), V(a.get(), a.get() + 9));
  // Matrices are stored by columns. The second column is twice the first, so there is no inverse
  // and the result is a null pointer.
  EXPECT_EQ(nullptr, basis_map_3d(singular, v));

  int seed = 999;
  for (int i = 0; i < 20; ++i) {
    const V u = geomtest::uniform(9, -1, 1, seed), w = geomtest::uniform(9, -1, 1, seed);
    Array m(basis_map_3d(u.data(), w.data()));
    // Stops the test before a null matrix could reach r8mat_mv.
    ASSERT_NE(nullptr, m);
    for (int k = 0; k < 3; ++k) {
      Array image(r8mat_mv(3, 3, m.get(), &u[3 * k]));
      EXPECT_TRUE(near(V(&w[3 * k], &w[3 * k + 3]), image.get(), 1e-9)) << k;
    }

    const double p = r8_uniform(-3, 3, &seed), r = r8_uniform(-3, 3, &seed), y = r8_uniform(-3, 3, &seed);
    const V base = geomtest::uniform(3, -5, 5, seed), g = geomtest::uniform(3, -5, 5, seed);
    double local[3], back[3];
    glob2loc_3d(std::cos(p), std::cos(r), std::cos(y), std::sin(p), std::sin(r), std::sin(y), base.data(), g.data(),
                local);
    EXPECT_TRUE(near(r8vec_distance(3, g.data(), base.data()), r8vec_norm(3, local), 1e-12));
    // The point comes before the base here, while glob2loc_3d takes the base first; swapping them
    // would still compile.
    loc2glob_3d(std::cos(p), std::cos(r), std::cos(y), std::sin(p), std::sin(r), std::sin(y), local, base.data(),
                back);
    EXPECT_TRUE(near(g, back, 1e-12));
  }
  // Yaw alone turns about z: the global x axis is at -90 degrees locally.
  const double o[] = {0, 0, 0}, x[] = {1, 0, 0};
  double local[3];
  glob2loc_3d(1, 1, 0, 0, 0, 1, o, x, local);
  EXPECT_TRUE(near({0, -1, 0}, local, 1e-15));
}

TEST(Directions, ProjectionOntoColumnsAndObliqueViews) {
  double base[] = {1, 0, 0, 1, 1, 0};
  const double x[] = {2, 3, 4};
  double c[3], y[3];
  // The columns (1, 0, 0) and (1, 1, 0) are made orthonormal in place, so base is changed by the
  // call. c receives the coefficients and y the projection, here x without its z part.
  provec(3, 2, base, x, c, y);
  EXPECT_EQ((V{1, 0, 0, 0, 1, 0}), V(base, base + 6));
  EXPECT_EQ((V{2, 3}), V(c, c + 2));
  EXPECT_EQ((V{2, 3, 0}), V(y, y + 3));
  double dependent[] = {0, 2, 0, 0, 5, 0, 3, 0, 4};  // the second column vanishes
  provec(3, 3, dependent, x, c, y);
  EXPECT_EQ((V{0, 1, 0, 0, 0, 0, 0.6, 0, 0.8}), V(dependent, dependent + 9));
  // The third coefficient is 0.6 * 2 + 0.8 * 4 = 4.4, and y takes 4.4 * 0.6 = 2.64 and 4.4 * 0.8 =
  // 3.52 from it. The vanished column contributes 0.
  EXPECT_TRUE(near({3, 0, 4.4}, c, 1e-15));
  EXPECT_TRUE(near({2.64, 3, 3.52}, y, 1e-15));

  const double pts[] = {1, 2, 3, 4, 5, 6};
  double view[4];
  // The named coordinate is dropped after its value times the sine of the angle is taken from the
  // other two: (1, 2, 3) gives 1 - 0.5 * 2 = 0 and 3 - 0.5 * 2 = 2.
  conv3d('Y', 30.0, 2, pts, view);
  EXPECT_TRUE(near({0, 2, 1.5, 3.5}, view, 1e-15));
  conv3d('x', 90.0, 1, pts, view);
  EXPECT_EQ((V{1, 2}), V(view, view + 2));
  conv3d('Z', 0.0, 1, pts, view);
  EXPECT_EQ((V{1, 2}), V(view, view + 2));
}
