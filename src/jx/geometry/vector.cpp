#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

void r8vec_copy(int n, const double a1[], double a2[]) {
  for (int i = 0; i < n; ++i) a2[i] = a1[i];
}

void r8vec_zero(int n, double a[]) {
  for (int i = 0; i < n; ++i) a[i] = 0.0;
}

void r8vec_swap(int n, double a1[], double a2[]) {
  for (int i = 0; i < n; ++i) r8_swap(&a1[i], &a2[i]);
}

double r8vec_norm(int n, const double a[]) { return std::sqrt(r8vec_normsq(n, a)); }

double r8vec_normsq(int n, const double a[]) { return r8vec_dot_product(n, a, a); }

double r8vec_norm_affine(int n, const double v0[], const double v1[]) {
  return std::sqrt(r8vec_normsq_affine(n, v0, v1));
}

double r8vec_normsq_affine(int n, const double v0[], const double v1[]) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += (v1[i] - v0[i]) * (v1[i] - v0[i]);
  return s;
}

double r8vec_distance(int dim_num, const double v1[], const double v2[]) {
  return r8vec_norm_affine(dim_num, v2, v1);
}

double enorm0_nd(int n, const double x[], const double y[]) { return r8vec_norm_affine(n, y, x); }

double r8vec_dot_product(int n, const double a1[], const double a2[]) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a1[i] * a2[i];
  return s;
}

double r8vec_dot_product_affine(int n, const double v0[], const double v1[], const double v2[]) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += (v1[i] - v0[i]) * (v2[i] - v0[i]);
  return s;
}

bool r8vec_eq(int n, const double a1[], const double a2[]) {
  for (int i = 0; i < n; ++i)
    if (a1[i] != a2[i]) return false;
  return true;
}

bool r8vec_gt(int n, const double a1[], const double a2[]) {
  for (int i = 0; i < n; ++i) {
    if (a2[i] < a1[i]) return true;
    if (a1[i] < a2[i]) return false;
  }
  return false;
}

bool r8vec_lt(int n, const double a1[], const double a2[]) { return r8vec_gt(n, a2, a1); }

bool r8vec_positive_strict(int n, const double a[]) {
  for (int i = 0; i < n; ++i)
    if (!(0.0 < a[i])) return false;
  return true;
}

bool r8vec_negative_strict(int n, const double a[]) {
  for (int i = 0; i < n; ++i)
    if (!(a[i] < 0.0)) return false;
  return true;
}

double r8vec_max(int n, const double a[]) {
  if (n <= 0) return 0.0;
  double v = a[0];
  for (int i = 1; i < n; ++i)
    if (v < a[i]) v = a[i];
  return v;
}

double r8vec_min(int n, const double a[]) {
  if (n <= 0) return 0.0;
  double v = a[0];
  for (int i = 1; i < n; ++i)
    if (a[i] < v) v = a[i];
  return v;
}

double r8vec_mean(int n, const double a[]) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a[i];
  return s / n;
}

double r8vec_variance(int n, const double a[]) {
  if (n < 2) return 0.0;
  const double mean = r8vec_mean(n, a);
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += (a[i] - mean) * (a[i] - mean);
  return s / (n - 1);
}

void r8vec_bracket(int n, const double x[], double xval, int* left, int* right) {
  *left = n - 1;
  for (int i = 2; i <= n - 1; ++i)
    if (xval < x[i - 1]) {
      *left = i - 1;
      break;
    }
  *right = *left + 1;
}

double r8vec_cross_product_2d(const double v1[2], const double v2[2]) { return v1[0] * v2[1] - v1[1] * v2[0]; }

double r8vec_cross_product_affine_2d(const double v0[2], const double v1[2], const double v2[2]) {
  return (v1[0] - v0[0]) * (v2[1] - v0[1]) - (v2[0] - v0[0]) * (v1[1] - v0[1]);
}

static void cross(const double u[3], const double v[3], double w[3]) {
  const double x = u[1] * v[2] - u[2] * v[1];
  const double y = u[2] * v[0] - u[0] * v[2];
  const double z = u[0] * v[1] - u[1] * v[0];
  w[0] = x;
  w[1] = y;
  w[2] = z;
}

double* r8vec_cross_product_3d(const double v1[3], const double v2[3]) {
  double* w = new double[3];
  cross(v1, v2, w);
  return w;
}

double* r8vec_cross_product_affine_3d(const double v0[3], const double v1[3], const double v2[3]) {
  /* The one malloc result of the collection; failing, it fails as new does. */
  double* w = static_cast<double*>(std::malloc(3 * sizeof(double)));
  if (!w) throw std::bad_alloc();
  const double u[3] = {v1[0] - v0[0], v1[1] - v0[1], v1[2] - v0[2]};
  const double v[3] = {v2[0] - v0[0], v2[1] - v0[1], v2[2] - v0[2]};
  cross(u, v, w);
  return w;
}

double r8vec_scalar_triple_product(const double v1[3], const double v2[3], const double v3[3]) {
  double* w = r8vec_cross_product_3d(v2, v3);
  const double s = r8vec_dot_product(3, v1, w);
  delete[] w;
  return s;
}

double r8vec_angle_3d(const double u[3], const double v[3]) {
  return arc_cosine((r8vec_dot_product(3, u, v) / r8vec_norm(3, u)) / r8vec_norm(3, v));
}

