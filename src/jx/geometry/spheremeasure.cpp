/*
 * Gives the area and volume of spheres, caps and zones in two, three or n dimensions. The cap
 * functions share one pattern: a height of zero or less gives 0, and a full diameter or more gives
 * the whole sphere. Between these, the 2D and n-dimensional ones work from an angle at the centre;
 * an arcsine stops at 90 degrees, so caps past the centre are taken as the whole less the
 * complementary cap. Two tables of known values are stepped through with an index the caller
 * holds.
 */
#include <cmath>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

namespace {

/* x^n for an integer n >= 0 by repeated products; 1 for n <= 0. */
double power(double x, int n) {
  double v = 1.0;
  for (int i = 0; i < n; ++i) v *= x;
  return v;
}

/* The half-angle at the centre of a cap of height h, 0 < h < 2r; for h > r
   that of the complementary cap. */
double cap_half_angle(double r, double h) { return arc_sine(std::sqrt(h * (2.0 * r - h)) / r); }

/* The opening of a circular cap (0 < h < 2r), twice its half-angle. */
double cap_opening_2d(double r, double h) { return 2.0 * arc_sine(std::sqrt(r * r - (r - h) * (r - h)) / r); }

}  // namespace

// The parity of n picks the closed form. For n = 3, m is 1 and 8π / 2 gives 4π; for n = 4, 2π² / 1
// gives 2π².
double sphere_unit_area_nd(int n) {
  if (n % 2 != 0) {
    const int m = (n - 1) / 2;
    double area = power(2.0, n) * power(k::pi, m);
    for (int i = m + 1; i <= 2 * m; ++i) area /= i;
    return area;
  }
  double area = 2.0 * power(k::pi, n / 2);
  for (int i = 1; i <= n / 2 - 1; ++i) area /= i;
  return area;
}

double sphere_unit_volume_nd(int n) {
  if (n % 2 != 0) {
    const int m = (n - 1) / 2;
    double volume = power(2.0, n) * power(k::pi, m);
    // For n = 3 this divides 8π by 2 and by 3, giving 4π/3.
    for (int i = m + 1; i <= 2 * m + 1; ++i) volume /= i;
    return volume;
  }
  double volume = power(k::pi, n / 2);
  for (int i = 1; i <= n / 2; ++i) volume /= i;
  return volume;
}

// For n >= 1 this equals sphere_unit_area_nd by another route: n = 4 gives 4π² / 2 = 2π².
double sphere_k(int n) {
  double c = n % 2 == 0 ? power(k::two_pi, n / 2) : 2.0 * power(k::two_pi, (n - 1) / 2);
  /* Over (n - 2)!!, formed in doubles: the integer one overflows past 20. */
  for (int i = n - 2; 2 <= i; i -= 2) c /= i;
  return c;
}

double sphere_imp_area_nd(int n, double r) { return power(r, n - 1) * sphere_unit_area_nd(n); }

double sphere_imp_volume_nd(int n, double r) { return power(r, n) * sphere_unit_volume_nd(n); }

double sphere_imp_area_3d(double r) { return 4.0 * k::pi * r * r; }

double sphere_imp_volume_3d(double r) { return 4.0 * k::pi * r * r * r / 3.0; }

double sphere_cap_area_2d(double r, double h) {
  if (h <= 0.0) return 0.0;
  if (2.0 * r <= h) return k::two_pi * r;
  const double arc = r * cap_opening_2d(r, h);
  // For r = 1 and h = 1.5 the opening is that of the other cap, 2π/3, so the result is 2π - 2π/3 =
  // 4π/3.
  return r < h ? k::two_pi * r - arc : arc;
}

double sphere_cap_volume_2d(double r, double h) {
  if (h <= 0.0) return 0.0;
  if (2.0 * r <= h) return k::pi * r * r;
  const double theta = cap_opening_2d(r, h);
  // The circular sector less the triangle between its two radii and the chord.
  const double segment = r * r * (theta - std::sin(theta)) / 2.0;
  return r < h ? k::pi * r * r - segment : segment;
}

double sphere_cap_area_3d(double r, double h) {
  if (h <= 0.0) return 0.0;
  if (2.0 * r <= h) return 4.0 * k::pi * r * r;
  return k::two_pi * r * h;
}

