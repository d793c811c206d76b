/* What the cost limits of jx/common/costlimits.h stand on. Each command
   that has a limit is run at a modest size and its peak of native memory per
   element built is held against the figure beside its limit: a command that
   comes to cost more fails here, and its limit must come down. Mesh loads
   are held so against the figures of their steps, file by file. The rows
   of AtTheLimit and LoadAtTheLimit run each command at its limit in a
   child process whose data segment is capped at 4 GiB; they take gigabytes
   and up to half a minute each, so they form the entry test_limits_long
   (label long), which make test leaves out: `ctest -L long` in the build
   folder runs them. */

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "capped.h"
#include "heap_peak.h"
#include "lua_run.h"
#include "support/bytes.h"
#include "jx/common/costlimits.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshfile.h"
#include "jx/mesh/meshimpl.h"
#include "jx/script/universe.h"
#include "support/meshfiles.h"
#include "support/sanitizers.h"

namespace {

using namespace jx::limits;

// A load's private copy of its file is held with the heap.
const bool kCopiesCounted = (jx::_privateCopyHeld = jxtest::holdBesides, true);

typedef long (*Count)(const jx::MeshImpl&);

long faces(const jx::MeshImpl& m) { return m.fn; }
long vertices(const jx::MeshImpl& m) { return m.vn; }
// Four faces a segment of a cylinder, two of a cone to a point.
long cylinderSegments(const jx::MeshImpl& m) { return m.fn / 4; }
long pointedSegments(const jx::MeshImpl& m) { return m.fn / 2; }

// Signs that change along every edge of the grid N^3: the most vertices a
// face (every cell has all twelve edges cut).
const char* const kCheckerboard =
    "function(x, y, z) local s = 2 / (N - 1)\n"
    "  local i, j, k = math.floor((x + 1) / s + 0.5), math.floor((y + 1) / s + 0.5), math.floor((z + 1) / s + 0.5)\n"
    "  return ((i + j + k) % 2) * 2 - 1 end";

/* A command: setup runs first, unmeasured; code is the command measured,
   and leaves what it built in the global M. */
struct Row {
  const char* what;
  std::string setup;
  std::string code;
  Count count;     // its elements, read from M
  long figure;     // bytes an element, as costlimits.h states them
  long vertexFigure = 0;  // and bytes a vertex of M, where the limit counts both
};

/* What a command did: its error text ("" for none), its peak of native
   memory beyond what was held before it, the elements it built and the
   vertices and faces of M, the bytes of storage M gained, seconds, and the
   native memory held once it has run beyond what was held before it. */
struct Outcome {
  char error[256];
  long long peak;
  long elements;
  long vertices;
  long long storage;
  double seconds;
  long faces;
  long long held;
};

/* The bytes of the storage of the mesh in the global M; 0 without one. */
long long storageOfM(lua_State* L) {
  luabind::object m = luabind::globals(L)["M"];
  if (luabind::type(m) != LUA_TUSERDATA) return 0;
  const jx::MeshImpl& built = *luabind::object_cast<boost::shared_ptr<jx::Mesh> >(m)->_impl();
  return static_cast<long long>(built.vert.size() * sizeof(jx::VertexImpl) + built.face.size() * sizeof(jx::FaceImpl));
}

/* Runs the row in a fresh universe of the staged core scripts. */
Outcome measure(const Row& r) {
  Outcome o = {};
  const std::string bin = std::filesystem::canonical("/proc/self/exe").parent_path().string();
  jx::Universe u(bin + "/");
  lua_State* L = u.luaState();
  std::string error = jxtest::run(L, r.setup);
  const long long held = error.empty() ? storageOfM(L) : 0;
  if (error.empty()) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    const auto start = std::chrono::steady_clock::now();
    const long long before = static_cast<long long>(jxtest::heapNow());
    o.peak = static_cast<long long>(jxtest::peakOf([&] { error = jxtest::run(L, r.code); }));
    o.held = static_cast<long long>(jxtest::heapNow()) - before;
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::snprintf(o.error, sizeof o.error, "%s", error.c_str());
  luabind::object m = luabind::globals(L)["M"];
  if (error.empty() && luabind::type(m) == LUA_TUSERDATA) {
    const jx::MeshImpl& built = *luabind::object_cast<boost::shared_ptr<jx::Mesh> >(m)->_impl();
    o.elements = r.count(built);
    o.vertices = built.vn;
    o.faces = built.fn;
    o.storage = storageOfM(L) - held;
  }
  return o;
}

/* measure in a child process whose data segment (heap and private
   mappings) may not pass capBytes: a command that needs more fails to
   allocate there, or dies. */
bool measureCapped(const Row& r, long long capBytes, Outcome& o, std::string& why) {
  return jxtest::runCapped(
      RLIMIT_DATA, capBytes,
      [&r] {
        Outcome got = {};
        try {
          got = measure(r);
        } catch (const std::exception& e) {
          std::snprintf(got.error, sizeof got.error, "exception: %s", e.what());
        }
        return got;
      },
      o, why);
}

double mib(long long bytes) { return bytes / 1048576.0; }

/* An OBJ file of n separate triangles, each with corners of its own (the
   most vertices a subdivision can make a face), for as long as it lives. */
class SeparateTriangles {
public:
  explicit SeparateTriangles(long n)
      : mPath((std::filesystem::temp_directory_path() /
               ("jexa_separate_" + std::to_string(getpid()) + "_" + std::to_string(n) + ".obj"))
                  .string()) {
    FILE* f = std::fopen(mPath.c_str(), "w");
    if (!f) return;
    for (long i = 0; i < n; ++i) std::fprintf(f, "v %ld 0 0\nv %ld 1 0\nv %ld 0 1\nf -3 -2 -1\n", i, i, i);
    std::fclose(f);
  }
  ~SeparateTriangles() { std::remove(mPath.c_str()); }
  /* Lua that loads them into M. */
  std::string load() const { return "M = jx.mesh.load('" + mPath + "')"; }

private:
  std::string mPath;
};

/* What a command holds whatever its size: the input of a subdivision, a
   walker's tables, the universe's own. */
const long long kFixed = 1 << 20;

/* Each limited command at a modest size: its peak per element is within the
   figure its limit was derived from (for subdivision, its figure a face and
   a vertex). The peak holds the result, so it is at least the storage the
   result gained (which shows that the count sees it). */
TEST(CostFigures, EachLimitedCommandCostsAtMostItsFigure) {
  // Split once they make one and a half vertices a face; after five passes
  // most of the edges are shared, and they come near a closed mesh.
  const SeparateTriangles once(20000), fiveTimes(100);
  const std::string checkerboard = std::string("N = 40 M = iso(N, ") + kCheckerboard + ")";
  const std::string zeros =
      "N = 40 M = iso(N, function(x, y, z) local s = 2 / (N - 1)\n"
      "  local i, j, k = math.floor((x + 1) / s + 0.5), math.floor((y + 1) / s + 0.5), math.floor((z + 1) / s + 0.5)\n"
      "  return (i * 7 + j * 13 + k * 29) % 3 - 1 end)";
  const std::string tube =
      "T = jx.turtle() T:begin_cylinder() for i = 1, 4 do T:move(1):add_point(1500) end T:move(1) T:end_cylinder(1500)";
  const Row rows[] = {
      {"cylinder(n)", "", "M = cylinder(100000)", cylinderSegments, kConeBytesPerSegment},
      {"cone(r1, 0, n)", "", "M = cone(1, 0, 100000)", pointedSegments, kConeBytesPerSegment},
      {"subdivide(n)", "", "M = cube() M:subdivide(7)", faces, kSubdivisionBytesPerFace, kSubdivisionBytesPerVertex},
      {"smooth_subdivide(n)", "", "M = sphere() M:smooth_subdivide(4)", faces, kSubdivisionBytesPerFace,
       kSubdivisionBytesPerVertex},
      {"subdivide(1), separate triangles", once.load(), "M:subdivide(1)", faces, kSubdivisionBytesPerFace,
       kSubdivisionBytesPerVertex},
      {"smooth_subdivide(5), separate triangles", fiveTimes.load(), "M:smooth_subdivide(5)", faces,
       kSubdivisionBytesPerFace, kSubdivisionBytesPerVertex},
      {"iso(n, f), a checkerboard of signs", "", checkerboard, faces, kIsoBytesPerFace},
      {"iso(n, f), noise", "", "M = iso(40, function(x, y, z) return noise(37 * x, 37 * y, 37 * z) end)", faces,
       kIsoBytesPerFace},
      // Zeros among the signs: most vertices meet others at grid points, and
      // are welded.
      {"iso(n, f), zeros welded", "", zeros, faces, kIsoBytesPerFace},
      {"t:mesh(), the unit circle", tube, "M = T:mesh()", vertices, kTubeBytesPerVertex},
      {"t:mesh(), 68 points a ring", "T = jx.turtle() T:set_scale(10) T:begin_cylinder() T:move(1):add_point(2000) "
                                     "T:move(1) T:end_cylinder(2000)",
       "M = T:mesh()", vertices, kTubeBytesPerVertex},
  };
  for (const Row& r : rows) {
    const Outcome o = measure(r);
    ASSERT_STREQ(o.error, "") << r.what;
    ASSERT_GT(o.elements, 0) << r.what;
    const double perElement = double(o.peak) / o.elements;
    const long long bound = r.figure * o.elements + r.vertexFigure * o.vertices;
    std::printf("%-40s %9ld elements  %7.1f bytes each (figure %ld", r.what, o.elements, perElement, r.figure);
    if (r.vertexFigure) std::printf(" and %ld a vertex: %.1f", r.vertexFigure, double(bound) / o.elements);
    std::printf(")\n");
    EXPECT_LE(o.peak, bound + kFixed) << r.what << ": " << perElement << " bytes each";
    EXPECT_GE(o.peak, o.storage) << r.what;
  }
}

/* The samples of iso are kept whatever f returns: 8 bytes each, and the
   walker's tables of a slice. */
TEST(CostFigures, IsoSamplesCostTheirEightBytes) {
  const Outcome o = measure({"iso samples", "", "M = iso(100, function() return 1 end)", faces, 0});
  ASSERT_STREQ(o.error, "");
  EXPECT_EQ(o.elements, 0);
  const double perSample = double(o.peak) / 1e6;
  EXPECT_GE(perSample, 8);
  EXPECT_LE(perSample, 9);
}

/* Just past each limit the command is refused, naming its limit, before it
   builds: what it holds at its peak is no more than what any command holds. */
TEST(CostFigures, RefusalsComeBeforeTheCost) {
  const std::string past = std::to_string(kMaxConeSegments + 1);
  // Five passes: 10,952,704 faces, within their limit, and 6,000,456
  // vertices, past theirs.
  const SeparateTriangles separate(10696);
  // At this scale a ring of the unit circle is 180 points. Each tube
  // 2,000,341 vertices, within the limit; together past it.
  const std::string twoTubes =
      "T = jx.turtle() T:set_scale(1000)\n"
      "for i = 1, 2 do T:begin_cylinder() T:move(1):add_point(5556) T:move(1) T:end_cylinder(5556) end";
  struct Refusal {
    Row row;
    const char* error;
  } rows[] = {
      {{"cylinder(n)", "", "M = cylinder(" + past + ")", faces, 0},
       "c-string: 'Cylinder: Too many segments (at most 2400000)!'"},
      {{"cone(r1, r2, n)", "", "M = cone(1, 0.5, " + past + ")", faces, 0},
       "c-string: 'Cone: Too many segments (at most 2400000)!'"},
      // 4 x 2930 x 4^5 faces: 1024 past the limit.
      {{"subdivide(n)", "M = cylinder(2930)", "M:subdivide(5)", faces, 0},
       "c-string: 'Mesh: Subdivision would make more than 12 million faces!'"},
      {{"smooth_subdivide(n)", "M = cylinder(2930)", "M:smooth_subdivide(5)", faces, 0},
       "c-string: 'Mesh: Subdivision would make more than 12 million faces!'"},
      {{"subdivide(n), separate triangles", separate.load(), "M:subdivide(5)", faces, 0},
       "c-string: 'Mesh: Subdivision would make more than 6 million vertices!'"},
      {{"iso(n, f)", "", "M = iso(" + std::to_string(kMaxIsoGrid + 1) + ", function() return 1 end)", faces, 0},
       "c-string: 'Iso: Grid too large (at most 200)!'"},
      // 22,224 rings of 180 points and the cap: 321 past the limit.
      {{"end_cylinder(n)", "T = jx.turtle() T:set_scale(1000) T:begin_cylinder() T:move(1):add_point(11111) T:move(1)",
        "T:end_cylinder(11112)", faces, 0},
       "c-string: 'Turtle: the tubes would make more than 4 million vertices'"},
      {{"t:mesh()", twoTubes, "M = T:mesh()", faces, 0},
       "c-string: 'Turtle: the tubes would make more than 4 million vertices'"},
  };
  for (const Refusal& r : rows) {
    const Outcome o = measure(r.row);
    EXPECT_STREQ(o.error, r.error) << r.row.what;
    EXPECT_LE(o.peak, kFixed) << r.row.what;
  }
}

/* Mesh files in a folder of their own, removed with it. */
class LoadFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/jexa-limits-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    mDir = folder;
  }
  void TearDown() override { std::filesystem::remove_all(mDir); }

  std::string write(const std::string& name, const std::string& content) {
    const std::string path = mDir + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  /* jx.mesh.load of the file, measured, with what it printed. */
  Outcome load(const std::string& path, std::string& printed) {
    std::ostringstream captured;
    std::streambuf* old = std::cout.rdbuf(captured.rdbuf());
    const Outcome o = measure({"load", "", "M = jx.mesh.load('" + path + "')", faces, 0});
    std::cout.rdbuf(old);
    printed = captured.str();
    return o;
  }

  std::string mDir;
};

