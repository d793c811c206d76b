#include "jx/gc/morphcrosssec.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace jx {
namespace gc {

namespace {

typedef MorphCrossSec::Segment Segment;
typedef MorphCrossSec::Gradient Gradient;

/* One curve's side of the compatibility walk: the points and gradients it
   has put out, the segment it is in and the normalised arc-length positions
   of that segment's start and of the next point. */
struct Side {
  explicit Side(const PBezInterpDiv& curve) : c(curve), n(curve.getNumControlPoints()), next(1), start(0) {
    const int segments = c.getNumSegments();
    double total = 0;
    for (int i = 0; i < segments; ++i) {
      lengths.push_back(MorphCrossSec::RombergIntegral(8, 0, 1, c.getSegmentInterpolator(i)));
      total += lengths.back();
    }
    // A curve without length advances by point count instead.
    for (double& l : lengths) l = total > 0 ? l / total : 1.0 / segments;
    scale = total;
    points.push_back(c.getControlPoint(0));
    gradients.push_back(c.getGradient(0));
    segment = c.getSegmentInterpolator(0);
    pos = fraction(0);
  }

  bool done() const { return next >= n; }

  /* Whether the point after the next one, if any, lies nearer to at than
     the next one does. */
  bool followingIsNearer(double at) const {
    return next + 1 < n && std::fabs(pos + fraction(next) - at) < std::fabs(pos - at);
  }

  /* Puts out the next point of the curve and moves on to its segment. */
  void takePoint() {
    points.push_back(c.getControlPoint(next));
    gradients.push_back(c.getGradient(next));
    segment = c.getSegmentInterpolator(next);
    start = pos;
    pos += fraction(next);
    ++next;
  }

  /* Puts out the point of the current segment at normalised position at. */
  void splitAt(double at) {
    const double t = MorphCrossSec::getTime(segment, (at - start) * scale, 32, 1e-6);
    points.push_back(segment.getPosition(t));
    const Vec3 g = segment.getDerivative(t) / 3;
    gradients.push_back(Gradient(g, g));
    splits.push_back(std::make_pair(static_cast<int>(points.size()) - 1, t));
  }

  /* The handles next to each split shrink to the part of the segment they
     now span. */
  void rescale() {
    const int count = static_cast<int>(gradients.size());
    for (const auto& s : splits) {
      const int k = s.first;
      const double t = s.second;
      gradients[k - 1].second = gradients[k - 1].second * t;
      gradients[(k + 1) % count].first = gradients[(k + 1) % count].first * (1 - t);
      gradients[k].first = gradients[k].first * t;
      gradients[k].second = gradients[k].second * (1 - t);
    }
  }

  double fraction(int i) const { return i < static_cast<int>(lengths.size()) ? lengths[i] : 0; }

  const PBezInterpDiv& c;
  const int n;
  std::vector<double> lengths;  // per segment, normalised
  double scale;                 // the closed length
  Segment segment;
  int next;
  double pos, start;
  std::vector<Vec3> points;
  std::vector<Gradient> gradients;
  std::vector<std::pair<int, double> > splits;
};

}  // namespace

MorphCrossSec::MorphCrossSec(const std::vector<PBezInterpDiv>& curves) {
  if (curves.size() == 1) addSegment(curves[0], curves[0]);
  for (size_t k = 0; k + 1 < curves.size(); ++k) addSegment(curves[k], curves[k + 1]);
}

void MorphCrossSec::addSegment(const PBezInterpDiv& a, const PBezInterpDiv& b) {
  Side sa(a), sb(b);
  // Every pass puts out one point on each side. A side that has run out of
  // points is split by the other's until both have. Two points within 0.05
  // pair only when each is the other's nearest still to come: a point of
  // one curve left between a pair would come after the other's paired
  // point and split it there, a second point at that place.
  while (!sa.done() || !sb.done()) {
    if (sa.done()) {
      sa.splitAt(sb.pos);
      sb.takePoint();
    } else if (sb.done()) {
      sb.splitAt(sa.pos);
      sa.takePoint();
    } else if (std::fabs(sa.pos - sb.pos) < 0.05 && !sa.followingIsNearer(sb.pos) &&
               !sb.followingIsNearer(sa.pos)) {
      sb.takePoint();
      sa.takePoint();
    } else if (sb.pos > sa.pos) {
      sb.splitAt(sa.pos);
      sa.takePoint();
    } else {
      sa.splitAt(sb.pos);
      sb.takePoint();
    }
  }
  sa.rescale();
  sb.rescale();
  mStartPoints.push_back(sa.points);
  mStartGradients.push_back(sa.gradients);
  mEndPoints.push_back(sb.points);
  mEndGradients.push_back(sb.gradients);
}

void MorphCrossSec::_blend(double v, std::vector<Vec3>& points, std::vector<Gradient>& gradients) const {
  const int m = static_cast<int>(mStartPoints.size());
  points.clear();
  gradients.clear();
  if (m == 0) return;
  const int k = segmentOf(v, m);
  const double f = toSingle(v - k);
  if (std::fabs(f) < 0.001) {
    points = mStartPoints[k];
    gradients = mStartGradients[k];
  } else if (std::fabs(f - 1) < 0.001) {
    points = mEndPoints[k];
    gradients = mEndGradients[k];
  } else {
    const size_t n = mStartPoints[k].size();
    points.resize(n);
    gradients.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const Gradient& s = mStartGradients[k][i];
      const Gradient& e = mEndGradients[k][i];
      points[i] = mStartPoints[k][i] * (1 - f) + mEndPoints[k][i] * f;
      gradients[i] = Gradient(s.first * (1 - f) + e.first * f, s.second * (1 - f) + e.second * f);
    }
  }
}