double sphere_cap_volume_3d(double r, double h) {
  if (h <= 0.0) return 0.0;
  if (2.0 * r <= h) return 4.1887902047863905 * r * r * r;
  // Holds on both sides of the centre, so no complement is needed. At h = 2r it becomes
  // 1.0471975511965976 · 4r³, which meets the whole volume returned above.
  return 1.0471975511965976 * h * h * (3.0 * r - h);
}

double sphere_cap_area_nd(int n, double r, double h) {
  if (h <= 0.0) return 0.0;
  if (2.0 * r <= h) return sphere_imp_area_nd(n, r);
  /* No dimension: the marker alone, never completed to the whole. */
  if (n < 1) return -1.0;
  // The cap is summed as rings of radius r·sin(angle) from the pole out to theta. For n = 3 that
  // is 2πr²(1 - cos θ), the same as 2πrh, because r·cos θ = r - h.
  const double theta = cap_half_angle(r, h);
  double area;
  if (n == 1)
    area = 0.0;
  else if (n == 2)
    area = 2.0 * r * theta;
  else
    area = power(r, n - 1) * sphere_k(n - 1) * sin_power_int(0.0, theta, n - 2);
  return r < h ? sphere_imp_area_nd(n, r) - area : area;
}

double sphere_cap_volume_nd(int n, double r, double h) {
  if (h <= 0.0) return 0.0;
  if (2.0 * r <= h) return sphere_imp_volume_nd(n, r);
  if (n < 1) return -1.0;
  // On a line the cap is a segment of length h, past the centre too, so this must return before
  // the complement step.
  if (n == 1) return h;
  const double theta = cap_half_angle(r, h);
  const double volume = power(r, n) * sphere_unit_volume_nd(n - 1) * sin_power_int(0.0, theta, n);
  return r < h ? sphere_imp_volume_nd(n, r) - volume : volume;
}

// Only the distance between the two planes matters, not where they cut, so both are expected to
// meet the sphere.
double sphere_imp_zone_area_3d(double r, double h1, double h2) {
  const double h = std::fabs(h1 - h2);
  if (h <= 0.0) return 0.0;
  if (2.0 * r <= h) return 4.0 * k::pi * r * r;
  return k::two_pi * r * h;
}

double sphere_imp_zone_volume_3d(double r, double h1, double h2) {
  // Heights count from the bottom of the sphere, in either order, and are cut to 0 .. 2r. The zone
  // is the cap up to b less the cap up to a: r = 1 with heights -1 and 1 gives a = 0, b = 1 and
  // 2π/3, half the ball.
  const double a = r8_max(r8_min(h1, h2), 0.0);
  if (2.0 * r <= a) return 0.0;
  const double b = r8_min(r8_max(h1, h2), 2.0 * r);
  if (b <= 0.0) return 0.0;
  return (k::pi / 3.0) * (b * b * (3.0 * r - b) - a * a * (3.0 * r - a));
}

namespace {

/* Steps a table: index from 0, a negative one counting as 0; past the end
   everything comes back 0. */
void table_step(int count, const int ns[], const double values[], int* index, int* n, double* value) {
  if (*index < 0) *index = 0;
  // The index goes back to 0 here, so the call after the end starts the table again. n = 0 marks
  // the end, since neither table has such a row.
  if (count <= *index) {
    *index = 0;
    *n = 0;
    *value = 0.0;
    return;
  }
  *n = ns[*index];
  *value = values[*index];
  ++*index;
}

}  // namespace

void sphere_unit_area_values(int* n_data, int* n, double* area) {
  static const int ns[9] = {2, 3, 4, 5, 6, 7, 8, 9, 10};
  static const double areas[9] = {6.28318530717959, 12.5663706143592, 19.7392088021787,
                                  26.3189450695716, 31.0062766802998, 33.0733617923198,
                                  32.4696970113341, 29.6865801246484, 25.5016403987734};
  table_step(9, ns, areas, n_data, n, area);
}

void sphere_unit_volume_values(int* n_data, int* n, double* volume) {
  static const int ns[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  static const double volumes[10] = {2.0,
                                     3.14159265358979,
                                     4.18879020478639,
                                     4.93480220054468,
                                     5.26378901391432,
                                     5.16771278004997,
                                     4.7247659703314,
                                     4.05871212641677,
                                     3.29850890273871,
                                     2.55016403987735};
  table_step(10, ns, volumes, n_data, n, volume);
}

}  // namespace geometry
}  // namespace jx
