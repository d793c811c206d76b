/*
 * Tests points against axis-aligned boxes, clips segments and rays against a 2D box, and cuts a
 * triangle down to the part in a halfspace. Boxes come as a lower corner p1 and an upper corner
 * p2, with the boundary counted as inside. The implicit and the point-normal halfspace functions
 * reduce their plane to one signed value per triangle vertex and leave the cutting to
 * halfspace_triangle_int_3d.
 */
#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

const double* vertex(const double t[], int k) { return t + 3 * k; }

/* Where the line from a to b has coordinate c equal to v, measured from a,
   into out (which may be a or b). */
void crossing(const double a[2], const double b[2], int c, double v, double out[2]) {
  const int o = 1 - c;
  // Computed before out is written, because out may share storage with a or b. The quotient needs
  // b[c] != a[c], which the clipper ensures by calling only when exactly one end is outside. From
  // (0, 0) to (4, 2) at x = 1 this gives 2·1/4 = 0.5.
  const double other = a[o] + (b[o] - a[o]) * (v - a[c]) / (b[c] - a[c]);
  out[c] = v;
  out[o] = other;
}

}  // namespace

bool box_01_contains_point_2d(const double p[2]) { return 0.0 <= p[0] && p[0] <= 1.0 && 0.0 <= p[1] && p[1] <= 1.0; }

bool box_01_contains_point_nd(int dim_num, const double p[]) {
  for (int i = 0; i < dim_num; ++i)
    if (p[i] < 0.0 || 1.0 < p[i]) return false;
  return true;
}

bool box_contains_point_2d(const double p1[2], const double p2[2], const double p[2]) {
  return box_contains_point_nd(2, p1, p2, p);
}

bool box_contains_point_nd(int dim_num, const double p1[], const double p2[], const double p[]) {
  for (int i = 0; i < dim_num; ++i)
    if (p[i] < p1[i] || p2[i] < p[i]) return false;
  return true;
}

// Trims pa and pb in place. Returns -1 when nothing is left, else the sum of 1 for a moved pa and
// 2 for a moved pb. In the unit box, (-1, 0.5) to (2, 0.5) becomes (0, 0.5) to (1, 0.5) and
// returns 3. An end may already have been moved when -1 comes back.
int box_segment_clip_2d(const double p1[2], const double p2[2], double pa[2], double pb[2]) {
  bool moved_a = false, moved_b = false;
  /* The edges x >= lo, x <= hi, y >= lo, y <= hi in turn. */
  for (int edge = 0; edge < 4; ++edge) {
    const int c = edge / 2;
    const bool low = edge % 2 == 0;
    const double v = low ? p1[c] : p2[c];
    auto outside = [&](const double p[2]) { return low ? p[c] < v : v < p[c]; };
    const bool out_a = outside(pa), out_b = outside(pb);
    if (out_a && out_b) return -1;
    if (out_a) {
      crossing(pa, pb, c, v, pa);
      moved_a = true;
    } else if (out_b) {
      crossing(pa, pb, c, v, pb);
      moved_b = true;
    }
  }
  return (moved_a ? 1 : 0) + (moved_b ? 2 : 0);
}

void box_ray_int_2d(const double p1[2], const double p2[2], const double pa[2], const double pb[2],
                    double pint[2]) {
  /* A ray needs a direction: from pa to itself it leaves through no side. */
  if (!r8vec_eq(2, pa, pb)) {
    const double corners[5][2] = {{p1[0], p1[1]}, {p2[0], p1[1]}, {p2[0], p2[1]}, {p1[0], p2[1]}, {p1[0], p1[1]}};
    for (int side = 0; side < 4; ++side) {
      const double* s1 = corners[side];
      const double* s2 = corners[side + 1];
      // The corners run counter-clockwise, so seen from a pa inside the box the ray leaves through
      // the side whose sweep from s1 to s2 takes in pb.
      if (angle_deg_2d(s1, pa, pb) <= angle_deg_2d(s1, pa, s2)) {
        int code;
        lines_exp_int_2d(pa, pb, s1, s2, &code, pint);
        return;
      }
    }
  }
  report::fatal("BOX_RAY_INT_2D", "  No intersection could be found.\n");
}

bool halfplane_contains_point_2d(const double pa[2], const double pb[2], const double p[2]) {
  // Signed area of the triangle pa, pb, p: positive when p is left of the direction pa to pb, zero
  // on the line.
  const double area = 0.5 * ((pb[1] - p[1]) * pa[0] + (p[1] - pa[1]) * pb[0] + (pa[1] - pb[1]) * p[0]);
  return 0.0 <= area;
}

int halfspace_triangle_int_3d(double dist1, double dist2, double dist3, const double t[9], double p[12]) {
  const double e[3] = {dist1, dist2, dist3};
  int count = 0;
  /* Each kept vertex, then the crossing on its edge to the next one. */
  for (int k = 0; k < 3; ++k) {
    const int m = (k + 1) % 3;
    if (e[k] <= 0.0) r8vec_copy(3, vertex(t, k), p + 3 * count++);
    // The strict test keeps a vertex lying on the plane from being written twice. At most two
    // vertices and two crossings result, which is why p holds 12 doubles.
    if (e[k] * e[m] < 0.0) {
      for (int i = 0; i < 3; ++i) p[3 * count + i] = (e[k] * t[3 * m + i] - e[m] * t[3 * k + i]) / (e[k] - e[m]);
      ++count;
    }
  }
  return count;
}

int halfspace_imp_triangle_int_3d(double a, double b, double c, double d, const double t[9], double p[12]) {
  double e[3];
  // The values are not divided by the normal's length. Their sign and the quotient in the cutting
  // are unchanged by a positive scale, so (a, b, c) need not be a unit vector.
  for (int k = 0; k < 3; ++k) e[k] = d + a * t[3 * k] + b * t[3 * k + 1] + c * t[3 * k + 2];
  return halfspace_triangle_int_3d(e[0], e[1], e[2], t, p);
}

int halfspace_norm_triangle_int_3d(const double pp[3], const double normal[3], const double t[9], double p[12]) {
  double e[3];
  for (int k = 0; k < 3; ++k) {
    e[k] = 0.0;
    for (int i = 0; i < 3; ++i) e[k] += normal[i] * (t[3 * k + i] - pp[i]);
  }
  return halfspace_triangle_int_3d(e[0], e[1], e[2], t, p);
}

}  // namespace geometry
}  // namespace jx
