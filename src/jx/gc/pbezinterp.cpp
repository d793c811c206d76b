/*
 * Builds and evaluates a chain of cubic segments. The two-argument setControlPoints turns points
 * and gradient pairs into four-point segments, and the points are afterwards read back from those
 * segments, for copies and scaled curves too. The segments and mNumControlPoints must change
 * together, because the count decides whether a reader goes to a segment or to mFirstPoint.
 * Evaluation turns t into a segment index and asks that segment at the local parameter.
 */
#include "jx/gc/pbezinterp.h"

#include <algorithm>

namespace jx {
namespace gc {

namespace {

template <class T>
std::vector<T> fourPoints(const T& a, const T& b, const T& c, const T& d) {
  std::vector<T> p;
  p.reserve(4);
  p.push_back(a);
  p.push_back(b);
  p.push_back(c);
  p.push_back(d);
  return p;
}

}  // namespace

template <class T>
PBezInterp<T>::PBezInterp() : mNumControlPoints(0), mFirstPoint() {}

template <class T>
PBezInterp<T>::PBezInterp(const std::vector<T>& points, const std::vector<Gradient>& gradients)
    : mNumControlPoints(0), mFirstPoint() {
  setControlPoints(points, gradients);
}

// The base part stays empty: the points live in the segments.
template <class T>
PBezInterp<T>::PBezInterp(const PBezInterp& other) : Interpolator<T>(), mNumControlPoints(0), mFirstPoint() {
  // The rebuild leaves the open flag alone, so it is copied separately; the segments are made anew
  // from points and gradients.
  this->mOpen = other.mOpen;
  setControlPoints(other.getControlPoints(), other.getGradients());
}

template <class T>
PBezInterp<T>& PBezInterp<T>::operator=(const PBezInterp& other) {
  if (this != &other) {
    const std::vector<T> points = other.getControlPoints();
    const std::vector<Gradient> gradients = other.getGradients();
    this->mOpen = other.mOpen;
    setControlPoints(points, gradients);
  }
  return *this;
}

template <class T>
PBezInterp<T>::~PBezInterp() {}

template <class T>
void PBezInterp<T>::setControlPoints(const std::vector<T>& points, const std::vector<Gradient>& gradients) {
  const std::vector<T> p(points);  // either may be our own
  std::vector<Gradient> g(gradients);
  deleteData();
  const int n = static_cast<int>(p.size());
  // Missing pairs become zero gradients and surplus ones are dropped, so g can be indexed by
  // point: 4 points with 2 pairs leave points 2 and 3 with handles of no length.
  g.resize(n, Gradient(T(), T()));
  mGradients = g;
  mNumControlPoints = n;
  mSegments.reserve(n > 0 ? n - 1 : 0);
  T q[4];
  for (int i = 0; i + 1 < n; ++i) {
    segmentPoints(p, g, i, i + 1, 1, q);
    mSegments.push_back(BezInterp<T>(fourPoints(q[0], q[1], q[2], q[3])));
  }
  // deleteData leaves the old closing segment standing, so an empty build has to clear it here.
  if (n == 0) {
    mClosingSegment.setControlPoints(std::vector<T>());
    return;
  }
  // A single point has no open segment to live in, so mFirstPoint holds it; its closing segment
  // runs from the point to itself.
  mFirstPoint = p[0];
  segmentPoints(p, g, n - 1, 0, 1, q);
  mClosingSegment.setControlPoints(fourPoints(q[0], q[1], q[2], q[3]));
}

// Times 1 every value is itself, so the curve's own segments and its scaled
// copies' come from the one rule.
template <class T>
void PBezInterp<T>::segmentPoints(const std::vector<T>& points, const std::vector<Gradient>& gradients, int i, int j,
                                  double s, T out[4]) {
  // Gradients are offsets, the incoming one pointing along the direction of travel and therefore
  // subtracted. Along one axis, P_i = 0, out_i = 1, P_j = 4, in_j = 1 and s = 2 give 0, 2, 6, 8.
  out[0] = points[i] * s;
  out[1] = out[0] + gradients[i].second * s;
  out[3] = points[j] * s;
  out[2] = out[3] - gradients[j].first * s;
}

template <class T>
void PBezInterp<T>::setControlPoints(const std::vector<T>& points) {
  // An empty list leaves the curve as it was, unlike the two-argument form, which clears it.
  if (points.empty()) return;
  const std::vector<T> p(points);
  // smoothGradients reads the points out of the segments, so this first build must precede it; the
  // second build gives the segments their new handles.
  setControlPoints(p, std::vector<Gradient>(p.size(), Gradient(T(), T())));
  smoothGradients();
  setControlPoints(p, std::vector<Gradient>(mGradients));
}

template <class T>
void PBezInterp<T>::smoothGradients() {
  const std::vector<T> p = getControlPoints();
  const int n = static_cast<int>(p.size());
  if (n == 0) return;
  mGradients.resize(n, Gradient(T(), T()));
  mGradients[0].first = T();
  // Neighbours at 0 and 10 along an axis give the point between them 2 for both gradients. With
  // two points the loop does not run, and out_0 and in_1 keep their values.
  for (int i = 1; i + 1 < n; ++i) {
    const T g = (p[i + 1] - p[i - 1]) * 0.2;
    mGradients[i] = Gradient(g, g);
  }
  mGradients[n - 1].second = T();
}

template <class T>
void PBezInterp<T>::appendControlPoint(const T& p, const Gradient& gradient) {
  const int d = mNumControlPoints;
  // The first point makes no segment yet; assign also drops gradients that deleteData left behind.
  if (d == 0) {
    mFirstPoint = p;
    mGradients.assign(1, gradient);
    mNumControlPoints = 1;
    return;
  }
  const T last = d == 1 ? mFirstPoint : getControlPoint(d - 1);
  const T first = getControlPoint(0);
  const T outLast = mGradients.back().second;
  const T inFirst = mGradients.front().first;
  // Only this segment and the closing one depend on the new point, so the earlier ones stand. The
  // closing one is replaced because it started at the former last point.
  mSegments.push_back(BezInterp<T>(fourPoints(last, last + outLast, p - gradient.first, p)));
  mClosingSegment.setControlPoints(fourPoints(p, p + gradient.second, first - inFirst, first));
  mGradients.push_back(gradient);
  ++mNumControlPoints;
}

template <class T>
void PBezInterp<T>::appendControlPoint(const T& p) {
  appendControlPoint(p, Gradient(T(), T()));
}

template <class T>
void PBezInterp<T>::setControlPoint(int, const T&) {}

template <class T>
void PBezInterp<T>::setControlPoint(int, const T&, const Gradient&) {}

template <class T>
void PBezInterp<T>::deleteData() {
  mSegments.clear();
  mNumControlPoints = 0;
  this->mControlPoints.clear();
}

template <class T>
int PBezInterp<T>::getNumControlPoints() const {
  return mNumControlPoints;
}

template <class T>
int PBezInterp<T>::getNumSegments() const {
  const int n = mNumControlPoints;
  // Three points give 2 segments open and 3 closed; max keeps an empty open curve at 0.
  return this->isOpen() ? std::max(n - 1, 0) : n;
}

template <class T>
void PBezInterp<T>::getDomain(double& t0, double& t1) const {
  t0 = 0;
  t1 = getNumSegments();
}

template <class T>
int PBezInterp<T>::getSegment(double t) const {
  return segmentOf(t, getNumSegments());
}

template <class T>
const BezInterp<T>& PBezInterp<T>::segment(int i) const {
  // This holds on an open curve too, so a caller that must stay on the open part limits i itself,
  // as getSegment does through getNumSegments.
  if (i >= mNumControlPoints - 1) return mClosingSegment;
  return mSegments[std::max(i, 0)];
}

template <class T>
BezInterp<T> PBezInterp<T>::getSegmentInterpolator(int i) const {
  return segment(i);
}

template <class T>
std::vector<T> PBezInterp<T>::getSegmentControlPoints(int i) const {
  // The limit follows the open flag: with 4 points, i = 3 is cut to 2 on an open curve but reaches
  // the closing segment on a closed one.
  i = std::min(std::max(i, 0), std::max(getNumSegments() - 1, 0));
  return segment(i).getControlPoints();
}

template <class T>
typename PBezInterp<T>::Gradient PBezInterp<T>::getGradient(int i) const {
  if (mGradients.empty()) return Gradient(T(), T());
  return mGradients[std::min(std::max(i, 0), static_cast<int>(mGradients.size()) - 1)];
}

template <class T>
std::vector<typename PBezInterp<T>::Gradient> PBezInterp<T>::getGradients() const {
  return mGradients;
}

template <class T>
T PBezInterp<T>::getControlPoint(int i) const {
  const int n = mNumControlPoints;
  if (n <= 1) return mFirstPoint;
  i = std::min(std::max(i, 0), n - 1);
  // No open segment starts at the last point, so it is read as the end of the one before.
  if (i == n - 1) return mSegments[n - 2].getControlPoint(3);
  return mSegments[i].getControlPoint(0);
}

template <class T>
std::vector<T> PBezInterp<T>::getControlPoints() const {
  std::vector<T> p;
  const int n = mNumControlPoints;
  if (n == 1) p.push_back(mFirstPoint);
  if (n < 2) return p;
  p.reserve(n);
  for (int i = 0; i + 1 < n; ++i) p.push_back(mSegments[i].getControlPoint(0));
  p.push_back(mSegments[n - 2].getControlPoint(3));
  return p;
}

template <class T>
T PBezInterp<T>::getPosition(double t) const {
  if (mNumControlPoints <= 1) return mNumControlPoints == 1 ? mFirstPoint : T();
  // On an open curve of 3 points, t = 1.25 is segment 1 at 0.25, and t = 2 is segment 1 at 1, its
  // end.
  const int i = getSegment(t);
  return segment(i).getPosition(t - i);
}

template <class T>
T PBezInterp<T>::getDerivative(double t) const {
  if (mNumControlPoints <= 1) return T();
  // Each segment spans one unit of t, so its local derivative needs no rescaling.
  const int i = getSegment(t);
  return segment(i).getDerivative(t - i);
}

template <class T>
T PBezInterp<T>::getSecondDerivative(double t) const {
  if (mNumControlPoints <= 1) return T();
  const int i = getSegment(t);
  return segment(i).getSecondDerivative(t - i);
}

template <class T>
void PBezInterp<T>::scaledParts(double s, std::vector<T>& points, std::vector<Gradient>& gradients) const {
  points = getControlPoints();
  gradients = getGradients();
  for (T& q : points) q = q * s;
  for (Gradient& q : gradients) q = Gradient(q.first * s, q.second * s);
}

// The caller owns the returned curve.
template <class T>
PBezInterp<T>* PBezInterp<T>::scale(double s) const {
  std::vector<T> p;
  std::vector<Gradient> g;
  scaledParts(s, p, g);
  return new PBezInterp(p, g);
}

// The member definitions are in this source, so another T needs its own line here to link.
template class PBezInterp<Vec3>;

}  // namespace gc
}  // namespace jx
