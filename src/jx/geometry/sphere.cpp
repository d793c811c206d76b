/*
 * Converts spheres between radius and centre and points on the surface, and answers containment,
 * nearest-point, projection and surface-distance questions about them. Functions that take four
 * surface points first pack them into a tetrahedron array, then use its circumsphere or its
 * determinants. A negative radius or a point with huge coordinates reports points that fix no
 * sphere. Angles are in radians, and the distance functions for Cartesian points go through
 * latitude and longitude to reach the atan2 formula.
 */
#include <cmath>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

namespace {

/* Four points as the corners of a tetrahedron. */
void corners(const double p1[3], const double p2[3], const double p3[3], const double p4[3], double t[12]) {
  r8vec_copy(3, p1, t);
  r8vec_copy(3, p2, t + 3);
  r8vec_copy(3, p3, t + 6);
  r8vec_copy(3, p4, t + 9);
}

/* pc + r·(p - pc)/d. */
void toward(double r, const double pc[3], const double p[3], double d, double q[3]) {
  for (int i = 0; i < 3; ++i) q[i] = pc[i] + r * (p[i] - pc[i]) / d;
}

}  // namespace

void sphere_dia2imp_3d(const double p1[3], const double p2[3], double* r, double pc[3]) {
  *r = 0.5 * r8vec_distance(3, p1, p2);
  for (int i = 0; i < 3; ++i) pc[i] = 0.5 * (p1[i] + p2[i]);
}

void sphere_exp2imp_3d(const double p1[3], const double p2[3], const double p3[3], const double p4[3], double* r,
                       double pc[3]) {
  double t[12];
  corners(p1, p2, p3, p4, t);
  tetrahedron_circumsphere_3d(t, r, pc);
}

// Expects n + 1 points of n coordinates, one after another. Subtracting the sphere equation of p_0
// from the others cancels the squared unknowns and leaves n linear equations. For n = 1 with
// points 0 and 4 the row is 4·x = 16, so x = 4, r = 2 and the centre is 2. With n < 1, pc is left
// untouched.
void sphere_exp2imp_nd(int n, const double p[], double& r, double pc[]) {
  if (n < 1) {
    r = 0.0;
    return;
  }
  /* Row i: (p_i - p_0)·x = |p_i - p_0|², x twice the way from p_0 to the
     centre. */
  double* a = new double[n * (n + 1)];
  for (int i = 0; i < n; ++i) {
    const double* q = p + n * (i + 1);
    double sq = 0.0;
    for (int j = 0; j < n; ++j) {
      const double d = q[j] - p[j];
      a[i + n * j] = d;
      sq += d * d;
    }
    a[i + n * n] = sq;
  }
  // A nonzero result means the system has no unique solution. The caller must then test r, as a
  // zero pc could also be a real centre.
  if (r8mat_solve(n, 1, a) != 0) {
    r = -1.0;
    r8vec_zero(n, pc);
  } else {
    const double* x = a + n * n;
    r = 0.5 * r8vec_norm(n, x);
    for (int i = 0; i < n; ++i) pc[i] = p[i] + 0.5 * x[i];
  }
  delete[] a;
}

// p1 is the top of the sphere; the others lie 120 degrees apart on the circle phi = 120 degrees.
// For r = 2 about the origin that circle has height -1 and radius 1.732.
void sphere_imp2exp_3d(double r, const double pc[3], double p1[3], double p2[3], double p3[3], double p4[3]) {
  p1[0] = pc[0];
  p1[1] = pc[1];
  p1[2] = pc[2] + r;
  const double phi = 2.0 * k::pi / 3.0;
  double* out[3] = {p2, p3, p4};
  for (int i = 0; i < 3; ++i) {
    const double theta = i * (2.0 * k::pi / 3.0);
    out[i][0] = pc[0] + r * std::sin(phi) * std::cos(theta);
    out[i][1] = pc[1] + r * std::sin(phi) * std::sin(theta);
    out[i][2] = pc[2] + r * std::cos(phi);
  }
}

