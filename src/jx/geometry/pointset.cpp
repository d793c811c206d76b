#include <cmath>

#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

/* The index of the point of the set nearest p, the first on ties, with its
   squared distance; -1 and +inf for an empty set. */
int nearest(int dim, int n, const double set[], const double p[], double* d2) {
  int best = -1;
  *d2 = r8_huge();
  for (int j = 0; j < n; ++j) {
    const double d = r8vec_normsq_affine(dim, p, set + dim * j);
    if (d < *d2) {
      *d2 = d;
      best = j;
    }
  }
  return best;
}

int point_near(int dim, int n, const double set[], const double p[], double* d_min) {
  double d2;
  const int best = nearest(dim, n, set, p, &d2);
  *d_min = std::sqrt(d2);
  return best < 0 ? 0 : best;
}

int* points_near(int dim, int nset, const double set[], int ntest, const double tests[]) {
  int* found = new int[ntest];
  double d2;
  for (int j = 0; j < ntest; ++j) found[j] = nearest(dim, nset, set, tests + dim * j, &d2);
  return found;
}

/* The area of the triangle over that of the equilateral one of the mean
   side; 0 for exactly collinear points. */
double colinearity(int dim, double area, const double p1[], const double p2[], const double p3[]) {
  if (area == 0.0) return 0.0;
  const double side =
      (r8vec_distance(dim, p2, p1) + r8vec_distance(dim, p3, p2) + r8vec_distance(dim, p1, p3)) / 3.0;
  return std::fabs(area) / (side * side * 0.4330127018922193);
}

}  // namespace

double points_dist_2d(const double p1[2], const double p2[2]) { return points_dist_nd(2, p1, p2); }

double points_dist_3d(const double p1[3], const double p2[3]) { return points_dist_nd(3, p1, p2); }

double points_dist_nd(int n, const double p1[], const double p2[]) { return r8vec_norm_affine(n, p1, p2); }

void points_bisect_line_imp_2d(const double p1[2], const double p2[2], double* a, double* b, double* c) {
  *a = p1[0] - p2[0];
  *b = p1[1] - p2[1];
  *c = -0.5 * ((p1[0] * p1[0] + p1[1] * p1[1]) - (p2[0] * p2[0] + p2[1] * p2[1]));
}

void points_bisect_line_par_2d(const double p1[2], const double p2[2], double* f, double* g, double* x,
                               double* y) {
  *x = 0.5 * (p1[0] + p2[0]);
  *y = 0.5 * (p1[1] + p2[1]);
  *f = -(p2[1] - p1[1]);
  *g = p2[0] - p1[0];
  const double norm = std::sqrt(*f * *f + *g * *g);
  if (0.0 < norm) {
    *f /= norm;
    *g /= norm;
  }
  if (*f < 0.0) {
    *f = -*f;
    *g = -*g;
  }
}

double points_colin_2d(const double p1[2], const double p2[2], const double p3[2]) {
  const double area =
      0.5 * (p1[0] * (p2[1] - p3[1]) + p2[0] * (p3[1] - p1[1]) + p3[0] * (p1[1] - p2[1]));
  return colinearity(2, area, p1, p2, p3);
}

double points_colin_3d(const double p1[3], const double p2[3], const double p3[3]) {
  double t[9];
  r8vec_copy(3, p1, t);
  r8vec_copy(3, p2, t + 3);
  r8vec_copy(3, p3, t + 6);
  return colinearity(3, triangle_area_3d(t), p1, p2, p3);
}

int points_centroid_2d(int n, const double p[]) {
  int best = -1;
  double best_sum = r8_huge();
  for (int i = 0; i < n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < n; ++j) sum += r8vec_normsq_affine(2, p + 2 * i, p + 2 * j);
    if (best < 0 || sum < best_sum) {
      best_sum = sum;
      best = i;
    }
  }
  return best;
}

bool points_avoid_point_naive_2d(int n, const double pset[], const double ptest[2]) {
  const double tol = 100.0 * r8_epsilon();
  for (int j = 0; j < n; ++j)
    if (r8vec_normsq_affine(2, pset + 2 * j, ptest) < tol * tol) return false;
  return true;
}

int points_point_near_naive_2d(int nset, const double pset[], const double ptest[2], double* d_min) {
  return point_near(2, nset, pset, ptest, d_min);
}

int points_point_near_naive_3d(int nset, const double pset[], const double ptest[3], double* d_min) {
  return point_near(3, nset, pset, ptest, d_min);
}

int points_point_near_naive_nd(int dim_num, int nset, const double pset[], const double ptest[],
                               double* d_min) {
  return point_near(dim_num, nset, pset, ptest, d_min);
}

int* points_points_near_naive_2d(int nset, const double pset[], int ntest, const double ptest[]) {
  return points_near(2, nset, pset, ntest, ptest);
}

int* points_points_near_naive_3d(int nset, const double pset[], int ntest, const double ptest[]) {
  return points_near(3, nset, pset, ntest, ptest);
}

void points_hull_2d(int node_num, const double node_xy[], int* hull_num, int hull[]) {
  auto point = [node_xy](int k) { return node_xy + 2 * k; };  // k from 0
  *hull_num = 0;
  if (node_num < 1) return;
  hull[(*hull_num)++] = 1;
  if (node_num == 1) return;
  if (node_num == 2) {
    if (!r8vec_eq(2, point(0), point(1))) hull[(*hull_num)++] = 2;
    return;
  }
  /* Start at the lowest of the leftmost points, coming from straight below. */
  int start = 0;
  for (int k = 1; k < node_num; ++k) {
    const double* p = point(k);
    const double* s = point(start);
    if (p[0] < s[0] || (p[0] == s[0] && p[1] < s[1])) start = k;
  }
  hull[0] = start + 1;
  int current = start;
  double q[2] = {point(start)[0], point(start)[1]};
  double r[2] = {q[0], q[1] - 1.0};
  for (;;) {
    /* The smallest left turn: the largest clockwise angle from the way back,
       the nearer point on a tie. */
    int next = -1;
    double best_angle = 0.0, best_dist = 0.0;
    for (int k = 0; k < node_num; ++k) {
      if (k == current || r8vec_eq(2, point(k), q)) continue;
      const double angle = angle_rad_2d(r, q, point(k));
      const double dist = r8vec_distance(2, q, point(k));
      if (next < 0 || best_angle < angle || (angle == best_angle && dist < best_dist)) {
        next = k;
        best_angle = angle;
        best_dist = dist;
      }
    }
    /* Done when no other point is left, when the walk is back at the start,
       or when every other point lies back along the walk (all on one line,
       its far end reached). */
    if (next < 0 || next == start || best_angle == 0.0) return;
    if (node_num <= *hull_num) report::fatal("POINTS_HULL_2D", "  The algorithm failed.\n");
    hull[(*hull_num)++] = next + 1;
    r[0] = q[0];
    r[1] = q[1];
    q[0] = point(next)[0];
    q[1] = point(next)[1];
    current = next;
  }
}

}  // namespace geometry
}  // namespace jx
