/*
 * Evaluates a piecewise cubic that passes through its control points, and its first two
 * derivatives. Each evaluation takes the same path: getLocalControlPoints picks the segment and
 * its four points, getCoeff turns them into polynomial coefficients, and the caller sums those at
 * u. Nothing is cached here, so a change of points needs no rebuilding.
 */
#include "jx/gc/crinterp.h"

#include <algorithm>

namespace jx {
namespace gc {

template <class T>
int CRInterp<T>::getNumSegments() const {
  const int n = this->getNumControlPoints();
  // Without the max an empty open curve would count -1 segments.
  return this->isOpen() ? std::max(n - 1, 0) : n;
}

template <class T>
void CRInterp<T>::getDomain(double& t0, double& t1) const {
  t0 = 0;
  t1 = getNumSegments();
}

template <class T>
void CRInterp<T>::setControlPoints(const std::vector<T>& points) {
  Interpolator<T>::setControlPoints(points);
}

template <class T>
void CRInterp<T>::appendControlPoint(const T& p) {
  Interpolator<T>::appendControlPoint(p);
}

template <class T>
void CRInterp<T>::getLocalControlPoints(double t, double& u, T& p0, T& p1, T& p2, T& p3) const {
  const std::vector<T>& p = this->mControlPoints;
  const int n = static_cast<int>(p.size());
  const int m = getNumSegments();
  const int i = segmentOf(t, m);
  u = t - i;
  // The clamp holds the curve at its end values when t lies outside the domain; a NaN becomes 0.
  if (!(u > 0)) u = 0;
  if (u > 1) u = 1;
  p1 = p[i];
  p2 = p[(i + 1) % n];
  if (this->isOpen()) {
    p0 = i > 0 ? p[i - 1] : p1 * 2 - p2;
    p3 = i + 1 == m ? p2 * 2 - p1 : p[(i + 2) % n];
  } else {
    p0 = p[(i + n - 1) % n];
    p3 = p[(i + 2) % n];
  }
}

// The coefficients are twice the true ones, which keeps them whole multiples of the points; the
// evaluators multiply by 0.5. At u = 0 that leaves p1, at u = 1 it leaves p2.
template <class T>
void CRInterp<T>::getCoeff(T& p0, T& p1, T& p2, T& p3, T* c0, T* c1, T* c2, T* c3) const {
  if (c0) *c0 = p1 * 2;
  if (c1) *c1 = p2 - p0;
  if (c2) *c2 = p0 * 2 - p1 * 5 + p2 * 4 - p3;
  if (c3) *c3 = -p0 + p1 * 3 - p2 * 3 + p3;
}

template <class T>
T CRInterp<T>::getPosition(double t) const {
  const int n = this->getNumControlPoints();
  if (n == 0) return T();
  if (n == 1) return this->mControlPoints[0];
  double u;
  T p0, p1, p2, p3, c0, c1, c2, c3;
  getLocalControlPoints(t, u, p0, p1, p2, p3);
  getCoeff(p0, p1, p2, p3, &c0, &c1, &c2, &c3);
  return (c0 + c1 * u + c2 * (u * u) + c3 * (u * u * u)) * 0.5;
}

template <class T>
T CRInterp<T>::getDerivative(double t) const {
  if (this->getNumControlPoints() < 2) return T();
  double u;
  T p0, p1, p2, p3, c1, c2, c3;
  getLocalControlPoints(t, u, p0, p1, p2, p3);
  getCoeff(p0, p1, p2, p3, nullptr, &c1, &c2, &c3);
  return (c1 + c2 * (2 * u) + c3 * (3 * u * u)) * 0.5;
}

template <class T>
T CRInterp<T>::getSecondDerivative(double t) const {
  if (this->getNumControlPoints() < 2) return T();
  double u;
  T p0, p1, p2, p3, c2, c3;
  getLocalControlPoints(t, u, p0, p1, p2, p3);
  getCoeff(p0, p1, p2, p3, nullptr, nullptr, &c2, &c3);
  return (c2 * 2 + c3 * (6 * u)) * 0.5;
}

template <class T>
CRInterp<T>* CRInterp<T>::scale(double s) const {
  return new CRInterp(this->scaledControlPoints(s));
}

template class CRInterp<double>;

}  // namespace gc
}  // namespace jx
