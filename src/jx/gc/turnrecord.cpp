#include "jx/gc/turnrecord.h"

#include <cmath>

#include "jx/math/quat.h"

namespace jx {
namespace gc {

// Shrinking an angle turns the frame back about its axis; the turns before
// are seen from the turned axes (v * m applies the inverse rotation).
Vec3 turnedRate(const Vec3& rate, const Mat4& rotation, const Vec3& turn) { return rate * rotation - turn; }

Vec3 rotationVector(const Mat4& m) {
  Quat q(m);
  if (q.w < 0) q = q * -1.0;
  const double s = length(q.v);
  if (!(s > 0)) return Vec3(0, 0, 0);
  return q.v * (2 * std::atan2(s, q.w) / s);
}

Vec3 rateSeenFrom(const Vec3& rate, const Mat4& from, const Mat4& to) {
  const Vec3 world = frameColumn(from, 0) * rate[0] + frameColumn(from, 1) * rate[1] + frameColumn(from, 2) * rate[2];
  return Vec3(dot(world, frameColumn(to, 0)), dot(world, frameColumn(to, 1)), dot(world, frameColumn(to, 2)));
}

Mat4 shortOfTurns(const Mat4& frame, const Vec3& rate, double share) {
  const double angle = length(rate) * share;
  if (!(angle > 0)) return frame;
  return frame * Mat4().setRotateRad(angle, rate);
}

// The rate crossed with the heading, in the frame's own axes (rate x
// (0, 0, 1)), turned into the world.
Vec3 headingShortOf(const Mat4& frame, const Vec3& rate) {
  const double x = rate[1], y = -rate[0], across = std::hypot(x, y);
  if (!(across > 1e-9 * length(rate))) return Vec3(0, 0, 0);
  return frameColumn(frame, 0) * (x / across) + frameColumn(frame, 1) * (y / across);
}

}  // namespace gc
}  // namespace jx
