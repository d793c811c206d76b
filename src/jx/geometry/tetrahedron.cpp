#include <cmath>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

/* Corner i of a tetrahedron, from 0. */
const double* corner(const double t[12], int i) { return t + 3 * i; }

/* The faces (t1, t2, t3), (t1, t2, t4), (t1, t3, t4), (t2, t3, t4). */
const int kFaces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
/* The edges in their fixed order. */
const int kEdges[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};

void face(const double t[12], int f, double tri[9]) {
  for (int v = 0; v < 3; ++v) r8vec_copy(3, corner(t, kFaces[f][v]), tri + 3 * v);
}

void difference(const double a[3], const double b[3], double d[3]) {
  for (int i = 0; i < 3; ++i) d[i] = a[i] - b[i];
}

/* (a - o) × (b - o) into n. */
void cross_from(const double o[3], const double a[3], const double b[3], double n[3]) {
  double u[3], v[3];
  difference(a, o, u);
  difference(b, o, v);
  double* c = r8vec_cross_product_3d(u, v);
  r8vec_copy(3, c, n);
  delete[] c;
}

/* The normals of the four faces in face order, all turned the same way (out
   of the solid or all into it); each as long as twice its face's area. */
void face_normals(const double t[12], double n[4][3]) {
  const double *t1 = corner(t, 0), *t2 = corner(t, 1), *t3 = corner(t, 2), *t4 = corner(t, 3);
  cross_from(t1, t2, t3, n[0]);
  cross_from(t1, t4, t2, n[1]);
  cross_from(t1, t3, t4, n[2]);
  cross_from(t2, t4, t3, n[3]);
}

/* The corners as columns (x, y, z, 1); its determinant is six times the
   signed volume. */
double corner_determinant(const double t[12]) {
  double m[16];
  for (int j = 0; j < 4; ++j) {
    r8vec_copy(3, corner(t, j), m + 4 * j);
    m[4 * j + 3] = 1.0;
  }
  return r8mat_det_4d(m);
}

/* The determinant of the edge vectors t2 - t1, t3 - t1, t4 - t1. */
double edge_determinant(const double t[12]) {
  double m[9];
  for (int j = 0; j < 3; ++j) difference(corner(t, j + 1), t, m + 3 * j);
  return r8mat_det_3d(m);
}

void edge_lengths(const double t[12], double l[6]) {
  for (int e = 0; e < 6; ++e) l[e] = r8vec_distance(3, corner(t, kEdges[e][0]), corner(t, kEdges[e][1]));
}

}  // namespace

double* tetrahedron_barycentric_3d(const double t[12], const double p[3]) {
  double a[12];
  for (int j = 0; j < 3; ++j) difference(corner(t, j + 1), t, a + 3 * j);
  difference(p, t, a + 9);
  if (r8mat_solve(3, 1, a) != 0)
    report::fatal("TETRAHEDRON_BARYCENTRIC_3D",
                  "  The linear system is singular.\n  The input data does not form a proper tetrahedron.\n");
  return new double[4]{1.0 - a[9] - a[10] - a[11], a[9], a[10], a[11]};
}

bool tetrahedron_contains_point_3d(const double t[12], const double p[3]) {
  double* c = tetrahedron_barycentric_3d(t, p);
  const bool inside = 0.0 <= c[0] && 0.0 <= c[1] && 0.0 <= c[2] && 0.0 <= c[3];
  delete[] c;
  return inside;
}

double* tetrahedron_centroid_3d(const double t[12]) {
  double* c = new double[3];
  for (int i = 0; i < 3; ++i) c[i] = 0.25 * (t[i] + t[3 + i] + t[6 + i] + t[9 + i]);
  return c;
}

void tetrahedron_circumsphere_3d(const double t[12], double* r, double pc[3]) {
  /* Row i: (ti - t1)·x = |ti - t1|², x twice the way from t1 to the centre. */
  double a[12];
  for (int i = 0; i < 3; ++i) {
    double d[3];
    difference(corner(t, i + 1), t, d);
    for (int j = 0; j < 3; ++j) a[i + 3 * j] = d[j];
    a[i + 9] = r8vec_normsq(3, d);
  }
  if (r8mat_solve(3, 1, a) != 0) {
    *r = -1.0;
    r8vec_zero(3, pc);
    return;
  }
  *r = 0.5 * r8vec_norm(3, a + 9);
  for (int i = 0; i < 3; ++i) pc[i] = t[i] + 0.5 * a[9 + i];
}