/* The bytes of a PLY file's header, up to the body. */
long long plyHeader(const std::string& content) {
  const size_t end = content.find("end_header\n");
  return end == std::string::npos ? 0 : static_cast<long long>(end + 11);
}

std::string repeated(const std::string& line, int n) {
  std::string s;
  s.reserve(line.size() * n);
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

/* A grid of n cells a side as polygons, its vertices and triangles laid out
   otherwise where a row needs it. */
jxtest::Grid grid(int n, jxtest::Grid::Kind kind = jxtest::Grid::TRIANGLES) { return jxtest::Grid(n, kind); }

/* Vertices only. */
jxtest::Grid cloud(int n) {
  jxtest::Grid g(n, jxtest::Grid::TRIANGLES);
  g.polys.clear();
  return g;
}

/* Triangles among the first `among` vertices of a small grid, every triple
   of them, cut to the first `most` (or all): many faces on few vertices,
   each edge shared by many of them, which the library's adjacency rebuild
   takes. */
jxtest::Grid dense(int among, size_t most = 0) {
  jxtest::Grid g(9, jxtest::Grid::TRIANGLES);
  g.polys.clear();
  for (int a = 0; a < among; ++a)
    for (int b = a + 1; b < among; ++b)
      for (int c = b + 1; c < among; ++c)
        if (most == 0 || g.polys.size() < most) g.polys.push_back({a, b, c});
  return g;
}

/* Lines of the text that begin with head and a blank. */
long long linesOf(const std::string& text, const std::string& head) {
  long long n = 0;
  for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    if (text.compare(at, head.size() + 1, head + " ") == 0) ++n;
    if (text.find('\n', at) == std::string::npos) break;
  }
  return n;
}

