/*
 * Computes areas, moments, centroids, normals, angles, containment and convexity of polygons,
 * offsets their outlines, and sizes regular polygons. Vertices are packed in one flat array, and
 * at wraps the index so that the closing edge needs no repeated first vertex. Most results come
 * either from a sum over the edges or from a fan of n - 2 triangles. In the signed 2D edge sums,
 * counter-clockwise order counts as positive. Functions that return a pointer hand over a new
 * array, which the caller must release with delete[].
 */
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

/* Vertex i of a polygon of n vertices in d dimensions, wrapping both ways. */
const double* at(int d, int n, const double v[], int i) { return v + d * (((i % n) + n) % n); }

/* Fan triangle i: vertices i, i + 1 and the last, in d dimensions. */
void fan_triangle(int d, int n, const double v[], int i, double t[]) {
  // For n = 5 the triangles are (0, 1, 4), (1, 2, 4) and (2, 3, 4), so callers stop at i < n - 2;
  // a larger i would repeat the last vertex.
  r8vec_copy(d, at(d, n, v, i), t);
  r8vec_copy(d, at(d, n, v, i + 1), t + d);
  r8vec_copy(d, at(d, n, v, n - 1), t + 2 * d);
}

/* The moment routines' sum over the edges (previous vertex, vertex), divided
   once at the end (a negative divisor carries the y forms' sign); n < 3
   warns and gives 0. */
template <class Term>
double moment(const char* name, std::ostream& warn, int n, const double v[], double divisor, Term term) {
  if (n < 3) {
    report::warning(warn, name,
                    report::text("  The number of vertices must be at least 3.\n  The input value of N = ", n, "\n"));
    return 0.0;
  }
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double* q = at(2, n, v, i - 1);
    const double* p = at(2, n, v, i);
    // Each term takes the current vertex first and the previous one second; swapping them would
    // flip the sign of the sum.
    sum += term(p[0], p[1], q[0], q[1]);
  }
  return sum / divisor;
}

/* Σ vᵢ × vᵢ₊₁, twice the vector area. */
void area_vector(int n, const double v[], double s[3]) {
  r8vec_zero(3, s);
  for (int i = 0; i < n; ++i) {
    const double* a = at(3, n, v, i);
    const double* b = at(3, n, v, i + 1);
    s[0] += a[1] * b[2] - a[2] * b[1];
    s[1] += a[2] * b[0] - a[0] * b[2];
    s[2] += a[0] * b[1] - a[1] * b[0];
  }
}

/* The weights of p in the triangle (a, b, c) by the same solve as
   triangle_barycentric_2d; false where that one would end the program. */
bool fan_weights(const double a[2], const double b[2], const double c[2], const double p[2], double w[3]) {
  // Columns b - a, c - a and p - a, with the solution read back from the third. The weights
  // therefore come out in the order b, c, a: for a = (0, 0), b = (4, 0), c = (0, 4) and p = (1, 1)
  // they are 0.25, 0.25 and 0.5.
  double m[6] = {b[0] - a[0], b[1] - a[1], c[0] - a[0], c[1] - a[1], p[0] - a[0], p[1] - a[1]};
  if (r8mat_solve(2, 1, m) != 0) return false;
  w[0] = m[4];
  w[1] = m[5];
  w[2] = 1.0 - m[4] - m[5];
  return true;
}

// Runs before the regular polygon routines divide pi by n.
void regular_check(const char* name, int n) {
  if (n < 3)
    report::fatal(name, report::text("  Input value of N must be at least 3,\n  but your input value was N = ", n,
                                     "\n"));
}

}  // namespace

double polygon_area_2d(int n, const double v[]) {
  double area = 0.0;
  // The shoelace sum grouped by x. For the unit square from (0, 0) counter-clockwise, the two
  // vertices at x = 1 add 1 each, and half of 2 is the area 1.
  for (int i = 0; i < n; ++i) area += at(2, n, v, i)[0] * (at(2, n, v, i + 1)[1] - at(2, n, v, i - 1)[1]);
  return 0.5 * area;
}

double polygon_area_2d_2(int n, const double v[]) {
  double area = 0.0, t[6];
  for (int i = 0; i < n - 2; ++i) {
    fan_triangle(2, n, v, i, t);
    area += triangle_area_2d(t);
  }
  return area;
}

double polygon_1_2d(int n, const double v[]) {
  // The integral of 1, that is, the signed area. Its warning goes to standard output, while the
  // other moments use standard error.
  return moment("POLYGON_1_2D", std::cout, n, v, 2.0,
                [](double x, double y, double xp, double yp) { return (x + xp) * (y - yp); });
}