double* r8vec_any_normal(int dim_num, const double v1[]) {
  if (dim_num < 2) report::fatal("R8VEC_ANY_NORMAL", "  Called with DIM_NUM < 2.\n");
  double* w = new double[dim_num];
  r8vec_zero(dim_num, w);
  if (r8vec_norm(dim_num, v1) == 0.0) {
    w[0] = 1.0;
    return w;
  }
  /* j: largest magnitude, k: second; the lower index wins a tie. */
  int j = -1, k = -1;
  double vj = 0.0, vk = 0.0;
  for (int i = 0; i < dim_num; ++i) {
    const double vi = std::fabs(v1[i]);
    if (k == -1 || vk < vi) {
      if (j == -1 || vj < vi) {
        k = j;
        vk = vj;
        j = i;
        vj = vi;
      } else {
        k = i;
        vk = vi;
      }
    }
  }
  const double norm = std::sqrt(v1[k] * v1[k] + v1[j] * v1[j]);
  w[j] = -v1[k] / norm;
  w[k] = v1[j] / norm;
  return w;
}

/* Point i of an r82vec, from 1. */
static double* point(double a[], int i) { return a + 2 * (i - 1); }

static void swap_points(double a[], int i, int j) { r8vec_swap(2, point(a, i), point(a, j)); }

void r82vec_part_quick_a(int n, double a[], int* l, int* r) {
  if (n < 1) report::fatal("R82VEC_PART_QUICK_A", "  N < 1.\n");
  if (n == 1) {
    *l = 0;
    *r = 2;
    return;
  }
  const double key[2] = {a[0], a[1]};
  int e = 1, m = 1;
  *r = n + 1;
  for (int step = 1; step < n; ++step) {
    const double* p = point(a, m + 1);
    if (r8vec_gt(2, p, key)) {
      --*r;
      swap_points(a, m + 1, *r);
    } else if (r8vec_eq(2, p, key)) {
      swap_points(a, m + 1, e + 1);
      ++e;
      ++m;
    } else {
      ++m;
    }
  }
  *l = m - e;
  for (int i = 1; i <= *l; ++i) r8vec_copy(2, point(a, e + i), point(a, i));
  for (int i = *l + 1; i <= *l + e; ++i) r8vec_copy(2, key, point(a, i));
}

void r82vec_sort_quick_a(int n, double a[]) {
  if (n < 1) report::fatal("R82VEC_SORT_QUICK_A", "  N < 1.\n");
  /* The larger part waits on the stack while the loop takes the smaller, so
     the stack stays within log2(n) entries whatever the order of the data. */
  std::vector<std::pair<int, int>> pending;  // (first point from 1, count)
  int base = 1, s = n;
  for (;;) {
    if (s < 2) {
      if (pending.empty()) return;
      base = pending.back().first;
      s = pending.back().second;
      pending.pop_back();
      continue;
    }
    int l, r;
    r82vec_part_quick_a(s, point(a, base), &l, &r);
    const std::pair<int, int> left(base, l), right(base + r - 1, s - r + 1);
    const bool left_smaller = left.second <= right.second;
    const std::pair<int, int>& larger = left_smaller ? right : left;
    const std::pair<int, int>& smaller = left_smaller ? left : right;
    if (larger.second > 1) pending.push_back(larger);
    base = smaller.first;
    s = smaller.second;
  }
}

int* r82vec_sort_heap_index_a(int n, const double a[]) {
  if (n < 1) return nullptr;
  int* indx = i4vec_indicator_new(n);
  if (n == 1) return indx;
  auto at = [indx](int i) -> int& { return indx[i - 1]; };
  auto pt = [a](int i) { return a + 2 * (i - 1); };
  int l = n / 2 + 1, ir = n;
  for (;;) {
    int t;
    if (1 < l) {
      --l;
      t = at(l);
    } else {
      t = at(ir);
      at(ir) = at(1);
      --ir;
      if (ir == 1) {
        at(1) = t;
        return indx;
      }
    }
    int i = l, j = 2 * l;
    while (j <= ir) {
      if (j < ir && r8vec_lt(2, pt(at(j)), pt(at(j + 1)))) ++j;
      if (r8vec_lt(2, pt(t), pt(at(j)))) {
        at(i) = at(j);
        i = j;
        j = 2 * j;
      } else {
        j = ir + 1;
      }
    }
    at(i) = t;
  }
}

void r82vec_permute(int n, double a[], int p[]) {
  if (n < 1) return;
  if (!perm_check(n, p)) {
    report::fatal_report("R82VEC_PERMUTE", "  The input array does not represent\n  a proper permutation.\n");
    i4vec_print(n, p, "  The faulty permutation:");
    report::fatal_exit();
  }
  auto q = [p](int i) -> int& { return p[i - 1]; };
  for (int s = 1; s <= n; ++s) {
    if (q(s) < 0) continue;
    if (q(s) == s) {
      q(s) = -s;
      continue;
    }
    const double saved[2] = {point(a, s)[0], point(a, s)[1]};
    int put = s, get = q(s);
    q(put) = -get;
    do {
      if (get < 1 || n < get)
        report::fatal("R82VEC_PERMUTE", report::text("  Entry IPUT = ", put, " of the permutation has\n",
                                                     "  an illegal value IGET = ", get, ".\n"));
      r8vec_copy(2, point(a, get), point(a, put));
      put = get;
      get = q(put);
      q(put) = -get;
    } while (get != s);
    r8vec_copy(2, saved, point(a, put));
  }
  for (int i = 0; i < n; ++i) p[i] = -p[i];
}

}  // namespace geometry
}  // namespace jx