/* Each format's loads, in the layouts that cost each step of theirs most
   per vertex (a cloud), per face (faces on few vertices, whose shared edges
   the library's adjacency rebuild takes; polygons; an importer's table just
   past a doubling) and per byte (lines that are neither, at a doubling of
   their table; a PLY header of many lines), besides plain ones: what each
   held at its peak is within what its dearer step's figures give. */
TEST_F(LoadFiles, EachLoadCostsAtMostItsFigures) {
  using jxtest::Grid;
  using jxtest::ObjLayout;
  using jxtest::PlyLayout;
  PlyLayout plain;
  PlyLayout rewritten;  // uint indices and a list the importer passes over
  rewritten.indexType = "uint";
  rewritten.faceList = true;
  PlyLayout attributes;
  attributes.format = "binary_big_endian";
  attributes.normals = attributes.colours = attributes.vertexExtras = true;
  attributes.texture = "s t";
  PlyLayout ascii = attributes;
  ascii.format = "ascii";
  ObjLayout objPlain, objTexture, objColours;
  objTexture.texture = objTexture.normals = true;
  objColours.colours = true;
  // Just past a doubling of a table of a row a line.
  const int pastDoubling = (1 << 19) + 1;
  const std::string vertices3 = "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n";
  const std::string triangle = "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
                               "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
  std::string properties;
  for (int i = 0; i < (1 << 16) + 1; ++i) properties += "property uchar q" + std::to_string(i) + "\n";
  const std::string objTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  const std::string facet = "facet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 endloop endfacet\n";
  const Grid quads = grid(200, Grid::QUADS);
  const Grid mixed = grid(200, Grid::MIXED);
  const Grid tri = grid(200);
  const Grid points = cloud(400);
  const Grid many = dense(100);
  // 2^17 + 1 faces: the OBJ importer's table of faces has just doubled.
  const Grid doubled = dense(100, (1 << 17) + 1);
  Grid manyQuads = many;
  for (std::vector<int>& q : manyQuads.polys) q.push_back((q[2] + 1) % 100 == q[0] ? 99 : (q[2] + 1) % 100);
  // Triangles, then one quad: an importer that adds a polygon's faces as it
  // meets them has just outgrown the room of the faces counted so far.
  Grid quadLast = many;
  quadLast.polys.back().push_back(0);
  quadLast.polys.back()[0] = 97;
  struct Case {
    const char* name;
    const LoadStep& reading;
    std::string content;
  };
  const std::vector<Case> cases = {
      {"plain.ply", kPlyReading, plyFile(tri, plain)},
      {"mixed.ply", kPlyReading, plyFile(mixed, plain)},
      {"rewritten_quads.ply", kPlyReading, plyFile(quads, rewritten)},
      {"attributes.ply", kPlyReading, plyFile(mixed, attributes)},
      {"ascii.ply", kPlyReading, plyFile(mixed, ascii)},
      {"dense.ply", kPlyReading, plyFile(many, plain)},
      {"dense_rewritten.ply", kPlyReading, plyFile(many, rewritten)},
      {"quad_last.ply", kPlyReading, plyFile(quadLast, rewritten)},
      {"cloud.ply", kPlyReading, plyFile(points, attributes)},
      {"skipped_lines.ply", kPlyReading, "ply\nformat ascii 1.0\n" + repeated("x\n", pastDoubling) + vertices3 + triangle},
      {"comments.ply", kPlyReading, "ply\nformat ascii 1.0\n" + repeated("comment\n", pastDoubling) + vertices3 + triangle},
      {"properties.ply", kPlyReading, "ply\nformat ascii 1.0\n" + vertices3 + "element extra 0\n" + properties + triangle},
      {"binary.stl", kStlReading, stlFile(mixed, true)},
      {"text.stl", kStlReading, stlFile(mixed, false)},
      {"facets.stl", kStlReading, "solid x\n" + repeated(facet, (1 << 15) + 1) + "endsolid x\n"},
      {"outside_facets.stl", kStlReading, "solid x\n" + repeated("x\n", pastDoubling) + facet + "endsolid x\n"},
      {"grid.off", kOffReading, offFile(tri)},
      {"quads.off", kOffReading, offFile(quads)},
      {"mixed.off", kOffReading, offFile(mixed)},
      {"dense.off", kOffReading, offFile(many)},
      {"dense_quads.off", kOffReading, offFile(manyQuads)},
      {"quad_last.off", kOffReading, offFile(quadLast)},
      {"cloud.off", kOffReading, offFile(points)},
      {"comments.off", kOffReading, "OFF\n3 1 0\n" + repeated("#\n", pastDoubling) + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n"},
      {"plain.obj", kObjReadingDirectly, objFile(tri, objPlain)},
      {"quads.obj", kObjReadingDirectly, objFile(quads, objPlain)},
      {"dense.obj", kObjReadingDirectly, objFile(many, objPlain)},
      {"texture.obj", kObjImporting, objFile(mixed, objTexture)},
      {"dense_texture.obj", kObjImporting, objFile(doubled, objTexture)},
      {"cloud.obj", kObjImporting, objFile(points, objColours)},
      {"texture_lines.obj", kObjImporting, objTriangle + repeated("vt 0 0\n", pastDoubling)},
      {"normal_lines.obj", kObjImporting, objTriangle + repeated("vn 0 0 1\n", pastDoubling)},
      // Comments that make up the file: the importer's copy goes as it
      // passes over them, before their colours' table has just doubled.
      {"colour_comments.obj", kObjImporting, objTriangle + repeated("#MRGB " + repeated("ff00ff00", 64) + "\n", (1 << 14) + 1)},
      {"grid.vmi", kVmiReading, vmiFile(tri, mDir + "/source.vmi")},
      {"dense.vmi", kVmiReading, vmiFile(many, mDir + "/source.vmi")},
      {"cloud.vmi", kVmiReading, vmiFile(points, mDir + "/source.vmi")},
  };
  for (const Case& c : cases) {
    std::string printed;
    const Outcome o = load(write(c.name, c.content), printed);
    ASSERT_STREQ(o.error, "") << c.name;
    EXPECT_GT(o.vertices, 0) << c.name << ": " << printed;
    const std::string name = c.name;
    const long long bytes = static_cast<long long>(c.content.size());
    const long long header = name.find(".ply") != std::string::npos ? plyHeader(c.content) : 0;
    const bool obj = name.find(".obj") != std::string::npos;
    const long long texCoords = obj ? linesOf(c.content, "vt") : 0, normals = obj ? linesOf(c.content, "vn") : 0;
    const long long reading = loadStepBytes(c.reading, bytes, header, o.vertices, o.faces, texCoords, normals);
    const long long making = loadStepBytes(kMakingTheMesh, bytes, header, o.vertices, o.faces);
    const long long bound = std::max(reading, making);
    std::printf("%-20s %7ld vertices %7ld faces %9lld bytes: peak %5.1f MiB, %5.1f%% of the %5.1f MiB of its %s\n",
                c.name, o.vertices, o.faces, bytes, mib(o.peak), 100.0 * o.peak / bound, mib(bound),
                reading > making ? "reading" : "mesh");
    EXPECT_LE(o.peak, bound + kFixed) << c.name;
    EXPECT_GE(o.peak, o.storage) << c.name;
  }
}

/* The OBJ importer reads a private copy of the file, which goes back to
   the system as the importer reads it: with texture coordinates, normals
   or both, whose importer's tables outweigh the file, a load peaks no
   higher with the copy's bytes counted than on the heap alone, which is
   what it held when the importer read the file itself. The copy goes a
   megabyte at a time. */
TEST_F(LoadFiles, TheImportersCopyGoesAsItIsRead) {
  const jxtest::Grid mixed = grid(200, jxtest::Grid::MIXED);
  for (const int layout : {1, 2, 3}) {
    jxtest::ObjLayout l;
    l.texture = (layout & 1) != 0;
    l.normals = (layout & 2) != 0;
    const std::string content = objFile(mixed, l);
    const std::string path = write("grid.obj", content);
    std::string printed;
    const Outcome counted = load(path, printed);
    jx::_privateCopyHeld = nullptr;
    const Outcome heapAlone = load(path, printed);
    jx::_privateCopyHeld = jxtest::holdBesides;
    ASSERT_STREQ(counted.error, "") << printed;
    ASSERT_GT(counted.faces, 0) << printed;
    EXPECT_GT(heapAlone.peak, static_cast<long long>(2 * content.size())) << layout;
    EXPECT_LE(counted.peak, heapAlone.peak + 2 * kFixed)
        << "texture " << l.texture << ", normals " << l.normals << ": " << mib(counted.peak) << " MiB with the copy, "
        << mib(heapAlone.peak) << " without, of a file of " << mib(static_cast<long long>(content.size())) << " MiB";
  }
}

/* Once the mesh it made is gone, a load holds nothing: no importer keeps a
   table of the file it read. And a PLY header's skipped lines cost nothing
   once the mesh is being made: their rows served the importer's copy. */
TEST_F(LoadFiles, WhatALoadHoldsAfterItsStep) {
  const jxtest::Grid quads = grid(200, jxtest::Grid::QUADS);
  jxtest::PlyLayout rewritten;
  rewritten.indexType = "uint";
  for (const std::string& name : {std::string("quads.off"), std::string("quads.ply")}) {
    const std::string path = write(name, name == "quads.off" ? offFile(quads) : plyFile(quads, rewritten));
    const Outcome o = measure({"load", "", "M = jx.mesh.load('" + path + "') M = nil collectgarbage()", faces, 0});
    ASSERT_STREQ(o.error, "") << name;
    EXPECT_GT(o.peak, 10 * kFixed) << name;
    EXPECT_LE(o.held, kFixed) << name;
  }
  // Many faces on few vertices, whose mesh costs more than reading them.
  const jxtest::Grid many = dense(100);
  const std::string body = plyFile(many, rewritten);
  const size_t format = body.find('\n') + 1;
  std::string output[2];
  const Outcome plain = load(write("plain.ply", body), output[0]);
  const Outcome skipped =
      load(write("skipped.ply", body.substr(0, format) + repeated("x\n", (1 << 16) + 1) + body.substr(format)), output[1]);
  EXPECT_NE(output[1].find("skipped 65537 header lines"), std::string::npos) << output[1];
  EXPECT_EQ(skipped.faces, plain.faces);
  EXPECT_LE(skipped.peak, plain.peak + kFixed);
}

/* A polygon line of n corners over the first three vertices ("f 1 2 3 2 3
   ..." for OBJ, "n 0 1 2 1 2 ..." for OFF): n - 2 faces of two bytes a
   corner. */
std::string polygonLine(const char* head, int n, int first) {
  std::string line = head;
  for (int k = 0; k < n; ++k) line += " " + std::to_string(first + (k == 0 ? 0 : 1 + (k + 1) % 2));
  return line + "\n";
}

/* Just past its limit a load is refused, naming the limit, before anything
   is sized by what the file counts: it holds no more than the file's bytes,
   and nothing of a file refused by its size, which is never read. */
TEST_F(LoadFiles, RefusalsComeBeforeTheCost) {
  const std::string plyHead = "ply\nformat binary_little_endian 1.0\n";
  // 255 vertices, and polygons of 255 corners of one-byte indices: 253
  // faces a record of 256 bytes.
  jxtest::Bytes polygons;
  polygons.text(plyHead + "element vertex 255\nproperty float x\nproperty float y\nproperty float z\n"
                "element face 54000\nproperty list uchar uchar vertex_indices\nend_header\n");
  for (int i = 0; i < 255; ++i) polygons.put(float(i % 16)).put(float(i / 16)).put(float(i % 7));
  std::string record(1, char(255));
  for (int k = 0; k < 255; ++k) record += char(k);
  polygons.text(repeated(record, 54000));
  const std::string triangleVertices = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  jxtest::Bytes facets;  // the header of a binary STL of 3.2 million facets, all zeros
  facets.text(std::string(80, ' ')).put<uint32_t>(3200000);
  const std::string mtl = mDir + "/big.mtl";
  struct Refusal {
    const char* name;
    std::string content;
    long long size;  // the file's size, zeros past its content
    bool read;       // whether the load reads it
    std::string warning;
  } rows[] = {
      {"big.ply", "", 2LL << 30, false,
       "a file of 2147483648 bytes would take at least 6.00 GiB to load, more than the 3 GiB a load may use"},
      // A header of 42 million lines, whose rows the header check would keep.
      {"header.ply", "ply\nformat ascii 1.0\n" + repeated("x\n", 42000000), 0, true,
       "a file of 84000021 bytes, 84000021 of them its header, would take at least 3.05 GiB to load, more than the 3 "
       "GiB a load may use"},
      {"vertices.ply", plyHead + "element vertex 12000000\nproperty uchar q\nend_header\n" + std::string(12000000, 0), 0,
       true,
       "with 12000000 vertices and 0 faces would take about 3.13 GiB to load, more than the 3 GiB a load may use"},
      {"polygons.ply", polygons.s, 0, true,
       "with 255 vertices and 13662000 faces would take about 3.05 GiB to load, more than the 3 GiB a load may use"},
      {"polygons.obj", triangleVertices + repeated(polygonLine("f", 255, 1), 56000), 0, true,
       "with 3 vertices and 14168000 faces would take about 3.17 GiB to load, more than the 3 GiB a load may use"},
      {"polygons.off", "OFF\n3 56000 0\n0 0 0\n1 0 0\n0 1 0\n" + repeated(polygonLine("255", 255, 0), 56000), 0, true,
       "with 3 vertices and 14168000 faces would take about 3.17 GiB to load, more than the 3 GiB a load may use"},
      {"facets.stl", facets.s, 84 + 50LL * 3200000, true,
       "with 9600000 vertices and 3200000 faces would take about 3.22 GiB to load, more than the 3 GiB a load may use"},
      {"material.obj", "mtllib " + mtl + "\n" + triangleVertices + "f 1 2 3\n", 0, true,
       "material library \"" + mtl + "\" of 4294967296 bytes would take more than the "},
  };
  {
    std::ofstream(mtl, std::ios::binary);
    std::filesystem::resize_file(mtl, 4LL << 30);
  }
  for (const Refusal& r : rows) {
    const std::string path = write(r.name, r.content);
    if (r.size > 0) std::filesystem::resize_file(path, static_cast<std::uintmax_t>(r.size));
    const long long bytes = static_cast<long long>(std::filesystem::file_size(path));
    std::string printed;
    const Outcome o = load(path, printed);
    EXPECT_STREQ(o.error, "") << r.name;
    EXPECT_EQ(o.vertices, 0) << r.name;
    EXPECT_EQ(printed.rfind("Warning: could not load mesh file \"" + path + "\": ", 0), 0u) << printed;
    EXPECT_NE(printed.find(r.warning), std::string::npos) << r.name << ": " << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
    EXPECT_LE(o.peak, (r.read ? bytes : 0) + kFixed) << r.name;
  }
}

class AtTheLimit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (JXTEST_ASAN) GTEST_SKIP() << "the sanitizer's shadow memory counts against the data cap";
  }

  /* Runs the row at its limit under the cap; it must end as expected (an
     empty error for a command that builds) within kCommandBytes. */
  void check(const Row& r, long limit, const char* expectedError, long expectedElements) {
    Outcome o = {};
    std::string why;
    ASSERT_TRUE(measureCapped(r, 4LL << 30, o, why)) << r.what << ": " << why;
    EXPECT_STREQ(o.error, expectedError) << r.what;
    EXPECT_EQ(o.elements, expectedElements) << r.what;
    EXPECT_LE(o.peak, kCommandBytes) << r.what;
    std::printf("%-40s limit %9ld  peak %7.1f MiB  %5.1f s\n", r.what, limit, mib(o.peak), o.seconds);
  }
};

