#ifndef JX_COMMON_COSTLIMITS_H
#define JX_COMMON_COSTLIMITS_H

/* How much one script command may build. A command whose cost grows with an
   argument refuses, before it allocates, a value beyond these: a slip such as
   subdivide(20) or cylinder(1e9) must end in a script error, not in a machine
   out of memory. The rows of core/main.lua name the same figures. */

namespace jx {
namespace limits {

// Faces that one call may make: a few gigabytes of mesh storage.
constexpr long kMaxFaces = 50000000;
// cone(r1, r2, n) and cylinder(n) make four faces per segment.
constexpr int kMaxConeSegments = static_cast<int>(kMaxFaces / 4);
// iso(n, f): n^3 calls of f, and up to five faces per cell of the grid
// (199^3 cells: under 40 million faces).
constexpr int kMaxIsoGrid = 200;
// Turtle rings per recorded segment (a ring of the unit circle is 20
// points, 40 faces).
constexpr int kMaxTubeRings = 100000;
// frac_sum, turbulence: past this the frequency of the last term overflows.
constexpr int kMaxOctaves = 1024;

}  // namespace limits
}  // namespace jx

#endif
