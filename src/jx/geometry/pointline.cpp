/*
 * Measures how far a point lies from a line or segment in 2D or 3D, and finds the nearest point on
 * it. For lines given by two points, a helper computes the parameter t of the foot, with 0 at p1
 * and 1 at p2, and point_at turns t into the foot and the distance. Segments use the same path
 * with t limited to the ends. Implicit lines go through imp_value, while parametric lines use
 * vector projections of their own.
 */
#include <cmath>

#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

/* The parameter of the foot of p on p1 + t·(p2 - p1); 0 when the squared
   length is 0. */
double foot_parameter(int n, const double p1[], const double p2[], const double p[]) {
  // For p1 = (0, 0), p2 = (4, 0) and p = (1, 3) the result is 4 / 16 = 0.25, which puts the foot
  // at (1, 0).
  const double b = r8vec_normsq_affine(n, p1, p2);
  if (b == 0.0) return 0.0;
  return r8vec_dot_product_affine(n, p1, p, p2) / b;
}

/* The same for a segment: equal ends give 0, t is limited to [0, 1]. */
double segment_parameter(int n, const double p1[], const double p2[], const double p[]) {
  // Equal ends must be caught before the division by the squared length.
  if (r8vec_eq(n, p1, p2)) return 0.0;
  const double t = r8vec_dot_product_affine(n, p1, p, p2) / r8vec_normsq_affine(n, p1, p2);
  // The negated test also sends a NaN to 0, where t <= 0.0 would let it through.
  if (!(0.0 < t)) return 0.0;
  if (1.0 < t) return 1.0;
  return t;
}

/* pn = p1 + t·(p2 - p1); returns |p - pn|. */
double point_at(int n, const double p1[], const double p2[], double t, const double p[], double pn[]) {
  // pn is filled before p is read for the distance, so the two arrays must not overlap.
  for (int i = 0; i < n; ++i) pn[i] = p1[i] + t * (p2[i] - p1[i]);
  return r8vec_norm_affine(n, p, pn);
}

double line_dist(int n, const double p1[], const double p2[], const double p[]) {
  // Scratch space for the foot, which is dropped; it limits n to 3. Coincident p1 and p2 give the
  // distance to p1.
  double q[3];
  return point_at(n, p1, p2, foot_parameter(n, p1, p2, p), p, q);
}

double segment_dist(int n, const double p1[], const double p2[], const double p[]) {
  double q[3];
  return point_at(n, p1, p2, segment_parameter(n, p1, p2, p), p, q);
}

void line_near(const char* name, int n, const double p1[], const double p2[], const double p[], double pn[],
               double* dist, double* t) {
  // Unlike line_dist, coincident points are refused here, by the same exact zero test that
  // foot_parameter uses.
  if (r8vec_normsq_affine(n, p1, p2) == 0.0) report::fatal(name, "  The points P1 and P2 are identical.\n");
  *t = foot_parameter(n, p1, p2, p);
  *dist = point_at(n, p1, p2, *t, p, pn);
}

// For the segment (0, 0) to (4, 0) and p = (6, 3), t is cut from 1.5 to 1, so pn is the end (4, 0)
// and the distance is the root of 13.
void segment_near(int n, const double p1[], const double p2[], const double p[], double pn[], double* dist,
                  double* t) {
  *t = segment_parameter(n, p1, p2, p);
  *dist = point_at(n, p1, p2, *t, p, pn);
}

// t is not limited here, so s is the distance to the whole line. For the segment (0, 0) to (4, 0)
// and p = (6, 3), t is 1.5 and s is 3.
void segment_coords(int n, const double p1[], const double p2[], const double p[], double* s, double* t) {
  double q[3];
  *t = r8vec_eq(n, p1, p2) ? 0.0 : r8vec_dot_product_affine(n, p1, p, p2) / r8vec_normsq_affine(n, p1, p2);
  *s = point_at(n, p1, p2, *t, p, q);
}

/* (A·x + B·y + C)/|(A, B)|, fatal under name for a degenerate line. */
double imp_value(const char* name, double a, double b, double c, const double p[2]) {
  // Dividing by the norm makes the size of the result independent of the scale of a, b and c.
  const double norm = std::sqrt(a * a + b * b);
  if (norm == 0.0) report::fatal(name, "  A * A + B * B = 0.\n");
  return (a * p[0] + b * p[1] + c) / norm;
}

}  // namespace

double line_exp_point_dist_2d(const double p1[2], const double p2[2], const double p[2]) {
  return line_dist(2, p1, p2, p);
}