TEST_F(AtTheLimit, Cylinder) {
  check({"cylinder(n)", "", "M = cylinder(" + std::to_string(kMaxConeSegments) + ")", cylinderSegments, 0},
        kMaxConeSegments, "", kMaxConeSegments);
}

// 4 x 2929 faces times 4^5: 11,997,184, the most faces of a cylinder's
// subdivision within the limit.
TEST_F(AtTheLimit, Subdivide) {
  check({"subdivide(n)", "M = cylinder(2929)", "M:subdivide(5)", faces, 0}, kMaxSubdivisionFaces, "", 11997184);
}

TEST_F(AtTheLimit, SmoothSubdivide) {
  check({"smooth_subdivide(n)", "M = cylinder(2929)", "M:smooth_subdivide(5)", faces, 0}, kMaxSubdivisionFaces, "",
        11997184);
}

// Separate triangles at the vertex limit. Five passes over 10,695 make
// 10,951,680 faces and 5,999,895 vertices: nearly every byte the limits
// allow. One pass over a million makes 4 million faces and 6 million
// vertices, with the million already held.
TEST_F(AtTheLimit, SubdivideSeparateTriangles) {
  const SeparateTriangles separate(10695);
  check({"subdivide(n), separate triangles", separate.load(), "M:subdivide(5)", vertices, 0},
        kMaxSubdivisionVertices, "", 5999895);
}

