#ifndef JX_COMMON_COSTLIMITS_H
#define JX_COMMON_COSTLIMITS_H

/* How much one script command may build. A command whose cost grows with an
   argument refuses, before it allocates, a value beyond these: a slip such as
   subdivide(20) or cylinder(1e9) must end in a script error, not in a machine
   out of memory. The rows of core/main.lua name the same figures.

   Each limit comes from the bytes that what the command builds takes at its
   peak, per element, as tests/jx/limits measures them (the figure stands
   beside the limit; the test fails when a command costs more than its
   figure). At its limit every command holds at most kCommandBytes, which
   leaves room for the Lua heap and the rest of the program within 4 GiB. */

namespace jx {
namespace limits {

constexpr long long kCommandBytes = 3LL << 30;

// cone(r1, r2, n) and cylinder(n): 1312 bytes a segment at the peak (two
// ring vertices of 224 bytes, four faces of 120, and the adjacency tables
// built over them); 2.4 million segments take 2.9 GiB.
constexpr long kConeBytesPerSegment = 1312;
constexpr int kMaxConeSegments = 2400000;

// subdivide(n), smooth_subdivide(n): at the peak 232 bytes a vertex of the
// result (its record of 224 and the refinement's tables) and 152 bytes a face
// (its record of 120, the last pass's faces while they move, the tables).
// Each pass makes a vertex of every edge: a closed mesh has half a vertex a
// face, 268 bytes a face in all; separate triangles, split once, one and a
// half (measured: 344 bytes a face, 278 after five passes, where the figures
// give 500 and 279). 12 million faces and 6 million vertices take 3.0 GiB.
constexpr long kSubdivisionBytesPerVertex = 232;
constexpr long kSubdivisionBytesPerFace = 152;
constexpr long kMaxSubdivisionFaces = 12000000;
constexpr long kMaxSubdivisionVertices = 6000000;

// iso(n, f): n^3 calls of f and 8 bytes a sample (64 MB at 200).
constexpr int kMaxIsoGrid = 200;
// Its surface, whose size f decides, is refused once it passes this many
// faces: 720 bytes a face at the peak, the worst that vectors grown by
// doubling as the surface is found can come to with the most vertices a
// face (a checkerboard of signs; measured up to 705); 4 million faces take
// 2.7 GiB.
constexpr long kIsoBytesPerFace = 720;
constexpr long kMaxIsoFaces = 4000000;

// Turtle rings per recorded segment (a ring of the unit circle at scale 1 is
// 20 points).
constexpr int kMaxTubeRings = 100000;
// A tube's vertices, counted at end_cylinder (rings times their points, over
// all segments), and those of all tubes in one mesh: 800 bytes a vertex at
// the peak of t:mesh() (measured up to 783, just past a doubling of the
// builder's lists; then the mesh with two faces a vertex and its
// adjacency); 4 million take 3.0 GiB.
constexpr long kTubeBytesPerVertex = 800;
constexpr long kMaxTubeVertices = 4000000;

// frac_sum, turbulence: past this the frequency of the last term overflows.
constexpr int kMaxOctaves = 1024;

static_assert(kMaxConeSegments * kConeBytesPerSegment <= kCommandBytes, "cone limit");
static_assert(kMaxConeSegments >= 1000000, "a million-segment cone still builds");
static_assert(kMaxSubdivisionFaces * kSubdivisionBytesPerFace +
                      kMaxSubdivisionVertices * kSubdivisionBytesPerVertex <=
                  kCommandBytes,
              "subdivision limit");
static_assert(kMaxIsoFaces * kIsoBytesPerFace <= kCommandBytes, "iso limit");
static_assert(kMaxTubeVertices * kTubeBytesPerVertex <= kCommandBytes, "tube limit");

}  // namespace limits
}  // namespace jx

#endif