bool sphere_exp_contains_point_3d(const double p1[3], const double p2[3], const double p3[3], const double p4[3],
                                  const double p[3]) {
  const double* q[5] = {p1, p2, p3, p4, p};
  /* Rows (x, y, z, x² + y² + z², 1). */
  double a[25];
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 3; ++j) a[i + 5 * j] = q[i][j];
    a[i + 15] = r8vec_normsq(3, q[i]);
    a[i + 20] = 1.0;
  }
  /* The determinant's sign follows the orientation of p1 .. p4; the
     orientation's own sign cancels it. Points in one plane bound nothing. */
  double t[12], o[16];
  corners(p1, p2, p3, p4, t);
  // The corners stand in columns here and in rows in a; a determinant is the same either way.
  for (int j = 0; j < 4; ++j) {
    r8vec_copy(3, t + 3 * j, o + 4 * j);
    o[4 * j + 3] = 1.0;
  }
  const double orientation = r8mat_det_4d(o);
  if (orientation == 0.0) return false;
  const double det = r8mat_det_5d(a);
  // Zero counts as inside, so surface points are contained. For corners (0,0,0), (1,0,0), (0,1,0),
  // (0,0,1) and p = (0.5,0.5,0.5), det is -0.75 and the orientation -1, which gives 0.75 and true.
  return 0.0 <= (orientation < 0.0 ? -det : det);
}

bool sphere_imp_contains_point_3d(double r, const double pc[3], const double p[3]) {
  return r8vec_normsq_affine(3, pc, p) <= r * r;
}

void sphere_exp_point_near_3d(const double p1[3], const double p2[3], const double p3[3], const double p4[3],
                              const double p[3], double pn[3]) {
  double t[12], r, pc[3];
  corners(p1, p2, p3, p4, t);
  tetrahedron_circumsphere_3d(t, &r, pc);
  if (r < 0.0) {
    /* Points in one plane: no sphere to be near. */
    for (int i = 0; i < 3; ++i) pn[i] = r8_huge();
    return;
  }
  sphere_imp_point_near_3d(r, pc, p, pn);
}

void sphere_imp_point_near_3d(double r, const double pc[3], const double p[3], double pn[3]) {
  const double d = r8vec_distance(3, p, pc);
  // From the centre every surface point is equally near and there is no length to divide by, so
  // the point in the +x direction is picked; sphere_imp_point_project_3d picks +z.
  if (d == 0.0) {
    pn[0] = pc[0] + r;
    pn[1] = pc[1];
    pn[2] = pc[2];
    return;
  }
  toward(r, pc, p, d, pn);
}

void sphere_imp_point_project_3d(double r, const double pc[3], const double p[3], double pp[3]) {
  if (r == 0.0) {
    r8vec_copy(3, pc, pp);
  } else if (r8vec_eq(3, p, pc)) {
    pp[0] = pc[0];
    pp[1] = pc[1];
    pp[2] = pc[2] + r;
  } else {
    toward(r, pc, p, r8vec_distance(3, p, pc), pp);
  }
}

