#include <cmath>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

namespace {

/* A point seen from a cylinder: its height t along the unit axis a from p1,
   its offset v from the axis and d = |v|. d is the offset's own length: the
   difference of squares it once came from rounds negative on the axis. */
struct AxisView {
  double length, a[3], t, v[3], d;

  AxisView(const double p1[3], const double p2[3], const double p[3]) {
    length = r8vec_distance(3, p1, p2);
    for (int i = 0; i < 3; ++i) a[i] = (p2[i] - p1[i]) / length;
    double w[3];
    for (int i = 0; i < 3; ++i) w[i] = p[i] - p1[i];
    t = r8vec_dot_product(3, a, w);
    for (int i = 0; i < 3; ++i) v[i] = w[i] - t * a[i];
    d = r8vec_norm(3, v);
  }
};

/* The distance to the cylinder, negated inside when signed. */
double cylinder_distance(const double p1[3], const double p2[3], double r, const double p[3], bool signed_inside) {
  const AxisView s(p1, p2, p);
  if (s.length == 0.0) return -r8_huge();
  if (s.t <= 0.0) return disk_point_dist_3d(p1, r, s.a, p);
  if (s.length < s.t) return disk_point_dist_3d(p2, r, s.a, p);
  if (r <= s.d) return s.d - r;
  const double inside = r8_min(r - s.d, r8_min(s.length - s.t, s.t));
  return signed_inside ? -inside : inside;
}

}  // namespace

bool cylinder_point_inside_3d(const double p1[3], const double p2[3], double r, const double p[3]) {
  const AxisView s(p1, p2, p);
  if (s.length == 0.0) return false;
  if (s.t < 0.0 || s.length < s.t) return false;
  return s.d <= r;
}

double* cylinder_point_near_3d(const double p1[3], const double p2[3], double r, const double p[3]) {
  const AxisView s(p1, p2, p);
  double* pn = new double[3];
  /* Beyond an end: the foot on its disk, or the rim. */
  if (s.t <= 0.0 || s.length < s.t) {
    const double* end = s.t <= 0.0 ? p1 : p2;
    const double scale = s.d <= r ? 1.0 : r / s.d;
    for (int i = 0; i < 3; ++i) pn[i] = end[i] + scale * s.v[i];
    return pn;
  }
  /* The side; on the axis any direction across it. Off a slanted axis the
     offset of an axis point is rounding noise of the coordinates, whose
     direction means nothing: such a point counts as on the axis. */
  double size = 0.0;
  for (int i = 0; i < 3; ++i) size = r8_max(size, r8_max(std::fabs(p1[i]), std::fabs(p2[i])));
  if (s.d <= 16.0 * r8_epsilon() * size) {
    double* n = r8vec_any_normal(3, s.a);
    for (int i = 0; i < 3; ++i) pn[i] = p[i] + r * n[i];
    delete[] n;
  } else {
    for (int i = 0; i < 3; ++i) pn[i] = p1[i] + s.t * s.a[i] + (r / s.d) * s.v[i];
  }
  if (s.d < r) {
    /* Inside: an end may lie nearer than the side. */
    double best = r - s.d;
    if (s.length - s.t < best) {
      best = s.length - s.t;
      for (int i = 0; i < 3; ++i) pn[i] = p2[i] + s.v[i];
    }
    if (s.t < best)
      for (int i = 0; i < 3; ++i) pn[i] = p1[i] + s.v[i];
  }
  return pn;
}

double cylinder_point_dist_3d(const double p1[3], const double p2[3], double r, const double p[3]) {
  return cylinder_distance(p1, p2, r, p, false);
}

double cylinder_point_dist_signed_3d(const double p1[3], const double p2[3], double r, const double p[3]) {
  return cylinder_distance(p1, p2, r, p, true);
}

double cylinder_volume_3d(const double p1[3], const double p2[3], double r) {
  return k::pi * r * r * r8vec_distance(3, p1, p2);
}

double cone_area_3d(double h, double r) { return k::pi * r * std::sqrt(h * h + r * r); }

double cone_volume_3d(double h, double r) { return k::pi * r * r * h / 3.0; }

double* cone_centroid_3d(double /*r*/, const double pc[3], const double pt[3]) {
  double* c = new double[3];
  for (int i = 0; i < 3; ++i) c[i] = 0.75 * pc[i] + 0.25 * pt[i];
  return c;
}

double torus_area_3d(double r1, double r2) { return 39.47841760435743 * r1 * r2; }

double torus_volume_3d(double r1, double r2) { return 19.739208802178716 * r1 * r2 * r2; }

double pyramid_volume_3d(double h, double s) { return s * s * h / 3.0; }

bool parallelepiped_contains_point_3d(const double p1[3], const double p2[3], const double p3[3], const double p4[3],
                                      const double p[3]) {
  /* p - p1 in the edges' own coordinates: exact for skewed solids too. */
  double a[12];
  const double* q[4] = {p2, p3, p4, p};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 3; ++i) a[i + 3 * j] = q[j][i] - p1[i];
  if (r8mat_solve(3, 1, a) != 0) return false;
  for (int i = 9; i < 12; ++i)
    if (a[i] < 0.0 || 1.0 < a[i]) return false;
  return true;
}

double parallelepiped_point_dist_3d(const double p1[3], const double p2[3], const double p3[3], const double p4[3],
                                    const double p[3]) {
  double p5[3], p23[3], p24[3], p34[3];
  for (int i = 0; i < 3; ++i) {
    p5[i] = p2[i] + p3[i] + p4[i] - 2.0 * p1[i];
    p23[i] = p2[i] + p3[i] - p1[i];
    p24[i] = p2[i] + p4[i] - p1[i];
    p34[i] = p3[i] + p4[i] - p1[i];
  }
  const double* faces[6][3] = {{p1, p2, p3},   {p1, p2, p4},   {p1, p3, p4},
                               {p5, p23, p24}, {p5, p23, p34}, {p5, p24, p34}};
  double d = r8_huge();
  for (const auto& f : faces) d = r8_min(d, parallelogram_point_dist_3d(f[0], f[1], f[2], p));
  return d;
}

void helix_shape_3d(double a, int n, double r, double theta1, double theta2, double p[]) {
  for (int k = 0; k < n; ++k) {
    const double theta = n == 1 ? 0.5 * (theta1 + theta2) : ((n - 1 - k) * theta1 + k * theta2) / (n - 1);
    p[3 * k] = r * std::cos(theta);
    p[3 * k + 1] = r * std::sin(theta);
    p[3 * k + 2] = a * theta;
  }
}

}  // namespace geometry
}  // namespace jx
