/*
 * Evaluates one Bezier curve and its first two derivatives with a single routine, bernstein, which
 * is fed either the control points or their stored differences. setControlPoints rebuilds
 * everything from the new list, while appendControlPoint extends each difference list by one entry
 * and rebuilds only the table. Both free the old table before allocateChoose, which would
 * otherwise overwrite the pointer and leak it.
 */
#include "jx/gc/bezinterp.h"

namespace jx {
namespace gc {

template <class T>
BezInterp<T>::BezInterp() : mChoose(nullptr) {}

template <class T>
BezInterp<T>::BezInterp(const std::vector<T>& points) : mChoose(nullptr) {
  setControlPoints(points);
}

template <class T>
BezInterp<T>::BezInterp(const BezInterp& other) : Interpolator<T>(), mChoose(nullptr) {
  // Set here because setControlPoints leaves mOpen alone. The table is built anew, not shared, so
  // each destructor frees its own.
  this->mOpen = other.mOpen;
  setControlPoints(other.mControlPoints);
}

template <class T>
BezInterp<T>& BezInterp<T>::operator=(const BezInterp& other) {
  if (this != &other) {
    setControlPoints(other.mControlPoints);
    this->mOpen = other.mOpen;
  }
  return *this;
}

template <class T>
BezInterp<T>::~BezInterp() {
  deleteChoose();
}

template <class T>
int BezInterp<T>::getNumSegments() const {
  return 1;
}

template <class T>
void BezInterp<T>::getDomain(double& t0, double& t1) const {
  t0 = 0;
  t1 = 1;
}

template <class T>
int BezInterp<T>::getDegree() const {
  return this->getNumControlPoints() - 1;
}

template <class T>
void BezInterp<T>::setControlPoints(const std::vector<T>& points) {
  const std::vector<T> copy(points);  // points may be our own list
  deleteData();
  if (copy.empty()) return;
  this->mControlPoints = copy;
  const size_t n = copy.size();
  for (size_t i = 0; i + 1 < n; ++i) mFirstDifferences.push_back(copy[i + 1] - copy[i]);
  // Written as i + 1 < size because size() - 1 would wrap for the empty list that a single point
  // leaves. Coordinates 1, 4, 9 give first differences 3, 5 and second difference 2.
  for (size_t i = 0; i + 1 < mFirstDifferences.size(); ++i)
    mSecondDifferences.push_back(mFirstDifferences[i + 1] - mFirstDifferences[i]);
  allocateChoose();
}

template <class T>
void BezInterp<T>::appendControlPoint(const T& p) {
  deleteChoose();
  std::vector<T>& pts = this->mControlPoints;
  pts.push_back(p);
  const size_t n = pts.size();
  if (n >= 2) mFirstDifferences.push_back(pts[n - 1] - pts[n - 2]);
  if (n >= 3) {
    const size_t m = mFirstDifferences.size();
    mSecondDifferences.push_back(mFirstDifferences[m - 1] - mFirstDifferences[m - 2]);
  }
  allocateChoose();
}

template <class T>
void BezInterp<T>::deleteData() {
  this->mControlPoints.clear();
  mFirstDifferences.clear();
  mSecondDifferences.clear();
  deleteChoose();
}

template <class T>
void BezInterp<T>::allocateChoose() {
  const int n = this->getNumControlPoints();
  if (n <= 1) return;
  double* block = new double[n * n]();
  mChoose = new double*[n];
  for (int j = 0; j < n; ++j) mChoose[j] = block + j * n;
  mChoose[0][0] = 1;
  mChoose[1][0] = mChoose[1][1] = 1;
  // Pascal's rule: row 3, 1 3 3 1, gives row 4, 1 4 6 4 1.
  for (int j = 2; j <= getDegree(); ++j) {
    mChoose[j][0] = mChoose[j][j] = 1;
    for (int k = 1; k < j; ++k) mChoose[j][k] = mChoose[j - 1][k - 1] + mChoose[j - 1][k];
  }
}

template <class T>
void BezInterp<T>::deleteChoose() {
  if (!mChoose) return;
  // Row 0 points at the start of the shared block, so it must be freed before the array that holds
  // it.
  delete[] mChoose[0];
  delete[] mChoose;
  mChoose = nullptr;
}

// Nested form: each pass adds a term and multiplies the sum by s, so earlier points gather their
// powers of 1 - t. For d = 2 it gives p0 s s + 2 p1 t s + p2 t t. For d = 0 both ends are
// points[0] and s + t is 1, so the point comes back without a table.
template <class T>
T BezInterp<T>::bernstein(const std::vector<T>& points, int d, double t) const {
  // The negated test also turns a NaN into 0.
  if (!(t > 0)) t = 0;
  if (t > 1) t = 1;
  const double s = 1 - t;
  T r = points[0] * s;
  double tau = t;
  for (int i = 1; i < d; ++i) {
    r = (r + points[i] * (tau * mChoose[d][i])) * s;
    tau *= t;
  }
  return r + points[d] * tau;
}

template <class T>
T BezInterp<T>::getPosition(double t) const {
  const int n = this->getNumControlPoints();
  if (n == 0) return T();
  return bernstein(this->mControlPoints, n - 1, t);
}

template <class T>
T BezInterp<T>::getDerivative(double t) const {
  const int n = this->getNumControlPoints();
  if (n < 2) return T();
  // The derivative is a curve one degree lower over the differences, times the degree n - 1.
  return bernstein(mFirstDifferences, n - 2, t) * (n - 1);
}

template <class T>
T BezInterp<T>::getSecondDerivative(double t) const {
  const int n = this->getNumControlPoints();
  if (n < 3) return T();
  return bernstein(mSecondDifferences, n - 3, t) * ((n - 1) * (n - 2));
}

template <class T>
BezInterp<T>* BezInterp<T>::scale(double s) const {
  return new BezInterp(this->scaledControlPoints(s));
}

template class BezInterp<Vec3>;

}  // namespace gc
}  // namespace jx