// Returns the number of points written to pp, at most maxpnt2. A point within the central angle
// thetamin of its predecessor is not stored, and thetamax <= 0 turns off the filling of long gaps.
int sphere_imp_line_project_3d(double r, const double pc[3], int n, const double p[], int maxpnt2, double pp[],
                               double thetamin, double thetamax) {
  if (r == 0.0 || n <= 0) return 0;
  int stored = 0;
  /* Stores pc + r·w/|w|; false once pp is full, which ends the projection. */
  auto store = [&](const double w[3]) {
    if (maxpnt2 <= stored) return false;
    const double nw = r8vec_norm(3, w);
    for (int i = 0; i < 3; ++i) pp[3 * stored + i] = pc[i] + r * w[i] / nw;
    ++stored;
    return true;
  };
  double last[3];  // the last point L, less pc
  bool first = true;
  for (int j = 0; j < n; ++j) {
    const double* q = p + 3 * j;
    // A point at the centre has no direction to project along.
    if (r8vec_eq(3, q, pc)) continue;
    double w[3], u[3];
    for (int i = 0; i < 3; ++i) w[i] = q[i] - pc[i];
    const double nw = r8vec_norm(3, w);
    for (int i = 0; i < 3; ++i) u[i] = r * w[i] / nw;
    if (first) {
      first = false;
      if (!store(w)) return stored;
    } else {
      const double alpha = arc_cosine(r8vec_dot_product(3, last, u) / (r * r));
      if (thetamin < alpha) {
        if (0.0 < thetamax && thetamax < alpha) {
          /* Even steps along the great circle, counted in doubles: a tiny
             thetamax asks for more than an int holds, and a full pp ends it. */
          const double steps = std::trunc(alpha / thetamax);
          // With alpha = 1.0 and thetamax = 0.3, steps is 3 and two points go in between, mixing
          // last and u by 2:1 and 1:2; store pushes each out to the sphere.
          for (double i = 1.0; i < steps; i += 1.0) {
            double g[3];
            for (int c = 0; c < 3; ++c) g[c] = (steps - i) * last[c] + i * u[c];
            // Halfway between opposite points the mix can cancel to zero, which store could not
            // scale.
            if (r8vec_norm(3, g) == 0.0) continue;
            if (!store(g)) return stored;
          }
        }
        if (!store(w)) return stored;
      }
    }
    // Also reached when the point was too close to store, so the next angle starts from the
    // preceding input point, not from the last stored one.
    r8vec_copy(3, u, last);
  }
  return stored;
}

void sphere_imp_local2xyz_3d(double r, const double pc[3], double theta, double phi, double p[3]) {
  p[0] = pc[0] + r * std::sin(phi) * std::cos(theta);
  p[1] = pc[1] + r * std::sin(phi) * std::sin(theta);
  p[2] = pc[2] + r * std::cos(phi);
}

/* Rounding carries the cosine and the haversine past 1 for equal and for
   opposite points: both are clamped. */
double sphere_distance1(double lat1, double long1, double lat2, double long2, double radius) {
  const double c = std::cos(lat1) * std::cos(lat2) * std::cos(long1 - long2) + std::sin(lat1) * std::sin(lat2);
  return radius * arc_cosine(c);
}

double sphere_distance2(double lat1, double long1, double lat2, double long2, double radius) {
  const double a = std::sin((lat1 - lat2) / 2.0), b = std::sin((long1 - long2) / 2.0);
  const double s = std::sqrt(a * a + std::cos(lat1) * std::cos(lat2) * b * b);
  return 2.0 * radius * arc_sine(s);
}

// atan2 takes the sine and cosine of the angle together, so nothing needs clamping.
double sphere_distance3(double lat1, double long1, double lat2, double long2, double radius) {
  const double d = long1 - long2;
  const double top1 = std::cos(lat2) * std::sin(d);
  const double top2 = std::cos(lat1) * std::sin(lat2) - std::sin(lat1) * std::cos(lat2) * std::cos(d);
  const double bottom = std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(d);
  return radius * std::atan2(std::sqrt(top1 * top1 + top2 * top2), bottom);
}

// The radius comes from xyz1 alone, so xyz2 must lie on the same sphere about the origin, and xyz1
// must not be the origin.
double sphere_distance_xyz(const double xyz1[3], const double xyz2[3]) {
  const double r = r8vec_norm(3, xyz1);
  const double lat1 = arc_sine(xyz1[2] / r), lon1 = atan4(xyz1[1], xyz1[0]);
  const double lat2 = arc_sine(xyz2[2] / r), lon2 = atan4(xyz2[1], xyz2[0]);
  return r * sphere_distance3(lat1, lon1, lat2, lon2, 1.0);
}

double sphere01_distance_xyz(const double xyz1[3], const double xyz2[3]) {
  const double lat1 = arc_sine(xyz1[2]), lon1 = atan4(xyz1[1], xyz1[0]);
  const double lat2 = arc_sine(xyz2[2]), lon2 = atan4(xyz2[1], xyz2[0]);
  return sphere_distance3(lat1, lon1, lat2, lon2, 1.0);
}

}  // namespace geometry
}  // namespace jx
