#ifndef JX_COMMON_COSTLIMITS_H
#define JX_COMMON_COSTLIMITS_H

/* How much one script command may build. A command whose cost grows with an
   argument refuses, before it allocates, a value beyond these: a slip such as
   subdivide(20) or cylinder(1e9) must end in a script error, not in a machine
   out of memory. Refusals write their figures from these constants, and
   the rows of core/main.lua, which name them for the command reference, are
   held to them by tests/jx/script/reference_rows_test.cpp.

   Each limit comes from the bytes that what the command builds takes at its
   peak, per element, as tests/jx/limits measures them (the figure stands
   beside the limit; the test fails when a command costs more than its
   figure). At its limit every command holds at most kCommandBytes, which
   leaves room for the Lua heap and the rest of the program within 4 GiB. */

#include <string>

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
constexpr long kIsoBytesPerSample = 8;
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

// Commands without a limit of their own, held against a universe's memory
// budget (jx/script/memorybudget.h) by what they take at their peak:
// - rebuilding a mesh's adjacency (clone, _extrude, split_edge, a surface
//   of iso): the corners as indices (12 bytes a face) and the tables of
//   half edges, or the library's table of three edges of 32 bytes a face
//   where ours is refused (96), and 4 bytes a vertex (12 with room);
constexpr long kAdjacencyBytesPerVertex = 12;
constexpr long kAdjacencyBytesPerFace = 108;
// - _extrude's tables of the patch (its faces, rim and moved vertices, at
//   most the whole mesh) beside the storage's growth and the rebuild;
constexpr long kExtrudeBytesPerVertex = 64;
constexpr long kExtrudeBytesPerFace = 32;
// - end_cylinder and end_cross_section: beyond the copy of the recording
//   and what they build (the turtle's estimates), the points, gradients
//   and tables made of each recorded frame while they build (measured up
//   to 190 bytes a frame).
constexpr long kTurtleWorkBytesPerFrame = 256;

// - a ring query's walk (nloop, getVerticesAtDistance and
//   getVerticesWithinDistance), before its handles, at most over the whole
//   mesh: the vertices and faces met and the last ring's, in lists that
//   may just have doubled, and the ring before; then for nloop the tables
//   that order the loop (each ring vertex's place, its candidates, the
//   loop; up to three candidate pairs a face, in a list that may just have
//   doubled). Measured on a cylinder: 76 bytes a vertex for the walk over
//   the whole mesh, where these give 104;
constexpr long kRingWalkBytesPerVertex = 40;
constexpr long kRingWalkBytesPerFace = 32;
constexpr long kLoopOrderBytesPerVertex = 56;
constexpr long kLoopOrderBytesPerFace = 120;
// - the fixed primitives (cube to sphere), at their peak: the sphere's
//   462 kB, with the storage it is refined in (measured; it holds 298 kB);
constexpr long kFixedMeshBytes = 512 << 10;

// - what a universe's scene keeps of each node a script adds (its vertex
//   in the graph in a list that may just have doubled, its entries in the
//   universe's lists and the sorted one, its parent link and the node
//   itself, a mesh node where add_mesh makes one) and of each edge;
constexpr long kSceneBytesPerNode = 1024;
constexpr long kSceneBytesPerEdge = 64;

// jx.mesh.load. A load is refused, before anything is sized by what its
// file counts, when one of its two steps would hold more than kCommandBytes:
// reading the file (held whole in memory while it is checked, the checks'
// and the importer's tables, the import mesh and the arrays it is copied
// into), then making the mesh (the mesh and its adjacency, from those
// arrays). A step's figures are the bytes it holds at its peak for each
// vertex, face (a polygon's triangles), texture coordinate line and normal
// line (OBJ) that the file counts, and for each byte of the file and of a
// PLY header, at the worst of the step's parts.
struct LoadStep {
  long vertex, face, texCoord, normal, fileByte, headerByte;
};

