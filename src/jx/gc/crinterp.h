#ifndef JX_GC_CRINTERP_H
#define JX_GC_CRINTERP_H

/* A Catmull-Rom spline of values: the scale profile along a cylinder. The
   ends of an open curve reflect their missing neighbours; a closed curve
   wraps them. Instantiated for double only. */

#include "jx/gc/interpolator.h"

namespace jx {
namespace gc {

template <class T>
class CRInterp : public Interpolator<T> {
public:
  CRInterp() {}
  explicit CRInterp(const std::vector<T>& points) { this->setControlPoints(points); }
  virtual ~CRInterp() {}

  /* Outside the domain the values at its nearest end; a one-point curve is
     its point everywhere. */
  T getPosition(double t) const override;
  T getDerivative(double t) const override;
  T getSecondDerivative(double t) const override;
  /* n - 1 when open, n when closed. */
  int getNumSegments() const override;
  void setControlPoints(const std::vector<T>& points) override;
  void appendControlPoint(const T& p) override;
  /* [0, getNumSegments()]. */
  void getDomain(double& t0, double& t1) const override;
  /* Open, whatever this curve is. */
  CRInterp* scale(double s) const override;

  /* The local parameter u in [0, 1] of t's segment and its four
     neighbours. Needs at least two points. */
  void getLocalControlPoints(double t, double& u, T& p0, T& p1, T& p2, T& p3) const;
  /* Writes each coefficient whose pointer is not null. */
  void getCoeff(T& p0, T& p1, T& p2, T& p3, T* c0, T* c1, T* c2, T* c3) const;
};

}  // namespace gc
}  // namespace jx

#endif
