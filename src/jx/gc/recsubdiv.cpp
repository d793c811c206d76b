/*
 * Flattens a cubic by halving it until a piece is flat enough, turns little enough or reaches the
 * depth limit, and gives one midpoint per finished piece. Storing and counting run the same
 * recursion with different accept callables, so their numbers agree. init and count refresh the
 * squared tolerance first; recursive_bezier uses the one last set.
 */
#include "jx/gc/recsubdiv.h"

#include <cmath>

namespace jx {
namespace gc {

namespace {

/* The angle between two legs; NaN when one has no length. */
double turn(const Vec3& a, const Vec3& b) { return std::acos(dot(a, b) / (length(a) * length(b))); }

}  // namespace

RecSubDiv::RecSubDiv() : mApproxScale(1.0), mDistanceTolSquared(0.25), mAngleTolerance(0) {}

template <class Accept>
void RecSubDiv::_subdivide(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4, unsigned depth,
                           Accept& accept) {
  const Vec3 p12 = (p1 + p2) * 0.5;
  const Vec3 p23 = (p2 + p3) * 0.5;
  const Vec3 p34 = (p3 + p4) * 0.5;
  const Vec3 p123 = (p12 + p23) * 0.5;
  const Vec3 p234 = (p23 + p34) * 0.5;
  const Vec3 p1234 = (p123 + p234) * 0.5;

  const Vec3 d = p4 - p1;
  const double chord2 = dot(d, d);
  if (chord2 < 1e-30) return;
  // Neither test can pass for a piece that is not finite.
  if (depth >= MAX_DEPTH || !finite(p1) || !finite(p2) || !finite(p3) || !finite(p4)) {
    accept(p1234);
    return;
  }

  // Each cross product is the chord length times a handle point's distance from the chord line, so
  // the test compares the sum of both distances with the tolerance: chord 2, distances 0.03 each
  // and tolerance 0.1 give 0.04 > 0.0144, which passes.
  const double d2 = length(cross(p2 - p1, p2 - p4));
  const double d3 = length(cross(p3 - p1, p3 - p4));
  if (chord2 * mDistanceTolSquared > (d2 + d3) * (d2 + d3)) {
    accept(p1234);
    return;
  }
  // A leg of no length makes the sum NaN, so the comparison fails and the piece is split; a
  // tolerance of 0 can never pass either.
  const double a23 = turn(p2 - p1, p3 - p2);
  const double a34 = turn(p3 - p2, p4 - p3);
  if (mAngleTolerance > a23 + a34) {
    accept(p1234);
    return;
  }
  // The first half goes first to keep the points in curve order; the split point itself is not
  // accepted here.
  _subdivide(p1, p12, p123, p1234, depth + 1, accept);
  _subdivide(p1234, p234, p34, p4, depth + 1, accept);
}

void RecSubDiv::_setTolerance() {
  // A scale of 5 gives 0.1, stored as 0.01.
  const double tol = 0.5 / mApproxScale;
  mDistanceTolSquared = tol * tol;
}

void RecSubDiv::init(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4) {
  mPoints.clear();
  _setTolerance();
  bezier(p1, p2, p3, p4);
}

int RecSubDiv::count(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4) {
  _setTolerance();
  int n = 2;  // the ends
  auto tally = [&n](const Vec3&) { ++n; };
  _subdivide(p1, p2, p3, p4, 0, tally);
  return n;
}

void RecSubDiv::bezier(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4) {
  mPoints.push_back(p1);
  recursive_bezier(p1, p2, p3, p4, 0);
  mPoints.push_back(p4);
}

void RecSubDiv::recursive_bezier(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4, unsigned depth) {
  auto keep = [this](const Vec3& p) { mPoints.push_back(p); };
  _subdivide(p1, p2, p3, p4, depth, keep);
}

}  // namespace gc
}  // namespace jx
