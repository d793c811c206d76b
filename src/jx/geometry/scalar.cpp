/*
 * Supplies scalar helpers: sign and rounding primitives, angle conversions, trigonometry in
 * degrees, and changes between Cartesian, polar, spherical and sky coordinates. The functions keep
 * no state; results come back by value, through output pointers or in a new array. Spherical
 * angles rest on two of them: arc_cosine absorbs rounding past ±1, and atan4 gives azimuths in [0,
 * 2π). A zero divisor in r8_modp and a negative power in sin_power_int end the process through
 * report::fatal.
 */
#include <climits>
#include <cmath>
#include <limits>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

double r8_pi() { return k::pi; }

// Halving 1.0 53 times gives 2^-53; doubled, that is 2^-52, the gap between 1.0 and the next
// double.
double r8_epsilon() {
  double e = 1.0;
  for (int i = 0; i < 53; ++i) e /= 2.0;
  return 2.0 * e;
}

// This is infinity, not the largest finite double, so it compares greater than every finite value.
double r8_huge() { return std::numeric_limits<double>::infinity(); }

double r8_abs(double x) { return x >= 0.0 ? x : -x; }

float r4_abs(float x) { return x >= 0.0f ? x : -x; }

// With a NaN on either side the comparison is false and y comes back; r8_min returns x in that
// case.
double r8_max(double x, double y) { return x > y ? x : y; }

double r8_min(double x, double y) { return x > y ? y : x; }

// Zero counts as positive and gives 1.
double r8_sign(double x) { return x < 0.0 ? -1.0 : 1.0; }

// Zero is opposite to nothing. The signs are compared directly because a product of two tiny
// values could underflow to 0.
bool r8_sign_opposite_strict(double r1, double r2) { return (r1 < 0.0 && 0.0 < r2) || (r2 < 0.0 && 0.0 < r1); }

void r8_swap(double* x, double* y) {
  const double z = *x;
  *x = *y;
  *y = z;
}

/* std::round rounds halves away from zero without the error of adding 0.5
   (0.49999999999999994 stays 0); values beyond int clamp, NaN gives 0. */
