#include "jx/gc/oneplace.h"

#include <algorithm>

#include "jx/gc/carriercurve.h"
#include "jx/gc/turnrecord.h"

namespace jx {
namespace gc {

namespace {

/* Leaves out the key at frame r where the frame after it has a key of its
   own (and the value it keys, so that the curve through the values loses
   it too); keeps it, for the frame after, where that has none. The keys
   after r move one frame down. */
template <class T>
void mergeKeys(std::vector<Turtle::Key>& keys, std::vector<T>& values, size_t r) {
  const auto at = [&](double frame) {
    return std::find_if(keys.begin(), keys.end(), [frame](const Turtle::Key& k) { return k.first == frame; });
  };
  const auto here = at(static_cast<double>(r));
  if (here != keys.end() && at(static_cast<double>(r + 1)) != keys.end()) {
    const double value = here->second;
    keys.erase(here);
    if (value >= 0 && value < static_cast<double>(values.size())) {
      values.erase(values.begin() + static_cast<long>(value));
      for (Turtle::Key& k : keys)
        if (k.second > value) k.second -= 1;
    }
  }
  for (Turtle::Key& k : keys)
    if (k.first > static_cast<double>(r)) k.first -= 1;
}

/* Leaves out recorded point r for point r + 1. */
void leaveOut(Turtle::TurtleState& s, size_t r) {
  if (r + 1 < s.mTurnRates.size())
    s.mTurnRates[r + 1] = rateSeenFrom(s.mTurnRates[r], s.mFrames[r], s.mFrames[r + 1]) + s.mTurnRates[r + 1];
  if (r < s.mTurnRates.size()) s.mTurnRates.erase(s.mTurnRates.begin() + static_cast<long>(r));
  s.mFrames.erase(s.mFrames.begin() + static_cast<long>(r));
  if (r < s.mStiffnesses.size()) s.mStiffnesses.erase(s.mStiffnesses.begin() + static_cast<long>(r));
  // Segment r ran from point r to point r + 1, of no length.
  if (r < s.mDivisions.size()) s.mDivisions.erase(s.mDivisions.begin() + static_cast<long>(r));
  mergeKeys(s.mScaleKeys, s.mScales, r);
  mergeKeys(s.mCrossSectionKeys, s.mCrossSectionIds, r);
}

}  // namespace

void leaveOutRepeats(std::vector<Vec3>& points, std::vector<PBezInterpDiv::Gradient>& gradients, double size) {
  const double near = kOnePlace * size;
  size_t kept = 0;
  for (size_t k = 1; k < points.size(); ++k) {
    if (distance(points[k], points[kept]) <= near) {
      gradients[kept].second = gradients[k].second;
      continue;
    }
    ++kept;
    points[kept] = points[k];
    gradients[kept] = gradients[k];
  }
  for (; kept > 0 && distance(points[kept], points[0]) <= near; --kept) gradients[0].first = gradients[kept].first;
  points.resize(kept + 1);
  gradients.resize(kept + 1);
}

// The curve lies within the hull of its control polygon: the points, and
// each segment's two handle ends.
bool onOneLine(const std::vector<Vec3>& points, const std::vector<PBezInterpDiv::Gradient>& gradients, double size) {
  const size_t n = points.size();
  std::vector<Vec3> hull;
  for (size_t k = 0; k < n; ++k) {
    hull.push_back(points[k]);
    hull.push_back(points[k] + gradients[k].second);
    hull.push_back(points[(k + 1) % n] - gradients[(k + 1) % n].first);
  }
  if (hull.empty()) return true;
  Vec3 far = hull[0];
  for (const Vec3& p : hull)
    if (distance(p, hull[0]) > distance(far, hull[0])) far = p;
  const double near = kOnePlace * size;
  if (!(distance(far, hull[0]) > near)) return true;
  const Vec3 along = unitDirection(far - hull[0]);
  for (const Vec3& p : hull) {
    const Vec3 d = p - hull[0];
    if (!(length(d - along * dot(d, along)) <= near)) return false;
  }
  return true;
}

void leaveOutRepeatedPoints(Turtle::TurtleState& s) {
  std::vector<double> steps;
  steps.reserve(s.mFrames.size());
  double length = 0;
  for (size_t k = 1; k < s.mFrames.size(); ++k) {
    steps.push_back(distance(framePosition(s.mFrames[k - 1]), framePosition(s.mFrames[k])));
    length += steps.back();
  }
  const double near = kOnePlace * length;
  if (std::none_of(steps.begin(), steps.end(), [near](double d) { return d <= near; })) return;
  for (size_t k = 1; k < s.mFrames.size();) {
    if (distance(framePosition(s.mFrames[k - 1]), framePosition(s.mFrames[k])) <= near)
      leaveOut(s, k - 1);
    else
      ++k;
  }
}

}  // namespace gc
}  // namespace jx
