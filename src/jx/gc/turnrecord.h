#ifndef JX_GC_TURNRECORD_H
#define JX_GC_TURNRECORD_H

/* The turns a turtle made between two recorded points, kept as the rate at
   which they turn its frame as all their angles shrink alike: a vector in
   the frame's own axes (axis times angle per unit of shrinking), so it does
   not depend on where the turtle stands. Two frames a half turn apart do
   not tell about which axis the turtle turned; the rate does: it gives the
   frame a little short of the turns, which lies on the side the turns came
   from. Zero where nothing is known (no turn, or a frame set whole). */

#include "jx/math/mat4.h"
#include "jx/math/vec3.h"

namespace jx {
namespace gc {

/* Column c of frame: one of its axes (0 to 2), or its position (3). */
inline Vec3 frameColumn(const Mat4& frame, int c) {
  return Vec3(frame.ElementAt(0, c), frame.ElementAt(1, c), frame.ElementAt(2, c));
}

/* The rate once the frame is turned further by rotation, whose rotation
   vector (in the frame's axes) is turn: the turns before seen from the
   turned axes, and this one's own. */
Vec3 turnedRate(const Vec3& rate, const Mat4& rotation, const Vec3& turn);

/* The rotation part of m as a rotation vector: its unit axis times its
   angle, the angle in [0, pi]; at pi either axis sign is the same turn. */
Vec3 rotationVector(const Mat4& m);

/* The rate of the frame from, seen from the axes of the frame to (both of
   unit axes): what it is once to is reached by no further turn. */
Vec3 rateSeenFrom(const Vec3& rate, const Mat4& from, const Mat4& to);

/* frame with its turns shrunk by share of their angles (to first order in
   share): turned back about the rate. The position stays. */
Mat4 shortOfTurns(const Mat4& frame, const Vec3& rate, double share);

/* The way the heading of frame moves as its turns shrink, as a unit
   direction in the world; zero where they do not move it beyond their
   rounding (no turns, or only rolls). */
Vec3 headingShortOf(const Mat4& frame, const Vec3& rate);

/* The share of the turns by which a tie between two ways is judged: far
   enough short to leave the tie, near enough to be on the side the turns
   came from. */
const double kShortOfShare = 1e-6;

}  // namespace gc
}  // namespace jx

#endif
