/*
 * Cuts lines, segments, triangles and tetrahedra with planes and projects points onto planes. The
 * cuts rest on signed values at the vertices: a zero puts a vertex on the plane, and a change of
 * sign puts a crossing on the edge between. Triangle cuts in either plane form share one helper,
 * which adds edge crossings through plane_imp_triangle_int_add_3d. Projections and the grid build
 * on the plane through three points, using its equation or two perpendicular axes within it.
 */
#include <cmath>

#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

// Vertices are stored as consecutive triples, so vertex k starts at t[3k].
const double* vertex(const double t[], int k) { return t + 3 * k; }

void put_point(double p[], int k, const double x[3]) { r8vec_copy(3, x, p + 3 * k); }

/* The cut of a triangle by the zero of its vertex values e. */
int triangle_cut(const double t[9], const double e[3], double p[]) {
  int count = 0;
  for (int k = 0; k < 3; ++k)
    if (e[k] == 0.0) put_point(p, count++, vertex(t, k));
  // Two vertices in the plane mean that their edge is the cut, and three mean the whole triangle,
  // so no crossing is left to find.
  if (count >= 2) return count;
  if (count == 1) {
    /* The crossing of the edge opposite the vertex in the plane. */
    const int a = e[0] == 0.0 ? 1 : 0, b = e[2] == 0.0 ? 1 : 2;
    plane_imp_triangle_int_add_3d(vertex(t, a), vertex(t, b), e[a], e[b], &count, p);
    return count;
  }
  /* The vertex alone on its side starts both crossed edges. */
  int alone;
  // No value is zero from here on, so 0 < e alone tells the side. Values 1, -2, 3 make vertex 1
  // the one alone, and its two edges are cut.
  if ((0.0 < e[0]) == (0.0 < e[1])) {
    if ((0.0 < e[0]) == (0.0 < e[2])) return 0;
    alone = 2;
  } else {
    alone = (0.0 < e[0]) == (0.0 < e[2]) ? 1 : 0;
  }
  for (int k = 0; k < 3; ++k)
    if (k != alone) plane_imp_triangle_int_add_3d(vertex(t, alone), vertex(t, k), e[alone], e[k], &count, p);
  return count;
}

/* Axes of the plane of p1, p2, p3 as the projections use them: a1 along
   p2 - p1, a2 the rest of p3 - p1; each divided by its length unless 0. */
void exp_axes(const double p1[3], const double p2[3], const double p3[3], double a1[3], double a2[3]) {
  double w[3];
  for (int i = 0; i < 3; ++i) {
    a1[i] = p2[i] - p1[i];
    w[i] = p3[i] - p1[i];
  }
  const double n1 = r8vec_norm(3, a1);
  if (n1 != 0.0)
    for (int i = 0; i < 3; ++i) a1[i] /= n1;
  // Subtracting the part of p3 - p1 along a1 leaves the part perpendicular to it. Collinear points
  // leave nothing in exact arithmetic, hence the zero check below.
  const double along = r8vec_dot_product(3, w, a1);
  for (int i = 0; i < 3; ++i) a2[i] = w[i] - along * a1[i];
  const double n2 = r8vec_norm(3, a2);
  if (n2 != 0.0)
    for (int i = 0; i < 3; ++i) a2[i] /= n2;
}

}  // namespace

