/*
 * Computes areas, containment, distances and boundary points for quadrilaterals, parallelograms
 * and hexagons, and draws random convex quadrilaterals. Points lie one after another in flat
 * arrays, and the corners of a quadrilateral or hexagon must follow its outline, because edges
 * join neighbouring entries. The 3D quadrilateral area is reduced to a parallelogram area. The 3D
 * parallelogram distance drops the point onto the plane, passes the foot to the containment test
 * and falls back to the four edges. Nothing is kept between calls; the random generator advances
 * the caller's seed.
 */
#include <cmath>
#include <cstdlib>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

// The second modulo brings negative i into 0 .. 3 as well: -1 gives corner 3, and 4 gives corner
// 0.
const double* corner(const double q[8], int i) { return q + 2 * (((i % 4) + 4) % 4); }

const double root3_half = 0.8660254037844386;

}  // namespace

double quad_area_2d(const double q[8]) {
  const double t1[6] = {q[0], q[1], q[2], q[3], q[4], q[5]};
  const double t2[6] = {q[4], q[5], q[6], q[7], q[0], q[1]};
  return triangle_area_2d(t1) + triangle_area_2d(t2);
}

double quad_area2_2d(const double q[8]) {
  double* m = new double[8];
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 2; ++c) m[2 * i + c] = 0.5 * (corner(q, i)[c] + corner(q, i + 1)[c]);
  // The edge midpoints form a parallelogram of half the quadrilateral's area, so three of them are
  // enough: 0.5 for the unit square, doubled to 1.
  const double area = 2.0 * r8vec_cross_product_affine_2d(m, m + 2, m + 4);
  delete[] m;
  return area;
}

double quad_area_3d(const double q[12]) {
  /* Twice the parallelogram of the edge midpoints. */
  double* m = new double[12];
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) m[3 * i + c] = 0.5 * (q[3 * i + c] + q[3 * ((i + 1) % 4) + c]);
  const double area = 2.0 * parallelogram_area_3d(m);
  delete[] m;
  return area;
}

bool quad_contains_point_2d(const double q[8], const double p[2]) {
  for (int i = 1; i <= 4; ++i) {
    const double* a = corner(q, i - 1);
    const double* c = corner(q, i);
    const double* b = corner(q, i + 1);
    // At corner c, p may not open a wider angle from edge ca than the next edge does. This needs a
    // convex outline; a point just outside ca can pass here but fails at corner a.
    if (anglei_rad_2d(a, c, b) < anglei_rad_2d(a, c, p)) return false;
  }
  return true;
}

// Measures to the outline, so a point inside also gets a positive distance.
double quad_point_dist_2d(const double q[8], const double p[2]) {
  double d = r8_huge();
  for (int i = 0; i < 4; ++i) d = r8_min(d, segment_point_dist_2d(corner(q, i), corner(q, i + 1), p));
  return d;
}

double quad_point_dist_signed_2d(const double q[8], const double p[2]) {
  double result = -r8_huge();
  for (int i = 0; i < 4; ++i) {
    double e, f, g;
    line_exp2imp_2d(corner(q, i), corner(q, i + 1), &e, &f, &g);
    const double norm = std::sqrt(e * e + f * f);
    double d = (e * p[0] + f * p[1] + g) / norm;
    /* The opposite edge's midpoint lies inside: its side is the negative
       one. */
    const double* o1 = corner(q, i + 2);
    const double* o2 = corner(q, i + 3);
    const double mx = 0.5 * (o1[0] + o2[0]), my = 0.5 * (o1[1] + o2[1]);
    if (0.0 < (e * mx + f * my + g) / norm) d = -d;
    // The largest value wins, so the result is negative only when p is on the inner side of all
    // four edges. The distances are to infinite lines: for the unit square, (2, 2) gives 1, not
    // √2.
    result = i == 0 ? d : r8_max(result, d);
  }
  return result;
}