TEST_F(AtTheLimit, SmoothSubdivideAMillionSeparateTriangles) {
  const SeparateTriangles separate(1000000);
  check({"smooth_subdivide(n), separate triangles", separate.load(), "M:smooth_subdivide(1)", vertices, 0},
        kMaxSubdivisionVertices, "", 6000000);
}

// The largest grid, of signs that would make 31 million faces: refused once
// its surface passes the limit.
TEST_F(AtTheLimit, IsoSurface) {
  check({"iso(n, f)", "", "N = " + std::to_string(kMaxIsoGrid) + " M = iso(N, " + kCheckerboard + ")", faces, 0},
        kMaxIsoFaces, "c-string: 'Iso: The surface would make more than 4 million faces!'", 0);
}

// 199,999 rings of 20 points and the cap: 3,999,981 vertices.
TEST_F(AtTheLimit, Tube) {
  check({"end_cylinder(n), t:mesh()", "T = jx.turtle() T:begin_cylinder() T:move(1):add_point(100000) T:move(1)",
         "T:end_cylinder(99998) M = T:mesh()", vertices, 0},
        kMaxTubeVertices, "", 3999981);
}

/* Large mesh files written as they are made, without holding them, in a
   folder of their own. */
class LoadAtTheLimit : public AtTheLimit {
 protected:
  void SetUp() override {
    AtTheLimit::SetUp();
    char folder[] = "/tmp/jexa-limits-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    mDir = folder;
  }
  void TearDown() override {
    if (!mDir.empty()) std::filesystem::remove_all(mDir);
  }

