#include <cmath>
#include <initializer_list>

#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

namespace {

/* The test of the segment intersection: the foot within the ends and within
   a thousandth of the length from the carrier. */
bool on_segment(const double p1[2], const double p2[2], const double p[2]) {
  double u[2];
  segment_contains_point_2d(p1, p2, p, u);
  return 0.0 <= u[0] && u[0] <= 1.0 && u[1] <= 0.001;
}

template <double (*dist)(const double*, const double*, const double*)>
double least_end_distance(const double p1[], const double p2[], const double q1[], const double q2[]) {
  double d = dist(q1, q2, p1);
  d = r8_min(d, dist(q1, q2, p2));
  d = r8_min(d, dist(p1, p2, q1));
  return r8_min(d, dist(p1, p2, q2));
}

}  // namespace

void segment_contains_point_1d(double p1, double p2, double p, double* t) {
  if (p2 != p1) {
    *t = (p - p1) / (p2 - p1);
    return;
  }
  if (p == p1) *t = 0.5;
  else if (p < p1) *t = -r8_huge();
  else *t = r8_huge();
}

void segment_contains_point_2d(const double p1[2], const double p2[2], const double p[2], double u[2]) {
  const double len2 = r8vec_normsq_affine(2, p1, p2), len = std::sqrt(len2);
  if (len == 0.0) {
    u[0] = 0.5;
    u[1] = r8vec_eq(2, p, p1) ? 0.0 : r8_huge();
    return;
  }
  u[0] = r8vec_dot_product_affine(2, p1, p, p2) / len2;
  const double foot[2] = {p1[0] + u[0] * (p2[0] - p1[0]), p1[1] + u[0] * (p2[1] - p1[1])};
  u[1] = r8vec_norm_affine(2, foot, p) / len;
}

double segments_int_1d(double p1, double p2, double q1, double q2, double* r1, double* r2) {
  *r1 = r8_max(r8_min(p1, p2), r8_min(q1, q2));
  *r2 = r8_min(r8_max(p1, p2), r8_max(q1, q2));
  return *r1 - *r2;
}

void segments_int_2d(const double p1[2], const double p2[2], const double q1[2], const double q2[2],
                     int* flag, double p[2]) {
  int code;
  lines_exp_int_2d(p1, p2, q1, q2, &code, p);
  *flag = 0;
  if (code == 1) {
    *flag = on_segment(p1, p2, p) && on_segment(q1, q2, p);
  } else if (code == 2) {
    /* On one line the segments meet when they overlap; the origin stands
       for the meeting when it lies on both, else an end that does. */
    const double origin[2] = {0.0, 0.0};
    for (const double* c : {origin, p1, p2, q1, q2})
      if (on_segment(p1, p2, c) && on_segment(q1, q2, c)) {
        *flag = 1;
        p[0] = c[0];
        p[1] = c[1];
        return;
      }
  }
  if (!*flag) p[0] = p[1] = 0.0;
}

double segments_dist_2d(const double p1[2], const double p2[2], const double q1[2], const double q2[2]) {
  int code;
  double p[2];
  lines_exp_int_2d(p1, p2, q1, q2, &code, p);
  if (code == 1) {
    double s, t1, t2;
    segment_point_coords_2d(p1, p2, p, &s, &t1);
    segment_point_coords_2d(q1, q2, p, &s, &t2);
    if (0.0 <= t1 && t1 <= 1.0 && 0.0 <= t2 && t2 <= 1.0) return 0.0;
  }
  return least_end_distance<segment_point_dist_2d>(p1, p2, q1, q2);
}

/* The closest points of the carrier lines come from a frame of d1 and the
   part of d2 across it, and the distance is the part of w outside both:
   Cramer's rule on b² - a·c cancels for nearly parallel segments, and its
   parameters are then noise even where the lines plainly cross. */