void quad_point_near_2d(const double q[8], const double p[2], double pn[2], double* dist) {
  *dist = r8_huge();
  pn[0] = pn[1] = 0.0;
  for (int i = 0; i < 4; ++i) {
    double near[2], d, t;
    segment_point_near_2d(corner(q, i), corner(q, i + 1), p, near, &d, &t);
    // The strict comparison keeps the earliest edge when several are equally near.
    if (d < *dist) {
      *dist = d;
      r8vec_copy(2, near, pn);
    }
  }
}

void quad_convex_random(int* seed, double q[8]) {
  /* Four points at a time until all four are hull points. */
  for (;;) {
    double xy[8];
    // Each attempt uses eight values of the seed's sequence; a seed of 0 is reported as fatal in
    // here.
    r8mat_uniform_01(2, 4, seed, xy);
    int hull_num, hull[4];
    points_hull_2d(4, xy, &hull_num, hull);
    if (hull_num == 4) {
      // The hull indices count from 1, and copying in their order makes q follow the outline.
      for (int i = 0; i < 4; ++i) r8vec_copy(2, xy + 2 * (hull[i] - 1), q + 2 * i);
      return;
    }
  }
}

// Signed: positive when the first three corners turn counterclockwise. The fourth is not read.
double parallelogram_area_2d(const double p[8]) {
  return (p[2] - p[0]) * (p[5] - p[1]) - (p[3] - p[1]) * (p[4] - p[0]);
}

double parallelogram_area_3d(const double p[12]) {
  double* n = r8vec_cross_product_affine_3d(p, p + 3, p + 6);
  const double area = r8vec_norm(3, n);
  std::free(n);
  return area;
}

bool parallelogram_contains_point_2d(const double p1[2], const double p2[2], const double p3[2], const double p[2]) {
  // Columns e2, e3 and d of a 2 x 3 system; the solution replaces d. With p1 = (0, 0), p2 = (2,
  // 0), p3 = (0, 4), the point (1, 1) gives 0.5 and 0.25, so it is inside.
  double a[6] = {p2[0] - p1[0], p2[1] - p1[1], p3[0] - p1[0], p3[1] - p1[1], p[0] - p1[0], p[1] - p1[1]};
  if (r8mat_solve(2, 1, a) != 0)
    report::fatal("PARALLELOGRAM_CONTAINS_POINT_2D",
                  "  The linear system is singular.\n  The input data does not form a proper triangle.\n");
  return 0.0 <= a[4] && a[4] <= 1.0 && 0.0 <= a[5] && a[5] <= 1.0;
}

bool parallelogram_contains_point_3d(const double p1[3], const double p2[3], const double p3[3], const double p[3]) {
  double e2[3], e3[3], d[3];
  for (int i = 0; i < 3; ++i) {
    e2[i] = p2[i] - p1[i];
    e3[i] = p3[i] - p1[i];
    d[i] = p[i] - p1[i];
  }
  double* n = r8vec_cross_product_3d(e2, e3);
  // n is not normalised, so this plane tolerance tightens as the parallelogram grows.
  bool inside = std::fabs(r8vec_dot_product(3, n, d)) <= 0.00001 * (r8vec_distance(3, p2, p) + 1.0);
  if (inside) {
    /* Across from p1p3 no farther than p2, then across from p1p2 no farther
       than p3. */
    double* c1 = r8vec_cross_product_3d(e3, n);
    // c1 is perpendicular to e3, which cancels the e3 part of d: h / g is the coordinate of p
    // along e2.
    double g = r8vec_dot_product(3, c1, e2), h = r8vec_dot_product(3, c1, d);
    delete[] c1;
    if (g < 0.0) h = -h;
    inside = 0.0 <= h && h <= std::fabs(g);
  }
  if (inside) {
    double* c2 = r8vec_cross_product_3d(n, e2);
    double g = r8vec_dot_product(3, c2, e3), h = r8vec_dot_product(3, c2, d);
    delete[] c2;
    if (g < 0.0) g = -g, h = -h;
    inside = 0.0 <= h && h <= g;
  }
  delete[] n;
  return inside;
}

