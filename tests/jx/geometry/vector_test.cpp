/*
 * Checks the vector helpers: norms and statistics, comparisons, brackets, cross products, angles
 * and normals, then sorting and permuting of point pairs. Small hand-made inputs fix exact results
 * and the answers for empty vectors, while seeded random ones compare two routes to the same
 * value. The affine variants take a base point first and must match the plain functions applied to
 * differences from it. Returned arrays belong to the caller. Index results here are 1-based.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

TEST(RealVectors, Table) {
  const double a[] = {1, 2, 3, 4}, b[] = {1, 3}, c[] = {2, 0}, d[] = {1, 9};
  EXPECT_EQ(30.0, r8vec_normsq(4, a));
  EXPECT_EQ(std::sqrt(30.0), r8vec_norm(4, a));
  EXPECT_EQ(2.5, r8vec_mean(4, a));
  // The divisor is n - 1: the squared deviations sum to 2.25 + 0.25 + 0.25 + 2.25 = 5, over 3. A
  // single value gives 0 rather than a division by zero.
  EXPECT_TRUE(near(5.0 / 3.0, r8vec_variance(4, a)));
  EXPECT_EQ(0.0, r8vec_variance(1, a));
  EXPECT_TRUE(std::isnan(r8vec_mean(0, a)));
  EXPECT_EQ(4.0, r8vec_max(4, a));
  EXPECT_EQ(1.0, r8vec_min(4, a));
  EXPECT_EQ(0.0, r8vec_max(0, a));
  EXPECT_EQ(0.0, r8vec_min(0, a));

  EXPECT_TRUE(r8vec_lt(2, a, b));  // (1, 2) < (1, 3)
  EXPECT_FALSE(r8vec_lt(2, a, a));
  EXPECT_FALSE(r8vec_gt(2, a, a));
  // The first entries that differ decide, so 2 > 1 settles it and the 9 is not reached.
  EXPECT_TRUE(r8vec_gt(2, c, d));  // (2, 0) > (1, 9)
  EXPECT_FALSE(r8vec_gt(0, c, d));
  EXPECT_TRUE(r8vec_eq(2, a, a));
  EXPECT_FALSE(r8vec_eq(2, a, b));
  EXPECT_TRUE(r8vec_eq(0, a, b));

  const double pos[] = {1, 2}, mixed[] = {1, 0}, neg[] = {-1, -2};
  EXPECT_TRUE(r8vec_positive_strict(2, pos));
  EXPECT_FALSE(r8vec_positive_strict(2, mixed));
  EXPECT_TRUE(r8vec_negative_strict(2, neg));
  EXPECT_FALSE(r8vec_negative_strict(2, mixed));
  // With no entries there is nothing to contradict the claim, so both strict tests hold whatever
  // the array contains.
  EXPECT_TRUE(r8vec_positive_strict(0, neg));
  EXPECT_TRUE(r8vec_negative_strict(0, pos));

  double u[] = {1, 2}, v[] = {3, 4};
  r8vec_swap(2, u, v);
  EXPECT_EQ(3.0, u[0]);
  EXPECT_EQ(2.0, v[1]);
  r8vec_copy(2, u, v);
  EXPECT_TRUE(r8vec_eq(2, u, v));
  r8vec_zero(2, v);
  EXPECT_EQ(0.0, v[0] + v[1]);
}

TEST(RealVectors, Bracket) {
  const double x[] = {1, 2, 3, 4};
  struct Case {
    double xval;
    int left, right;
  };
  // A value outside the range gets the first or last interval, and an inner knot belongs to the
  // interval it starts: 2.0 gives 2, 3 and not 1, 2.
  const Case cases[] = {{0.5, 1, 2}, {1.5, 1, 2}, {2.0, 2, 3}, {2.5, 2, 3}, {3.0, 3, 4}, {9.0, 3, 4}};
  for (const Case& c : cases) {
    // 0 is no valid index here, so an unwritten result fails.
    int left = 0, right = 0;
    r8vec_bracket(4, x, c.xval, &left, &right);
    EXPECT_EQ(c.left, left) << c.xval;
    EXPECT_EQ(c.right, right) << c.xval;
  }
}

TEST(RealVectors, DistancesAndProductsAgree) {
  int seed = 31415;
  for (int n = 1; n <= 6; ++n) {
    const std::vector<double> b = geomtest::uniform(n, -3, 3, seed), u = geomtest::uniform(n, -3, 3, seed),
                              v = geomtest::uniform(n, -3, 3, seed);
    std::vector<double> ub(n), vb(n);
    for (int i = 0; i < n; ++i) {
      ub[i] = u[i] - b[i];
      vb[i] = v[i] - b[i];
    }
    // These two must agree to the last bit; the pairs below may differ by rounding.
    EXPECT_EQ(r8vec_distance(n, u.data(), b.data()), enorm0_nd(n, u.data(), b.data()));
    EXPECT_TRUE(near(r8vec_norm(n, ub.data()), r8vec_distance(n, u.data(), b.data())));
    EXPECT_TRUE(near(r8vec_norm(n, ub.data()), r8vec_norm_affine(n, b.data(), u.data())));
    EXPECT_TRUE(near(r8vec_normsq(n, ub.data()), r8vec_normsq_affine(n, b.data(), u.data())));
    EXPECT_TRUE(near(r8vec_dot_product(n, ub.data(), vb.data()),
                     r8vec_dot_product_affine(n, b.data(), u.data(), v.data())));
  }
}

TEST(CrossProducts, PlaneAndSpace) {
  const double p[] = {1, 2}, q[] = {3, 4}, b2[] = {1, 1}, u2[] = {2, 3}, v2[] = {4, 5};
  EXPECT_EQ(-2.0, r8vec_cross_product_2d(p, q));
  EXPECT_EQ(-2.0, r8vec_cross_product_affine_2d(b2, u2, v2));

  const double x[] = {1, 0, 0}, y[] = {0, 1, 0};
  double* z = r8vec_cross_product_3d(x, y);
  EXPECT_EQ((std::vector<double>{0, 0, 1}), std::vector<double>(z, z + 3));
  delete[] z;
  // Seen from b, u and v are the x and y axes, so the result is again the z axis.
  const double b[] = {1, 1, 1}, u[] = {2, 1, 1}, v[] = {1, 2, 1};
  double* w = r8vec_cross_product_affine_3d(b, u, v);
  EXPECT_EQ((std::vector<double>{0, 0, 1}), std::vector<double>(w, w + 3));
  // This result is released with std::free, while the plain cross product above uses delete[]; do
  // not swap the two.
  std::free(w);

  int seed = 777;
  for (int k = 0; k < 20; ++k) {
    const std::vector<double> m = geomtest::uniform(9, -2, 2, seed);  // columns u, v, w
    // The matrix is stored by columns, so entries 0, 3 and 6 start the three vectors, and its
    // determinant equals their triple product.
    EXPECT_TRUE(near(r8mat_det_3d(m.data()), r8vec_scalar_triple_product(&m[0], &m[3], &m[6]))) << k;
  }
}

TEST(CrossProducts, AngleBetweenVectors) {
  const double x[] = {1, 0, 0}, y[] = {0, 2, 0}, mx[] = {-3, 0, 0};
  EXPECT_TRUE(near(r8_pi() / 2, r8vec_angle_3d(x, y)));
  EXPECT_EQ(r8_pi(), r8vec_angle_3d(x, mx));
  /* The cosine of these parallel vectors rounds to just above 1. */
  const double u[] = {-0.99992173630740988, 0.31537788136223099, 0.55605322186819683};
  const double k = 3.0031815300574971;
  const double v[] = {k * u[0], k * u[1], k * u[2]};
  // acos of a value above 1 is NaN, so an exact 0 here requires the cosine to be limited to 1
  // first.
  EXPECT_EQ(0.0, r8vec_angle_3d(u, v));
}

