#include "jx/gc/oneplace.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "jx/gc/carriercurve.h"
#include "jx/gc/turnrecord.h"

namespace jx {
namespace gc {

namespace {

/* The keys once the points marked in out are left out, each for the point
   after it, in one pass, as leaving them out one at a time from the first
   would: at a point left out, where the point after it has a key of its
   own, the first key (in the list's order) of those now standing at the
   point is left out, with the value it keys, so that the curve through the
   values loses it too; else its keys stand at the point after. The keys
   after a point left out move one frame down. */
template <class T>
void keepKeys(std::vector<Turtle::Key>& keys, std::vector<T>& values, const std::vector<char>& out) {
  const size_t n = out.size();
  const auto pointAt = [n](double frame) {
    return frame >= 0 && frame < static_cast<double>(n) && frame == static_cast<double>(static_cast<size_t>(frame))
               ? static_cast<size_t>(frame)
               : n;
  };
  // Each point's keys, in the list's order.
  std::vector<std::vector<size_t>> keysAt(n);
  for (size_t i = 0; i < keys.size(); ++i)
    if (pointAt(keys[i].first) < n) keysAt[pointAt(keys[i].first)].push_back(i);
  std::vector<char> dropped(keys.size(), 0);
  std::set<size_t> standing;  // the keys now at the point a run of points left out comes to
  for (size_t j = 0; j < n; ++j) {
    standing.insert(keysAt[j].begin(), keysAt[j].end());
    if (!out[j]) {
      standing.clear();
      continue;
    }
    if (j + 1 < n && !keysAt[j + 1].empty() && !standing.empty()) {
      dropped[*standing.begin()] = 1;
      standing.erase(standing.begin());
    }
  }
  // outBefore[j]: the points left out before point j.
  std::vector<size_t> outBefore(n + 1, 0);
  for (size_t j = 0; j < n; ++j) outBefore[j + 1] = outBefore[j] + (out[j] ? 1 : 0);
  const auto movedDown = [&](double frame) {
    if (frame <= 0) return frame;
    const size_t below = frame >= static_cast<double>(n) ? n : static_cast<size_t>(std::ceil(frame));
    return frame - static_cast<double>(outBefore[below]);
  };
  std::vector<char> valueDropped(values.size(), 0);
  for (size_t i = 0; i < keys.size(); ++i) {
    const double value = keys[i].second;
    if (dropped[i] && value >= 0 && value < static_cast<double>(values.size()))
      valueDropped[static_cast<size_t>(value)] = 1;
  }
  std::vector<size_t> valuesBefore(values.size() + 1, 0);
  for (size_t v = 0; v < values.size(); ++v) valuesBefore[v + 1] = valuesBefore[v] + valueDropped[v];
  size_t keptKeys = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (dropped[i]) continue;
    Turtle::Key k = keys[i];
    k.first = movedDown(k.first);
    if (k.second > 0) {
      const size_t below = k.second >= static_cast<double>(values.size()) ? values.size()
                                                                          : static_cast<size_t>(std::ceil(k.second));
      k.second -= static_cast<double>(valuesBefore[below]);
    }
    keys[keptKeys++] = k;
  }
  keys.resize(keptKeys);
  size_t keptValues = 0;
  for (size_t v = 0; v < values.size(); ++v)
    if (!valueDropped[v]) values[keptValues++] = values[v];
  values.resize(keptValues);
}

// The entries of v whose points are kept.
template <class T>
void keepEntries(std::vector<T>& v, const std::vector<char>& out) {
  size_t kept = 0;
  for (size_t j = 0; j < v.size(); ++j)
    if (j >= out.size() || !out[j]) v[kept++] = v[j];
  v.resize(kept);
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
  // Point k is left out where the one after it is at its place; the turns
  // that led to it go on to that one, seen from its frame.
  const size_t n = s.mFrames.size();
  std::vector<char> out(n, 0);
  for (size_t k = 0; k + 1 < n; ++k) out[k] = steps[k] <= near;
  for (size_t k = 0; k + 1 < n && k + 1 < s.mTurnRates.size(); ++k)
    if (out[k]) s.mTurnRates[k + 1] = rateSeenFrom(s.mTurnRates[k], s.mFrames[k], s.mFrames[k + 1]) + s.mTurnRates[k + 1];
  keepEntries(s.mTurnRates, out);
  keepEntries(s.mFrames, out);
  keepEntries(s.mStiffnesses, out);
  // Segment k ran from point k to point k + 1, of no length.
  keepEntries(s.mDivisions, out);
  keepKeys(s.mScaleKeys, s.mScales, out);
  keepKeys(s.mCrossSectionKeys, s.mCrossSectionIds, out);
}

}  // namespace gc
}  // namespace jx
