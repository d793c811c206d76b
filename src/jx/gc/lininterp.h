#ifndef JX_GC_LININTERP_H
#define JX_GC_LININTERP_H

/* The polyline through its control points: the path of the straight-line
   carrier. Instantiated for Vec3 only. */

#include "jx/gc/interpolator.h"

namespace jx {
namespace gc {

template <class T>
class LinInterp : public Interpolator<T> {
public:
  LinInterp() {}
  explicit LinInterp(const std::vector<T>& points) { this->setControlPoints(points); }

  /* t is clamped to the domain; a closed polyline's last segment runs back
     to the first point. */
  T getPosition(double t) const override;
  /* The step of the segment that t lies in (t clamped); the end of an open
     polyline takes its last segment. */
  T getDerivative(double t) const override;
  T getSecondDerivative(double t) const override;
  /* n - 1, open or closed. */
  int getNumSegments() const override;
  /* The first n + 1 control points, n brought to the number of points less
     one when it is below 1 or not below that number. */
  T* getApprox(int& n) const override;
  /* All control points, with the same adjustment of n. */
  std::vector<T> getApproxVector(int& n) const override;
  /* [0, n - 1] when open, [0, n] when closed. */
  void getDomain(double& t0, double& t1) const override;
  /* Open, whatever this curve is. */
  LinInterp* scale(double s) const override;
};

}  // namespace gc
}  // namespace jx

#endif