  /* Loads the file in a child capped at 4 GiB: it must give all its faces. */
  void checkLoad(const std::string& what, const std::string& path, long long count) {
    check({what.c_str(), "", "M = jx.mesh.load('" + path + "')", faces, 0}, static_cast<long>(count), "",
          static_cast<long>(count));
  }

  std::string mDir;
};

/* The largest grid whose binary PLY file (float positions, triangles of
   int indices) stays within the limit: about 8.5 million faces. */
TEST_F(LoadAtTheLimit, BinaryPly) {
  const std::string head = "ply\nformat binary_little_endian 1.0\nelement vertex %lld\nproperty float x\n"
                           "property float y\nproperty float z\nelement face %lld\n"
                           "property list uchar int vertex_indices\nend_header\n";
  auto header = [&](long long v, long long f) {
    char text[512];
    std::snprintf(text, sizeof text, head.c_str(), v, f);
    return std::string(text);
  };
  long long n = 3000, v = 0, f = 0;
  for (;; --n) {
    v = (n + 1) * (n + 1);
    f = 2 * n * n;
    const std::string h = header(v, f);
    const long long bytes = static_cast<long long>(h.size()) + 12 * v + 13 * f;
    const long long h_bytes = static_cast<long long>(h.size());
    if (std::max(loadStepBytes(kPlyReading, bytes, h_bytes, v, f), loadStepBytes(kMakingTheMesh, 0, 0, v, f)) <=
        kCommandBytes)
      break;
  }
  const std::string path = mDir + "/grid.ply";
  {
    std::ofstream out(path, std::ios::binary);
    out << header(v, f);
    jxtest::Bytes row;
    for (long long j = 0; j <= n; ++j, out << row.s, row.s.clear())
      for (long long i = 0; i <= n; ++i) row.put(float(i)).put(float(j)).put(float((i * 7 + j * 3) % 5) * 0.1f);
    for (long long j = 0; j < n; ++j, out << row.s, row.s.clear())
      for (long long i = 0; i < n; ++i) {
        const int a = static_cast<int>(j * (n + 1) + i), b = a + 1, c = a + static_cast<int>(n) + 2, d = c - 1;
        row.put<unsigned char>(3).put(a).put(b).put(c).put<unsigned char>(3).put(a).put(c).put(d);
      }
  }
  checkLoad("jx.mesh.load, a binary PLY grid", path, f);
}

