/*
 * Measures triangles and polygons on a sphere centred at the origin. For triangles the work is a
 * chain: corners give side arcs, arcs give angles, and the angles' excess over π gives the area.
 * Side as lies opposite v1, bs opposite v2 and cs opposite v3, and the angles a, b, c follow that
 * order. Polygon areas instead add up signed pieces, one per side, from latitudes and longitudes
 * in radians, and then correct the total.
 */
#include <cmath>
#include <cstdlib>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

namespace {

/* The arc between two points of the sphere of radius r about the origin. */
double arc(double r, const double a[3], const double b[3]) {
  // Both points must have length r, otherwise the quotient is not the cosine of the angle between
  // them.
  return r * arc_cosine(r8vec_dot_product(3, a, b) / (r * r));
}

/* The unit vector along v, into u. */
void unit(const double v[3], double u[3]) {
  const double n = r8vec_norm(3, v);
  // v must not be zero: the mean of two opposite points has no direction.
  for (int i = 0; i < 3; ++i) u[i] = v[i] / n;
}

/* The mean of the corners pushed out to radius r. */
void centroid(double r, const double v1[3], const double v2[3], const double v3[3], double vs[3]) {
  double m[3];
  for (int i = 0; i < 3; ++i) m[i] = (v1[i] + v2[i] + v3[i]) / 3.0;
  const double n = r8vec_norm(3, m);
  // The corners must not average to zero, as there would be no direction to push along.
  for (int i = 0; i < 3; ++i) vs[i] = r * m[i] / n;
}

}  // namespace

void sphere_triangle_vertices_to_sides(double r, const double v1[3], const double v2[3], const double v3[3], double* as,
                                       double* bs, double* cs) {
  *as = arc(r, v2, v3);
  *bs = arc(r, v3, v1);
  *cs = arc(r, v1, v2);
}

void sphere01_triangle_vertices_to_sides(const double v1[3], const double v2[3], const double v3[3], double* as,
                                         double* bs, double* cs) {
  sphere_triangle_vertices_to_sides(1.0, v1, v2, v3, as, bs, cs);
}

// Takes sides as angles at the centre, that is arcs on the unit sphere. For three sides of π/2, s
// is 3π/4 and all four sines are 0.707, so each tangent is 1 and each angle 2·atan(1) = π/2.
void sphere01_triangle_sides_to_angles(double as, double bs, double cs, double* a, double* b, double* c) {
  /* The half-angle formulas. */
  const double s = (as + bs + cs) / 2.0;
  const double ss = std::sin(s), sa = std::sin(s - as), sb = std::sin(s - bs), sc = std::sin(s - cs);
  *a = 2.0 * std::atan(std::sqrt((sb * sc) / (ss * sa)));
  *b = 2.0 * std::atan(std::sqrt((sc * sa) / (ss * sb)));
  *c = 2.0 * std::atan(std::sqrt((sa * sb) / (ss * sc)));
}

void sphere_triangle_sides_to_angles(double r, double as, double bs, double cs, double* a, double* b, double* c) {
  // Dividing by r turns arc lengths into central angles; the corner angles do not depend on the
  // radius.
  sphere01_triangle_sides_to_angles(as / r, bs / r, cs / r, a, b, c);
}

void sphere_triangle_vertices_to_angles(double r, const double v1[3], const double v2[3], const double v3[3], double* a,
                                        double* b, double* c) {
  double as, bs, cs;
  sphere_triangle_vertices_to_sides(r, v1, v2, v3, &as, &bs, &cs);
  sphere_triangle_sides_to_angles(r, as, bs, cs, a, b, c);
}

void sphere01_triangle_vertices_to_angles(const double v1[3], const double v2[3], const double v3[3], double* a,
                                          double* b, double* c) {
  double as, bs, cs;
  sphere01_triangle_vertices_to_sides(v1, v2, v3, &as, &bs, &cs);
  sphere01_triangle_sides_to_angles(as, bs, cs, a, b, c);
}

// Three right angles leave an excess of π/2, so the area is r²·π/2, an eighth of the sphere's
// 4πr².
double sphere_triangle_angles_to_area(double r, double a, double b, double c) { return r * r * (a + b + c - k::pi); }

double sphere01_triangle_angles_to_area(double a, double b, double c) { return a + b + c - k::pi; }

double sphere_triangle_vertices_to_area(double r, const double v1[3], const double v2[3], const double v3[3]) {
  double a, b, c;
  sphere_triangle_vertices_to_angles(r, v1, v2, v3, &a, &b, &c);
  return sphere_triangle_angles_to_area(r, a, b, c);
}

double sphere01_triangle_vertices_to_area(const double v1[3], const double v2[3], const double v3[3]) {
  double a, b, c;
  sphere01_triangle_vertices_to_angles(v1, v2, v3, &a, &b, &c);
  return sphere01_triangle_angles_to_area(a, b, c);
}

void sphere_triangle_vertices_to_centroid(double r, const double v1[3], const double v2[3], const double v3[3],
                                          double vs[3]) {
  centroid(r, v1, v2, v3, vs);
}

// The caller owns the result and releases it with delete[].
double* sphere01_triangle_vertices_to_centroid(const double v1[3], const double v2[3], const double v3[3]) {
  double* vs = new double[3];
  centroid(1.0, v1, v2, v3, vs);
  return vs;
}

