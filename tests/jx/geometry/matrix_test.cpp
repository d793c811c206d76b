/*
 * Checks determinants, inverses, products and linear solvers on small matrices. Matrices are flat
 * arrays stored by columns, so entry (i, j) of order n sits at i + j * n. Small cases worked by
 * hand fix signs, layout and return codes, and generated matrices then compare independent routes,
 * such as a determinant from factors against the explicit formula. dge_fa has to run first,
 * because dge_det and dge_sl take the factors and pivots it leaves in its arrays.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

std::vector<double> transpose(int n, const std::vector<double>& a) {
  std::vector<double> t(n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) t[j + i * n] = a[i + j * n];
  return t;
}

// Takes the matrix by value because dge_fa overwrites it with its factors. A nonzero return is
// reported with EXPECT, since ASSERT cannot be used in a function that returns a value.
double detByFactors(int n, std::vector<double> a) {
  std::vector<int> pivot(n);
  EXPECT_EQ(0, dge_fa(n, a.data(), pivot.data()));
  return dge_det(n, a.data(), pivot.data());
}

}  // namespace

TEST(Determinants, SmallOrders) {
  const double a2[] = {1, 3, 2, 4};  // rows (1, 2), (3, 4)
  // 1 * 4 - 2 * 3 = -2. Small whole numbers keep the arithmetic exact, so EXPECT_EQ is enough.
  EXPECT_EQ(-2.0, r8mat_det_2d(a2));
  const double a3[] = {2, 1, 1, 0, 3, 1, 1, 2, 4};  // rows (2, 0, 1), (1, 3, 2), (1, 1, 4)
  // Along the first row: 2 * (3 * 4 - 2 * 1) + 1 * (1 * 1 - 3 * 1) = 20 - 2 = 18.
  EXPECT_EQ(18.0, r8mat_det_3d(a3));

  double id5[25] = {};
  for (int i = 0; i < 5; ++i) id5[i + 5 * i] = 1.0;
  EXPECT_EQ(1.0, r8mat_det_5d(id5));

  int seed = 1234;
  const std::vector<double> m4 = geomtest::uniform(16, -1, 1, seed), m5 = geomtest::uniform(25, -1, 1, seed);
  EXPECT_TRUE(near(detByFactors(4, m4), r8mat_det_4d(m4.data())));
  EXPECT_TRUE(near(detByFactors(5, m5), r8mat_det_5d(m5.data())));
  EXPECT_TRUE(near(detByFactors(3, std::vector<double>(a3, a3 + 9)), r8mat_det_3d(a3)));

  std::vector<double> swapped = m5;  // rows 1 and 3 exchanged
  // Row i is spread over the array in steps of 5, so the exchange goes column by column. One
  // exchange must flip the sign of the determinant.
  for (int j = 0; j < 5; ++j) std::swap(swapped[1 + 5 * j], swapped[3 + 5 * j]);
  EXPECT_TRUE(near(-r8mat_det_5d(m5.data()), r8mat_det_5d(swapped.data())));
  const std::vector<double> m4t = transpose(4, m4);
  EXPECT_TRUE(near(r8mat_det_4d(m4.data()), r8mat_det_4d(m4t.data())));
}

TEST(Inverses, ExplicitAndSingular) {
  const double a[] = {1, 3, 2, 4};  // rows (1, 2), (3, 4)
  double* b = r8mat_inverse_2d(a);
  // ASSERT leaves the test here on a null result, before the pointer is read.
  ASSERT_NE(nullptr, b);
  EXPECT_TRUE(near({-2, 1.5, 1, -0.5}, b, 1e-15));
  delete[] b;
  // The second column is twice the first in both matrices, so the determinant is exactly 0 and the
  // inverses come back as null.
  const double singular2[] = {1, 2, 2, 4}, singular3[] = {1, 2, 3, 2, 4, 6, 0, 1, 5};
  EXPECT_EQ(nullptr, r8mat_inverse_2d(singular2));
  EXPECT_EQ(nullptr, r8mat_inverse_3d(singular3));

  int seed = 5678;
  for (int k = 0; k < 20; ++k) {
    const std::vector<double> m = geomtest::uniform(9, -2, 2, seed);
    double* inv = r8mat_inverse_3d(m.data());
    ASSERT_NE(nullptr, inv);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double s = 0;
        // Entry (i, j) of inv * m, which must be 1 on the diagonal and 0 elsewhere.
        for (int l = 0; l < 3; ++l) s += inv[i + 3 * l] * m[l + 3 * j];
        EXPECT_NEAR(i == j ? 1.0 : 0.0, s, 1e-12) << k;
      }
    delete[] inv;
  }
}

TEST(Products, MatrixVectorReadsOnlyItsEntries) {
  const std::vector<double> a = {1, 4, 2, 5, 3, 6};  // rows (1, 2, 3), (4, 5, 6): exactly six
  const std::vector<double> x = {1, 1, 1};
  double* y = r8mat_mv(2, 3, a.data(), x.data());
  // The row sums 1 + 2 + 3 and 4 + 5 + 6. The outer parentheses keep the macro from splitting its
  // argument at the comma.
  EXPECT_EQ((std::vector<double>{6, 15}), std::vector<double>(y, y + 2));
  delete[] y;
  std::vector<double> c(6);
  r8mat_copy(2, 3, a.data(), c.data());
  EXPECT_EQ(a, c);
}

TEST(LinearSolve, PartCasesOfGaussJordan) {
  /* rows (2, 1 | 3), (1, 3 | 5) */
  double a[] = {2, 1, 1, 3, 3, 5};
  // The right-hand side is stored as a further column and is replaced by the solution, so x starts
  // at a + 4: (3 * 3 - 1 * 5) / 5 = 0.8 and (2 * 5 - 1 * 3) / 5 = 1.4.
  EXPECT_EQ(0, r8mat_solve(2, 1, a));
  EXPECT_TRUE(near({0.8, 1.4}, a + 4));

  double zeroColumn[] = {0, 0, 1, 2, 1, 1};
  // A failure is reported as the one-based step whose pivot is zero.
  EXPECT_EQ(1, r8mat_solve(2, 1, zeroColumn));

  /* rows (1, 2, 3), (2, 4, 7), (1, 2, 5): the second pivot vanishes. */
  double second[] = {1, 2, 1, 2, 4, 2, 3, 7, 5, 1, 1, 1};
  EXPECT_EQ(2, r8mat_solve(3, 1, second));

  /* Column 0 is (1, -3, 3): -3 has the largest magnitude and comes first, so
     rows 0 and 1 are exchanged; row 0 then keeps the pivot's reciprocal. */
  double pick[] = {1, -3, 3, 0, 1, 0, 0, 0, 1, 1, 2, 3};
  EXPECT_EQ(0, r8mat_solve(3, 1, pick));
  // The sign shows which of the two equal magnitudes was taken: choosing 3 instead of -3 would
  // leave +1/3.
  EXPECT_TRUE(near(-1.0 / 3.0, pick[0]));
  EXPECT_TRUE(near({1, 5, 0}, pick + 9));  // x = 1, y = 2 + 3x, z = 3 - 3x
}

