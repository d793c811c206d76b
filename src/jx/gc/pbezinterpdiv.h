#ifndef JX_GC_PBEZINTERPDIV_H
#define JX_GC_PBEZINTERPDIV_H

/* The piecewise Bezier curve that samples itself by adaptive subdivision:
   every profile and the Bezier carrier's path. */

#include "jx/gc/pbezinterp.h"

namespace jx {
namespace gc {

class PBezInterpDiv : public PBezInterp<Vec3> {
public:
  PBezInterpDiv() {}
  PBezInterpDiv(const std::vector<Vec3>& points, const std::vector<Gradient>& gradients)
      : PBezInterp<Vec3>(points, gradients) {}

  /* Each segment subdivided to a tolerance of 0.1 and 0.05 radians, without
     its end point: a closed ring does not repeat its first point, an open
     curve stops one point short of its end. n is neither read nor written. */
  std::vector<Vec3> getApproxVector(int& n) const override;
  /* Keeps this curve's open flag. */
  PBezInterpDiv* scale(double s) const override;

  /* How many points getApproxVector gives for the curve through points
     with one gradient pair each, all times s, open or closed; neither the
     curve nor its points are made. */
  static int approxSize(const std::vector<Vec3>& points, const std::vector<Gradient>& gradients, bool open, double s);
  /* The same for scale(s) of this curve. */
  int getScaledApproxSize(double s) const;
};

}  // namespace gc
}  // namespace jx

#endif
