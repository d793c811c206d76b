/*
 * Measures triangles: areas, angles, quality, orientation and the classical centres and circles. A
 * triangle is one packed array with P1, P2 and P3 one after another. Much of the work rests on the
 * three side lengths and Heron's product, so that angles and radii need no coordinates beyond
 * them, while the circumcentre comes from a closed formula, a linear solve or weights on the
 * corners. Flat or collapsed triangles get marker values that differ by routine, such as a radius
 * of -1. Arrays returned by pointer come from new[] and belong to the caller.
 */
#include <cmath>
#include <cstdlib>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

namespace {

/* The three edge lengths s12, s23, s31 of a triangle in d dimensions. */
struct Sides {
  double s12, s23, s31;
  Sides(int d, const double t[])
      : s12(r8vec_distance(d, t, t + d)), s23(r8vec_distance(d, t + d, t + 2 * d)),
        s31(r8vec_distance(d, t + 2 * d, t)) {}
  double perimeter() const { return s12 + s23 + s31; }
  double product() const { return s12 * s23 * s31; }
};

/* Sixteen times the squared area of the triangle with these sides. */
double heron(double a, double b, double c) { return (a + b + c) * (-a + b + c) * (a - b + c) * (a + b - c); }

/* The angle between the sides a and b that meet opposite c, clamped; π
   when either has no length. */
double opposite_angle(double a, double b, double c) {
  if (a == 0.0 || b == 0.0) return k::pi;
  // The law of cosines: sides 3 and 4 opposite 5 give (9 + 16 - 25) / 24 = 0, a right angle.
  return arc_cosine((a * a + b * b - c * c) / (2.0 * a * b));
}

void angles(int d, const double t[], double angle[3]) {
  const Sides s(d, t);
  if (s.s12 == 0.0 && s.s23 == 0.0 && s.s31 == 0.0) {
    angle[0] = angle[1] = angle[2] = 2.0 * k::pi / 3.0;
    return;
  }
  // Each corner's angle lies between the two sides that meet there, so P1 takes s31 and s12. If
  // just P1 and P2 coincide, the results are π, π and 0.
  angle[0] = opposite_angle(s.s31, s.s12, s.s23);
  angle[1] = opposite_angle(s.s12, s.s23, s.s31);
  angle[2] = opposite_angle(s.s23, s.s31, s.s12);
}

double* centroid(int d, const double t[]) {
  double* c = new double[d];
  for (int i = 0; i < d; ++i) c[i] = (t[i] + t[d + i] + t[2 * d + i]) / 3.0;
  return c;
}

/* The centre by the explicit formula, given |U|² and |V|². */
void explicit_circumcenter(const double t[6], double uu, double vv, double pc[2]) {
  const double ux = t[2] - t[0], uy = t[3] - t[1], vx = t[4] - t[0], vy = t[5] - t[1];
  // k2 is zero for corners on one line, so they must not be collinear. For (0, 0), (4, 0), (0, 2)
  // it is -16, with uu = 16 and vv = 4, and the centre comes out at (2, 1).
  const double k2 = 2.0 * (uy * vx - vy * ux);
  pc[0] = t[0] + (vv * uy - uu * vy) / k2;
  pc[1] = t[1] + (uu * vx - vv * ux) / k2;
}

/* Twice the centre's offset from P1 by the 2 by 2 solve; false when the
   solve finds the system singular. */
bool solved_offset(const double t[6], double x[2]) {
  const double ux = t[2] - t[0], uy = t[3] - t[1], vx = t[4] - t[0], vy = t[5] - t[1];
  // The system U·x = |U|², V·x = |V|² by columns, with the right side last; the solution replaces
  // that last column.
  double a[6] = {ux, vx, uy, vy, ux * ux + uy * uy, vx * vx + vy * vy};
  if (r8mat_solve(2, 1, a) != 0) return false;
  x[0] = a[4];
  x[1] = a[5];
  return true;
}

}  // namespace

double triangle_area_2d(const double t[6]) {
  // The area is signed: positive when the corners run counterclockwise, negative when clockwise.
  return 0.5 * ((t[3] - t[5]) * t[0] + (t[5] - t[1]) * t[2] + (t[1] - t[3]) * t[4]);
}

double triangle_area_3d(const double t[9]) {
  double* n = r8vec_cross_product_affine_3d(t, t + 3, t + 6);
  const double area = 0.5 * r8vec_norm(3, n);
  std::free(n);
  return area;
}