/* The largest binary PLY file of triangles among few vertices, every
   triple of them, that stays within the limit: its dearest layout per face
   (every edge is shared by many faces, which the library's adjacency
   rebuild takes), about 13 million faces. */
TEST_F(LoadAtTheLimit, BinaryPlyOfTriples) {
  long long n = 500, f = 0;
  for (;; --n) {
    f = n * (n - 1) * (n - 2) / 6;
    if (std::max(loadStepBytes(kPlyReading, 300 + 12 * n + 13 * f, 300, n, f),
                 loadStepBytes(kMakingTheMesh, 0, 0, n, f)) <= kCommandBytes)
      break;
  }
  const std::string path = mDir + "/triples.ply";
  {
    std::ofstream out(path, std::ios::binary);
    out << "ply\nformat binary_little_endian 1.0\nelement vertex " << n
        << "\nproperty float x\nproperty float y\nproperty float z\nelement face " << f
        << "\nproperty list uchar int vertex_indices\nend_header\n";
    jxtest::Bytes b;
    for (long long i = 0; i < n; ++i) b.put(float(i % 23)).put(float(i / 23)).put(float(i % 5));
    for (int a = 0; a < n; ++a, out << b.s, b.s.clear())
      for (int c1 = a + 1; c1 < n; ++c1)
        for (int c2 = c1 + 1; c2 < n; ++c2) b.put<unsigned char>(3).put(a).put(c1).put(c2);
  }
  checkLoad("jx.mesh.load, a binary PLY of triples", path, f);
}