PBezInterpDiv MorphCrossSec::getCrossSectionInterp(double v) const {
  PBezInterpDiv c;
  if (!mStartPoints.empty()) {
    std::vector<Vec3> points;
    std::vector<Gradient> gradients;
    _blend(v, points, gradients);
    c.setControlPoints(points, gradients);
  }
  c.setOpen(false);
  return c;
}

std::vector<Vec3> MorphCrossSec::getCrossSection(double v, double scale) const {
  std::unique_ptr<PBezInterpDiv> c(getCrossSectionInterp(v).scale(scale));
  int n = -1;
  return c->getApproxVector(n);
}

int MorphCrossSec::getCrossSectionSize(double v, double scale) const {
  std::vector<Vec3> points;
  std::vector<Gradient> gradients;
  _blend(v, points, gradients);
  return PBezInterpDiv::approxSize(points, gradients, false, scale);
}

Vec3 MorphCrossSec::getPosition(double u, double v) const {
  const PBezInterpDiv c = getCrossSectionInterp(v);
  const int i = c.getSegment(u);
  return c.getSegmentInterpolator(i).getPosition(u - i);
}

Vec3 MorphCrossSec::getDerivativeU(double u, double v) const {
  const PBezInterpDiv c = getCrossSectionInterp(v);
  const int i = c.getSegment(u);
  return c.getSegmentInterpolator(i).getDerivative(u - i);
}

Vec3 MorphCrossSec::getDerivativeV(double, double) const { return Vec3(0, 0, 0); }

double MorphCrossSec::unNormalise(double u, double v) const {
  return u * getCrossSectionInterp(v).getNumControlPoints();
}

double MorphCrossSec::getSpeed(double t, const Segment& curve) { return length(curve.getDerivative(t)); }

double MorphCrossSec::RombergIntegral(int n, double a, double b, const Segment& curve) {
  double h = b - a;
  std::vector<double> r0(std::max(n, 1)), r1(std::max(n, 1));
  r0[0] = h / 2 * (getSpeed(a, curve) + getSpeed(b, curve));
  if (n < 2) return r0[0];
  for (int i = 2; i <= n; ++i) {
    const long m = 1L << (i - 2);
    double sum = 0;
    for (long k = 1; k <= m; ++k) sum += getSpeed(a + (k - 0.5) * h, curve);
    r1[0] = (r0[0] + h * sum) / 2;
    double p = 1;
    for (int j = 1; j < i; ++j) {
      p *= 4;
      r1[j] = (p * r1[j - 1] - r0[j - 1]) / (p - 1);
    }
    std::copy(r1.begin(), r1.begin() + i, r0.begin());
    h /= 2;
  }
  return r0[n - 1];
}

double MorphCrossSec::getLength(const Segment& curve, double a, double b) { return RombergIntegral(8, a, b, curve); }

double MorphCrossSec::getTotalLength(const PBezInterpDiv& c) {
  double total = 0;
  for (int i = 0; i < c.getNumSegments(); ++i) total += RombergIntegral(8, 0, 1, c.getSegmentInterpolator(i));
  return total;
}

double MorphCrossSec::getTime(const Segment& curve, double s, int maxIterations, double tolerance) {
  if (s <= 0) return 0;
  const double l = RombergIntegral(8, 0, 1, curve);
  if (l <= s) return 1;
  double t = s / l, lo = 0, hi = 1;
  for (int k = 0; k < maxIterations; ++k) {
    const double f = RombergIntegral(8, 0, t, curve) - s;
    if (std::fabs(f) < tolerance) return t;
    const double tn = t - f / getSpeed(t, curve);
    if (f > 0) {
      hi = t;
      t = tn <= lo ? (t + lo) / 2 : tn;
    } else {
      lo = t;
      t = tn >= hi ? (t + hi) / 2 : tn;
    }
  }
  return t;
}

PBezInterpDiv MorphCrossSec::addPoint(const PBezInterpDiv& c, int i, float t) {
  std::vector<Vec3> points = c.getControlPoints();
  std::vector<Gradient> gradients = c.getGradients();
  const Segment s = c.getSegmentInterpolator(std::min(std::max(i, 0), std::max(c.getNumControlPoints() - 1, 0)));
  const Vec3 d = s.getDerivative(t);
  const int at = std::min(std::max(i, 0), static_cast<int>(points.size()));
  points.insert(points.begin() + at, s.getPosition(t));
  gradients.insert(gradients.begin() + std::min(at, static_cast<int>(gradients.size())), Gradient(d, d));
  return PBezInterpDiv(points, gradients);
}

}  // namespace gc
}  // namespace jx
