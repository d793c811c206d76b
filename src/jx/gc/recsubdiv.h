#ifndef JX_GC_RECSUBDIV_H
#define JX_GC_RECSUBDIV_H

/* Recursive subdivision of one cubic Bezier segment into points within a
   distance and an angle tolerance. Its user sets the fields directly. */

#include <vector>

#include "jx/math/vec3.h"

namespace jx {
namespace gc {

class RecSubDiv {
public:
  /* Pieces deeper than this are taken as flat, so sampling always ends. */
  static const unsigned MAX_DEPTH = 16;

  RecSubDiv();

  /* mPoints becomes p1, the midpoints of the accepted pieces in curve
     order, then p4. */
  void init(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4);
  /* The same, appended to mPoints without recomputing the tolerance. */
  void bezier(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4);
  void recursive_bezier(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4, unsigned depth);
  /* How many points init would leave in mPoints, without making them;
     mPoints is left as it is. */
  int count(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4);

  /* The distance tolerance is 0.5 / mApproxScale. */
  double mApproxScale;
  double mDistanceTolSquared;
  /* Radians. */
  double mAngleTolerance;
  std::vector<Vec3> mPoints;

private:
  void _setTolerance();
  /* The subdivision: accept(p) is called with the midpoint of each piece
     flat or smooth enough, in curve order. */
  template <class Accept>
  void _subdivide(const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& p4, unsigned depth, Accept& accept);
};

}  // namespace gc
}  // namespace jx

#endif
