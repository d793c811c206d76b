#include <cmath>
#include <cstdint>

#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

/* c[0 .. n-1] are divisors in the weights and c[n] the scale: refuse what
   would divide by zero or never end. */
void check_coefficients(const char* name, int n, const int c[]) {
  bool good = 0 <= c[n];
  for (int i = 0; i < n; ++i) good = good && 0 < c[i];
  if (good) return;
  std::string values;
  for (int i = 0; i <= n; ++i) values += report::text(" ", c[i]);
  report::fatal(
      name, report::text("  C[0] to C[", n - 1, "] must be positive, C[", n, "] nonnegative.\n  C =", values, "\n"));
}

/* Sums of the lattice stepping, in 64 bits: weights w_i = L / c_i with L
   the least common multiple, so S(v) = Σ w_i·v_i compares with N·L. */
struct Weights {
  int n;
  std::int64_t lcm;
  const int* c;

  std::int64_t w(int i) const { return lcm / c[i]; }
  std::int64_t sum(const int v[]) const {
    std::int64_t s = 0;
    for (int i = 0; i < n; ++i) s += w(i) * v[i];
    return s;
  }
};

void lattice_point_next(const char* name, int n, const int c[], int v[], bool* more) {
  if (n < 1) {
    /* Nothing but the empty origin. */
    *more = !*more;
    return;
  }
  check_coefficients(name, n, c);
  if (!*more) {
    i4vec_zero(n, v);
    *more = true;
    return;
  }
  const Weights weights{n, i4vec_lcm(n, c), c};
  const std::int64_t bound = weights.lcm * c[n];
  std::int64_t s = weights.sum(v);
  for (int k = 0; k < n; ++k) {
    if (s + weights.w(k) <= bound) {
      ++v[k];
      return;
    }
    s -= weights.w(k) * v[k];
    v[k] = 0;
  }
  *more = false;
}

void lattice_layer_point_next(const char* name, int n, const int c[], int v[], bool* more) {
  if (n < 1) {
    *more = false;
    return;
  }
  check_coefficients(name, n, c);
  const int layer = c[n];
  if (layer == 0) {
    if (*more) {
      *more = false;
    } else {
      i4vec_zero(n, v);
      *more = true;
    }
    return;
  }
  if (!*more) {
    /* The first point past the layer below, on the first axis. */
    i4vec_zero(n, v);
    v[0] = (layer - 1) * c[0] + 1;
    *more = true;
    return;
  }
  const Weights weights{n, i4vec_lcm(n, c), c};
  const std::int64_t lo = (layer - 1) * weights.lcm, hi = layer * weights.lcm;
  for (int i = 0; i < n; ++i) {
    ++v[i];
    if (0 < i) {
      for (int j = 0; j < i; ++j) v[j] = 0;
      /* The first coordinate that reaches past the layer below, less one. */
      std::int64_t rest = lo;
      for (int l = 1; l < n; ++l) rest -= weights.w(l) * v[l];
      const std::int64_t x = rest * c[0] / weights.lcm;
      v[0] = x < 0 ? 0 : static_cast<int>(x);
    }
    std::int64_t s = weights.sum(v);
    if (s <= lo) {
      ++v[0];
      s += weights.w(0);
    }
    if (s <= hi) return;
  }
  i4vec_zero(n, v);
  *more = false;
}

}  // namespace

double simplex_unit_volume_nd(int n) {
  double volume = 1.0;
  for (int i = 1; i <= n; ++i) volume /= i;
  return volume;
}

int simplex_unit_lattice_point_nd(int n, int s) {
  /* Each step's product is formed in 64 bits and divides exactly. */
  std::int64_t r = 1;
  for (int i = 1; i <= n; ++i) r = r * (s + i) / i;
  return static_cast<int>(r);
}

int tetrahedron_unit_lattice_point_num_3d(int s) { return ((s + 1) * (s + 2) * (s + 3)) / 6; }

double simplex_volume_nd(int n, const double a[]) {
  double* b = new double[n > 0 ? n * n : 0];
  int* pivot = new int[n > 0 ? n : 0];
  /* Column j: corner j less the last corner. */
  const double* last = a + n * n;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) b[i + j * n] = a[i + j * n] - last[i];
  double volume = -1.0;
  if (dge_fa(n, b, pivot) == 0) {
    double factorial = 1.0;
    for (int i = 2; i <= n; ++i) factorial *= i;
    volume = std::fabs(dge_det(n, b, pivot)) / factorial;
  }
  delete[] b;
  delete[] pivot;
  return volume;
}

void simplex_lattice_point_next(int n, const int c[], int v[], bool* more) {
  lattice_point_next("SIMPLEX_LATTICE_POINT_NEXT", n, c, v, more);
}

void simplex_lattice_layer_point_next(int n, const int c[], int v[], bool* more) {
  lattice_layer_point_next("SIMPLEX_LATTICE_LAYER_POINT_NEXT", n, c, v, more);
}

void tetrahedron_lattice_point_next(const int c[4], int v[3], bool* more) {
  lattice_point_next("TETRAHEDRON_LATTICE_POINT_NEXT", 3, c, v, more);
}

void tetrahedron_lattice_layer_point_next(const int c[4], int v[3], bool* more) {
  lattice_layer_point_next("TETRAHEDRON_LATTICE_LAYER_POINT_NEXT", 3, c, v, more);
}

}  // namespace geometry
}  // namespace jx