double line_exp_point_dist_3d(const double p1[3], const double p2[3], const double p[3]) {
  return line_dist(3, p1, p2, p);
}

double line_exp_point_dist_signed_2d(const double p1[2], const double p2[2], const double p[2]) {
  double a, b, c;
  line_exp2imp_2d(p1, p2, &a, &b, &c);
  // The sign is that of the coefficients from line_exp2imp_2d, with no adjustment for c.
  return (a * p[0] + b * p[1] + c) / std::sqrt(a * a + b * b);
}

void line_exp_point_near_2d(const double p1[2], const double p2[2], const double p[2], double pn[2],
                            double* dist, double* t) {
  line_near("LINE_EXP_POINT_NEAR_2D", 2, p1, p2, p, pn, dist, t);
}

void line_exp_point_near_3d(const double p1[3], const double p2[3], const double p[3], double pn[3],
                            double* dist, double* t) {
  line_near("LINE_EXP_POINT_NEAR_3D", 3, p1, p2, p, pn, dist, t);
}

double* line_exp_perp_2d(const double p1[2], const double p2[2], const double p3[2], bool* flag) {
  // Allocated before the degenerate test, so both paths return an array that the caller must
  // release with delete[]. A true flag marks coincident points.
  double* q = new double[2];
  *flag = r8vec_normsq_affine(2, p1, p2) == 0.0;
  if (*flag) {
    q[0] = q[1] = r8_huge();
    return q;
  }
  point_at(2, p1, p2, foot_parameter(2, p1, p2, p3), p3, q);
  return q;
}

double line_imp_point_dist_2d(double a, double b, double c, const double p[2]) {
  return std::fabs(imp_value("LINE_IMP_POINT_DIST_2D", a, b, c, p));
}

double line_imp_point_dist_signed_2d(double a, double b, double c, const double p[2]) {
  const double s = imp_value("LINE_IMP_POINT_DIST_SIGNED_2D", a, b, c, p);
  // Makes the origin's side negative however the equation is signed. For 3x + 4y - 10 the origin
  // gives -2, and for -3x - 4y + 10 the 2 is flipped to -2. When c is 0 the origin is on the line
  // and the sign follows the equation.
  return c < 0.0 ? s : -s;
}

double line_par_point_dist_2d(double f, double g, double x0, double y0, const double p[2]) {
  const double dx = p[0] - x0, dy = p[1] - y0;
  // This is the part of the offset perpendicular to (f, g), times f * f + g * g, which the return
  // divides out. For (3, 4) and offset (1, 0) it is (16, -12), giving 20 / 25 = 0.8. The direction
  // need not be a unit vector, but must not be zero.
  const double ex = g * g * dx - f * g * dy, ey = f * f * dy - f * g * dx;
  return std::sqrt(ex * ex + ey * ey) / (f * f + g * g);
}

double line_par_point_dist_3d(double f, double g, double h, double x0, double y0, double z0,
                              const double p[3]) {
  const double v[3] = {f, g, h}, d[3] = {p[0] - x0, p[1] - y0, p[2] - z0};
  double* vd = r8vec_cross_product_3d(v, d);
  // v × (v × d) has the length of d's perpendicular part times |v| squared, hence the division by
  // the squared norm. A zero direction would divide by 0.
  double* vvd = r8vec_cross_product_3d(v, vd);
  const double dist = r8vec_norm(3, vvd) / r8vec_normsq(3, v);
  delete[] vd;
  delete[] vvd;
  return dist;
}

double segment_point_dist_2d(const double p1[2], const double p2[2], const double p[2]) {
  return segment_dist(2, p1, p2, p);
}

double segment_point_dist_3d(const double p1[3], const double p2[3], const double p[3]) {
  return segment_dist(3, p1, p2, p);
}

void segment_point_near_2d(const double p1[2], const double p2[2], const double p[2], double pn[2],
                           double* dist, double* t) {
  segment_near(2, p1, p2, p, pn, dist, t);
}

void segment_point_near_3d(const double p1[3], const double p2[3], const double p[3], double pn[3],
                           double* dist, double* t) {
  segment_near(3, p1, p2, p, pn, dist, t);
}

void segment_point_coords_2d(const double p1[2], const double p2[2], const double p[2], double* s,
                             double* t) {
  segment_coords(2, p1, p2, p, s, t);
}

void segment_point_coords_3d(const double p1[3], const double p2[3], const double p[3], double* s,
                             double* t) {
  segment_coords(3, p1, p2, p, s, t);
}

}  // namespace geometry
}  // namespace jx