double segments_dist_3d(const double p1[3], const double p2[3], const double q1[3], const double q2[3]) {
  double d1[3], d2[3], w[3];
  for (int i = 0; i < 3; ++i) {
    d1[i] = p2[i] - p1[i];
    d2[i] = q2[i] - q1[i];
    w[i] = p1[i] - q1[i];
  }
  const double a = r8vec_dot_product(3, d1, d1), b = r8vec_dot_product(3, d1, d2),
               c = r8vec_dot_product(3, d2, d2), d = r8vec_dot_product(3, d1, w),
               e = r8vec_dot_product(3, d2, w);
  /* A second segment of length 0 has no parameter: its end distances say
     all. */
  if (c != 0.0) {
    const double length1 = std::sqrt(a);
    double e1[3] = {0.0, 0.0, 0.0}, across[3] = {0.0, 0.0, 0.0}, along = 0.0, cross = 0.0;
    if (a != 0.0) {
      for (int i = 0; i < 3; ++i) e1[i] = d1[i] / length1;
      along = r8vec_dot_product(3, e1, d2);
      for (int i = 0; i < 3; ++i) across[i] = d2[i] - along * e1[i];
      cross = r8vec_norm(3, across);
    }
    /* Parallel, up to the rounding of the part across. */
    if (cross <= 8.0 * r8_epsilon() * std::sqrt(c)) {
      const double t2 = std::fabs(c) <= std::fabs(b) ? d / b : e / c;
      if (0.0 <= t2 && t2 <= 1.0) {
        double pn2[3];
        for (int i = 0; i < 3; ++i) pn2[i] = q1[i] + t2 * d2[i];
        return r8vec_distance(3, p1, pn2);
      }
    } else {
      double gap[3];
      const double w1 = r8vec_dot_product(3, e1, w);
      for (int i = 0; i < 3; ++i) gap[i] = w[i] - w1 * e1[i];
      const double w2 = r8vec_dot_product(3, across, gap) / cross;
      for (int i = 0; i < 3; ++i) gap[i] -= w2 * across[i] / cross;
      const double t2 = w2 / cross, t1 = (t2 * along - w1) / length1;
      if (0.0 <= t1 && t1 <= 1.0 && 0.0 <= t2 && t2 <= 1.0) return r8vec_norm(3, gap);
    }
  }
  return least_end_distance<segment_point_dist_3d>(p1, p2, q1, q2);
}

double segments_dist_3d_old(const double p1[3], const double p2[3], const double q1[3], const double q2[3]) {
  double r1[3], r2[3], dist, t1, t2;
  segment_point_near_3d(q1, q2, p1, r1, &dist, &t1);
  segment_point_near_3d(q1, q2, p2, r2, &dist, &t2);
  if (t1 == t2) return segment_point_dist_3d(p1, p2, r1);
  const double rm[3] = {0.5 * (r1[0] + r2[0]), 0.5 * (r1[1] + r2[1]), 0.5 * (r1[2] + r2[2])};
  auto squared = [&](const double r[3]) {
    const double s = segment_point_dist_3d(p1, p2, r);
    return s * s;
  };
  const double f1 = squared(r1), fm = squared(rm), f2 = squared(r2);
  const double m = r8_min(r8_min(f1, fm), f2);
  /* A parabola through the three squared distances at 0, 1/2 and 1. */
  const double den = fm - 0.5 * f1 - 0.5 * f2;
  if (den == 0.0) return std::sqrt(m);
  const double x = (fm - 0.75 * f1 - 0.25 * f2) * 0.5 / den;
  const double v = 2.0 * (x - 0.5) * (x - 1.0) * f1 - 4.0 * x * (x - 1.0) * fm + 2.0 * x * (x - 0.5) * f2;
  if (v < m && 0.0 < x && x < 1.0) return std::sqrt(v);
  return std::sqrt(m);
}

double segments_curvature_2d(const double p1[2], const double p2[2], const double p3[2]) {
  double r, pc[2];
  circle_exp2imp_2d(p1, p2, p3, &r, pc);
  return 0.0 < r ? 1.0 / r : 0.0;
}

}  // namespace geometry
}  // namespace jx