double polygon_x_2d(int n, const double v[]) {
  return moment("POLYGON_X_2D", std::cerr, n, v, 6.0,
                [](double x, double y, double xp, double yp) { return (x * x + x * xp + xp * xp) * (y - yp); });
}

double polygon_y_2d(int n, const double v[]) {
  // Integrating along x runs against the y direction of the other forms. On the unit square only
  // the top edge counts: 3 * -1 / -6 = 0.5.
  return moment("POLYGON_Y_2D", std::cerr, n, v, -6.0,
                [](double x, double y, double xp, double yp) { return (y * y + y * yp + yp * yp) * (x - xp); });
}

double polygon_xx_2d(int n, const double v[]) {
  return moment("POLYGON_XX_2D", std::cerr, n, v, 12.0, [](double x, double y, double xp, double yp) {
    return (x * x * x + x * x * xp + x * xp * xp + xp * xp * xp) * (y - yp);
  });
}

double polygon_xy_2d(int n, const double v[]) {
  // On the unit square only the edge at x = 1 counts, with 6 / 24 = 0.25.
  return moment("POLYGON_XY_2D", std::cerr, n, v, 24.0, [](double x, double y, double xp, double yp) {
    return ((3.0 * x * x + 2.0 * x * xp + xp * xp) * y + (x * x + 2.0 * x * xp + 3.0 * xp * xp) * yp) * (y - yp);
  });
}

double polygon_yy_2d(int n, const double v[]) {
  return moment("POLYGON_YY_2D", std::cerr, n, v, -12.0, [](double x, double y, double xp, double yp) {
    return (y * y * y + y * y * yp + y * yp * yp + yp * yp * yp) * (x - xp);
  });
}

double polygon_area_3d(int n, const double v[], double normal[3]) {
  double s[3];
  area_vector(n, v, s);
  const double norm = r8vec_norm(3, s);
  // A polygon without area has no direction, so a fixed unit vector stands in and the division by
  // 0 is avoided.
  if (norm == 0.0) {
    normal[0] = 1.0;
    normal[1] = normal[2] = 0.0;
    return 0.0;
  }
  for (int i = 0; i < 3; ++i) normal[i] = s[i] / norm;
  return 0.5 * norm;
}

double polygon_area_3d_2(int n, const double v[]) {
  double sum[3] = {0.0, 0.0, 0.0}, t[9];
  for (int i = 0; i < n - 2; ++i) {
    fan_triangle(3, n, v, i, t);
    double* a = triangle_area_vector_3d(t);
    // The vectors are added before the norm is taken, so triangles that turn the other way cancel
    // instead of adding area.
    for (int c = 0; c < 3; ++c) sum[c] += a[c];
    delete[] a;
  }
  return 0.5 * r8vec_norm(3, sum);
}

double* polygon_centroid_2d(int n, const double v[]) {
  double area = 0.0, cx = 0.0, cy = 0.0;
  for (int i = 0; i < n; ++i) {
    const double* p = at(2, n, v, i);
    const double* q = at(2, n, v, i + 1);
    // Twice the signed area of the triangle formed with the origin. Clockwise order negates both
    // the weighted sums and the area, so the centroid is unchanged. The total area must not be 0,
    // since the result is divided by it.
    const double d = p[0] * q[1] - q[0] * p[1];
    area += d;
    cx += (p[0] + q[0]) * d;
    cy += (p[1] + q[1]) * d;
  }
  area *= 0.5;
  return new double[2]{cx / (6.0 * area), cy / (6.0 * area)};
}

double* polygon_centroid_2d_2(int n, const double v[]) {
  double area = 0.0, cx = 0.0, cy = 0.0, t[6];
  for (int i = 0; i < n - 2; ++i) {
    fan_triangle(2, n, v, i, t);
    const double a = triangle_area_2d(t);
    area += a;
    cx += a * (t[0] + t[2] + t[4]) / 3.0;
    cy += a * (t[1] + t[3] + t[5]) / 3.0;
  }
  return new double[2]{cx / area, cy / area};
}

double* polygon_centroid_3d(int n, const double v[]) {
  /* A fan triangle that turns against the polygon (at a reflex vertex)
     subtracts its area. */
  double normal[3], t[9];
  // Only the direction matters for the sign test below, so the vector is left unnormalised.
  area_vector(n, v, normal);
  double area = 0.0, c[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < n - 2; ++i) {
    fan_triangle(3, n, v, i, t);
    double* a = r8vec_cross_product_affine_3d(t, t + 3, t + 6);
    double w = triangle_area_3d(t);
    if (r8vec_dot_product(3, a, normal) < 0.0) w = -w;
    std::free(a);
    area += w;
    for (int j = 0; j < 3; ++j) c[j] += w * (t[j] + t[3 + j] + t[6 + j]) / 3.0;
  }
  return new double[3]{c[0] / area, c[1] / area, c[2] / area};
}