TEST(LinearSolve, GaussJordanAgreesWithFactorsAndResidual) {
  int seed = 24680;
  for (int n = 1; n <= 6; ++n) {
    const std::vector<double> a = geomtest::uniform(n * n, -1, 1, seed);
    const std::vector<double> b1 = geomtest::uniform(n, -1, 1, seed), b2 = geomtest::uniform(n, -1, 1, seed);

    // Both right-hand sides follow the n * n matrix entries, so solution r starts at n * n + r *
    // n.
    std::vector<double> aug = a;
    aug.insert(aug.end(), b1.begin(), b1.end());
    aug.insert(aug.end(), b2.begin(), b2.end());
    ASSERT_EQ(0, r8mat_solve(n, 2, aug.data()));

    // Factoring works on a copy, because the untouched a is needed below for the residuals.
    std::vector<double> lu = a;
    std::vector<int> pivot(n);
    ASSERT_EQ(0, dge_fa(n, lu.data(), pivot.data()));
    for (int r = 0; r < 2; ++r) {
      const std::vector<double>& b = r == 0 ? b1 : b2;
      std::vector<double> x = b;
      // The last argument selects the system: 0 solves with A, 1 with its transpose. One
      // factorisation serves both, and x holds b on entry and the solution on return.
      dge_sl(n, lu.data(), pivot.data(), x.data(), 0);
      EXPECT_TRUE(near(x, aug.data() + n * n + r * n, 1e-10)) << n;
      double* ax = r8mat_mv(n, n, a.data(), x.data());
      EXPECT_TRUE(near(b, ax, 1e-10)) << n;
      delete[] ax;

      std::vector<double> xt = b;  // Aᵀ·x = b
      dge_sl(n, lu.data(), pivot.data(), xt.data(), 1);
      const std::vector<double> at = transpose(n, a);
      double* atx = r8mat_mv(n, n, at.data(), xt.data());
      EXPECT_TRUE(near(b, atx, 1e-10)) << n;
      delete[] atx;
    }
  }
}

