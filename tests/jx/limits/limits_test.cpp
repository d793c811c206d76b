/* What the cost limits of jx/common/costlimits.h stand on. Each command
   that has a limit is run at a modest size and its peak of native memory per
   element built is held against the figure beside its limit: a command that
   comes to cost more fails here, and its limit must come down. The rows of
   AtTheLimit run each command at its limit in a child process whose data
   segment is capped at 4 GiB; they take gigabytes and up to half a minute
   each, so they form the entry test_limits_long (label long), which make
   test leaves out: `ctest -L long` in the build folder runs them. */

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "heap_peak.h"
#include "jx/common/costlimits.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/script/universe.h"
#include "support/sanitizers.h"

namespace {

using namespace jx::limits;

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
   vertices of M, the bytes of storage M gained, seconds. */
struct Outcome {
  char error[256];
  long long peak;
  long elements;
  long vertices;
  long long storage;
  double seconds;
};

std::string run(lua_State* L, const std::string& code) {
  if (luaL_loadbuffer(L, code.data(), code.size(), "row") == 0 && lua_pcall(L, 0, 0, 0) == 0) return "";
  const char* e = lua_tostring(L, -1);
  std::string text = e ? e : "(no text)";
  lua_pop(L, 1);
  return text;
}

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
  std::string error = run(L, r.setup);
  const long long held = error.empty() ? storageOfM(L) : 0;
  if (error.empty()) {
    lua_gc(L, LUA_GCCOLLECT, 0);
    const auto start = std::chrono::steady_clock::now();
    o.peak = static_cast<long long>(jxtest::peakOf([&] { error = run(L, r.code); }));
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::snprintf(o.error, sizeof o.error, "%s", error.c_str());
  luabind::object m = luabind::globals(L)["M"];
  if (error.empty() && luabind::type(m) == LUA_TUSERDATA) {
    const jx::MeshImpl& built = *luabind::object_cast<boost::shared_ptr<jx::Mesh> >(m)->_impl();
    o.elements = r.count(built);
    o.vertices = built.vn;
    o.storage = storageOfM(L) - held;
  }
  return o;
}

/* measure in a child process whose data segment (heap and private
   mappings) may not pass capBytes: a command that needs more fails to
   allocate there, or dies. */
bool measureCapped(const Row& r, long long capBytes, Outcome& o, std::string& why) {
  int fds[2];
  if (pipe(fds) != 0) {
    why = "no pipe";
    return false;
  }
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const struct rlimit cap = {static_cast<rlim_t>(capBytes), static_cast<rlim_t>(capBytes)};
    if (setrlimit(RLIMIT_DATA, &cap) != 0) _exit(2);
    Outcome got = {};
    try {
      got = measure(r);
    } catch (const std::exception& e) {
      std::snprintf(got.error, sizeof got.error, "exception: %s", e.what());
    }
    const bool sent = write(fds[1], &got, sizeof got) == static_cast<ssize_t>(sizeof got);
    _exit(sent ? 0 : 3);
  }
  close(fds[1]);
  const bool read_ = pid > 0 && read(fds[0], &o, sizeof o) == static_cast<ssize_t>(sizeof o);
  close(fds[0]);
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  if (!read_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    why = WIFSIGNALED(status) ? std::string("killed by signal ") + strsignal(WTERMSIG(status))
                              : "exit status " + std::to_string(WEXITSTATUS(status));
    return false;
  }
  return true;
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
       "c-string: 'Cone: Too many segments (at most 2400000)!'"},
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

}  // namespace