double* polygon_normal_3d(int n, const double v[]) {
  double* normal = new double[3]{0.0, 0.0, 0.0};
  for (int i = 2; i < n; ++i) {
    double a[3], b[3];
    for (int j = 0; j < 3; ++j) {
      // Here the fan starts at vertex 0. Summing the cross products lets reflex corners cancel, so
      // the total points along the polygon's normal.
      a[j] = v[3 * (i - 1) + j] - v[j];
      b[j] = v[3 * i + j] - v[j];
    }
    double* c = r8vec_cross_product_3d(a, b);
    for (int j = 0; j < 3; ++j) normal[j] += c[j];
    delete[] c;
  }
  const double norm = r8vec_norm(3, normal);
  // A polygon without area keeps the zero vector, whereas polygon_area_3d reports (1, 0, 0).
  if (norm != 0.0)
    for (int j = 0; j < 3; ++j) normal[j] /= norm;
  return normal;
}

double polygon_solid_angle_3d(int n, const double v[], const double p[3]) {
  if (n <= 2) return 0.0;
  double* m = polygon_normal_3d(n, v);
  double a[3], b[3] = {0.0, 0.0, 0.0};
  // a runs from the current vertex back to the previous one, and the loop's last step keeps it so
  // by negating c.
  for (int j = 0; j < 3; ++j) a[j] = v[3 * (n - 1) + j] - v[j];
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double* vi = at(3, n, v, i);
    const double* vn = at(3, n, v, i + 1);
    double c[3];
    for (int j = 0; j < 3; ++j) {
      b[j] = vi[j] - p[j];
      c[j] = vn[j] - vi[j];
    }
    double* u = r8vec_cross_product_3d(a, b);
    double* w = r8vec_cross_product_3d(b, c);
    double* am = r8vec_cross_product_3d(a, m);
    // u and w are normal to the planes through p and the two edges at this vertex, so omega leads
    // to the corner angle of the polygon as projected on a sphere about p.
    const double omega =
        arc_cosine(r8vec_dot_product(3, u, w) / (r8vec_norm(3, u) * r8vec_norm(3, w)));
    // The sign of c against a × m tells a convex corner from a reflex one, which decides whether
    // omega is subtracted or added.
    sum += r8vec_dot_product(3, c, am) > 0.0 ? k::pi - omega : k::pi + omega;
    delete[] u;
    delete[] w;
    delete[] am;
    for (int j = 0; j < 3; ++j) a[j] = -c[j];
  }
  // The excess of the angle sum over that of a flat polygon is the solid angle. A cube face seen
  // from the centre has four corners of 2π/3, giving 8π/3 - 2π = 2π/3, a sixth of the sphere.
  double angle = sum - (n - 2) * k::pi;
  // b still points from p to the last vertex. The result is negative when p is on the side the
  // normal points away from.
  if (0.0 < r8vec_dot_product(3, m, b)) angle = -angle;
  delete[] m;
  return angle;
}

double* polygon_angles_2d(int n, const double v[]) {
  if (n < 1) return nullptr;
  double* angle = new double[n];
  for (int i = 0; i < n; ++i)
    angle[i] = n < 3 ? 0.0 : angle_rad_2d(at(2, n, v, i - 1), at(2, n, v, i), at(2, n, v, i + 1));
  return angle;
}

double polygon_diameter_2d(int n, const double v[]) {
  // The two farthest points of a polygon are vertices, so comparing vertex pairs is enough.
  double d = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) d = r8_max(d, points_dist_2d(v + 2 * i, v + 2 * j));
  return d;
}

bool polygon_contains_point_2d(int n, const double v[], const double p[2]) {
  bool inside = false;
  for (int i = 0; i < n; ++i) {
    const double* a = at(2, n, v, i);
    const double* b = at(2, n, v, i + 1);
    // Counts the edges crossed by a ray towards larger x; an odd count means inside, in either
    // vertex order. Each edge leaves out its lower end and includes its upper one, so a vertex
    // shared by two rising edges counts once. Horizontal edges fail both tests, which also keeps
    // the division from meeting 0.
    if (((a[1] < p[1] && p[1] <= b[1]) || (b[1] < p[1] && p[1] <= a[1])) &&
        p[0] - a[0] - (p[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1]) < 0.0)
      inside = !inside;
  }
  return inside;
}

