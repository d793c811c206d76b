#include <cmath>
#include <cstdlib>

#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

const double* vertex2(const double t[6], int k) { return t + 2 * (k % 3); }
const double* vertex3(const double t[9], int k) { return t + 3 * (k % 3); }

/* The three edge values e of the containment tests, edge k from vertex k. */
double edge_value(const double t[6], int k, const double p[2]) {
  const double* a = vertex2(t, k);
  const double* b = vertex2(t, k + 1);
  return (p[0] - a[0]) * (b[1] - a[1]) - (p[1] - a[1]) * (b[0] - a[0]);
}

/* pint on the inner side of every edge seen along n (edges count as
   inside), tested edge by edge. */
bool inside_edges(const double t[9], const double n[3], const double pint[3]) {
  for (int k = 0; k < 3; ++k) {
    const double* a = vertex3(t, k);
    const double* b = vertex3(t, k + 1);
    double* c = r8vec_cross_product_affine_3d(a, b, pint);
    const double side = r8vec_dot_product(3, c, n);
    std::free(c);
    if (side < 0.0) return false;
  }
  return true;
}

/* The fatal check shared by both lattice steppers. */
void check_coefficients(const char* name, const int c[3]) {
  if (c[0] <= 0 || c[1] <= 0 || c[2] < 0)
    report::fatal(name, report::text("  C[0] and C[1] must be positive, C[2] nonnegative.\n  C = ", c[0], " ",
                                     c[1], " ", c[2], "\n"));
}

}  // namespace

double* triangle_barycentric_2d(const double t[6], const double p[2]) {
  double a[6] = {t[2] - t[0], t[3] - t[1], t[4] - t[0], t[5] - t[1], p[0] - t[0], p[1] - t[1]};
  if (r8mat_solve(2, 1, a) != 0)
    report::fatal("TRIANGLE_BARYCENTRIC_2D",
                  "  The linear system is singular.\n  The input data does not form a proper triangle.\n");
  return new double[3]{a[4], a[5], 1.0 - a[4] - a[5]};
}

void triangle_xy_to_xsi_2d(const double t[6], const double p[2], double xsi[3]) {
  const double x1 = t[0], y1 = t[1], x2 = t[2], y2 = t[3], x3 = t[4], y3 = t[5];
  const double d = (y2 - y3) * (x1 - x3) - (x2 - x3) * (y1 - y3);
  xsi[0] = ((y2 - y3) * (p[0] - x3) - (x2 - x3) * (p[1] - y3)) / d;
  xsi[1] = ((x1 - x3) * (p[1] - y3) - (y1 - y3) * (p[0] - x3)) / d;
  xsi[2] = 1.0 - xsi[0] - xsi[1];
}

void triangle_xsi_to_xy_2d(const double t[6], const double xsi[3], double p[2]) {
  for (int i = 0; i < 2; ++i) p[i] = xsi[0] * t[i] + xsi[1] * t[2 + i] + xsi[2] * t[4 + i];
}

bool triangle_contains_point_2d_1(const double t[6], const double p[2]) {
  double* c = triangle_barycentric_2d(t, p);
  const bool inside = 0.0 <= c[0] && 0.0 <= c[1] && 0.0 <= c[2];
  delete[] c;
  return inside;
}

bool triangle_contains_point_2d_2(const double t[6], const double p[2]) {
  for (int k = 0; k < 3; ++k)
    if (0.0 < edge_value(t, k, p)) return false;
  return true;
}

bool triangle_contains_point_2d_3(const double t[6], const double p[2]) {
  double sense = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double e = edge_value(t, k, p);
    if (e == 0.0) continue;
    if (sense == 0.0) sense = e;
    else if ((sense < 0.0) != (e < 0.0)) return false;
  }
  return true;
}

