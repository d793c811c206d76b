#include "jx/gc/pbezinterpdiv.h"

#include "jx/gc/recsubdiv.h"

namespace jx {
namespace gc {

std::vector<Vec3> PBezInterpDiv::getApproxVector(int&) const {
  std::vector<Vec3> ring;
  RecSubDiv sub;
  const int segments = getNumSegments();
  for (int i = 0; i < segments; ++i) {
    sub.mApproxScale = 5.0;
    sub.mAngleTolerance = 0.05;
    const std::vector<Vec3> p = getSegmentControlPoints(i);
    sub.init(p[0], p[1], p[2], p[3]);
    ring.insert(ring.end(), sub.mPoints.begin(), sub.mPoints.end());
    ring.pop_back();
  }
  return ring;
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