bool polygon_contains_point_2d_2(int n, const double v[], const double p[2]) {
  for (int i = 1; i < n - 1; ++i) {
    double w[3];
    /* A fan triangle of collinear vertices covers nothing its neighbours
       do not. */
    if (!fan_weights(v, v + 2 * i, v + 2 * (i + 1), p, w)) continue;
    // Points on the boundary count as inside. The fan from vertex 0 matches the polygon when it is
    // convex; otherwise a triangle may reach outside it.
    if (0.0 <= w[0] && 0.0 <= w[1] && 0.0 <= w[2]) return true;
  }
  return false;
}

// Returns -1 for not convex, 0 for degenerate, 1 for convex counter-clockwise and 2 for convex
// clockwise.
int polygon_is_convex(int n, const double v[]) {
  if (n < 3) return 0;
  int sense = 0;
  bool straight = false;
  double total = 0.0;
  for (int k1 = 1; k1 <= n; ++k1) {
    const double* c = at(2, n, v, k1);
    const double* a = at(2, n, v, k1 - 1);
    const double* b = at(2, n, v, k1 + 1);
    const double ex = b[0] - c[0], ey = b[1] - c[1], fx = a[0] - c[0], fy = a[1] - c[1];
    const double y = ex * fy - fx * ey, x = ex * fx + ey * fy;
    /* A straight vertex (y zero, x negative) turns neither way, whatever
       sign its zero carries; alone it reads as counter-clockwise. */
    if (y == 0.0) {
      if (x < 0.0) straight = true;
    } else if (sense == 0) {
      // The first real turn sets the direction, and a later turn the other way ends the search.
      sense = y < 0.0 ? -1 : 1;
    } else if ((sense == 1) != (0.0 < y)) {
      return -1;
    }
    /* A repeated vertex does not turn (atan2 of two zeros is ±π by their
       signs). */
    if (x != 0.0 || y != 0.0) total += std::atan2(-y, -x);
    // Catches outlines that turn one way but wind more than once: a five-pointed star turns 144
    // degrees per vertex and passes the limit at the third. The extra degree absorbs rounding.
    if (std::fabs(total) * 180.0 / k::pi > 361.0) return -1;
  }
  if (sense == 0 && straight) sense = 1;
  if (sense == 1) return 1;
  if (sense == -1) return 2;
  return 0;
}

double* polygon_expand_2d(int n, const double v[], double h) {
  double* w = new double[2 * n];
  for (int i = 0; i < n; ++i) {
    const double* prev = at(2, n, v, i - 1);
    const double* p = at(2, n, v, i);
    const double* next = at(2, n, v, i + 1);
    double* q = angle_half_2d(prev, p, next);
    const double s = std::sin(angle_rad_2d(prev, p, q));
    // Moving h / s along the bisector shifts both edges by h, provided q is at unit distance from
    // p. At a right angle s is about 0.707, so h = 1 moves the vertex about 1.414. A negative h
    // reverses the move.
    for (int c = 0; c < 2; ++c) w[2 * i + c] = p[c] - (h / s) * (q[c] - p[c]);
    delete[] q;
  }
  return w;
}

// Pick's theorem, with i lattice points inside and b on the boundary. The unit square has 0 and 4,
// giving 0 + 2 - 1 = 1; dividing by 2.0 keeps the half for odd b.
double polygon_lattice_area_2d(int i, int b) { return i + b / 2.0 - 1.0; }

void polygon_inrad_data_2d(int n, double radin, double* area, double* radout, double* side) {
  regular_check("POLYGON_INRAD_DATA_2D", n);
  // Half the angle a side spans at the centre. For n = 4 and radin = 1 the area is 4, the side 2
  // and radout about 1.414. The side must be set before radout, which reads it.
  const double a = k::pi / n;
  *area = n * radin * radin * std::tan(a);
  *side = 2.0 * radin * std::tan(a);
  *radout = 0.5 * *side / std::sin(a);
}

void polygon_outrad_data_2d(int n, double radout, double* area, double* radin, double* side) {
  regular_check("POLYGON_OUTRAD_DATA_2D", n);
  // For n = 4 and radout = 1 the area is 2 and the side about 1.414; radin, about 0.707, is
  // derived from the side and so comes last.
  const double a = k::pi / n;
  *area = 0.5 * n * radout * radout * std::sin(2.0 * a);
  *side = 2.0 * radout * std::sin(a);
  *radin = 0.5 * *side / std::tan(a);
}

void polygon_side_data_2d(int n, double side, double* area, double* radin, double* radout) {
  regular_check("POLYGON_SIDE_DATA_2D", n);
  // Here both radii come straight from the input side: n = 4 and side 2 give area 4, radin 1 and
  // radout about 1.414.
  const double a = k::pi / n;
  *area = 0.25 * n * side * side / std::tan(a);
  *radin = 0.5 * side / std::tan(a);
  *radout = 0.5 * side / std::sin(a);
}

}  // namespace geometry
}  // namespace jx