void triangle_contains_line_exp_3d(const double t[9], const double p1[3], const double p2[3], bool* inside,
                                   double pint[3]) {
  if (r8vec_eq(3, p1, p2)) report::fatal("TRIANGLE_CONTAINS_LINE_EXP_3D", "  The explicit line is degenerate.\n");
  if (r8vec_eq(3, t, t + 3) || r8vec_eq(3, t + 3, t + 6) || r8vec_eq(3, t + 6, t))
    report::fatal("TRIANGLE_CONTAINS_LINE_EXP_3D", "  The triangle is degenerate.\n");
  /* The intersection makes the normal unit; collinear vertices leave it
     zero, which the intersection refuses. */
  double* c = r8vec_cross_product_affine_3d(t, t + 3, t + 6);
  double n[3] = {c[0], c[1], c[2]};
  std::free(c);
  const int code = plane_normal_line_exp_int_3d(t, n, p1, p2, pint);
  *inside = false;
  if (code == 0) {
    pint[0] = pint[1] = pint[2] = r8_huge();
  } else if (code == 2) {
    r8vec_copy(3, p1, pint);
  } else {
    *inside = inside_edges(t, n, pint);
  }
}

void triangle_contains_line_par_3d(const double t[9], const double p0[3], const double pd[3], bool* inside,
                                   double pint[3]) {
  double* c = r8vec_cross_product_affine_3d(t, t + 3, t + 6);
  const double n[3] = {c[0], c[1], c[2]};
  std::free(c);
  const double nn = r8vec_norm(3, n), nd = r8vec_norm(3, pd);
  if (nn == 0.0) report::fatal("TRIANGLE_LINE_PAR_INT_3D", "  The plane normal vector is null.\n");
  if (nd == 0.0) report::fatal("TRIANGLE_LINE_PAR_INT_3D", "  The line direction vector is null.\n");
  const double d = -r8vec_dot_product(3, n, t + 3);
  const double e = r8vec_dot_product(3, n, pd);
  const double off = r8vec_dot_product(3, n, p0) + d;
  *inside = false;
  if (std::fabs(e) < 0.00001 * nn * nd) {
    if (off == 0.0) r8vec_copy(3, p0, pint);
    else r8vec_zero(3, pint);
    return;
  }
  const double s = -off / e;
  for (int i = 0; i < 3; ++i) pint[i] = p0[i] + s * pd[i];
  /* The same-side test of the explicit form: an angle sum would let points
     outside near an edge in. */
  *inside = inside_edges(t, n, pint);
}

void triangle_line_imp_int_2d(const double t[6], double a, double b, double c, int* int_num, double pint[6]) {
  *int_num = 0;
  for (int k = 0; k < 3; ++k) {
    const double* q = vertex2(t, k);
    const double* r = vertex2(t, k + 1);
    double a2, b2, c2, x[2];
    int code;
    line_exp2imp_2d(q, r, &a2, &b2, &c2);
    lines_imp_int_2d(a, b, c, a2, b2, c2, &code, x);
    if (code != 1) continue;
    const double along = (r[0] - q[0]) * (x[0] - q[0]) + (r[1] - q[1]) * (x[1] - q[1]);
    if (0.0 <= along && along <= r8vec_normsq_affine(2, q, r)) {
      r8vec_copy(2, x, pint + 2 * *int_num);
      ++*int_num;
    }
  }
}

double triangle_point_dist_2d(const double t[6], const double p[2]) {
  double d = r8_huge();
  for (int k = 0; k < 3; ++k) d = r8_min(d, segment_point_dist_2d(vertex2(t, k), vertex2(t, k + 1), p));
  return d;
}

double triangle_point_dist_3d(const double t[9], const double p[3]) {
  double d = r8_huge();
  for (int k = 0; k < 3; ++k) d = r8_min(d, segment_point_dist_3d(vertex3(t, k), vertex3(t, k + 1), p));
  return d;
}

double triangle_point_dist_signed_2d(const double t[6], const double p[2]) {
  double d[3];
  for (int k = 0; k < 3; ++k) {
    double e, f, g;
    line_exp2imp_2d(vertex2(t, k), vertex2(t, k + 1), &e, &f, &g);
    d[k] = (e * p[0] + f * p[1] + g) / std::sqrt(e * e + f * f);
  }
  if (d[0] <= 0.0 && d[1] <= 0.0 && d[2] <= 0.0) return r8_max(d[0], r8_max(d[1], d[2]));
  return triangle_point_dist_2d(t, p);
}

