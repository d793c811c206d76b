/*
 * Small dense matrix routines: determinants, inverses, products and linear solvers. Matrices are
 * stored by columns, so entry (i, j) of an m-row matrix is a[i + j * m]. The general solver either
 * reduces a matrix together with its right-hand sides in place, or goes through dge_fa, whose
 * factors and pivots then serve dge_sl and dge_det. Singularity is judged by an exact zero, so a
 * nearly singular matrix still gives a result.
 */
#include <cmath>
#include <iostream>

#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

void r8mat_copy(int m, int n, const double a1[], double a2[]) {
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) a2[i + j * m] = a1[i + j * m];
}

double r8mat_det_2d(const double a[4]) { return a[0] * a[3] - a[2] * a[1]; }

double r8mat_det_3d(const double a[9]) {
  auto e = [a](int i, int j) { return a[i + 3 * j]; };
  return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) + e(0, 1) * (e(1, 2) * e(2, 0) - e(2, 2) * e(1, 0)) +
         e(0, 2) * (e(2, 1) * e(1, 0) - e(1, 1) * e(2, 0));
}

double r8mat_det_4d(const double a[16]) {
  auto e = [a](int i, int j) { return a[i + 4 * j]; };
  /* The 2 by 2 determinants of rows 2 and 3, columns j and k. */
  auto d = [&](int j, int k) { return e(2, j) * e(3, k) - e(2, k) * e(3, j); };
  return e(0, 0) * (e(1, 1) * d(2, 3) - e(1, 2) * d(1, 3) + e(1, 3) * d(1, 2)) -
         e(0, 1) * (e(1, 0) * d(2, 3) - e(1, 2) * d(0, 3) + e(1, 3) * d(0, 2)) +
         e(0, 2) * (e(1, 0) * d(1, 3) - e(1, 1) * d(0, 3) + e(1, 3) * d(0, 1)) -
         e(0, 3) * (e(1, 0) * d(1, 2) - e(1, 1) * d(0, 2) + e(1, 2) * d(0, 1));
}

double r8mat_det_5d(const double a[25]) {
  double det = 0.0;
  for (int j = 0; j < 5; ++j) {
    double minor[16];
    // Builds the minor without row 0 and column j; k counts the columns kept, so it falls behind c
    // once column j has been skipped.
    for (int c = 0, k = 0; c < 5; ++c) {
      if (c == j) continue;
      for (int i = 1; i < 5; ++i) minor[(i - 1) + 4 * k] = a[i + 5 * c];
      ++k;
    }
    const double term = a[5 * j] * r8mat_det_4d(minor);
    // Signs alternate along row 0, starting with plus.
    det += j % 2 == 0 ? term : -term;
  }
  return det;
}

// Returns nullptr for a zero determinant, otherwise an array the caller releases with delete[]. By
// columns, {2, 0, 1, 4} has determinant 8 and gives {0.5, 0, -0.125, 0.25}.
double* r8mat_inverse_2d(const double a[4]) {
  const double det = r8mat_det_2d(a);
  if (det == 0.0) return nullptr;
  return new double[4]{a[3] / det, -a[1] / det, -a[2] / det, a[0] / det};
}

double* r8mat_inverse_3d(const double a[9]) {
  const double det = r8mat_det_3d(a);
  if (det == 0.0) return nullptr;
  auto e = [a](int i, int j) { return a[i + 3 * j]; };
  double* b = new double[9];
  /* b(i, j) is the cofactor of (j, i) over det. */
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Taking the next two indices cyclically builds the cofactor's sign into the order of the
      // factors, so no separate sign is needed.
      const int r1 = (j + 1) % 3, r2 = (j + 2) % 3, c1 = (i + 1) % 3, c2 = (i + 2) % 3;
      b[i + 3 * j] = (e(r1, c1) * e(r2, c2) - e(r1, c2) * e(r2, c1)) / det;
    }
  return b;
}

double* r8mat_mv(int m, int n, const double a[], const double x[]) {
  double* y = new double[m];
  for (int i = 0; i < m; ++i) {
    y[i] = 0.0;
    for (int j = 0; j < n; ++j) y[i] += a[i + j * m] * x[j];
  }
  return y;
}

