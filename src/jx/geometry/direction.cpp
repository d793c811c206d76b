/*
 * Draws random directions, measures and rotates vectors, and maps points between coordinate frames
 * and onto subspaces. The random functions advance the caller's seed with each draw, so the order
 * of draws decides the results, and they return arrays the caller must delete[]. Matrices are
 * stored by columns. The two frame conversions share frame_matrix, one applying it and the other
 * its transpose.
 */
#include <cmath>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

/* The angle between two vectors: π at or below cosine -1, 0 at or above 1. */
double separation(int n, const double v1[], const double v2[]) {
  return arc_cosine(r8vec_dot_product(n, v1, v2) / (r8vec_norm(n, v1) * r8vec_norm(n, v2)));
}

/* The rotation from global to local coordinates, by columns. */
void frame_matrix(double cp, double cr, double cy, double sp, double sr, double sy, double c[9]) {
  // The rows are the local axes in global coordinates. They are orthonormal when each cosine and
  // sine pair belongs to one angle, and loc2glob_3d relies on this to invert by transposing.
  const double rows[3][3] = {{cp * cy, cp * sy, -sp},
                             {sr * sp * cy - cr * sy, sr * sp * sy + cr * cy, sr * cp},
                             {cr * sp * cy + sr * sy, cr * sp * sy - sr * cy, cr * cp}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i + 3 * j] = rows[i][j];
}

}  // namespace

double* direction_uniform_2d(int* seed) {
  const double angle = k::two_pi * r8_uniform_01(seed);
  return new double[2]{std::cos(angle), std::sin(angle)};
}

double* direction_uniform_3d(int* seed) {
  // Equal bands of height on a sphere have equal area, so cos φ is drawn uniformly from -1 to 1; a
  // uniform φ would crowd the poles.
  const double phi = std::acos(2.0 * r8_uniform_01(seed) - 1.0);
  const double theta = k::two_pi * r8_uniform_01(seed);
  return new double[3]{std::cos(theta) * std::sin(phi), std::sin(theta) * std::sin(phi), std::cos(phi)};
}

double* direction_uniform_nd(int dim_num, int* seed) {
  // Independent normal values have a joint density that depends on length alone, so scaling the
  // vector to length 1 leaves its direction uniform.
  double* a = r8vec_normal_01_new(dim_num, seed);
  if (!a) return new double[0];
  vector_unit_nd(dim_num, a);
  return a;
}

// A random direction scattered about vbase, which must be a unit vector because its z is read as a
// cosine. Sigma of 1 or more returns a copy of vbase without drawing from the seed; 0 or less
// ignores vbase and is uniform over the sphere.
double* direction_pert_3d(double sigma, const double vbase[3], int* seed) {
  if (1.0 <= sigma) return new double[3]{vbase[0], vbase[1], vbase[2]};
  if (sigma <= 0.0) return direction_uniform_3d(seed);
  /* Tilt away from vbase by an angle that sigma near 1 keeps small, then
     turn the tilted vector about vbase by a uniform angle. */
  const double phi = arc_cosine(vbase[2]);
  const double theta = std::atan2(vbase[1], vbase[0]);
  // The cosine of the tilt is 2·u^(1 - sigma) - 1. Near sigma = 0 that is almost the uniform 2u -
  // 1, and near 1 it is close to 1. With sigma = 0.5 and u = 0.25 it is 0, a tilt of π/2.
  const double dphi = arc_cosine(2.0 * std::exp(std::log(r8_uniform_01(seed)) * (1.0 - sigma)) - 1.0);
  const double tilted[3] = {std::cos(theta) * std::sin(phi + dphi), std::sin(theta) * std::sin(phi + dphi),
                            std::cos(phi + dphi)};
  const double psi = k::two_pi * r8_uniform_01(seed);
  double* v = new double[3];
  vector_rotate_3d(tilted, vbase, psi, v);
  return v;
}

// Angles between v and each coordinate axis. A zero vector has no direction and gets all zeros in
// place of a division by zero.
void vector_directions_nd(int dim_num, const double v[], double angle[]) {
  const double norm = r8vec_norm(dim_num, v);
  for (int i = 0; i < dim_num; ++i) angle[i] = norm == 0.0 ? 0.0 : std::acos(v[i] / norm);
}

void vector_rotate_2d(const double v1[2], double angle, double v2[2]) {
  const double c = std::cos(angle), s = std::sin(angle);
  // Both results are formed before either is stored, so v2 may be the same array as v1.
  const double x = c * v1[0] - s * v1[1], y = s * v1[0] + c * v1[1];
  v2[0] = x;
  v2[1] = y;
}

void vector_rotate_base_2d(const double p1[2], const double pb[2], double angle, double p2[2]) {
  const double d[2] = {p1[0] - pb[0], p1[1] - pb[1]};
  double w[2];
  vector_rotate_2d(d, angle, w);
  p2[0] = pb[0] + w[0];
  p2[1] = pb[1] + w[1];
}