bool plane_imp_line_par_int_3d(double a, double b, double c, double d, double x0, double y0, double z0,
                               double f, double g, double h, double p[3]) {
  const double norm1 = std::sqrt(a * a + b * b + c * c);
  if (norm1 == 0.0) report::fatal("PLANE_IMP_LINE_PAR_INT_3D", "  The plane normal vector is null.\n");
  const double norm2 = std::sqrt(f * f + g * g + h * h);
  if (norm2 == 0.0) report::fatal("PLANE_IMP_LINE_PAR_INT_3D", "  The line direction vector is null.\n");
  const double den = a * f + b * g + c * h;
  const double v = a * x0 + b * y0 + c * z0 + d;
  // den over both lengths is the sine of the angle between line and plane, so the limit does not
  // depend on how the vectors are scaled. Below it the line counts as parallel.
  if (std::fabs(den) < 1.0e-5 * norm1 * norm2) {
    // A parallel line meets the plane only if its base point satisfies the equation exactly; that
    // point then stands for the whole line and the result is true.
    if (v != 0.0) {
      r8vec_zero(3, p);
      return false;
    }
    p[0] = x0;
    p[1] = y0;
    p[2] = z0;
    return true;
  }
  const double t = -v / den;
  p[0] = x0 + f * t;
  p[1] = y0 + g * t;
  p[2] = z0 + h * t;
  return true;
}

// Returns 1 for a single crossing, 0 for none, with pint filled with r8_huge(), and 2 when the
// line lies in the plane, with p1 as the point. The caller's normal is overwritten with its unit
// version.
int plane_normal_line_exp_int_3d(const double pp[3], double normal[3], const double p1[3],
                                 const double p2[3], double pint[3]) {
  if (r8vec_eq(3, p1, p2)) report::fatal("PLANE_NORMAL_LINE_EXP_INT_3D", "  The line is degenerate.\n");
  const double norm = r8vec_norm(3, normal);
  if (norm == 0.0)
    report::fatal("PLANE_NORMAL_LINE_EXP_INT_3D", "  The normal vector of the plane is degenerate.\n");
  for (int i = 0; i < 3; ++i) normal[i] /= norm;
  double d[3];
  for (int i = 0; i < 3; ++i) d[i] = p2[i] - p1[i];
  const double len = r8vec_norm(3, d);
  for (double& v : d) v /= len;
  const double den = r8vec_dot_product(3, normal, d);
  double off = 0.0;  // normal·(p1 - pp)
  for (int i = 0; i < 3; ++i) off += normal[i] * (p1[i] - pp[i]);
  // Only an exact zero counts as parallel here, unlike the tolerance in plane_imp_line_par_int_3d.
  if (den != 0.0) {
    for (int i = 0; i < 3; ++i) pint[i] = p1[i] + d[i] * -off / den;
    return 1;
  }
  if (off != 0.0) {
    pint[0] = pint[1] = pint[2] = r8_huge();
    return 0;
  }
  r8vec_copy(3, p1, pint);
  return 2;
}

void plane_imp_segment_near_3d(const double p1[3], const double p2[3], double a, double b, double c,
                               double d, double* dist, double pnp[3], double pnl[3]) {
  r8vec_zero(3, pnp);
  r8vec_zero(3, pnl);
  const double norm = std::sqrt(a * a + b * b + c * c);
  if (norm == 0.0) report::fatal("PLANE_IMP_SEGMENT_NEAR_3D", "  Plane normal vector is null.\n");
  // Scaling the normal and d together makes s a signed distance, so it can be reported and
  // compared directly.
  const double n[3] = {a / norm, b / norm, c / norm};
  const double offset = d / norm;
  auto s = [&](const double x[3]) { return r8vec_dot_product(3, n, x) + offset; };
  /* The nearer end (p2 on a tie) with its projection. */
  auto from_end = [&](const double x[3], double sx) {
    *dist = std::fabs(sx);
    r8vec_copy(3, x, pnl);
    for (int i = 0; i < 3; ++i) pnp[i] = x[i] - sx * n[i];
  };
  const double s1 = s(p1);
  if (r8vec_eq(3, p1, p2)) {
    from_end(p1, s1);
    return;
  }
  const double s2 = s(p2);
  // Ends on opposite sides, or an end on the plane, mean the segment touches it: the distance is 0
  // and both nearest points are the same.
  if (s1 * s2 <= 0.0) {
    *dist = 0.0;
    if (s1 == 0.0) {
      r8vec_copy(3, p1, pnl);
    } else if (s2 == 0.0) {
      r8vec_copy(3, p2, pnl);
    } else {
      // Each end is weighted by the distance of the other. With s1 = 1 and s2 = -3, w = -3 / -4 =
      // 0.75, so the point is a quarter of the way from p1 to p2.
      const double w = s2 / (s2 - s1);
      for (int i = 0; i < 3; ++i) pnl[i] = p1[i] * w + p2[i] * (1.0 - w);
    }
    r8vec_copy(3, pnl, pnp);
    return;
  }
  if (std::fabs(s1) < std::fabs(s2)) from_end(p1, s1);
  else from_end(p2, s2);
}