double triangle_area_3d_2(const double t[9]) {
  const double b = r8vec_distance(3, t, t + 3);
  if (b == 0.0) return 0.0;
  // k places the foot of the perpendicular from P3 on the line P1P2, 0 at P1 and 1 at P2; the area
  // is then half of base times height.
  const double k = r8vec_dot_product_affine(3, t, t + 3, t + 6) / (b * b);
  double foot[3];
  for (int i = 0; i < 3; ++i) foot[i] = t[i] + k * (t[3 + i] - t[i]);
  return 0.5 * b * r8vec_distance(3, foot, t + 6);
}

double triangle_area_3d_3(const double t[9]) {
  const Sides s(3, t);
  /* Only rounding makes the product negative: a flat triangle. */
  const double h = heron(s.s12, s.s23, s.s31);
  return h < 0.0 ? 0.0 : std::sqrt(h) / 4.0;
}

double triangle_area_heron(const double s[3]) {
  const double h = heron(s[0], s[1], s[2]);
  // The lengths are the caller's own and may form no triangle: 1, 1, 3 give 5 · 3 · 3 · -1 = -45
  // and so -1.
  return h < 0.0 ? -1.0 : std::sqrt(h) / 4.0;
}

double* triangle_area_vector_3d(const double t[9]) {
  double* n = r8vec_cross_product_affine_3d(t, t + 3, t + 6);
  double* v = new double[3]{n[0], n[1], n[2]};
  std::free(n);
  return v;
}

void triangle_angles_2d(const double t[6], double angle[3]) { angles(2, t, angle); }

double* triangle_angles_2d_new(const double t[6]) {
  double* angle = new double[3];
  angles(2, t, angle);
  return angle;
}

void triangle_angles_3d(const double t[9], double angle[3]) { angles(3, t, angle); }

double* triangle_angles_3d_new(const double t[9]) {
  double* angle = new double[3];
  angles(3, t, angle);
  return angle;
}

double* triangle_edge_length_2d(const double t[6]) {
  const Sides s(2, t);
  return new double[3]{s.s12, s.s23, s.s31};
}

double triangle_diameter_2d(const double t[6]) {
  const Sides s(2, t);
  const double q12 = s.s12 * s.s12, q23 = s.s23 * s.s23, q31 = s.s31 * s.s31;
  // With one side of no length the other two are equal, and either is the diameter.
  if (q12 == 0.0) return s.s23;
  if (q23 == 0.0) return s.s31;
  if (q31 == 0.0) return s.s12;
  double qmax = q12, qa = q23, qb = q31;
  if (qmax < q23) qmax = q23, qa = q12, qb = q31;
  if (qmax < q31) qmax = q31, qa = q12, qb = q23;
  // The diameter is that of the smallest circle round the triangle. Without an obtuse angle this
  // is the circumcircle: sides 3, 4, 5 give 2 · 60 / √576 = 5. With one, the longest side is the
  // diameter.
  if (qmax <= qa + qb) return 2.0 * s.product() / std::sqrt(heron(s.s12, s.s23, s.s31));
  return std::sqrt(qmax);
}

double triangle_quality_2d(const double t[6]) {
  const Sides s(2, t);
  const double product = s.product();
  if (product == 0.0) return 0.0;
  // This is twice the inradius over the circumradius: 1 for equal sides, 6 · 4 · 2 / 60 = 0.8 for
  // sides 3, 4, 5, and near 0 for a sliver.
  return (s.s31 + s.s23 - s.s12) * (s.s31 + s.s12 - s.s23) * (s.s23 + s.s12 - s.s31) / product;
}

int triangle_orientation_2d(const double t[6]) {
  // Coinciding corners must be caught first, since they also make the determinant zero and would
  // pass for merely collinear (2). Otherwise 0 means counterclockwise and 1 clockwise.
  if (r8vec_eq(2, t, t + 2) || r8vec_eq(2, t + 2, t + 4) || r8vec_eq(2, t + 4, t)) return 3;
  const double det = (t[0] - t[4]) * (t[3] - t[5]) - (t[2] - t[4]) * (t[1] - t[5]);
  if (det == 0.0) return 2;
  return det < 0.0 ? 1 : 0;
}

bool triangle_is_degenerate_nd(int n, const double t[]) {
  if (n < 1) return true;
  // Only coinciding corners count; three distinct corners on one line give false.
  return r8vec_eq(n, t, t + n) || r8vec_eq(n, t + n, t + 2 * n) || r8vec_eq(n, t, t + 2 * n);
}

double* triangle_centroid_2d(const double t[6]) { return centroid(2, t); }

double* triangle_centroid_3d(const double t[9]) { return centroid(3, t); }

double* triangle_circumcenter_2d(const double t[6]) {
  double* pc = new double[2];
  explicit_circumcenter(t, r8vec_normsq_affine(2, t, t + 2), r8vec_normsq_affine(2, t, t + 4), pc);
  return pc;
}