void tetrahedron_insphere_3d(const double t[12], double* r, double pc[3]) {
  double n[4][3];
  face_normals(t, n);
  /* Each length is twice the area of its face; face 4 lies opposite t1,
     face 1 opposite t4. */
  double l[4];
  for (int f = 0; f < 4; ++f) l[f] = r8vec_norm(3, n[f]);
  const double s = l[0] + l[1] + l[2] + l[3];
  if (s == 0.0) {
    /* No face has an area (the corners lie on one line): nothing to weigh. */
    *r = 0.0;
    r8vec_copy(3, t, pc);
    return;
  }
  for (int i = 0; i < 3; ++i) pc[i] = (l[3] * t[i] + l[2] * t[3 + i] + l[1] * t[6 + i] + l[0] * t[9 + i]) / s;
  *r = std::fabs(corner_determinant(t)) / s;
}

double* tetrahedron_edge_length_3d(const double t[12]) {
  double* l = new double[6];
  edge_lengths(t, l);
  return l;
}

void tetrahedron_face_areas_3d(const double t[12], double areas[4]) {
  double tri[9];
  for (int f = 0; f < 4; ++f) {
    face(t, f, tri);
    areas[f] = triangle_area_3d(tri);
  }
}

void tetrahedron_face_angles_3d(const double t[12], double angles[12]) {
  double tri[9];
  for (int f = 0; f < 4; ++f) {
    face(t, f, tri);
    triangle_angles_3d(tri, angles + 3 * f);
  }
}

double* tetrahedron_dihedral_angles_3d(const double t[12]) {
  double n[4][3];
  face_normals(t, n);
  /* The faces that meet at each edge, in edge order. */
  const int pairs[6][2] = {{0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 3}};
  double* angle = new double[6];
  for (int e = 0; e < 6; ++e) angle[e] = k::pi - r8vec_angle_3d(n[pairs[e][0]], n[pairs[e][1]]);
  return angle;
}

double* tetrahedron_solid_angles_3d(const double t[12]) {
  double* d = tetrahedron_dihedral_angles_3d(t);
  double* omega = new double[4]{d[0] + d[1] + d[2] - k::pi, d[0] + d[3] + d[4] - k::pi, d[1] + d[3] + d[5] - k::pi,
                                d[2] + d[4] + d[5] - k::pi};
  delete[] d;
  return omega;
}

double tetrahedron_volume_3d(const double t[12]) { return std::fabs(corner_determinant(t)) / 6.0; }

double tetrahedron_quality1_3d(const double t[12]) {
  double r_out, r_in, pc[3];
  tetrahedron_circumsphere_3d(t, &r_out, pc);
  /* A flat tetrahedron has no circumsphere (radius -1): quality 0. */
  if (r_out <= 0.0) return 0.0;
  tetrahedron_insphere_3d(t, &r_in, pc);
  return 3.0 * r_in / r_out;
}

double tetrahedron_quality2_3d(const double t[12]) {
  double l[6], r_in, pc[3];
  edge_lengths(t, l);
  tetrahedron_insphere_3d(t, &r_in, pc);
  double l_max = 0.0;
  for (double e : l) l_max = r8_max(l_max, e);
  /* Four corners on one point are as flat as any. */
  if (l_max == 0.0) return 0.0;
  return 4.898979485566356 * r_in / l_max;
}

double tetrahedron_quality3_3d(const double t[12]) {
  double l[6];
  edge_lengths(t, l);
  double s = 0.0;
  for (double e : l) s += e * e;
  if (s == 0.0) return 0.0;
  const double p = std::fabs(edge_determinant(t));
  return 12.0 * std::pow(3.0 * p / 6.0, 0.6666666666666666) / s;
}

double tetrahedron_quality4_3d(const double t[12]) {
  double l[6];
  edge_lengths(t, l);
  const double l12 = l[0], l13 = l[1], l14 = l[2], l23 = l[3], l24 = l[4], l34 = l[5];
  const double volume = std::fabs(edge_determinant(t)) / 6.0;
  /* (a + b)² - c² for a face's two edges at the corner and its third. */
  auto f = [](double a, double b, double c) { return (a + b) * (a + b) - c * c; };
  const double d[4] = {
      f(l13, l14, l34) * f(l12, l14, l24) * f(l12, l13, l23),
      f(l23, l24, l34) * f(l12, l24, l14) * f(l12, l23, l13),
      f(l23, l34, l24) * f(l13, l34, l14) * f(l13, l23, l12),
      f(l24, l34, l23) * f(l14, l34, l13) * f(l14, l24, l12),
  };
  double q = 1.0;
  for (int c = 0; c < 4; ++c) {
    if (d[c] <= 0.0) {
      if (c == 3) return 0.0;
      q = 0.0;
    } else {
      q = r8_min(q, 12.0 * volume / std::sqrt(d[c]));
    }
  }
  return q * 1.5 * 2.449489742783178;
}

}  // namespace geometry
}  // namespace jx
