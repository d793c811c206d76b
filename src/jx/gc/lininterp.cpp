/*
 * Evaluates a polyline by blending the two control points around t, with indices taken modulo the
 * point count so a closed line wraps to its start. The sampling methods hand back control points
 * without evaluating anything.
 */
#include "jx/gc/lininterp.h"

#include <algorithm>
#include <cmath>

namespace jx {
namespace gc {

template <class T>
T LinInterp<T>::getPosition(double t) const {
  const std::vector<T>& p = this->mControlPoints;
  const int n = static_cast<int>(p.size());
  if (n == 0) return T();
  double t0, t1;
  getDomain(t0, t1);
  t = std::min(std::max(t, t0), t1);
  // NaN passes through the clamp above, so it is replaced here before the conversion to int.
  if (!(t == t)) t = t0;
  const double whole = std::floor(t);
  // With four points on a closed line, t = 3.25 blends 0.75 of p[3] with 0.25 of p[0], and t = 4
  // wraps to p[0].
  const int i = static_cast<int>(whole) % n;
  const double f = t - whole;
  return p[i] * (1 - f) + p[(i + 1) % n] * f;
}

template <class T>
T LinInterp<T>::getDerivative(double t) const {
  const std::vector<T>& p = this->mControlPoints;
  const int n = static_cast<int>(p.size());
  if (n < 2) return T();
  const int segments = this->isOpen() ? n - 1 : n;
  const int i = segmentOf(t, segments);
  return p[(i + 1) % n] - p[i];
}

template <class T>
T LinInterp<T>::getSecondDerivative(double) const {
  return T();
}

template <class T>
int LinInterp<T>::getNumSegments() const {
  return this->getNumControlPoints() - 1;
}

template <class T>
T* LinInterp<T>::getApprox(int& n) const {
  const int count = this->getNumControlPoints();
  if (n < 1 || n >= count) n = count - 1;
  // Without points n becomes -1, which gives a zero-length array that still needs delete[].
  T* samples = new T[std::max(n + 1, 0)]();
  for (int i = 0; i <= n; ++i) samples[i] = this->mControlPoints[i];
  return samples;
}

template <class T>
std::vector<T> LinInterp<T>::getApproxVector(int& n) const {
  const int count = this->getNumControlPoints();
  if (n < 1 || n >= count) n = count - 1;
  return this->mControlPoints;
}

template <class T>
void LinInterp<T>::getDomain(double& t0, double& t1) const {
  const int n = this->getNumControlPoints();
  t0 = 0;
  t1 = std::max(this->isOpen() ? n - 1 : n, 0);
}

template <class T>
LinInterp<T>* LinInterp<T>::scale(double s) const {
  return new LinInterp(this->scaledControlPoints(s));
}

template class LinInterp<Vec3>;

}  // namespace gc
}  // namespace jx
