#ifndef JX_GC_BEZINTERP_H
#define JX_GC_BEZINTERP_H

/* One Bezier curve of degree n - 1 over all n control points, on [0, 1]:
   the segment of the piecewise curves. It keeps the first and second
   differences of its points and a binomial table, rebuilt whenever the
   points change, so that an evaluation is one pass over the points.
   Instantiated for Vec3 only. */

#include "jx/gc/interpolator.h"

namespace jx {
namespace gc {

template <class T>
class BezInterp : public Interpolator<T> {
public:
  BezInterp();
  explicit BezInterp(const std::vector<T>& points);
  BezInterp(const BezInterp& other);
  BezInterp& operator=(const BezInterp& other);

  /* t is clamped to [0, 1]. The position needs one point, the derivative
     two, the second derivative three; with fewer they are zero. */
  T getPosition(double t) const override;
  T getDerivative(double t) const override;
  T getSecondDerivative(double t) const override;
  int getNumSegments() const override;
  /* Unlike the base, an empty list empties the curve. */
  void setControlPoints(const std::vector<T>& points) override;
  void appendControlPoint(const T& p) override;
  void getDomain(double& t0, double& t1) const override;
  /* Open, whatever this curve is. */
  BezInterp* scale(double s) const override;
  void deleteData() override;
  virtual ~BezInterp();
  virtual int getDegree() const;
  /* Builds the table of n rows; does not free an old one. */
  virtual void allocateChoose();
  virtual void deleteChoose();

private:
  /* The Bernstein sum of degree d over the points, row d of the table. */
  T bernstein(const std::vector<T>& points, int d, double t) const;

  std::vector<T> mFirstDifferences;
  std::vector<T> mSecondDifferences;
  /* n row pointers into one block of n * n doubles; null for n <= 1. */
  double** mChoose;
};

}  // namespace gc
}  // namespace jx

#endif