double* triangle_circumcenter_2d_2(const double t[6]) {
  double x[2];
  if (!solved_offset(t, x)) return new double[2]{0.0, 0.0};
  return new double[2]{t[0] + 0.5 * x[0], t[1] + 0.5 * x[1]};
}

double* triangle_circumcenter(int n, const double t[]) {
  const double a = r8vec_normsq_affine(n, t + n, t + 2 * n);
  const double b = r8vec_normsq_affine(n, t + 2 * n, t);
  const double c = r8vec_normsq_affine(n, t, t + n);
  // Weights of the corners from squared sides, a being opposite P1. With a right angle at P1 and a
  // = 25, b = 9, c = 16 they are 0, 288 and 288, the midpoint of the longest side. Their sum is 16
  // times the squared area, so the corners must not be collinear.
  const double w1 = a * (b + c - a), w2 = b * (c + a - b), w3 = c * (a + b - c);
  double* pc = new double[n];
  for (int i = 0; i < n; ++i) pc[i] = (w1 * t[i] + w2 * t[n + i] + w3 * t[2 * n + i]) / (w1 + w2 + w3);
  return pc;
}

void triangle_circumcircle_2d(const double t[6], double* r, double pc[2]) {
  const Sides s(2, t);
  const double h = heron(s.s12, s.s23, s.s31);
  // Testing h first keeps flat triangles away from both divisions below.
  if (h <= 0.0) {
    *r = -1.0;
    pc[0] = pc[1] = 0.0;
    return;
  }
  *r = s.product() / std::sqrt(h);
  explicit_circumcenter(t, s.s12 * s.s12, s.s31 * s.s31, pc);
}

void triangle_circumcircle_2d_2(const double t[6], double* r, double pc[2]) {
  double x[2];
  if (!solved_offset(t, x)) {
    *r = -1.0;
    pc[0] = pc[1] = 0.0;
    return;
  }
  // x is twice the offset from P1 to the centre, so half of it leads there and half its length is
  // the radius.
  pc[0] = t[0] + 0.5 * x[0];
  pc[1] = t[1] + 0.5 * x[1];
  *r = 0.5 * r8vec_norm(2, x);
}

double triangle_circumradius_2d(const double t[6]) {
  const Sides s(2, t);
  const double h = heron(s.s12, s.s23, s.s31);
  return h <= 0.0 ? -1.0 : s.product() / std::sqrt(h);
}

void triangle_incenter_2d(const double t[6], double pc[2]) {
  const Sides s(2, t);
  const double perimeter = s.perimeter();
  if (perimeter == 0.0) {
    pc[0] = t[0];
    pc[1] = t[1];
    return;
  }
  // Each corner is weighted by the side opposite it, which makes the result equally far from all
  // three sides.
  for (int i = 0; i < 2; ++i) pc[i] = (s.s23 * t[i] + s.s31 * t[2 + i] + s.s12 * t[4 + i]) / perimeter;
}

void triangle_incircle_2d(const double t[6], double pc[2], double* r) {
  triangle_incenter_2d(t, pc);
  const Sides s(2, t);
  // The radius is the area over half the perimeter, written in sides: for 3, 4, 5 it is 0.5 · √(48
  // / 12) = 1.
  const double perimeter = s.perimeter();
  *r = perimeter == 0.0 ? 0.0
                        : 0.5 * std::sqrt((s.s31 + s.s23 - s.s12) * (s.s31 + s.s12 - s.s23) *
                                          (s.s23 + s.s12 - s.s31) / perimeter);
}

double triangle_inradius_2d(const double t[6]) {
  double pc[2], r;
  triangle_incircle_2d(t, pc, &r);
  return r;
}

void triangle_orthocenter_2d(const double t[6], double pc[2], bool* flag) {
  const double* p1 = t;
  const double* p2 = t + 2;
  const double* p3 = t + 4;
  // A true flag means failure, and pc then keeps these huge values.
  pc[0] = pc[1] = r8_huge();
  double* foot1 = line_exp_perp_2d(p2, p3, p1, flag);
  if (*flag) {
    delete[] foot1;
    return;
  }
  // Two altitudes are enough, since the third passes through the same point; each runs from a
  // corner to its foot on the opposite side's line.
  double* foot2 = line_exp_perp_2d(p3, p1, p2, flag);
  if (!*flag) {
    int code;
    double meet[2];
    lines_exp_int_2d(p1, foot1, p2, foot2, &code, meet);
    *flag = code != 1;
    if (code == 1) r8vec_copy(2, meet, pc);
  }
  delete[] foot1;
  delete[] foot2;
}

}  // namespace geometry
}  // namespace jx
