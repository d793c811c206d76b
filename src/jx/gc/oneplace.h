#ifndef JX_GC_ONEPLACE_H
#define JX_GC_ONEPLACE_H

/* Recorded points that add nothing to a tube or a profile, and outlines
   that enclose nothing. Two points are at one place when they lie nearer
   than kOnePlace of the length they belong to (a profile's closed length,
   a path's length): far above what moves and turns that come back to a
   point leave in its last digits, far below any outline's or path's own
   detail. A segment between two such points makes ring points at one
   place and faces of no area. */

#include <vector>

#include "jx/gc/pbezinterpdiv.h"
#include "jx/gc/turtle.h"
#include "jx/math/vec3.h"

namespace jx {
namespace gc {

const double kOnePlace = 1e-9;

/* A point of a closed profile at the place of the one before it, and a
   last point back at the first one's place (where the profile closes
   itself), are left out: the point kept before it takes the one left
   out's outgoing handle, the first point the last one's incoming, so the
   outline is the same less those segments. size is the closed length. */
void leaveOutRepeats(std::vector<Vec3>& points, std::vector<PBezInterpDiv::Gradient>& gradients, double size);

/* Whether the closed curve of points and handles lies on one line, to
   within kOnePlace of size (its closed length): an outline there and back
   that encloses no area, whose rings are flat and whose caps have faces of
   no area. */
bool onOneLine(const std::vector<Vec3>& points, const std::vector<PBezInterpDiv::Gradient>& gradients, double size);

/* A point of a tube's recording at the place of the one before it adds
   only a segment of no length: it is left out, the later of the two
   standing for both, as what the turtle was told last. It keeps the later
   one's frame and stiffness, and the scale and profile set anew at it, or
   else those set at the earlier; the turns that led to both; and the ring
   count of the segment that now ends at it, the earlier's (the later's
   would count the rings of no length). One ring count per segment. */
void leaveOutRepeatedPoints(Turtle::TurtleState& s);

}  // namespace gc
}  // namespace jx

#endif