// Runs over the three edges and returns how many points are in pn, at most six. Each nearest edge
// adds its own point, followed by the point on the plane when the distance is positive. Repeats
// are kept: a single nearest vertex belongs to two edges and gives four points.
int plane_imp_triangle_near_3d(const double t[9], double a, double b, double c, double d, double* dist,
                               double pn[18]) {
  int count = 0;
  for (int k = 0; k < 3; ++k) {
    double edge_dist, pplane[3], pseg[3];
    plane_imp_segment_near_3d(vertex(t, k), vertex(t, (k + 1) % 3), a, b, c, d, &edge_dist, pplane, pseg);
    // The first edge must set dist, which has no value before. A closer edge later discards the
    // points gathered so far, and an equal one adds to them.
    if (k == 0 || edge_dist < *dist) {
      *dist = edge_dist;
      count = 0;
    } else if (edge_dist != *dist) {
      continue;
    }
    put_point(pn, count++, pseg);
    if (0.0 < edge_dist) put_point(pn, count++, pplane);
  }
  return count;
}

// Appends the crossing of the edge p1 p2 at position int_num and advances the count; the distances
// must carry signs. An end on the plane is used as it is, with p1 first, and ends on the same side
// add nothing.
void plane_imp_triangle_int_add_3d(const double p1[3], const double p2[3], double dist1, double dist2,
                                   int* int_num, double p[]) {
  double x[3];
  if (dist1 == 0.0) {
    r8vec_copy(3, p1, x);
  } else if (dist2 == 0.0) {
    r8vec_copy(3, p2, x);
  } else if (dist1 * dist2 < 0.0) {
    const double w = dist2 / (dist2 - dist1);
    for (int i = 0; i < 3; ++i) x[i] = p1[i] * w + p2[i] * (1.0 - w);
  } else {
    return;
  }
  put_point(p, (*int_num)++, x);
}

void plane_imp_triangle_int_3d(double a, double b, double c, double d, const double t[9], int* int_num,
                               double p[9]) {
  double e[3];
  // The values are not divided by the normal's length, as the cut depends only on their signs and
  // ratios.
  for (int k = 0; k < 3; ++k) e[k] = a * t[3 * k] + b * t[3 * k + 1] + c * t[3 * k + 2] + d;
  *int_num = triangle_cut(t, e, p);
}

int plane_normal_triangle_int_3d(const double pp[3], const double normal[3], const double t[9], double p[9]) {
  const double d = r8vec_dot_product(3, normal, pp);
  double e[3];
  for (int k = 0; k < 3; ++k) e[k] = r8vec_dot_product(3, normal, vertex(t, k)) - d;
  return triangle_cut(t, e, p);
}

