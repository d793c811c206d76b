/*
 * Converts planes between three points, the equation a x + b y + c z + d = 0, and a point with a
 * normal, and measures distances and angles with them. Conversions from three points start from
 * the cross product of two edges, and those towards three points pass through the normal form and
 * a basis of the plane. The same basis carries points between space and coordinates within the
 * plane. Random planes are drawn from a seed that each draw shares.
 */
#include <cmath>
#include <cstdlib>

#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

/* (p2 - p1) × (p3 - p1) into n. */
void exp_cross(const double p1[3], const double p2[3], const double p3[3], double n[3]) {
  double* c = r8vec_cross_product_affine_3d(p1, p2, p3);
  r8vec_copy(3, c, n);
  std::free(c);
}

/* The unit normal of an explicit plane; false when it is poorly defined. */
bool exp_unit_normal(const double p1[3], const double p2[3], const double p3[3], double normal[3]) {
  // On failure normal holds the null cross product, so it must not be used as a direction.
  exp_cross(p1, p2, p3, normal);
  const double norm = r8vec_norm(3, normal);
  if (norm == 0.0) return false;
  for (int i = 0; i < 3; ++i) normal[i] /= norm;
  return true;
}

// The left side of the plane equation: zero on the plane, with opposite signs on its two sides. It
// is a distance only after division by the normal's length.
double imp_value(double a, double b, double c, double d, const double p[3]) {
  return a * p[0] + b * p[1] + c * p[2] + d;
}

// Takes over an array made with new[], copies n values and releases it; the pointer is dead
// afterwards.
void copy_released(int n, double* from, double to[]) {
  r8vec_copy(n, from, to);
  delete[] from;
}

/* Normal values from the seed, divided by their length (nothing for n < 1). */
void random_unit_normal(int n, int* seed, double normal[]) {
  copy_released(n, r8vec_normal_01_new(n, seed), normal);
  const double norm = r8vec_norm(n, normal);
  for (int i = 0; i < n; ++i) normal[i] /= norm;
}

}  // namespace

void plane_exp_normal_3d(const double p1[3], const double p2[3], const double p3[3], double normal[3]) {
  if (!exp_unit_normal(p1, p2, p3, normal)) report::fatal("PLANE_EXP_NORMAL_3D", "  The plane is poorly defined.\n");
}

// The normal keeps the length of the cross product, and collinear points give a = b = c = 0
// without an error. For (0, 0, 1), (1, 0, 1), (0, 1, 1) the result is 0, 0, 1, -1, which is z = 1.
void plane_exp2imp_3d(const double p1[3], const double p2[3], const double p3[3], double* a, double* b,
                      double* c, double* d) {
  double n[3];
  exp_cross(p1, p2, p3, n);
  *a = n[0];
  *b = n[1];
  *c = n[2];
  *d = -(n[0] * p2[0] + n[1] * p2[1] + n[2] * p2[2]);
}

void plane_exp2normal_3d(const double p1[3], const double p2[3], const double p3[3], double pp[3],
                         double normal[3]) {
  r8vec_copy(3, p1, pp);
  if (!exp_unit_normal(p1, p2, p3, normal))
    report::fatal("PLANE_EXP2NORMAL_3D", "  The normal vector is null.\n  Two points coincide, or nearly so.\n");
}

// The three points must not be collinear, because the distance divides by the length of their
// normal.
double plane_exp_point_dist_3d(const double p1[3], const double p2[3], const double p3[3], const double p[3]) {
  double a, b, c, d;
  plane_exp2imp_3d(p1, p2, p3, &a, &b, &c, &d);
  return plane_imp_point_dist_3d(a, b, c, d, p);
}

bool plane_imp_is_degenerate_3d(double a, double b, double c) { return a == 0.0 && b == 0.0 && c == 0.0; }

double plane_imp_point_dist_3d(double a, double b, double c, double d, const double p[3]) {
  return std::fabs(imp_value(a, b, c, d, p)) / std::sqrt(a * a + b * b + c * c);
}

double plane_imp_point_dist_signed_3d(double a, double b, double c, double d, const double p[3]) {
  const double s = imp_value(a, b, c, d, p) / std::sqrt(a * a + b * b + c * c);
  // The sign is set so that the side holding the origin is negative, whichever way the normal
  // points. For z = 2 and the point (0, 0, 5), both (0, 0, 1, -2) and (0, 0, -1, 2) give 3. With d
  // = 0 the origin is on the plane and the sign follows the normal.
  return d < 0.0 ? s : -s;
}

void plane_imp_point_near_3d(double a, double b, double c, double d, const double p[3], double pn[3]) {
  if (plane_imp_is_degenerate_3d(a, b, c)) report::fatal("PLANE_IMP_POINT_NEAR_3D", "  A = B = C = 0.\n");
  // Dividing by the squared length lets the step use a, b, c directly, without a unit normal.
  const double t = -imp_value(a, b, c, d, p) / (a * a + b * b + c * c);
  pn[0] = p[0] + t * a;
  pn[1] = p[1] + t * b;
  pn[2] = p[2] + t * c;
}

