/*
 * Builds and applies 3D transforms held as 4 by 4 homogeneous matrices, 3 by 3 rotation matrices,
 * axis and angle, or quaternions. Matrices are stored by columns, entry (i, j) of a 4 by 4 at i +
 * 4 * j with the translation at 12 to 14, and quaternions hold their scalar part first. The tmat
 * builders apply their step after the transform already in a and take angles in degrees, while the
 * rotation routines work in radians. Conversions between the rotation forms pass through a unit
 * axis and an angle.
 */
#include <cmath>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

void tmat_init(double a[16]) {
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) a[i + 4 * j] = i == j ? 1.0 : 0.0;
}

void tmat_mxm(const double a[16], const double b[16], double c[16]) {
  double t[16];  // c may be a or b
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      t[i + 4 * j] = 0.0;
      for (int k = 0; k < 4; ++k) t[i + 4 * j] += a[i + 4 * k] * b[k + 4 * j];
    }
  for (int i = 0; i < 16; ++i) c[i] = t[i];
}

void tmat_mxp(const double a[16], const double x[3], double y[3]) {
  double t[3];
  // x counts as a point with fourth coordinate 1, so the translation is added; the fourth row of a
  // plays no part.
  for (int i = 0; i < 3; ++i) t[i] = a[i] * x[0] + a[i + 4] * x[1] + a[i + 8] * x[2] + a[i + 12];
  for (int i = 0; i < 3; ++i) y[i] = t[i];
}

void tmat_mxv(const double a[16], const double x[3], double y[3]) { tmat_mxp(a, x, y); }

void tmat_mxp2(const double a[16], const double p[], double q[], int n) {
  for (int k = 0; k < n; ++k) tmat_mxp(a, p + 3 * k, q + 3 * k);
}

/* R·a for a 3 by 3 R (by columns), the fourth row and column of R as in the
   identity. */
static void apply_3x3(const double r[9], const double a[16], double b[16]) {
  double m[16];
  tmat_init(m);
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) m[i + 4 * j] = r[i + 3 * j];
  // With m on the left, r acts after a and turns a's translation too.
  tmat_mxm(m, a, b);
}

void tmat_rot_axis(const double a[16], double b[16], double angle, char axis) {
  const double theta = (angle / 180.0) * k::pi, c = std::cos(theta), s = std::sin(theta);
  double r[9];
  if (axis == 'X' || axis == 'x') {
    const double x[9] = {1, 0, 0, 0, c, s, 0, -s, c};
    for (int i = 0; i < 9; ++i) r[i] = x[i];
  } else if (axis == 'Y' || axis == 'y') {
    const double y[9] = {c, 0, -s, 0, 1, 0, s, 0, c};
    for (int i = 0; i < 9; ++i) r[i] = y[i];
  } else if (axis == 'Z' || axis == 'z') {
    const double z[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) r[i] = z[i];
  } else {
    report::fatal("TMAT_ROT_AXIS",
                  report::text("  Illegal rotation axis: ", axis, "\n", "  Legal choices are 'X', 'Y', or 'Z'.\n"));
  }
  apply_3x3(r, a, b);
}

/* The axis-angle matrix of the unit axis u. */
static void axis_angle_matrix(const double u[3], double angle, double a[9]) {
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  a[0 + 3 * 0] = u[0] * u[0] + c * (1.0 - u[0] * u[0]);
  a[1 + 3 * 1] = u[1] * u[1] + c * (1.0 - u[1] * u[1]);
  a[2 + 3 * 2] = u[2] * u[2] + c * (1.0 - u[2] * u[2]);
  // For u = (0, 0, 1) and a quarter turn, c is 0 and s is 1, so a[1] becomes 1 and a[3] becomes
  // -1: X goes to Y, and Y to -X.
  a[0 + 3 * 1] = u[0] * u[1] * t - u[2] * s;
  a[1 + 3 * 0] = u[0] * u[1] * t + u[2] * s;
  a[0 + 3 * 2] = u[0] * u[2] * t + u[1] * s;
  a[2 + 3 * 0] = u[0] * u[2] * t - u[1] * s;
  a[1 + 3 * 2] = u[1] * u[2] * t - u[0] * s;
  a[2 + 3 * 1] = u[1] * u[2] * t + u[0] * s;
}