void vector_rotate_3d(const double p1[3], const double pa[3], double angle, double p2[3]) {
  /* The part along the axis stays, the rest turns: the rotation of the
     transform family, which differs only for a zero axis. */
  if (r8vec_normsq(3, pa) == 0.0) {
    r8vec_copy(3, p1, p2);
    return;
  }
  rotation_axis_vector_3d(pa, angle, p1, p2);
}

double vector_separation_2d(const double v1[2], const double v2[2]) { return separation(2, v1, v2); }

double vector_separation_3d(const double v1[3], const double v2[3]) { return separation(3, v1, v2); }

double vector_separation_nd(int dim_num, const double v1[], const double v2[]) {
  return separation(dim_num, v1, v2);
}

void vector_unit_nd(int dim_num, double p[]) {
  const double norm = r8vec_norm(dim_num, p);
  if (norm == 0.0) return;
  for (int i = 0; i < dim_num; ++i) p[i] /= norm;
}

// The matrix that takes each column of u to the same column of v, as v times the inverse of u.
// Returns null when no inverse is obtained; otherwise the caller must delete[] the result.
double* basis_map_3d(const double u[9], const double v[9]) {
  double* inverse = r8mat_inverse_3d(u);
  if (!inverse) return nullptr;
  double* a = new double[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      a[i + 3 * j] = 0.0;
      for (int k = 0; k < 3; ++k) a[i + 3 * j] += v[i + 3 * k] * inverse[k + 3 * j];
    }
  delete[] inverse;
  return a;
}

void glob2loc_3d(double cospitch, double cosroll, double cosyaw, double sinpitch, double sinroll,
                 double sinyaw, const double globas[3], const double glopts[3], double locpts[3]) {
  double c[9];
  frame_matrix(cospitch, cosroll, cosyaw, sinpitch, sinroll, sinyaw, c);
  const double d[3] = {glopts[0] - globas[0], glopts[1] - globas[1], glopts[2] - globas[2]};
  for (int i = 0; i < 3; ++i) locpts[i] = c[i] * d[0] + c[i + 3] * d[1] + c[i + 6] * d[2];
}

void loc2glob_3d(double cospitch, double cosroll, double cosyaw, double sinpitch, double sinroll,
                 double sinyaw, const double locpts[3], const double globas[3], double glopts[3]) {
  double c[9];
  frame_matrix(cospitch, cosroll, cosyaw, sinpitch, sinroll, sinyaw, c);
  // Collected apart from glopts, which may therefore share storage with locpts or globas.
  double g[3];
  for (int j = 0; j < 3; ++j)
    g[j] = globas[j] + c[3 * j] * locpts[0] + c[3 * j + 1] * locpts[1] + c[3 * j + 2] * locpts[2];
  r8vec_copy(3, g, glopts);
}

// Projects vecm onto the span of base's n columns: vecn gets the coordinates and vecnm the
// projection itself. base is overwritten with the orthonormal columns that vecn refers to.
void provec(int m, int n, double base[], const double vecm[], double vecn[], double vecnm[]) {
  for (int j = 0; j < n; ++j) {
    double* col = base + j * m;
    for (int k = 0; k < j; ++k) {
      // Taken from the column as already reduced, not from the original, which keeps rounding
      // error lower. A column reduced to exactly zero stays zero and adds nothing to the
      // projection.
      const double along = r8vec_dot_product(m, col, base + k * m);
      for (int i = 0; i < m; ++i) col[i] -= along * base[i + k * m];
    }
    const double norm = r8vec_norm(m, col);
    if (0.0 < norm)
      for (int i = 0; i < m; ++i) col[i] /= norm;
  }
  for (int j = 0; j < n; ++j) vecn[j] = r8vec_dot_product(m, vecm, base + j * m);
  for (int i = 0; i < m; ++i) {
    vecnm[i] = 0.0;
    for (int j = 0; j < n; ++j) vecnm[i] += base[i + j * m] * vecn[j];
  }
}

void conv3d(char axis, double theta, int n, const double cor3[], double cor2[]) {
  /* The coordinate that leans into the view, then the two that stay. */
  int lean, first, second;
  if (axis == 'X' || axis == 'x') {
    lean = 0, first = 1, second = 2;
  } else if (axis == 'Y' || axis == 'y') {
    lean = 1, first = 0, second = 2;
  } else if (axis == 'Z' || axis == 'z') {
    lean = 2, first = 0, second = 1;
  } else {
    report::fatal("CONV3D", report::text("  Illegal coordinate index = ", axis, "\n"));
  }
  // theta is in degrees. With axis X and theta = 30, s = 0.5, and the point (2, 3, 4) lands at (3
  // - 1, 4 - 1) = (2, 3).
  const double s = std::sin(theta * k::pi / 180.0);
  for (int j = 0; j < n; ++j) {
    const double* p = cor3 + 3 * j;
    cor2[2 * j] = p[first] - s * p[lean];
    cor2[2 * j + 1] = p[second] - s * p[lean];
  }
}

}  // namespace geometry
}  // namespace jx
