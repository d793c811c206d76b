#ifndef JX_GC_PBEZINTERP_H
#define JX_GC_PBEZINTERP_H

/* A chain of cubic Bezier segments through its control points, each point
   with an (incoming, outgoing) gradient pair: segment i runs Pi, Pi + out_i,
   Pi+1 - in_i+1, Pi+1, and the closing segment, always built, runs from the
   last point back to the first. The points live in the segments; the
   inherited list stays empty. Instantiated for Vec3 only. */

#include <utility>
#include <vector>

#include "jx/gc/bezinterp.h"
#include "jx/gc/interpolator.h"

namespace jx {
namespace gc {

template <class T>
class PBezInterp : public Interpolator<T> {
public:
  typedef std::pair<T, T> Gradient;  // (incoming, outgoing)

  PBezInterp();
  PBezInterp(const std::vector<T>& points, const std::vector<Gradient>& gradients);
  PBezInterp(const PBezInterp& other);
  PBezInterp& operator=(const PBezInterp& other);
  virtual ~PBezInterp();

  /* On the segment of t at t minus its index, clamped by the segment, so
     outside the domain the ends hold. A one-point curve is its point. */
  T getPosition(double t) const override;
  T getDerivative(double t) const override;
  T getSecondDerivative(double t) const override;
  std::vector<T> getControlPoints() const override;
  /* i clamped to 0..n-1. */
  T getControlPoint(int i) const override;
  int getNumControlPoints() const override;
  /* n - 1 when open, n when closed. */
  int getNumSegments() const override;
  /* Zero gradients, smoothed, then the curve rebuilt from them. */
  void setControlPoints(const std::vector<T>& points) override;
  /* Single points of a piecewise curve are not replaced. */
  void setControlPoint(int i, const T& p) override;
  void appendControlPoint(const T& p) override;
  void getDomain(double& t0, double& t1) const override;
  /* Points and gradients times s; the new curve is open. */
  PBezInterp* scale(double s) const override;
  /* Drops the segments and the point count; the gradients and the closing
     segment stay until the next build. */
  void deleteData() override;

  /* Rebuilds everything; one gradient pair per point. */
  virtual void setControlPoints(const std::vector<T>& points, const std::vector<Gradient>& gradients);
  /* Does nothing, like the one-point form. */
  virtual void setControlPoint(int i, const T& p, const Gradient& gradient);
  virtual void appendControlPoint(const T& p, const Gradient& gradient);
  virtual std::vector<Gradient> getGradients() const;
  /* i clamped to 0..n-1. */
  virtual Gradient getGradient(int i) const;
  /* The four points of segment i (clamped); the closing segment's for
     i >= n - 1. */
  virtual std::vector<T> getSegmentControlPoints(int i) const;
  /* The segment index of t: its whole part within 0..segments-1. */
  virtual int getSegment(double t) const;
  /* A copy of segment i, the closing one for i = n - 1. */
  virtual BezInterp<T> getSegmentInterpolator(int i) const;
  /* Inner points get 0.2 of the step between their neighbours as both
     gradients; in_0 and out_n-1 become zero. The segments are not rebuilt. */
  virtual void smoothGradients();

  /* The four points of the segment from point i to point j (i's next, or
     0 for the closing segment) of the curve through points with one
     gradient pair each, all times s: a = P_i s, a + out_i s, b - in_j s,
     b = P_j s. */
  static void segmentPoints(const std::vector<T>& points, const std::vector<Gradient>& gradients, int i, int j,
                            double s, T out[4]);

protected:
  /* The segment that getSegmentInterpolator(i) would copy. */
  const BezInterp<T>& segment(int i) const;
  /* The points and gradients times s, for the scaled copies. */
  void scaledParts(double s, std::vector<T>& points, std::vector<Gradient>& gradients) const;

  std::vector<BezInterp<T> > mSegments;
  BezInterp<T> mClosingSegment;
  std::vector<Gradient> mGradients;
  int mNumControlPoints;
  T mFirstPoint;
};

}  // namespace gc
}  // namespace jx

#endif
