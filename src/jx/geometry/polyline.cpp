#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

void check_points(const char* name, int n) {
  if (n < 1) report::fatal(name, report::text("  The input quantity N is nonpositive.\n  N = ", n, "\n"));
}

/* The point at arc length t on the segment a -> b that spans [sa, sb]; a
   itself when the segment has no length. */
void interpolate(int m, const double a[], const double b[], double sa, double sb, double t, double out[]) {
  if (sb == sa) {
    r8vec_copy(m, a, out);
    return;
  }
  for (int c = 0; c < m; ++c) out[c] = (a[c] * (sb - t) + b[c] * (t - sa)) / (sb - sa);
}

/* nt points evenly by arc length along the segments 1 .. last of s, segment
   i running from point i - 1 to point i mod n. */
double* even_points(int m, int n, const double p[], int nt, const double s[], int last) {
  double* q = new double[m * nt];
  const double length = s[last];
  int i = 1;
  for (int j = 0; j < nt; ++j) {
    double* out = q + m * j;
    if (nt == 1 || last == 0) {
      r8vec_copy(m, p, out);
      continue;
    }
    const double t = j * length / (nt - 1);
    while (!(s[i - 1] <= t && t <= s[i]) && i < last) ++i;
    interpolate(m, p + m * (i - 1), p + m * (i % n), s[i - 1], s[i], t, out);
  }
  return q;
}

}  // namespace

double* polyline_arclength_nd(int m, int n, const double p[]) {
  if (n < 1) return new double[0];
  double* s = new double[n];
  s[0] = 0.0;
  for (int i = 1; i < n; ++i) s[i] = s[i - 1] + r8vec_distance(m, p + m * i, p + m * (i - 1));
  return s;
}

double polyline_length_nd(int m, int n, const double p[]) {
  double length = 0.0;
  for (int i = 1; i < n; ++i) length += r8vec_distance(m, p + m * i, p + m * (i - 1));
  return length;
}

double* polyline_index_point_nd(int m, int n, const double p[], double t) {
  check_points("POLYLINE_INDEX_POINT_ND", n);
  double* q = new double[m];
  if (n == 1) {
    r8vec_copy(m, p, q);
    return q;
  }
  double s0 = 0.0, s1 = 0.0;
  int i = 1;
  for (;; ++i) {
    s1 = s0 + r8vec_distance(m, p + m * i, p + m * (i - 1));
    if (t <= s1 || i == n - 1) break;
    s0 = s1;
  }
  interpolate(m, p + m * (i - 1), p + m * i, s0, s1, t, q);
  return q;
}

double* polyline_points_nd(int m, int n, const double p[], int nt) {
  check_points("POLYLINE_POINTS_ND", n);
  double* s = polyline_arclength_nd(m, n, p);
  double* q = even_points(m, n, p, nt, s, n - 1);
  delete[] s;
  return q;
}

double* polyloop_arclength_nd(int m, int n, const double p[]) {
  /* No points make a loop of no length. */
  if (n < 1) return new double[1]{0.0};
  double* s = new double[n + 1];
  s[0] = 0.0;
  for (int i = 1; i <= n; ++i) s[i] = s[i - 1] + r8vec_distance(m, p + m * (i % n), p + m * (i - 1));
  return s;
}

double* polyloop_points_nd(int m, int n, const double p[], int nt) {
  check_points("POLYLOOP_POINTS_ND", n);
  double* s = polyloop_arclength_nd(m, n, p);
  double* q = even_points(m, n, p, nt, s, n);
  delete[] s;
  return q;
}

}  // namespace geometry
}  // namespace jx