// Gauss-Jordan elimination on a, which holds the n by n matrix followed by rhs_num right-hand
// columns. On return 0 those last columns hold the solutions. A positive result is the 1-based
// step without a usable pivot, and a is then left partly reduced.
int r8mat_solve(int n, int rhs_num, double a[]) {
  auto e = [a, n](int i, int j) -> double& { return a[i + j * n]; };
  const int cols = n + rhs_num;
  for (int j = 0; j < n; ++j) {
    int p = j;
    // Choosing the largest entry in the column keeps the multipliers at most 1 in size and limits
    // rounding growth.
    for (int i = j + 1; i < n; ++i)
      if (std::fabs(e(p, j)) < std::fabs(e(i, j))) p = i;
    if (e(p, j) == 0.0) return j + 1;
    for (int k = 0; k < cols; ++k) r8_swap(&e(j, k), &e(p, k));
    // The pivot is saved because the next line overwrites it. The left columns therefore do not
    // end up as an identity matrix, and only the right-hand ones are meant to be read.
    const double pivot = e(j, j);
    e(j, j) = 1.0;
    for (int k = j; k < cols; ++k) e(j, k) /= pivot;
    for (int i = 0; i < n; ++i) {
      if (i == j) continue;
      const double f = e(i, j);
      e(i, j) = 0.0;
      for (int k = j; k < cols; ++k) e(i, k) -= f * e(j, k);
    }
  }
  return 0;
}

// Cramer's rule. det is set even when it is zero and nullptr is returned; otherwise the caller
// owns the array.
double* r8mat_solve_2d(const double a[4], const double b[2], double* det) {
  *det = a[0] * a[3] - a[2] * a[1];
  if (*det == 0.0) return nullptr;
  return new double[2]{(a[3] * b[0] - a[2] * b[1]) / *det, (a[0] * b[1] - a[1] * b[0]) / *det};
}

static int zero_pivot(int k) {
  report::warning(std::cout, "DGE_FA", report::text("  Zero pivot on step ", k, "\n"));
  return k;
}

// Factors a in place into an upper triangle with the multipliers below it. Indices are 1-based,
// and pivot(k) is the row exchanged with row k. Returns 0, or the step with a zero pivot; after an
// early stop the later pivots are not set, so the factors must not go on to dge_sl.
int dge_fa(int n, double a[], int pivot[]) {
  if (n < 1) return 0;  // an empty matrix factors trivially; pivot(n) would be out of range
  auto e = [a, n](int i, int j) -> double& { return a[(i - 1) + (j - 1) * n]; };
  for (int k = 1; k < n; ++k) {
    int l = k;
    for (int i = k + 1; i <= n; ++i)
      if (std::fabs(e(l, k)) < std::fabs(e(i, k))) l = i;
    pivot[k - 1] = l;
    if (e(l, k) == 0.0) return zero_pivot(k);
    if (l != k) r8_swap(&e(l, k), &e(k, k));
    // Multipliers are stored negated, which is why the updates here and in dge_sl add instead of
    // subtract.
    for (int i = k + 1; i <= n; ++i) e(i, k) = -e(i, k) / e(k, k);
    for (int j = k + 1; j <= n; ++j) {
      // Only columns to the right of k are exchanged. Earlier multipliers stay where they are, so
      // dge_sl has to repeat each exchange just before using that step's multipliers.
      if (l != k) r8_swap(&e(l, j), &e(k, j));
      for (int i = k + 1; i <= n; ++i) e(i, j) += e(i, k) * e(k, j);
    }
  }
  pivot[n - 1] = n;
  if (e(n, n) == 0.0) return zero_pivot(n);
  return 0;
}

// Solves with the factors from dge_fa and overwrites b with the solution. A job of 0 uses the
// matrix itself, any other value its transpose. The diagonal must be free of zeros.
void dge_sl(int n, const double a[], const int pivot[], double b[], int job) {
  auto e = [a, n](int i, int j) { return a[(i - 1) + (j - 1) * n]; };
  auto x = [b](int i) -> double& { return b[i - 1]; };
  if (job == 0) {
    for (int k = 1; k < n; ++k) {
      const int l = pivot[k - 1];
      if (l != k) r8_swap(&x(l), &x(k));
      for (int i = k + 1; i <= n; ++i) x(i) += e(i, k) * x(k);
    }
    for (int k = n; k >= 1; --k) {
      x(k) /= e(k, k);
      for (int i = 1; i < k; ++i) x(i) -= e(i, k) * x(k);
    }
    return;
  }
  // The transpose reverses the order: the upper factor is solved forward first, then the
  // multipliers are applied backward, with the exchanges undone last to first.
  for (int k = 1; k <= n; ++k) {
    double t = 0.0;
    for (int i = 1; i < k; ++i) t += e(i, k) * x(i);
    x(k) = (x(k) - t) / e(k, k);
  }
  for (int k = n - 1; k >= 1; --k) {
    double t = 0.0;
    for (int i = k + 1; i <= n; ++i) t += e(i, k) * x(i);
    x(k) += t;
    const int l = pivot[k - 1];
    if (l != k) r8_swap(&x(l), &x(k));
  }
}

// The product of the diagonal, negated once for each real row exchange; n < 1 gives 1.
double dge_det(int n, const double a[], const int pivot[]) {
  double det = 1.0;
  for (int i = 1; i <= n; ++i) {
    det *= a[(i - 1) + (i - 1) * n];
    if (pivot[i - 1] != i) det = -det;
  }
  return det;
}

}  // namespace geometry
}  // namespace jx