TEST(CrossProducts, AnyNormal) {
  struct Case {
    std::vector<double> v, expected;
  };
  // The two entries largest in size trade places, one changes sign, the rest become 0, and the
  // result is scaled to length 1. For (1, 2, 3) that is (0, 3, -2) / sqrt(13). The zero vector has
  // no direction, so the first axis is returned.
  const Case cases[] = {
      {{0, 0, 0}, {1, 0, 0}},
      {{1, 2, 3}, {0, 0.8320502943378437, -0.5547001962252291}},
      {{2, 2, 1}, {-0.7071067811865475, 0.7071067811865475, 0}},  // the tie ranks index 0 first
      {{0, 0, -4}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    double* w = r8vec_any_normal(3, c.v.data());
    EXPECT_TRUE(near(c.expected, w, 1e-15)) << c.v[0] << c.v[1] << c.v[2];
    delete[] w;
  }
  int seed = 2718;
  for (int n = 2; n <= 6; ++n)
    for (int k = 0; k < 10; ++k) {
      const std::vector<double> v = geomtest::uniform(n, -1, 1, seed);
      double* w = r8vec_any_normal(n, v.data());
      EXPECT_NEAR(0.0, r8vec_dot_product(n, v.data(), w), 1e-14);
      EXPECT_TRUE(near(1.0, r8vec_norm(n, w)));
      delete[] w;
    }
}

TEST(PointPairs, PartitionAroundTheFirstPoint) {
  // The key is the first pair, (2, 0). Two pairs are smaller, (1, 5) and (2, -1), so l is 2; the
  // one larger pair, (3, 1), ends up at position 5, which is r.
  double a[] = {2, 0, 1, 5, 2, 0, 3, 1, 2, -1};
  int l = 0, r = 0;
  r82vec_part_quick_a(5, a, &l, &r);
  EXPECT_EQ(2, l);
  EXPECT_EQ(5, r);
  EXPECT_EQ((std::vector<double>{1, 5, 2, -1, 2, 0, 2, 0, 3, 1}), std::vector<double>(a, a + 10));

  double one[] = {4, 4};
  r82vec_part_quick_a(1, one, &l, &r);
  // Nothing is smaller, so l is 0, and nothing is larger, so r is one past the end.
  EXPECT_EQ(0, l);
  EXPECT_EQ(2, r);
}

TEST(PointPairs, HeapIndex) {
  // Pairs are ordered by x, then by y: (0, 5), (1, 0), (1, 1) are entries 2, 3 and 1.
  const double a[] = {1, 1, 0, 5, 1, 0};
  int* indx = r82vec_sort_heap_index_a(3, a);
  EXPECT_EQ((std::vector<int>{2, 3, 1}), std::vector<int>(indx, indx + 3));
  delete[] indx;
  EXPECT_EQ(nullptr, r82vec_sort_heap_index_a(0, a));
  indx = r82vec_sort_heap_index_a(1, a);
  EXPECT_EQ(1, indx[0]);
  delete[] indx;
}

TEST(PointPairs, PermuteThenItsInverseRestores) {
  double abc[] = {1, 10, 2, 20, 3, 30};
  // Entry i of the result is old entry p[i], so the second pair moves to the front.
  int p[] = {2, 3, 1};
  r82vec_permute(3, abc, p);
  EXPECT_EQ((std::vector<double>{2, 20, 3, 30, 1, 10}), std::vector<double>(abc, abc + 6));
  EXPECT_EQ((std::vector<int>{2, 3, 1}), std::vector<int>(p, p + 3));

  int seed = 42;
  for (int n = 1; n <= 30; ++n) {
    std::vector<int> perm(n);
    for (int i = 0; i < n; ++i) perm[i] = i + 1;
    // Shuffles by swapping each place, from the last down, with a random one at or before it, so
    // perm stays a permutation of 1 to n.
    for (int i = n - 1; i > 0; --i) std::swap(perm[i], perm[i4_uniform(0, i, &seed)]);
    const std::vector<double> original = geomtest::uniform(2 * n, -1, 1, seed);
    std::vector<double> a = original;
    // The permutation must come back unchanged, because the checks and perm_inv below still use
    // it.
    const std::vector<int> kept = perm;
    r82vec_permute(n, a.data(), perm.data());
    EXPECT_EQ(kept, perm);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(original[2 * (perm[i] - 1)], a[2 * i]);
      EXPECT_EQ(original[2 * (perm[i] - 1) + 1], a[2 * i + 1]);
    }
    // perm becomes its own inverse in place: {2, 3, 1} would turn into {3, 1, 2}. Values are moved
    // and not recomputed, so the comparison below can be exact.
    perm_inv(n, perm.data());
    r82vec_permute(n, a.data(), perm.data());
    EXPECT_EQ(original, a) << n;
  }
}