void plane_normal_tetrahedron_intersect(const double pp[3], const double normal[3], const double t[12],
                                        int* int_num, double pint[12]) {
  *int_num = 0;
  r8vec_zero(12, pint);
  /* Positive below the plane; the normal's length scales all four alike. */
  double e[4];
  for (int k = 0; k < 4; ++k) {
    e[k] = 0.0;
    for (int i = 0; i < 3; ++i) e[k] += normal[i] * (pp[i] - t[3 * k + i]);
  }
  if ((e[0] < 0.0 && e[1] < 0.0 && e[2] < 0.0 && e[3] < 0.0) ||
      (0.0 < e[0] && 0.0 < e[1] && 0.0 < e[2] && 0.0 < e[3]))
    return;
  for (int k = 0; k < 4; ++k) {
    // A vertex on the plane is recorded once and its edges to later vertices are skipped, so it is
    // not found again as a crossing.
    if (e[k] == 0.0) {
      put_point(pint, (*int_num)++, vertex(t, k));
      continue;
    }
    for (int m = k + 1; m < 4; ++m) {
      if (!r8_sign_opposite_strict(e[k], e[m])) continue;
      double x[3];
      // Linear interpolation to the zero: e[k] = 1 and e[m] = -3 give (3 * vertex k + vertex m) /
      // 4, nearer to k as its value is smaller.
      for (int i = 0; i < 3; ++i) x[i] = (t[3 * m + i] * e[k] - t[3 * k + i] * e[m]) / (e[k] - e[m]);
      put_point(pint, (*int_num)++, x);
    }
  }
  if (*int_num == 4) {
    /* The first two points found share an edge of the outline; of the two
       ways to go on, keep the one that spans the larger area. */
    const double area1 = quad_area_3d(pint);
    // Swapping the last two points changes the order of the outline; the swap is undone below if
    // it made the area smaller.
    r8vec_swap(3, pint + 6, pint + 9);
    const double area2 = quad_area_3d(pint);
    if (area2 < area1) r8vec_swap(3, pint + 6, pint + 9);
  }
}

// Gives each point's coordinates along the two axes, measured from p1: p1 itself maps to (0, 0)
// and p2 to (its distance from p1, 0). Any offset from the plane is lost.
void plane_exp_pro2(const double p1[3], const double p2[3], const double p3[3], int n, const double pp[],
                    double alpha[], double beta[]) {
  double a1[3], a2[3];
  exp_axes(p1, p2, p3, a1, a2);
  for (int j = 0; j < n; ++j) {
    const double w[3] = {pp[3 * j] - p1[0], pp[3 * j + 1] - p1[1], pp[3 * j + 2] - p1[2]};
    alpha[j] = r8vec_dot_product(3, w, a1);
    beta[j] = r8vec_dot_product(3, w, a2);
  }
}

// Each point moves to the foot of its perpendicular. Collinear p1, p2, p3 end in the fatal report
// of plane_imp_point_near_3d as soon as there is a point to project.
void plane_exp_pro3(const double p1[3], const double p2[3], const double p3[3], int n, const double po[],
                    double pp[]) {
  double a, b, c, d;
  plane_exp2imp_3d(p1, p2, p3, &a, &b, &c, &d);
  for (int j = 0; j < n; ++j) plane_imp_point_near_3d(a, b, c, d, po + 3 * j, pp + 3 * j);
}

// Projects each point along its ray from the focus pf onto the plane. ivis is 1 when the point
// lies between focus and plane, 2 when it is on the plane, 3 when it is beyond, -1 when it is
// behind the focus, and 0 when there is no proper projection. In that last case the result is pf
// if the focus lies in the plane, and otherwise the foot of its perpendicular.
void plane_exp_project_3d(const double p1[3], const double p2[3], const double p3[3], const double pf[3],
                          int n, const double po[], double pp[], int ivis[]) {
  double a, b, c, d, foot[3];
  plane_exp2imp_3d(p1, p2, p3, &a, &b, &c, &d);
  plane_imp_point_near_3d(a, b, c, d, pf, foot);
  const double height = r8vec_distance(3, pf, foot);
  for (int j = 0; j < n; ++j) {
    const double* x = po + 3 * j;
    double* y = pp + 3 * j;
    ivis[j] = 0;
    if (height == 0.0) {
      r8vec_copy(3, pf, y);
      continue;
    }
    const double dist = r8vec_distance(3, x, pf);
    const double cosine = dist == 0.0 ? 0.0 : std::cos(angle_rad_3d(x, pf, foot));
    if (cosine == 0.0) {
      r8vec_copy(3, foot, y);
      continue;
    }
    // The divisor is the point's depth, measured from the focus towards the plane. Height 2 and
    // depth 4 give r = 0.5, so the projection is halfway to the point and the code is 3.
    const double r = height / (dist * cosine);
    for (int i = 0; i < 3; ++i) y[i] = pf[i] + r * (x[i] - pf[i]);
    if (1.0 < r) ivis[j] = 1;
    else if (r == 1.0) ivis[j] = 2;
    else if (0.0 < r) ivis[j] = 3;
    else ivis[j] = -1;
  }
}

