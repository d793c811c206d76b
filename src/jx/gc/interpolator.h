#ifndef JX_GC_INTERPOLATOR_H
#define JX_GC_INTERPOLATOR_H

/* The parametric curve over control points that every curve of the cylinder
   code derives from. Instantiated for Vec3 (space curves) and double (scale
   profiles) only. The parameter runs over getDomain; each whole number in it
   starts a segment. */

#include <vector>

#include "jx/math/vec3.h"

namespace jx {
namespace gc {

/* The segment that t falls in: its whole part, kept within 0..count-1.
   Clamps before converting, so NaN and huge values are safe (NaN gives 0). */
int segmentOf(double t, int count);

/* x rounded to single precision; beyond its range infinite, NaN as it is. */
double toSingle(double x);

template <class T>
class Interpolator {
public:
  Interpolator();
  /* The target gets the source's points and open flag. */
  Interpolator(const Interpolator& other);
  Interpolator& operator=(const Interpolator& other);
  virtual ~Interpolator();

  virtual T getPosition(double t) const = 0;
  virtual T getDerivative(double t) const = 0;
  virtual T getSecondDerivative(double t) const = 0;
  /* Fills each pointer that is not null. */
  virtual void get(double t, T* position, T* derivative, T* secondDerivative) const;
  virtual std::vector<T> getControlPoints() const;
  /* The caller keeps i within 0..n-1. */
  virtual T getControlPoint(int i) const;
  virtual int getNumControlPoints() const;
  virtual int getNumSegments() const = 0;
  /* Replaces the points; an empty list leaves the curve as it is. */
  virtual void setControlPoints(const std::vector<T>& points);
  /* Ignores an i outside 0..n-1. */
  virtual void setControlPoint(int i, const T& p);
  virtual void appendControlPoint(const T& p);
  /* n + 1 uniform samples (n < 1: five per control point, written back) in a
     new array the caller releases with delete[]; a closed curve leaves out
     the sample at the end of its domain and writes back n - 1. */
  virtual T* getApprox(int& n) const;
  /* n + 1 uniform samples from t0 to t1, with the same default for n. */
  virtual std::vector<T> getApproxVector(int& n) const;
  virtual void getDomain(double& t0, double& t1) const = 0;
  virtual bool isOpen() const;
  virtual void setOpen(bool open);
  /* A new curve of the same class with every point times s; the caller
     deletes it. */
  virtual Interpolator* scale(double s) const = 0;
  virtual void deleteData();

protected:
  /* The control points times s, for the scaled copies. */
  std::vector<T> scaledControlPoints(double s) const;

  std::vector<T> mControlPoints;
  bool mOpen;
};

}  // namespace gc
}  // namespace jx

#endif