static int nearest_int(double x) {
  // Converting a NaN or an out-of-range double to int is undefined, so these tests must come
  // before the cast.
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  if (r <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (r >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(r);
}

int r8_nint(double x) { return nearest_int(x); }

int r4_nint(float x) { return nearest_int(x); }

double r8_modp(double x, double y) {
  if (y == 0.0) report::fatal("R8_MODP", report::text("  R8_MODP ( X, Y ) called with Y = ", y, "\n"));
  /* The quotient stays a double: a 32-bit one would overflow for large x/y. */
  double r = x - y * std::trunc(x / y);
  // The truncated quotient leaves r with the sign of x, and adding |y| makes it non-negative: for
  // x = -7 and y = 3, r = -7 + 6 = -1, which becomes 2. With y = -3 the result is also 2.
  if (r < 0.0) r += r8_abs(y);
  return r;
}

// Works out an acute angle from absolute values and places it by quadrant: y = -1, x = 1 gives 2π
// - π/4 = 7π/4. The origin gives 0.
double atan4(double y, double x) {
  if (x == 0.0) {
    if (0.0 < y) return k::half_pi;
    if (y < 0.0) return k::three_half_pi;
    return 0.0;
  }
  if (y == 0.0) {
    if (0.0 < x) return 0.0;
    if (x < 0.0) return k::pi;
    return 0.0;
  }
  if (0.0 < x && 0.0 < y) return std::atan2(y, x);
  if (x < 0.0 && 0.0 < y) return k::pi - std::atan2(y, -x);
  if (x < 0.0 && y < 0.0) return k::pi + std::atan2(-y, -x);
  if (0.0 < x && y < 0.0) {
    /* A tiny angle below the x axis rounds to 2π; the range is [0, 2π). */
    const double a = k::two_pi - std::atan2(-y, x);
    return a < k::two_pi ? a : 0.0;
  }
  // Reached only when an argument is NaN.
  return 0.0;
}

double sin_deg(double angle) { return std::sin(angle * k::deg_to_rad); }

double cos_deg(double angle) { return std::cos(angle * k::deg_to_rad); }

double tan_deg(double angle) { return sin_deg(angle) / cos_deg(angle); }

double cot_deg(double angle) { return cos_deg(angle) / sin_deg(angle); }

double cot_rad(double angle) { return std::cos(angle) / std::sin(angle); }

double csc_deg(double angle) { return 1.0 / sin_deg(angle); }

double sec_deg(double angle) { return 1.0 / cos_deg(angle); }

double degrees_to_radians(double angle) { return (angle / 180.0) * k::pi; }

double radians_to_degrees(double angle) { return (angle / k::pi) * 180.0; }

// Minutes and seconds carry their own signs, so a negative angle needs all three parts negative,
// as radians_to_dms delivers them: -10, -30, 0 is -10.5 degrees.
double dms_to_radians(int degrees, int minutes, int seconds) {
  const double angle = (static_cast<double>(seconds) / 60.0 + minutes) / 60.0 + degrees;
  return (angle / 180.0) * k::pi;
}

void radians_to_dms(double radians, int* degrees, int* minutes, int* seconds) {
  // The split works on the absolute value and truncates, so an angle a hair under 10.5 degrees
  // gives 10, 29, 59. The sign is put on all parts at the end.
  double v = r8_abs(radians) * 180.0 / k::pi;
  *degrees = static_cast<int>(v);
  v = (v - *degrees) * 60.0;
  *minutes = static_cast<int>(v);
  v = (v - *minutes) * 60.0;
  *seconds = static_cast<int>(v);
  if (radians < 0.0) {
    *degrees = -*degrees;
    *minutes = -*minutes;
    *seconds = -*seconds;
  }
}

double haversine(double a) { return (1.0 - std::cos(a)) / 2.0; }

// Integrates sin(t)^n from a to b by a recurrence that lowers the power by two. Even n starts from
// power 0, odd n from power 1. For n = 3 over 0 to π, v starts at 2 and the one step gives 2·2/3 =
// 4/3.
double sin_power_int(double a, double b, int n) {
  if (n < 0) report::fatal("SIN_POWER_INT", "  Power N < 0.\n");
  const double sa = std::sin(a), sb = std::sin(b), ca = std::cos(a), cb = std::cos(b);
  double v;
  int first;
  if (n % 2 == 0) {
    v = b - a;
    first = 2;
  } else {
    v = ca - cb;
    first = 3;
  }
  for (int m = first; m <= n; m += 2)
    v = ((m - 1) * v + std::pow(sa, m - 1) * ca - std::pow(sb, m - 1) * cb) / m;
  return v;
}

// A normalised dot product can round to just above 1, where std::acos would return NaN.
double arc_cosine(double c) {
  if (c <= -1.0) return k::pi;
  if (1.0 <= c) return 0.0;
  return std::acos(c);
}

void polar_to_xy(double r, double t, double xy[2]) {
  xy[0] = r * std::cos(t);
  xy[1] = r * std::sin(t);
}

// The angle comes from std::atan2 and so lies in [-π, π], unlike theta of xyz_to_rtp.
void xy_to_polar(const double xy[2], double* r, double* t) {
  *r = std::sqrt(xy[0] * xy[0] + xy[1] * xy[1]);
  *t = *r == 0.0 ? 0.0 : std::atan2(xy[1], xy[0]);
}

// Here theta is the azimuth about z and phi the angle from +z.
void rtp_to_xyz(double r, double theta, double phi, double xyz[3]) {
  xyz[0] = r * std::cos(theta) * std::sin(phi);
  xyz[1] = r * std::sin(theta) * std::sin(phi);
  xyz[2] = r * std::cos(phi);
}

void xyz_to_rtp(const double xyz[3], double* r, double* theta, double* phi) {
  *r = std::sqrt(xyz[0] * xyz[0] + xyz[1] * xyz[1] + xyz[2] * xyz[2]);
  // The zero vector has no direction, and dividing by *r below would give NaN.
  if (*r == 0.0) {
    *theta = 0.0;
    *phi = 0.0;
    return;
  }
  *phi = arc_cosine(xyz[2] / *r);
  *theta = atan4(xyz[1], xyz[0]);
}

// The caller owns the array and frees it with delete[].
double* tp_to_xyz(double theta, double phi) {
  double* xyz = new double[3];
  rtp_to_xyz(1.0, theta, phi, xyz);
  return xyz;
}

// The radius is dropped, so the point need not lie on the unit sphere.
void xyz_to_tp(const double xyz[3], double* theta, double* phi) {
  double r;
  xyz_to_rtp(xyz, &r, theta, phi);
}

/* The unit direction of a right ascension (hours) and declination (degrees). */
static void radec_direction(double ra, double dec, double p[3]) {
  // One hour is 15 degrees: ra = 6 becomes 90 degrees, so alpha is π/2.
  const double alpha = (15.0 * ra / 180.0) * k::pi, delta = (dec / 180.0) * k::pi;
  p[0] = std::cos(delta) * std::cos(alpha);
  p[1] = std::cos(delta) * std::sin(alpha);
  p[2] = std::sin(delta);
}

double* radec_to_xyz(double ra, double dec) {
  double* p = new double[3];
  radec_direction(ra, dec, p);
  return p;
}

// Undoes radec_to_xyz for a vector of any non-zero length: (0, -1, 0) has alpha 3π/2, that is 270
// degrees or 18 hours.
void xyz_to_radec(const double p[3], double* ra, double* dec) {
  const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  const double delta = std::asin(p[2] / r);
  const double alpha = std::cos(delta) == 0.0 ? 0.0 : atan4(p[1], p[0]);
  *dec = (delta / k::pi) * 180.0;
  *ra = ((alpha / k::pi) * 180.0) / 15.0;
}

// The result is the angle between the two directions, in radians.
double radec_distance_3d(double ra1, double dec1, double ra2, double dec2) {
  double p[3], q[3];
  radec_direction(ra1, dec1, p);
  radec_direction(ra2, dec2, q);
  const double pq = p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
  const double np = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  const double nq = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
  return arc_cosine(pq / (np * nq));
}

}  // namespace geometry
}  // namespace jx