/* The unit direction of v; false (u untouched) when v is zero. */
static bool unit(const double v[3], double u[3]) {
  const double norm = r8vec_norm(3, v);
  if (norm == 0.0) return false;
  for (int i = 0; i < 3; ++i) u[i] = v[i] / norm;
  return true;
}

void tmat_rot_vector(const double a[16], double b[16], double angle, const double v[3]) {
  /* Normalised here: the formula is a rotation only for a unit axis. */
  double u[3];
  // A zero v names no axis, and b is then left unwritten.
  if (!unit(v, u)) return;
  double r[9];
  axis_angle_matrix(u, (angle / 180.0) * k::pi, r);
  apply_3x3(r, a, b);
}

void tmat_scale(const double a[16], double b[16], const double s[3]) {
  // Scaling rows 0 to 2 gives diag(s)·a entry by entry, so b may be a; the translation is scaled
  // as well.
  for (int j = 0; j < 4; ++j) {
    for (int i = 0; i < 3; ++i) b[i + 4 * j] = s[i] * a[i + 4 * j];
    b[3 + 4 * j] = a[3 + 4 * j];
  }
}

void tmat_shear(const double a[16], double b[16], std::string axis, double s) {
  static const char* const names[] = {"XY", "XZ", "YX", "YZ", "ZX", "ZY", "xy", "xz", "yx", "yz", "zx", "zy"};
  static const int rows[] = {0, 0, 1, 1, 2, 2}, cols[] = {1, 2, 0, 2, 0, 1};
  int which = -1;
  // The lower-case names repeat the upper-case ones six places on: "yz" is entry 9, 9 % 6 is 3,
  // and row 1, column 2 takes s, which adds s times z to y. A mixed-case name such as "Xy" matches
  // nothing and is fatal.
  for (int i = 0; i < 12 && which < 0; ++i)
    if (axis == names[i]) which = i % 6;
  if (which < 0)
    report::fatal("TMAT_SHEAR", report::text("  Illegal shear axis: ", axis, "\n",
                                             "  Legal choices are XY, XZ, YX, YZ, ZX, or ZY.\n"));
  double m[16];
  tmat_init(m);
  m[rows[which] + 4 * cols[which]] = s;
  tmat_mxm(m, a, b);
}

void tmat_trans(const double a[16], double b[16], const double v[3]) {
  // Adding v to the last column equals a translation multiplied from the left as long as the
  // fourth row of a is (0, 0, 0, 1).
  for (int i = 0; i < 12; ++i) b[i] = a[i];
  for (int i = 0; i < 3; ++i) b[12 + i] = a[12 + i] + v[i];
  b[15] = a[15];
}

void rotation_axis_vector_3d(const double axis[3], double angle, const double v[3], double w[3]) {
  double u[3];
  if (!unit(axis, u)) {
    r8vec_zero(3, w);
    return;
  }
  // Splits v into p along the axis and a rest r across it, since only r turns. For the axis Z, v =
  // (3, 0, 5) and a quarter turn, p is (0, 0, 5), m is 3, r is (1, 0, 0) and t is (0, 1, 0), so w
  // is (0, 3, 5).
  const double d = r8vec_dot_product(3, u, v);
  const double p[3] = {d * u[0], d * u[1], d * u[2]};
  double r[3] = {v[0] - p[0], v[1] - p[1], v[2] - p[2]};
  const double m = r8vec_norm(3, r);
  // A v on the axis is its own image, and there is no direction across the axis to normalise.
  if (m == 0.0) {
    r8vec_copy(3, p, w);
    return;
  }
  for (double& c : r) c /= m;
  double* t = r8vec_cross_product_3d(u, r);
  const double tn = r8vec_norm(3, t);
  const double ca = std::cos(angle), sa = std::sin(angle);
  for (int i = 0; i < 3; ++i) w[i] = p[i] + m * (ca * r[i] + sa * t[i] / tn);
  delete[] t;
}

