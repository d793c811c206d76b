/*
 * Samples a chain of Bezier segments into points, or counts those points without storing them. The
 * count matches the list only while both ways use the same tolerances, segment points and dropped
 * ends, so a change to one must be made to the other.
 */
#include "jx/gc/pbezinterpdiv.h"

#include <algorithm>

#include "jx/gc/recsubdiv.h"

namespace jx {
namespace gc {

namespace {

/* The subdivision every segment is sampled by: a tolerance of 0.1 and
   0.05 radians. */
RecSubDiv& tolerances(RecSubDiv& sub) {
  sub.mApproxScale = 5.0;
  sub.mAngleTolerance = 0.05;
  return sub;
}

}  // namespace

std::vector<Vec3> PBezInterpDiv::getApproxVector(int&) const {
  std::vector<Vec3> ring;
  RecSubDiv sub;
  const int segments = getNumSegments();
  for (int i = 0; i < segments; ++i) {
    const std::vector<Vec3> p = getSegmentControlPoints(i);
    tolerances(sub).init(p[0], p[1], p[2], p[3]);
    ring.insert(ring.end(), sub.mPoints.begin(), sub.mPoints.end());
    // The end is the next segment's start and would appear twice; init stores at least both ends,
    // so there is one to drop.
    ring.pop_back();
  }
  return ring;
}

// Each segment gives its points but its end, as getApproxVector takes them.
int PBezInterpDiv::approxSize(const std::vector<Vec3>& points, const std::vector<Gradient>& gradients, bool open,
                              double s) {
  const int n = static_cast<int>(std::min(points.size(), gradients.size()));
  const int segments = open ? std::max(n - 1, 0) : n;
  RecSubDiv sub;
  Vec3 q[4];
  int size = 0;
  for (int i = 0; i < segments; ++i) {
    // The modulo leads a closed curve's last segment back to point 0; with n = 0 the loop does not
    // run.
    segmentPoints(points, gradients, i, (i + 1) % n, s, q);
    size += tolerances(sub).count(q[0], q[1], q[2], q[3]) - 1;
  }
  return size;
}

int PBezInterpDiv::getScaledApproxSize(double s) const {
  return approxSize(getControlPoints(), mGradients, isOpen(), s);
}

PBezInterpDiv* PBezInterpDiv::scale(double s) const {
  std::vector<Vec3> p;
  std::vector<Gradient> g;
  scaledParts(s, p, g);
  PBezInterpDiv* c = new PBezInterpDiv(p, g);
  c->setOpen(isOpen());
  return c;
}

}  // namespace gc
}  // namespace jx