// Making the mesh, from every format: a vertex of 224 bytes and its 35 in
// the arrays, a face of 120 and its 12 there, and the adjacency tables: 12
// bytes a vertex, and 96 a face where an edge of three faces sends the
// rebuild to the library's (24 where none does). Measured: 263 bytes a
// vertex (a cloud), 228 a face (many faces on few vertices).
constexpr LoadStep kMakingTheMesh = {280, 240, 0, 0, 0, 0};

// Reading PLY: the file, three times over while it is rewritten with index
// lists the importer reads (twice while the importer's copy of it is made,
// which it reads in place of the file); a header's tables, up to 33 bytes a
// byte of its lines (rows of skipped lines just past a doubling); the
// import mesh (64 bytes a vertex, 120 a face) with the arrays beside it.
constexpr LoadStep kPlyReading = {100, 140, 0, 0, 3, 36};
// Reading STL: a text file's facets, 36 bytes each, in a table that may
// have just doubled (1.3 bytes a byte of the file), or a binary file and
// the importer's copy of it; the import mesh and the arrays, of three
// vertices a facet.
constexpr LoadStep kStlReading = {100, 140, 0, 0, 3, 0};
// Reading OFF: the file and the importer's copy of it; the import mesh and
// the arrays, and the importer's table of the diagonals of quads (48 bytes
// a quad).
constexpr LoadStep kOffReading = {100, 160, 0, 0, 2, 0};
// Reading a plain OBJ file directly: the file, and arrays sized by its counts.
constexpr LoadStep kObjReadingDirectly = {15, 15, 0, 0, 1, 0};
// Reading OBJ through the importer: its table of faces just past a
// doubling, 88 bytes a face and three small blocks (with the import mesh's
// face, 336 bytes a face as counted, and 60 more where the allocator rounds
// the small blocks up); its texture coordinates (8 bytes) and normals (12)
// just past a doubling; colours in comments (1.5 bytes a byte read) beside
// what it has still to read of the copy of the file, which goes as it is
// read; before it, the file and the check's tables, then the file and the
// copy.
constexpr LoadStep kObjImporting = {110, 400, 24, 36, 2, 0};
// Reading VMI: the file, a memory image, beside the import mesh and the arrays.
constexpr LoadStep kVmiReading = {100, 140, 0, 0, 1, 0};

/* The bytes a step of a load holds for a file with these counts. */
constexpr long long loadStepBytes(const LoadStep& s, long long fileBytes, long long headerBytes, long long vertices,
                                  long long faces, long long texCoords = 0, long long normals = 0) {
  return s.vertex * vertices + s.face * faces + s.texCoord * texCoords + s.normal * normals +
         s.fileByte * fileBytes + s.headerByte * headerBytes;
}

// frac_sum, turbulence: past this the frequency of the last term overflows.
constexpr int kMaxOctaves = 1024;

/* A figure as refusals write it: "4 million" for a whole number of
   millions, else its digits. */
inline std::string figureText(long long n) {
  return n >= 1000000 && n % 1000000 == 0 ? std::to_string(n / 1000000) + " million" : std::to_string(n);
}

static_assert(kMaxConeSegments * kConeBytesPerSegment <= kCommandBytes, "cone limit");
static_assert(kMaxConeSegments >= 1000000, "a million-segment cone still builds");
static_assert(kMaxSubdivisionFaces * kSubdivisionBytesPerFace +
                      kMaxSubdivisionVertices * kSubdivisionBytesPerVertex <=
                  kCommandBytes,
              "subdivision limit");
static_assert(kMaxIsoFaces * kIsoBytesPerFace <= kCommandBytes, "iso limit");
static_assert(kMaxTubeVertices * kTubeBytesPerVertex <= kCommandBytes, "tube limit");
// A binary PLY of 8 million faces on 4 million vertices (25 bytes for each
// pair of faces and their vertex) still loads.
static_assert(loadStepBytes(kMakingTheMesh, 0, 0, 4000000, 8000000) <= kCommandBytes, "a large mesh still loads");
static_assert(loadStepBytes(kPlyReading, 12LL * 4000000 + 13LL * 8000000, 0, 4000000, 8000000) <= kCommandBytes,
              "a large PLY file still loads");

}  // namespace limits
}  // namespace jx

#endif