void rotation_axis2mat_3d(const double axis[3], double angle, double a[9]) {
  double u[3];
  if (unit(axis, u)) axis_angle_matrix(u, angle, a);
}

void rotation_axis2quat_3d(const double axis[3], double angle, double q[4]) {
  double u[3];
  if (!unit(axis, u)) report::fatal("ROTATION_AXIS2QUAT_3D", "  The axis vector is null.\n");
  // A quaternion carries half the angle: a half turn about Z gives (0, 0, 0, 1) up to rounding.
  const double s = std::sin(angle / 2.0);
  q[0] = std::cos(angle / 2.0);
  for (int i = 0; i < 3; ++i) q[i + 1] = s * u[i];
}

void rotation_mat_vector_3d(const double a[9], const double v[3], double w[3]) {
  // w must not overlap v, because each component is stored while v is still to be read for the
  // next.
  for (int i = 0; i < 3; ++i) w[i] = a[i] * v[0] + a[i + 3] * v[1] + a[i + 6] * v[2];
}

/* Axis and angle of a rotation matrix. Where the antisymmetric part vanishes
   (no turn, or a half turn) the angle still comes from the trace: no turn
   gives the axis (1, 0, 0), a half turn the largest column of R + I (each
   column of R + I = 2uuᵀ lies along u). Any other symmetric matrix (a
   reflection, a scaling) is no rotation: the caller's fatal error. */
static void mat2axis(const char* name, const double a[9], double axis[3], double* angle) {
  auto e = [a](int i, int j) { return a[i + 3 * j]; };
  // For a rotation this is 2 sin(angle) times the unit axis, so its direction also fixes the sense
  // of the turn, which the cosine in the trace cannot tell.
  const double d[3] = {e(2, 1) - e(1, 2), e(0, 2) - e(2, 0), e(1, 0) - e(0, 1)};
  *angle = arc_cosine((e(0, 0) + e(1, 1) + e(2, 2) - 1.0) / 2.0);
  if (unit(d, axis)) return;
  /* Symmetric: a rotation only if R·R = I and det R = +1, up to rounding. */
  const double tolerance = 1e-6;
  bool rotation = std::fabs(r8mat_det_3d(a) - 1.0) <= tolerance;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double rr = e(i, 0) * e(0, j) + e(i, 1) * e(1, j) + e(i, 2) * e(2, j);
      rotation = rotation && std::fabs(rr - (i == j ? 1.0 : 0.0)) <= tolerance;
    }
  if (!rotation)
    report::fatal(name, "  A is not a rotation matrix,\n  or there are multiple axes of rotation.\n");
  const double x[3] = {1.0, 0.0, 0.0};
  r8vec_copy(3, x, axis);
  if (*angle == 0.0) return;
  double best[3] = {0.0, 0.0, 0.0}, bestsq = 0.0;
  for (int j = 0; j < 3; ++j) {
    // Column j is 2 u[j] times u and vanishes where u[j] is 0, hence the search for the longest. A
    // half turn about Z has R + I = diag(0, 0, 2): two columns are zero and the third gives (0, 0,
    // 1).
    const double col[3] = {e(0, j) + (j == 0), e(1, j) + (j == 1), e(2, j) + (j == 2)};
    const double sq = r8vec_normsq(3, col);
    if (bestsq < sq) {
      bestsq = sq;
      r8vec_copy(3, col, best);
    }
  }
  unit(best, axis);
}

void rotation_mat2axis_3d(const double a[9], double axis[3], double* angle) {
  mat2axis("ROTATION_MAT2AXIS_3D", a, axis, angle);
}