void sphere01_triangle_vertices_to_midpoints(const double v1[3], const double v2[3], const double v3[3], double m1[3],
                                             double m2[3], double m3[3]) {
  const double* ends[3][2] = {{v1, v2}, {v2, v3}, {v3, v1}};
  double* mids[3] = {m1, m2, m3};
  for (int k = 0; k < 3; ++k) {
    double m[3];
    for (int i = 0; i < 3; ++i) m[i] = (ends[k][0][i] + ends[k][1][i]) / 2.0;
    unit(m, mids[k]);
  }
}

// Returns 1 when the corners run counterclockwise seen from outside, as (1,0,0), (0,1,0), (0,0,1)
// do, and -1 when clockwise. Only the sign of the product counts, so neither vector is scaled to
// unit length, and a product of zero gives 1.
int sphere_triangle_vertices_to_orientation(const double v1[3], const double v2[3], const double v3[3]) {
  double* n = r8vec_cross_product_affine_3d(v2, v3, v1);
  double m[3];
  for (int i = 0; i < 3; ++i) m[i] = (v1[i] + v2[i] + v3[i]) / 3.0;
  const double side = r8vec_dot_product(3, n, m);
  // The cross product's array is released with free, unlike the arrays this code allocates with
  // new[].
  std::free(n);
  return side < 0.0 ? -1 : 1;
}

// The result is a cosine, not a yes or no: that of the angle between the normal of the corners'
// plane and p. It changes sign when two corners are swapped, and the length of p does not matter.
// Corners on one line, or p at the origin, give -r8_huge().
double sphere_triangle_contains_point(const double v1[3], const double v2[3], const double v3[3], const double p[3]) {
  double* n = r8vec_cross_product_affine_3d(v1, v2, v3);
  const double nn = r8vec_norm(3, n), np = r8vec_norm(3, p);
  double c = -r8_huge();
  if (nn != 0.0 && np != 0.0) {
    c = 0.0;
    for (int i = 0; i < 3; ++i) c += (n[i] / nn) * (p[i] / np);
  }
  std::free(n);
  return c;
}

double sphere01_polygon_area(int n, const double lat[], const double lon[]) {
  if (n < 0) return 0.0;
  double sum = 0.0;
  for (int k = 0; k < n; ++k) {
    const int k1 = k + 1 < n ? k + 1 : 0;
    const double b1 = lat[k], b2 = lat[k1], l1 = lon[k], l2 = lon[k1];
    // A side along a meridian encloses no area with the pole, so it adds nothing.
    if (l1 == l2) continue;
    /* The triangle of the side and the pole, by L'Huilier's theorem. */
    const double hav = (1.0 - std::cos(b2 - b1)) / 2.0 + std::cos(b1) * std::cos(b2) * (1.0 - std::cos(l2 - l1)) / 2.0;
    const double a = 2.0 * arc_sine(std::sqrt(hav));  // hav may round past 1
    // The other two sides of the triangle are the distances of the end points from the north pole.
    const double b = k::half_pi - b1, c = k::half_pi - b2;
    const double s = (a + b + c) / 2.0;
    const double t = std::tan(s / 2.0) * std::tan((s - a) / 2.0) * std::tan((s - b) / 2.0) * std::tan((s - c) / 2.0);
    // The inner fabs keeps a product that rounds just below zero from reaching the square root.
    const double excess = std::fabs(4.0 * std::atan(std::sqrt(std::fabs(t))));
    const double step = l1 < l2 ? l2 - l1 : l2 - l1 + k::two_pi;
    // step is the eastward turn from l1 to l2. From 0 to π/2 it is π/2 and the triangle is added;
    // from π/2 to 0 it is 3π/2, the side really runs west, and the triangle is subtracted.
    sum += k::pi < step ? -excess : excess;
  }
  // A negative total comes from the opposite direction of travel; adding the whole sphere gives
  // the area on the other side of the boundary.
  if (sum < 0.0) sum += 4.0 * k::pi;
  return sum;
}

/* Each side adds the signed strip between it and the equator. Round a pole
   the strips miss half the sphere: the longitude steps (taken as the
   tangents see them) then sum to an odd multiple of 2π, and 2π more or less
   leaves the smaller side's area, signed. */
double sphere01_polygon_area_karney(int n, const double lat[], const double lon[]) {
  if (n <= 0) return 0.0;
  // Starting from the last corner makes the first pass handle the closing side.
  double lon_prev = lon[n - 1], tau_prev = std::tan(lat[n - 1] / 2.0);
  double sum = 0.0, turn = 0.0;
  for (int i = 0; i < n; ++i) {
    const double tau = std::tan(lat[i] / 2.0), half = std::tan((lon_prev - lon[i]) / 2.0);
    sum += std::atan2(half * (tau_prev + tau), 1.0 + tau_prev * tau);
    // Each term is half a longitude step, taken the short way, so one full turn adds up to π in
    // size.
    turn += std::atan(half);
    lon_prev = lon[i];
    tau_prev = tau;
  }
  const double area = 2.0 * sum;
  // The remainder of a negative odd count is -1, so the test is against 0. Corners on the equator
  // at longitudes 0, π/2, π and 3π/2 give sum 0 and turn -π; the count is odd and the result is
  // 2π, a hemisphere.
  if (std::lround(turn / k::pi) % 2 == 0) return area;
  return area <= 0.0 ? area + k::two_pi : area - k::two_pi;
}

}  // namespace geometry
}  // namespace jx