double parallelogram_point_dist_3d(const double p1[3], const double p2[3], const double p3[3], const double p[3]) {
  double* nm = r8vec_cross_product_affine_3d(p1, p2, p3);
  const double n[3] = {nm[0], nm[1], nm[2]};
  std::free(nm);
  const double nn = r8vec_norm(3, n);
  if (nn == 0.0) report::fatal("PARALLELOGRAM_POINT_DIST_3D", "  The normal vector is zero.\n");
  double height = 0.0;
  for (int i = 0; i < 3; ++i) height += n[i] * (p[i] - p1[i]);
  /* Over the figure when its foot in the plane is inside. */
  double foot[3];
  // height still carries a factor nn, hence the division by its square. With nn = 2 and p 3 above
  // the plane, height is 6 and the step is 1.5 n, of length 3.
  for (int i = 0; i < 3; ++i) foot[i] = p[i] - height / (nn * nn) * n[i];
  if (parallelogram_contains_point_3d(p1, p2, p3, foot)) return std::fabs(height) / nn;
  double p4[3];
  for (int i = 0; i < 3; ++i) p4[i] = p2[i] + p3[i] - p1[i];
  const double* edges[4][2] = {{p1, p3}, {p3, p4}, {p4, p2}, {p2, p1}};
  double d = r8_huge();
  for (const auto& e : edges) d = r8_min(d, segment_point_dist_3d(e[0], e[1], p));
  return d;
}

void hexagon_vertices_2d(double h[12]) {
  const double v[12] = {1.0, 0.0, 0.5, root3_half, -0.5, root3_half, -1.0, 0.0, -0.5, -root3_half, 0.5, -root3_half};
  r8vec_copy(12, v, h);
}

double hexagon_unit_area_2d() { return 2.598076211353316; }

double hexagon_area_2d(double r) { return r * r * hexagon_unit_area_2d(); }

bool hexagon_contains_point_2d(const double h[12], const double p[2]) {
  for (int i = 0; i < 6; ++i) {
    const double* a = h + 2 * i;
    const double* b = h + 2 * ((i + 1) % 6);
    // Twice the signed area of triangle a, b, p. The vertices must run counterclockwise; points on
    // an edge give 0 and count as inside.
    if (a[0] * (b[1] - p[1]) + b[0] * (p[1] - a[1]) + p[0] * (a[1] - b[1]) < 0.0) return false;
  }
  return true;
}

// Finds where the ray from the origin at angle degrees leaves the hexagon of hexagon_vertices_2d,
// one branch per edge.
void hexagon_shape_2d(double angle, double p[2]) {
  const double a = r8_modp(angle, 360.0);
  const double theta = a * k::deg_to_rad;
  const double s = 1.7320508075688772, c = std::cos(theta), sn = std::sin(theta), t = sn / c;
  if (0.0 <= a && a <= 60.0) {
    p[0] = s / (t + s);
    p[1] = t * p[0];
  } else if (a <= 120.0) {
    // On the horizontal edges y is fixed and x comes from c / sn, which stays finite at 90
    // degrees, where t blows up.
    p[1] = root3_half;
    p[0] = (c / sn) * p[1];
  } else if (a <= 180.0) {
    p[0] = s / (t - s);
    p[1] = t * p[0];
  } else if (a <= 240.0) {
    p[0] = -s / (t + s);
    p[1] = t * p[0];
  } else if (a <= 300.0) {
    p[1] = -root3_half;
    p[0] = (c / sn) * p[1];
  } else {
    p[0] = -s / (t - s);
    p[1] = t * p[0];
  }
}

}  // namespace geometry
}  // namespace jx