void plane_imp2normal_3d(double a, double b, double c, double d, double pp[3], double normal[3]) {
  const double norm = std::sqrt(a * a + b * b + c * c);
  if (norm == 0.0)
    report::fatal("PLANE_IMP2NORMAL_3D", "  The normal vector is null.\n  Two points coincide, or nearly so.\n");
  normal[0] = a / norm;
  normal[1] = b / norm;
  normal[2] = c / norm;
  r8vec_zero(3, pp);
  // The point is where the plane meets the first axis with a nonzero coefficient: 2y - 6 = 0 gives
  // (0, 3, 0). The original a, b, c are used because d has not been scaled.
  if (a != 0.0) pp[0] = -d / a;
  else if (b != 0.0) pp[1] = -d / b;
  else pp[2] = -d / c;
}

void plane_imp2exp_3d(double a, double b, double c, double d, double p1[3], double p2[3], double p3[3]) {
  double pp[3], normal[3];
  plane_imp2normal_3d(a, b, c, d, pp, normal);
  plane_normal2exp_3d(pp, normal, p1, p2, p3);
}

// The normal is copied as it is, so the equation has unit scale only if the normal does.
void plane_normal2imp_3d(const double pp[3], const double normal[3], double* a, double* b, double* c,
                         double* d) {
  *a = normal[0];
  *b = normal[1];
  *c = normal[2];
  *d = -r8vec_dot_product(3, normal, pp);
}

// The second and third points lie one basis vector each from pp, in different directions, so the
// three are not collinear.
void plane_normal2exp_3d(const double pp[3], const double normal[3], double p1[3], double p2[3],
                         double p3[3]) {
  double pq[3], pr[3];
  plane_normal_basis_3d(pp, normal, pq, pr);
  for (int i = 0; i < 3; ++i) {
    p1[i] = pp[i];
    p2[i] = pp[i] + pq[i];
    p3[i] = pp[i] + pr[i];
  }
}

void plane_normal_basis_3d(const double /*pp*/[3], const double normal[3], double pq[3], double pr[3]) {
  if (r8vec_norm(3, normal) == 0.0) report::fatal("PLANE_NORMAL_BASIS_3D", "  The normal vector is 0.\n");
  copy_released(3, r8vec_any_normal(3, normal), pq);
  // Crossing the normal with pq gives the second axis in the plane. The normal may have any
  // nonzero length, so the result is scaled to unit length here.
  double* v = r8vec_cross_product_3d(normal, pq);
  const double norm = r8vec_norm(3, v);
  for (int i = 0; i < 3; ++i) pr[i] = v[i] / norm;
  delete[] v;
}

// Point j takes the pair qr[2j], qr[2j + 1] and fills three values from xyz[3j]. The caller
// releases the array with delete[].
double* plane_normal_qr_to_xyz(const double pp[3], const double /*normal*/[3], const double pq[3],
                               const double pr[3], int n, const double qr[]) {
  double* xyz = new double[3 * n];
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < 3; ++i) xyz[3 * j + i] = pp[i] + qr[2 * j] * pq[i] + qr[2 * j + 1] * pr[i];
  return xyz;
}

// Undoes plane_normal_qr_to_xyz only when pq and pr are perpendicular unit vectors. Any part of a
// point off the plane is dropped. The caller owns the array.
double* plane_normal_xyz_to_qr(const double pp[3], const double /*normal*/[3], const double pq[3],
                               const double pr[3], int n, const double xyz[]) {
  double* qr = new double[2 * n];
  for (int j = 0; j < n; ++j) {
    const double d[3] = {xyz[3 * j] - pp[0], xyz[3 * j + 1] - pp[1], xyz[3 * j + 2] - pp[2]};
    qr[2 * j] = r8vec_dot_product(3, d, pq);
    qr[2 * j + 1] = r8vec_dot_product(3, d, pr);
  }
  return qr;
}

double planes_imp_angle_3d(double a1, double b1, double c1, double /*d1*/, double a2, double b2, double c2,
                           double /*d2*/) {
  const double n1 = std::sqrt(a1 * a1 + b1 * b1 + c1 * c1), n2 = std::sqrt(a2 * a2 + b2 * b2 + c2 * c2);
  // A null normal has no angle; r8_huge() marks that case for the caller.
  if (n1 == 0.0 || n2 == 0.0) return r8_huge();
  return arc_cosine((a1 * a2 + b1 * b2 + c1 * c2) / (n1 * n2));
}

// The point is drawn before the normal, and both draws use the same seed, so changing the order
// changes the planes a given seed produces.
void plane_normal_uniform_3d(int* seed, double pp[3], double normal[3]) {
  copy_released(3, ball_unit_sample_3d(seed), pp);
  random_unit_normal(3, seed, normal);
}

void plane_normal_uniform_nd(int n, int* seed, double pp[], double normal[]) {
  copy_released(n, ball_unit_sample_nd(n, seed), pp);
  random_unit_normal(n, seed, normal);
}

}  // namespace geometry
}  // namespace jx
