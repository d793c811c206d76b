#ifndef TESTS_JX_GEOMETRY_SOLIDCHECK_H
#define TESTS_JX_GEOMETRY_SOLIDCHECK_H

/* A shape in the form of the shape tables, checked as the boundary of a
   closed solid: shared by the shape-table and the dual tests. */

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "jx/geometry/geometry.h"

namespace geomtest {

struct Shape {
  int points = 0, edges = 0, faces = 0, order_max = 0;
  std::vector<double> coord;  // empty: numbers only
  std::vector<int> order, face;
  int base = 1;  // the number of the first corner

  int corner(int f, int k) const { return face[k + f * order_max] - base; }
};

typedef void (*SizeRoutine)(int*, int*, int*, int*);
typedef void (*ShapeRoutine)(int, int, int, double[], int[], int[]);

/* A solid from its size and shape routines. */
inline Shape table(SizeRoutine size, ShapeRoutine shape) {
  Shape s;
  size(&s.points, &s.edges, &s.faces, &s.order_max);
  s.coord.resize(3 * s.points);
  s.order.resize(s.faces);
  s.face.resize(s.faces * s.order_max);
  shape(s.points, s.faces, s.order_max, s.coord.data(), s.order.data(), s.face.data());
  return s;
}

/* Euler characteristic 2, each directed edge once and its reverse once,
   every corner used; with coordinates also every face flat (within tol of
   its own plane) and turning outward from the corners' mean. */
inline ::testing::AssertionResult closedSolid(const Shape& s, double tol = 1e-9) {
  std::map<std::pair<int, int>, int> directed;
  std::vector<int> used(s.points, 0);
  for (int f = 0; f < s.faces; ++f) {
    const int m = s.order[f];
    if (m < 3 || s.order_max < m) return ::testing::AssertionFailure() << "face " << f << " has order " << m;
    for (int k = 0; k < m; ++k) {
      const int a = s.corner(f, k), b = s.corner(f, (k + 1) % m);
      if (a < 0 || s.points <= a) return ::testing::AssertionFailure() << "face " << f << " names corner " << a;
      ++used[a];
      ++directed[{a, b}];
    }
  }
  for (int i = 0; i < s.points; ++i)
    if (used[i] == 0) return ::testing::AssertionFailure() << "corner " << i << " is in no face";
  for (const auto& e : directed) {
    if (e.second != 1)
      return ::testing::AssertionFailure() << "edge " << e.first.first << "-" << e.first.second << " twice";
    if (!directed.count({e.first.second, e.first.first}))
      return ::testing::AssertionFailure() << "edge " << e.first.first << "-" << e.first.second << " has no reverse";
  }
  const int edges = static_cast<int>(directed.size()) / 2;
  if (s.points - edges + s.faces != 2)
    return ::testing::AssertionFailure() << "Euler characteristic " << s.points - edges + s.faces;
  if (s.edges != edges) return ::testing::AssertionFailure() << edges << " edges, " << s.edges << " reported";
  if (s.coord.empty()) return ::testing::AssertionSuccess();

  double mean[3] = {0, 0, 0};
  for (int i = 0; i < s.points; ++i)
    for (int c = 0; c < 3; ++c) mean[c] += s.coord[3 * i + c] / s.points;
  for (int f = 0; f < s.faces; ++f) {
    const int m = s.order[f];
    /* Newell's normal and the face's centre. */
    double n[3] = {0, 0, 0}, g[3] = {0, 0, 0};
    for (int k = 0; k < m; ++k) {
      const double* a = &s.coord[3 * s.corner(f, k)];
      const double* b = &s.coord[3 * s.corner(f, (k + 1) % m)];
      n[0] += (a[1] - b[1]) * (a[2] + b[2]);
      n[1] += (a[2] - b[2]) * (a[0] + b[0]);
      n[2] += (a[0] - b[0]) * (a[1] + b[1]);
      for (int c = 0; c < 3; ++c) g[c] += a[c] / m;
    }
    const double nn = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (int k = 0; k < m; ++k) {
      const double* a = &s.coord[3 * s.corner(f, k)];
      const double off = ((a[0] - g[0]) * n[0] + (a[1] - g[1]) * n[1] + (a[2] - g[2]) * n[2]) / nn;
      if (tol < std::fabs(off)) return ::testing::AssertionFailure() << "face " << f << " is not flat: " << off;
    }
    const double out = (g[0] - mean[0]) * n[0] + (g[1] - mean[1]) * n[1] + (g[2] - mean[2]) * n[2];
    if (out <= 0) return ::testing::AssertionFailure() << "face " << f << " turns inward";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace geomtest

#endif
