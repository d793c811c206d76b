/*
 * Holds the control points and open flag shared by the curves, and samples them at even steps
 * through the virtual getDomain and getPosition that subclasses supply. Replacing or assigning
 * points goes through the virtual deleteData and setControlPoints, so a subclass can refresh its
 * own data with them. The instantiations at the end give other sources the template bodies defined
 * here.
 */
#include "jx/gc/interpolator.h"

#include <cmath>
#include <limits>

namespace jx {
namespace gc {

int segmentOf(double t, int count) {
  // Written as !(t > 0) so that NaN also lands here. With count 4, t = 2.7 gives 2 and t = 3 or
  // more gives 3, so the cast below sees only values that fit an int.
  if (count <= 1 || !(t > 0)) return 0;
  if (t >= count - 1) return count - 1;
  return static_cast<int>(t);
}

double toSingle(double x) {
  // Tested before the cast, since converting a double beyond float's range is undefined. The
  // product keeps the sign of x, and NaN fails the comparison and stays NaN.
  if (!(std::fabs(x) <= std::numeric_limits<float>::max())) return x * std::numeric_limits<double>::infinity();
  return static_cast<double>(static_cast<float>(x));
}

template <class T>
Interpolator<T>::Interpolator() : mOpen(true) {}

// Virtual calls in a constructor reach this class only, so the copy takes
// the points directly; subclasses rebuild their own members.
template <class T>
Interpolator<T>::Interpolator(const Interpolator& other)
    : mControlPoints(other.getControlPoints()), mOpen(other.mOpen) {}

template <class T>
Interpolator<T>& Interpolator<T>::operator=(const Interpolator& other) {
  if (this != &other) {
    const std::vector<T> points = other.getControlPoints();
    // setControlPoints ignores an empty list, so clearing first is what makes assignment from an
    // empty curve leave this one empty.
    deleteData();
    setControlPoints(points);
    mOpen = other.mOpen;
  }
  return *this;
}

template <class T>
Interpolator<T>::~Interpolator() {}

template <class T>
void Interpolator<T>::get(double t, T* position, T* derivative, T* secondDerivative) const {
  if (position) *position = getPosition(t);
  if (derivative) *derivative = getDerivative(t);
  if (secondDerivative) *secondDerivative = getSecondDerivative(t);
}

template <class T>
std::vector<T> Interpolator<T>::getControlPoints() const {
  return mControlPoints;
}

template <class T>
T Interpolator<T>::getControlPoint(int i) const {
  return mControlPoints[i];
}

template <class T>
int Interpolator<T>::getNumControlPoints() const {
  return static_cast<int>(mControlPoints.size());
}

template <class T>
void Interpolator<T>::setControlPoints(const std::vector<T>& points) {
  if (points.empty()) return;
  const std::vector<T> copy(points);  // points may be our own list
  deleteData();
  mControlPoints = copy;
}

template <class T>
void Interpolator<T>::setControlPoint(int i, const T& p) {
  if (i >= 0 && i < getNumControlPoints()) mControlPoints[i] = p;
}

template <class T>
void Interpolator<T>::appendControlPoint(const T& p) {
  mControlPoints.push_back(p);
}

template <class T>
T* Interpolator<T>::getApprox(int& n) const {
  if (n < 1) n = 5 * getNumControlPoints();
  double t0, t1;
  getDomain(t0, t1);
  T* samples = new T[n + 1]();
  const double step = n > 0 ? (t1 - t0) / n : 0;
  // The step is already fixed from the full n: on a closed domain [0, 4] with n = 8 it is 0.5, the
  // samples run from 0 to 3.5 and n comes back as 7.
  if (!isOpen() && n > 0) --n;
  double t = t0;
  for (int i = 0; i <= n; ++i, t += step) samples[i] = getPosition(t);
  return samples;
}

template <class T>
std::vector<T> Interpolator<T>::getApproxVector(int& n) const {
  if (n < 1) n = 5 * getNumControlPoints();
  double t0, t1;
  getDomain(t0, t1);
  const double step = n > 0 ? (t1 - t0) / n : 0;
  std::vector<T> samples;
  samples.reserve(n + 1);
  double t = t0;
  // Includes the end of the domain for closed curves too, so n = 8 gives nine samples.
  for (int i = 0; i <= n; ++i, t += step) samples.push_back(getPosition(t));
  return samples;
}

template <class T>
bool Interpolator<T>::isOpen() const {
  return mOpen;
}

template <class T>
void Interpolator<T>::setOpen(bool open) {
  mOpen = open;
}

template <class T>
std::vector<T> Interpolator<T>::scaledControlPoints(double s) const {
  std::vector<T> points(mControlPoints);
  for (T& p : points) p = p * s;
  return points;
}

template <class T>
void Interpolator<T>::deleteData() {
  mControlPoints.clear();
}

template class Interpolator<Vec3>;
template class Interpolator<double>;

}  // namespace gc
}  // namespace jx