/* The largest binary STL of facets side by side that stays within the
   limit: about 3 million facets, three vertices each. */
TEST_F(LoadAtTheLimit, BinaryStl) {
  long long f = kCommandBytes / (3 * kMakingTheMesh.vertex + kMakingTheMesh.face);
  while (loadStepBytes(kStlReading, 84 + 50 * f, 0, 3 * f, f) > kCommandBytes) --f;
  const std::string path = mDir + "/facets.stl";
  {
    std::ofstream out(path, std::ios::binary);
    jxtest::Bytes b;
    b.text(std::string(80, ' ')).put(static_cast<uint32_t>(f));
    for (long long k = 0; k < f; ++k) {
      const float x = float(k % 2000), y = float(k / 2000);
      b.put(0.f).put(0.f).put(1.f);
      b.put(x).put(y).put(0.f).put(x + 1).put(y).put(0.f).put(x).put(y + 1).put(0.f).put<uint16_t>(0);
      if (b.s.size() > (1 << 20)) {
        out << b.s;
        b.s.clear();
      }
    }
    out << b.s;
  }
  checkLoad("jx.mesh.load, a binary STL", path, f);
}

/* The largest OBJ file that its importer reads (corners with texture
   coordinates) of triangles among few vertices, every triple of them: its
   dearest layout per face, about 7 million faces. */
TEST_F(LoadAtTheLimit, ObjThroughTheImporter) {
  auto digits = [](long long x) { return static_cast<long long>(std::to_string(x).size()); };
  auto vertexLine = [](long long i) { return "v " + std::to_string(i % 19) + " " + std::to_string(i / 19) + " 0\n"; };
  auto texLine = [](long long i) { return "vt " + std::to_string(i % 2) + " " + std::to_string(i / 2 % 2) + "\n"; };
  // The file's bytes and faces for n vertices, counted without writing it.
  auto measureFile = [&](long long n, long long& bytes, long long& faces) {
    bytes = faces = 0;
    std::vector<long long> corner(n + 1);
    for (long long i = 1; i <= n; ++i) {
      bytes += static_cast<long long>(vertexLine(i).size() + texLine(i).size());
      corner[i] = 2 * digits(i) + 2;  // " i/i"
    }
    for (long long a = 1; a <= n; ++a)
      for (long long b = a + 1; b <= n; ++b)
        for (long long c = b + 1; c <= n; ++c, ++faces) bytes += 2 + corner[a] + corner[b] + corner[c];
  };
  long long n = 400, bytes = 0, faces = 0;
  for (;; --n) {
    measureFile(n, bytes, faces);
    if (std::max(loadStepBytes(kObjImporting, bytes, 0, n, faces, n, 0),
                 loadStepBytes(kMakingTheMesh, 0, 0, n, faces)) <= kCommandBytes)
      break;
  }
  const std::string path = mDir + "/triples.obj";
  {
    std::ofstream out(path, std::ios::binary);
    std::string text;
    for (long long i = 1; i <= n; ++i) text += vertexLine(i) + texLine(i);
    for (long long a = 1; a <= n; ++a, out << text, text.clear())
      for (long long b = a + 1; b <= n; ++b)
        for (long long c = b + 1; c <= n; ++c)
          text += "f " + std::to_string(a) + "/" + std::to_string(a) + " " + std::to_string(b) + "/" +
                  std::to_string(b) + " " + std::to_string(c) + "/" + std::to_string(c) + "\n";
  }
  ASSERT_EQ(static_cast<long long>(std::filesystem::file_size(path)), bytes);
  checkLoad("jx.mesh.load, an OBJ file of triples", path, faces);
}

}  // namespace