void rotation_mat2quat_3d(const double a[9], double q[4]) {
  double axis[3], angle;
  mat2axis("ROTATION_MAT2QUAT_3D", a, axis, &angle);
  // The angle comes from an arc cosine and lies in 0 to π, so the sine of its half is not negative
  // and the positive root is right.
  const double c = std::cos(angle / 2.0), s = std::sqrt(1.0 - c * c);
  q[0] = c;
  for (int i = 0; i < 3; ++i) q[i + 1] = s * axis[i];
}

void rotation_quat_vector_3d(const double q[4], const double v[3], double w[3]) {
  const double x = v[0], y = v[1], z = v[2];
  // These are the rows of the matrix of q times v. The diagonal form 2(q0² + q1²) - 1 holds only
  // for a unit q, and q is not normalised here.
  const double w0 = (2.0 * (q[0] * q[0] + q[1] * q[1]) - 1.0) * x + 2.0 * (q[1] * q[2] - q[0] * q[3]) * y +
                    2.0 * (q[1] * q[3] + q[0] * q[2]) * z;
  const double w1 = 2.0 * (q[1] * q[2] + q[0] * q[3]) * x + (2.0 * (q[0] * q[0] + q[2] * q[2]) - 1.0) * y +
                    2.0 * (q[2] * q[3] - q[0] * q[1]) * z;
  const double w2 = 2.0 * (q[1] * q[3] - q[0] * q[2]) * x + 2.0 * (q[2] * q[3] + q[0] * q[1]) * y +
                    (2.0 * (q[0] * q[0] + q[3] * q[3]) - 1.0) * z;
  w[0] = w0;
  w[1] = w1;
  w[2] = w2;
}

void rotation_quat2axis_3d(const double q[4], double axis[3], double* angle) {
  // The arc tangent depends on the ratio of s to q[0], so q need not have unit length: (2, 0, 0,
  // 2) gives s = 2, an angle of π/2 and the axis (0, 0, 1).
  const double s = std::sqrt(q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  *angle = 2.0 * std::atan2(s, q[0]);
  if (s == 0.0) {
    axis[0] = 1.0;
    axis[1] = axis[2] = 0.0;
  } else {
    for (int i = 0; i < 3; ++i) axis[i] = q[i + 1] / s;
  }
}

void rotation_quat2mat_3d(const double q[4], double a[9]) {
  double u[3], angle;
  rotation_quat2axis_3d(q, u, &angle);
  // u has unit length even when q does not, as the matrix formula requires.
  axis_angle_matrix(u, angle, a);
}

double* quat_conj(const double q[4]) { return new double[4]{q[0], -q[1], -q[2], -q[3]}; }

double* quat_inv(const double q[4]) {
  // Dividing the conjugate by the squared length makes q times its inverse (1, 0, 0, 0); q must
  // not be zero.
  const double n = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
  return new double[4]{q[0] / n, -q[1] / n, -q[2] / n, -q[3] / n};
}

double* quat_mul(const double q1[4], const double q2[4]) {
  const double* p = q1;
  const double* q = q2;
  // The order of the factors matters: (0, 1, 0, 0) times (0, 0, 1, 0) is (0, 0, 0, 1), and the
  // reverse is (0, 0, 0, -1). As rotations of a vector, q2 acts first.
  return new double[4]{p[0] * q[0] - p[1] * q[1] - p[2] * q[2] - p[3] * q[3],
                       p[0] * q[1] + p[1] * q[0] + p[2] * q[3] - p[3] * q[2],
                       p[0] * q[2] - p[1] * q[3] + p[2] * q[0] + p[3] * q[1],
                       p[0] * q[3] + p[1] * q[2] - p[2] * q[1] + p[3] * q[0]};
}

double quat_norm(const double q[4]) { return std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]); }

}  // namespace geometry
}  // namespace jx