// Appends a 5 by 5 grid of points in the plane and the polylines joining them. ierror 1 means no
// room for the points, and nothing is added; ierror 2 means the line list filled up, with the
// points and the entries so far kept.
void plane_exp_grid_3d(const double p1[3], const double p2[3], const double p3[3], int* ncor3, int* line_num,
                       double cor3[], int lines[], int maxcor3, int line_max, int* ierror) {
  *ierror = 0;
  if (*ncor3 < 1) *ncor3 = 0;
  if (*line_num < 1) *line_num = 0;
  const int base = *ncor3;
  double a1[3], a2[3];
  exp_axes(p1, p2, p3, a1, a2);
  /* The extent of the points held so far along the axes, from the origin. */
  double smin = 0.0, smax = 1.0, tmin = 0.0, tmax = 1.0;
  for (int j = 0; j < base; ++j) {
    const double s = r8vec_dot_product(3, a1, cor3 + 3 * j), t = r8vec_dot_product(3, a2, cor3 + 3 * j);
    if (j == 0 || s < smin) smin = s;
    if (j == 0 || smax < s) smax = s;
    if (j == 0 || t < tmin) tmin = t;
    if (j == 0 || tmax < t) tmax = t;
  }
  // The grid needs 25 free places, checked before the first write to cor3.
  if (maxcor3 <= base + 24) {
    *ierror = 1;
    return;
  }
  /* The axes span the plane through the origin; the rest of p1 moves the
     grid into the given plane. */
  double offset[3];
  const double s1 = r8vec_dot_product(3, p1, a1), t1 = r8vec_dot_product(3, p1, a2);
  for (int i = 0; i < 3; ++i) offset[i] = p1[i] - s1 * a1[i] - t1 * a2[i];
  for (int k = 0; k < 5; ++k)
    for (int j = 0; j < 5; ++j) {
      // Five equal steps from one limit to the other: 0 and 8 give 0, 2, 4, 6, 8.
      const double s = ((4 - j) * smin + j * smax) * 0.25, t = ((4 - k) * tmin + k * tmax) * 0.25;
      double* x = cor3 + 3 * (base + j + 5 * k);
      for (int i = 0; i < 3; ++i) x[i] = offset[i] + s * a1[i] + t * a2[i];
    }
  *ncor3 = base + 25;
  // Checks the space before each entry, so a polyline may end without its -1 when the list is
  // full.
  auto add = [&](int entry) {
    if (line_max <= *line_num) {
      *ierror = 2;
      return false;
    }
    lines[(*line_num)++] = entry;
    return true;
  };
  // Entries are 1-based point numbers and -1 ends a polyline. With base = 0 the first one here is
  // 1, 6, 11, 16, 21, -1, and the first of the second set is 1, 2, 3, 4, 5, -1. Both sets together
  // take 60 entries.
  for (int j = 0; j < 5; ++j) {
    for (int k = 0; k < 5; ++k)
      if (!add(base + 1 + j + 5 * k)) return;
    if (!add(-1)) return;
  }
  for (int k = 0; k < 5; ++k) {
    for (int j = 0; j < 5; ++j)
      if (!add(base + 1 + j + 5 * k)) return;
    if (!add(-1)) return;
  }
}

}  // namespace geometry
}  // namespace jx