TEST(LinearSolve, FactorsWarnOnAZeroPivot) {
  struct Case {
    const char* what;
    int n;
    std::vector<double> a;
    int info;
    const char* out;
  };
  const Case cases[] = {
      {"zero first column", 2, {0, 0, 1, 2}, 1, "\nDGE_FA - Warning!\n  Zero pivot on step 1\n"},
      {"1 by 1 zero", 1, {0}, 1, "\nDGE_FA - Warning!\n  Zero pivot on step 1\n"},
      {"singular last step", 2, {1, 2, 2, 4}, 2, "\nDGE_FA - Warning!\n  Zero pivot on step 2\n"},
  };
  for (const Case& c : cases) {
    std::vector<double> a = c.a;
    std::vector<int> pivot(c.n);
    // None of the cases expects -1, so a result that was never assigned cannot pass.
    int info = -1;
    const geomtest::Outcome o = geomtest::run([&] { info = dge_fa(c.n, a.data(), pivot.data()); });
    EXPECT_FALSE(o.ended) << c.what;
    EXPECT_EQ(c.info, info) << c.what;
    EXPECT_EQ(c.out, o.out) << c.what;
    EXPECT_EQ("", o.err) << c.what;
  }
}

TEST(LinearSolve, EmptyMatrixFactorsWithoutTouchingAnything) {
  // The arrays have one element because C++ has no arrays of length zero. 7 and 42 are markers
  // that must survive the call.
  double a[1] = {7};
  int pivot[1] = {42};
  EXPECT_EQ(0, dge_fa(0, a, pivot));
  EXPECT_EQ(42, pivot[0]);
  EXPECT_EQ(7.0, a[0]);
}

TEST(LinearSolve, DeterminantFromFactorsCountsRowExchanges) {
  /* rows (0, 1), (1, 0): one exchange, det -1. */
  double a[] = {0, 1, 1, 0};
  int pivot[2];
  ASSERT_EQ(0, dge_fa(2, a, pivot));
  // Pivots are one-based row numbers: step 1 exchanged with row 2, while step 2 names its own row
  // and so exchanges nothing. The diagonal product 1 * 1 is therefore negated once.
  EXPECT_EQ(2, pivot[0]);
  EXPECT_EQ(2, pivot[1]);
  EXPECT_EQ(-1.0, dge_det(2, a, pivot));
}

TEST(LinearSolve, CramerForOrderTwo) {
  const double a[] = {2, 1, 1, 3}, b[] = {3, 5};  // rows (2, 1), (1, 3)
  double det = 0;
  double* x = r8mat_solve_2d(a, b, &det);
  EXPECT_EQ(5.0, det);
  ASSERT_NE(nullptr, x);
  EXPECT_TRUE(near({0.8, 1.4}, x));
  delete[] x;
  const double s[] = {1, 2, 2, 4};
  // A nonzero start shows that the determinant is written even when there is no solution to
  // return.
  det = 9;
  EXPECT_EQ(nullptr, r8mat_solve_2d(s, b, &det));
  EXPECT_EQ(0.0, det);
}