void triangle_point_near_2d(const double t[6], const double p[2], double pn[2], double* dist) {
  double near[3][2], d[3], s;
  for (int k = 0; k < 3; ++k) segment_point_near_2d(vertex2(t, k), vertex2(t, k + 1), p, near[k], &d[k], &s);
  int best = 2;
  if (d[0] <= d[1] && d[0] <= d[2]) best = 0;
  else if (d[1] <= d[0] && d[1] <= d[2]) best = 1;
  r8vec_copy(2, near[best], pn);
  *dist = d[best];
}

void triangle_gridpoints_2d(const double t[6], int sub_num, int grid_max, int* grid_num, double g[]) {
  *grid_num = 0;
  if (sub_num == 0) {
    if (0 < grid_max) {
      for (int c = 0; c < 2; ++c) g[c] = (t[c] + t[2 + c] + t[4 + c]) / 3.0;
      *grid_num = 1;
    }
    return;
  }
  for (int i = 0; i <= sub_num; ++i)
    for (int j = 0; j <= sub_num - i; ++j) {
      if (grid_max <= *grid_num) return;
      const int k = sub_num - i - j;
      for (int c = 0; c < 2; ++c) g[2 * *grid_num + c] = (i * t[c] + j * t[2 + c] + k * t[4 + c]) / sub_num;
      ++*grid_num;
    }
}

void triangle_sample(const double t[6], int n, int* seed, double p[]) {
  for (int j = 0; j < n; ++j) {
    const double r1 = r8_uniform_01(seed);
    const double r2 = r8_uniform_01(seed);
    const double alpha = std::sqrt(r1);
    for (int c = 0; c < 2; ++c) {
      const double on12 = (1.0 - alpha) * t[c] + alpha * t[2 + c];
      const double on13 = (1.0 - alpha) * t[c] + alpha * t[4 + c];
      p[2 * j + c] = (1.0 - r2) * on12 + r2 * on13;
    }
  }
}

void triangle_lattice_point_next(const int c[3], int v[2], bool* more) {
  check_coefficients("TRIANGLE_LATTICE_POINT_NEXT", c);
  if (!*more) {
    v[0] = v[1] = 0;
    *more = true;
    return;
  }
  const int rhs = i4_lcm(c[0], c[1]) * c[2];
  if (c[1] * (v[0] + 1) + c[0] * v[1] <= rhs) {
    ++v[0];
    return;
  }
  v[0] = 0;
  if (c[0] * (v[1] + 1) <= rhs) {
    ++v[1];
    return;
  }
  v[1] = 0;
  *more = false;
}

void triangle_lattice_layer_point_next(const int c[3], int v[2], bool* more) {
  check_coefficients("TRIANGLE_LATTICE_LAYER_POINT_NEXT", c);
  const int n = c[2];
  if (n == 0) {
    if (*more) {
      *more = false;
    } else {
      v[0] = v[1] = 0;
      *more = true;
    }
    return;
  }
  const int l = i4_lcm(c[0], c[1]);
  const int lo = (n - 1) * l, hi = n * l;
  if (!*more) {
    /* The first x past the layer below: c1 divides L. */
    v[0] = lo / c[1] + 1;
    v[1] = 0;
    *more = true;
    return;
  }
  if (c[1] * (v[0] + 1) + c[0] * v[1] <= hi) {
    ++v[0];
    return;
  }
  const int y = v[1] + 1;
  int x = (lo - c[0] * y) / c[1];
  if (x < 0) x = 0;
  if (c[1] * x + c[0] * y <= lo) ++x;
  if (c[1] * x + c[0] * y <= hi) {
    v[0] = x;
    v[1] = y;
    return;
  }
  v[0] = v[1] = 0;
  *more = false;
}

int triangle_unit_lattice_point_num_2d(int s) { return ((s + 1) * (s + 2)) / 2; }

int triangle_right_lattice_point_num_2d(int a, int b) { return ((a + 1) * (b + 1) + i4_gcd(a, b) + 1) / 2; }

}  // namespace geometry
}  // namespace jx
