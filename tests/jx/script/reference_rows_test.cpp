// The command reference's rows held to the code. Every figure a row gives
// is the code's own: a limit's constant, or what the command makes,
// measured here; and each claim a first model is built on is tried. A row
// whose figure drifts from the code fails here, naming the row.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>
#include <lua.hpp>

#include "jx/common/costlimits.h"
#include "jx/gc/generalisedcylinder.h"
#include "jx/gc/tube_check.h"
#include "jx/gc/turtle.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshtest.h"
#include "jx/scene/meshnode.h"
#include "jx/script/bindings_lua.h"
#include "jx/script/universe.h"

namespace {

using jx::Vec3;
using jx::gc::Turtle;
using jxtest::MeshP;
namespace limits = jx::limits;

std::string exeFolder() { return std::filesystem::canonical("/proc/self/exe").parent_path().string(); }

/* A measure as the rows write it: rounded to three decimals, without
   trailing zeros. */
std::string figure(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f", x);
  std::string s = text;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

/* Millions with their fraction, as in "9.6 million". */
std::string millions(long long n) {
  char text[64];
  std::snprintf(text, sizeof text, "%g million", n / 1e6);
  return text;
}

class ReferenceRows : public ::testing::Test {
protected:
  ReferenceRows() : u(new jx::Universe(exeFolder() + "/")), L(u->luaState()) {
    u->runScript("");  // sets the global jxu
    for (const auto& c : u->commandListByCategory()) mDocs[std::make_pair(c.get<0>(), c.get<1>())] = c.get<2>();
  }

  /* Each named row of the category says the text. */
  void expectRowsSay(const std::string& category, std::initializer_list<const char*> names, const std::string& text) {
    for (const char* name : names) {
      const auto row = mDocs.find(std::make_pair(category, std::string(name)));
      if (row == mDocs.end()) {
        ADD_FAILURE() << "no row " << category << ": " << name;
        continue;
      }
      EXPECT_NE(row->second.find(text), std::string::npos)
          << category << ": " << name << "\n  says: " << row->second << "\n  not: " << text;
    }
  }

  const std::string& doc(const std::string& category, const std::string& name) {
    return mDocs[std::make_pair(category, name)];
  }

  /* The mesh the snippet adds last to the scene. */
  MeshP lastMesh(const std::string& code) {
    EXPECT_EQ(jxtest::runLua(L, code), "");
    u->update(0.01);
    return u->meshNodes().empty() ? MeshP() : u->meshNodes().back()->mMesh;
  }

  std::unique_ptr<jx::Universe> u;
  lua_State* L;
  std::map<std::pair<std::string, std::string>, std::string> mDocs;
};

/* Where and how large a mesh is. */
struct Extent {
  Vec3 lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  double outer = 0, inner = 1e300;  // largest and smallest distance from the origin

  explicit Extent(const jx::MeshImpl& m) {
    for (const jx::VertexImpl& v : m.vert) {
      const Vec3 p(v.cP());
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
      }
      outer = std::max(outer, length(p));
      inner = std::min(inner, length(p));
    }
  }
  /* The same span on every axis, about the origin. */
  bool cube() const {
    for (int k = 0; k < 3; ++k)
      if (std::fabs(lo[k] + hi[k]) > 1e-12 || std::fabs(hi[k] - hi[0]) > 1e-12) return false;
    return true;
  }
};

std::string counts(const jx::MeshImpl& m) {
  return std::to_string(m.vn) + " vertices, " + std::to_string(m.fn) + " faces";
}

/* The points of the first ring of a tube along z from the origin. */
int firstRingPoints(const jx::MeshImpl& m) {
  int n = 0;
  for (const jx::VertexImpl& v : m.vert) n += std::fabs(v.cP()[2]) < 1e-9;
  return n;
}

/* The mean distance from the z axis of a straight tube's vertices at z. */
double ringRadius(const jx::MeshImpl& m, double z) {
  double sum = 0;
  int n = 0;
  for (const jx::VertexImpl& v : m.vert)
    if (std::fabs(v.cP()[2] - z) < 1e-9 && (v.cP()[0] != 0 || v.cP()[1] != 0)) {
      sum += std::hypot(v.cP()[0], v.cP()[1]);
      ++n;
    }
  return n ? sum / n : -1;
}

/* A profile of n points round a circle of radius r, recorded as the row
   of end_cross_section tells: set_frame to the first point, begin, a
   point for each between, set_frame to the last, end. */
int circleProfile(Turtle& t, double r, int n) {
  auto at = [&](int k) {
    const double a = 2 * M_PI * k / n;
    t.setFrame(Vec3(r * std::cos(a), r * std::sin(a), 0), Vec3(-std::sin(a), std::cos(a), 0), Vec3(0, 0, 1));
  };
  at(0);
  t.beginCrossSection();
  for (int k = 1; k < n - 1; ++k) {
    at(k);
    t.addPoint();
  }
  at(n - 1);
  return t.endCrossSection();
}

/* Places a turtle at the origin, heading +z with up +y. */
void home(Turtle& t) { t.setFrame(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)); }

/* The centre of each ring of a tube whose rings all have n points, the
   rings one after another in the mesh and the cap's centre last. */
std::vector<Vec3> ringCentres(const jx::MeshImpl& m, int n) {
  std::vector<Vec3> centres((m.vn - 1) / n, Vec3(0, 0, 0));
  for (std::size_t i = 0; i < centres.size(); ++i) {
    for (int j = 0; j < n; ++j) centres[i] = centres[i] + Vec3(m.vert[i * n + j].cP());
    centres[i] = centres[i] * (1.0 / n);
  }
  return centres;
}

/* Where a tube creases, its rings cross: a point of a ring lies behind
   the same point of the ring before, along the path. The count of such
   steps. */
int crossingSteps(const jx::MeshImpl& m, int n) {
  const std::vector<Vec3> c = ringCentres(m, n);
  int steps = 0;
  for (std::size_t i = 0; i + 1 < c.size(); ++i)
    for (int j = 0; j < n; ++j)
      steps += dot(Vec3(m.vert[(i + 1) * n + j].cP()) - Vec3(m.vert[i * n + j].cP()), c[i + 1] - c[i]) < 0;
  return steps;
}

/* The radius of the tightest bend of a tube's path, from each three ring
   centres in a row (the circle through them). */
double tightestBend(const jx::MeshImpl& m, int n) {
  const std::vector<Vec3> c = ringCentres(m, n);
  double tightest = 1e300;
  for (std::size_t i = 1; i + 1 < c.size(); ++i) {
    const Vec3 a = c[i] - c[i - 1], b = c[i + 1] - c[i];
    const double turn = length(cross(a, b));
    if (turn > 1e-12) tightest = std::min(tightest, length(a) * length(b) * length(c[i + 1] - c[i - 1]) / (2 * turn));
  }
  return tightest;
}

/* A measure to two decimals, as the rows write a measured bend. */
std::string hundredths(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", x);
  return text;
}

/* A point as the rows write it: "(x, y, z)", each a figure. */
std::string point(const Vec3& p) { return "(" + figure(p[0]) + ", " + figure(p[1]) + ", " + figure(p[2]) + ")"; }

/* Every limit a row names is the figure the code refuses by. */
TEST_F(ReferenceRows, LimitsAreTheCodesFigures) {
  using namespace limits;
  const std::string cone = std::to_string(kMaxConeSegments);
  const std::string rings = figureText(kMaxTubeRings), tube = figureText(kMaxTubeVertices);
  expectRowsSay("math", {"frac_sum", "turbulence"}, "at most " + std::to_string(kMaxOctaves) + " octaves");
  expectRowsSay("mesh", {"subdivide", "smoothSubdivide", "smooth_subdivide"},
                "refused past " + figureText(kMaxSubdivisionFaces) + " faces or " +
                    figureText(kMaxSubdivisionVertices) + " vertices");
  static_assert(kCommandBytes % (1LL << 30) == 0, "the row writes whole GiB");
  expectRowsSay("mesh", {"jx.mesh.load"},
                "more than " + std::to_string(kCommandBytes >> 30) + " GiB to load: " +
                    std::to_string(kMakingTheMesh.vertex) + " bytes a vertex and " +
                    std::to_string(kMakingTheMesh.face) + " a face");
  expectRowsSay("mesh", {"jx.mesh.load"},
                "up to " + std::to_string(kObjImporting.face) + " a face while an OBJ file with texture coordinates");
  expectRowsSay("mesh", {"jx.mesh.primitives.cone", "jx.mesh.primitives.cylinder"}, "n at most " + cone);
  expectRowsSay("primitives", {"cone", "cylinder"},
                "a whole number from 3 to " + cone + " (" + millions(4LL * kMaxConeSegments) + " faces)");
  expectRowsSay("primitives", {"iso"}, "n a whole number from 2 to " + std::to_string(kMaxIsoGrid));
  expectRowsSay("primitives", {"iso"}, "the surface at most " + figureText(kMaxIsoFaces) + " faces");
  expectRowsSay("turtle", {"addPoint", "add_point", "endCylinder", "end_cylinder"},
                "(a whole number from 1 to " + rings + ", default 5)");
  expectRowsSay("turtle", {"endCylinder", "end_cylinder"}, "refused past " + tube + " vertices: every ring");
  expectRowsSay("turtle", {"getMesh", "mesh"}, "refused past " + tube + " vertices in all");

  // The large file the load's row promises, by the figures the load is
  // held to: a binary PLY takes 12 bytes a vertex and 13 a face, and a
  // closed mesh has a vertex for every two faces.
  std::smatch promise;
  const std::string& load = doc("mesh", "jx.mesh.load");
  ASSERT_TRUE(std::regex_search(load, promise, std::regex("a binary PLY of ([0-9.]+) million faces loads"))) << load;
  const long long faces = std::llround(std::stod(promise[1]) * 1e6), vertices = faces / 2;
  EXPECT_LE(loadStepBytes(kPlyReading, 12 * vertices + 13 * faces, 0, vertices, faces), kCommandBytes);
  EXPECT_LE(loadStepBytes(kMakingTheMesh, 0, 0, vertices, faces), kCommandBytes);
}

/* The solids' sizes as their rows give them, measured on what each
   factory makes. */
TEST_F(ReferenceRows, SolidsAreWhereAndAsLargeAsTheirRowsSay) {
  const struct {
    const char* name;
    MeshP (*make)();
    bool circumradius;
  } solids[] = {
      {"cube", &jx::Mesh::Primitives::Cube, false},
      {"tetrahedron", &jx::Mesh::Primitives::Tetrahedron, true},
      {"octahedron", &jx::Mesh::Primitives::Octahedron, true},
      {"dodecahedron", &jx::Mesh::Primitives::Dodecahedron, true},
      {"icosahedron", &jx::Mesh::Primitives::Icosahedron, true},
  };
  for (const auto& s : solids) {
    const MeshP m = s.make();
    const Extent e(*m->_impl());
    ASSERT_TRUE(e.cube()) << s.name;
    expectRowsSay("primitives", {s.name}, "from " + figure(e.lo[0]) + " to " + figure(e.hi[0]) + " on each axis");
    if (s.circumradius) expectRowsSay("primitives", {s.name}, "circumradius " + figure(e.outer));
    expectRowsSay("primitives", {s.name}, counts(*m->_impl()));
    const jxtest::TubeReport r = jxtest::checkTube(*m);
    EXPECT_EQ(r.borderEdges, 0) << s.name;
    EXPECT_GT(r.closedVolume, 0) << s.name << ": faces look in";
  }
  // The tetrahedron stands on corners of the cube.
  const MeshP tetrahedron = jx::Mesh::Primitives::Tetrahedron();
  for (const jx::VertexImpl& v : tetrahedron->_impl()->vert)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(std::fabs(v.cP()[k]), 1);
  expectRowsSay("primitives", {"tetrahedron"}, "on four corners of cube()");

  const MeshP sphere = jx::Mesh::Primitives::Sphere();
  const Extent e(*sphere->_impl());
  EXPECT_NEAR(e.inner, e.outer, 1e-12);
  expectRowsSay("primitives", {"sphere"}, "sphere of radius " + figure(e.outer) + " centred on the origin; " +
                                              counts(*sphere->_impl()));
}

/* Cones stand along y, r1 at the bottom; the smallest segment count builds
   and the one below it is refused. */
TEST_F(ReferenceRows, ConesStandAlongYWithTheFirstRadiusAtTheBottom) {
  struct Ends {
    double bottom = 0, top = 0, lo = 1e300, hi = -1e300;
  };
  auto ends = [](const MeshP& m) {
    Ends e;
    for (const jx::VertexImpl& v : m->_impl()->vert) {
      e.lo = std::min(e.lo, v.cP()[1]);
      e.hi = std::max(e.hi, v.cP()[1]);
    }
    for (const jx::VertexImpl& v : m->_impl()->vert) {
      const double r = std::hypot(v.cP()[0], v.cP()[2]);
      if (v.cP()[1] == e.lo) e.bottom = std::max(e.bottom, r);
      else if (v.cP()[1] == e.hi) e.top = std::max(e.top, r);
      else ADD_FAILURE() << "a vertex between the ends, at y = " << v.cP()[1];
    }
    return e;
  };
  const Ends cone = ends(jx::Mesh::Primitives::Cone(2, 0.5, 16));
  EXPECT_EQ(cone.bottom, 2);
  EXPECT_EQ(cone.top, 0.5);
  expectRowsSay("primitives", {"cone"},
                "standing along y from " + figure(cone.lo) + " to " + figure(cone.hi) + " (height " +
                    figure(cone.hi - cone.lo) + "), radius r1 at the bottom (y = " + figure(cone.lo) +
                    ") and r2 at the top (y = " + figure(cone.hi) + ")");
  const Ends cylinder = ends(jx::Mesh::Primitives::Cylinder(16));
  ASSERT_EQ(cylinder.bottom, cylinder.top);
  expectRowsSay("primitives", {"cylinder"},
                "cylinder of radius " + figure(cylinder.top) + " standing along y from " + figure(cylinder.lo) +
                    " to " + figure(cylinder.hi) + " (height " + figure(cylinder.hi - cylinder.lo) + ")");

  // Closed by caps, a point where a radius is 0.
  for (const MeshP& m : {jx::Mesh::Primitives::Cone(2, 0.5, 16), jx::Mesh::Primitives::Cone(0, 1, 8),
                         jx::Mesh::Primitives::Cone(1, 0, 8)}) {
    const jxtest::TubeReport r = jxtest::checkTube(*m);
    EXPECT_EQ(r.borderEdges, 0);
    EXPECT_GT(r.closedVolume, 0);
  }
  EXPECT_EQ(ends(jx::Mesh::Primitives::Cone(1, 0, 8)).top, 0);
  EXPECT_NO_THROW(jx::Mesh::Primitives::Cone(1, 1, 2));
  EXPECT_ANY_THROW(jx::Mesh::Primitives::Cone(1, 1, 1));
  // The fewest segments a script may ask for make a solid; one fewer, a
  // flat cone of faces without area, is refused.
  for (const char* solid : {"cone(1, 1, 3)", "cone(1, 0, 3)", "cone(0, 1, 3)", "cylinder(3)"}) {
    SCOPED_TRACE(solid);
    const jxtest::TubeReport r = jxtest::checkTube(*lastMesh(std::string("jxu:add_mesh(") + solid + ")"));
    EXPECT_EQ(r.borderEdges, 0);
    EXPECT_GT(r.closedVolume, 0);
  }
  for (const char* flat : {"cone(1, 1, 2)", "cone(1, 0, 2)", "cylinder(2)"})
    EXPECT_EQ(jxtest::runLua(L, std::string("return ") + flat).substr(0, 7), "error: ") << flat;
  EXPECT_ANY_THROW(jx::Mesh::Primitives::Cone(0, 0, 8));
  expectRowsSay("primitives", {"cone", "cylinder"}, "closed by flat caps");
  expectRowsSay("primitives", {"cone"}, "a radius of 0 makes a point there (not both)");
}

/* iso's faces look toward positive values; the last samples take no
   part; small grids make nothing. */
TEST_F(ReferenceRows, IsoFacesLookTowardPositiveValues) {
  const MeshP ball = lastMesh("jxu:add_mesh(iso(21, function(x, y, z) return x*x + y*y + z*z - 0.25 end))");
  const MeshP metaball = lastMesh("jxu:add_mesh(iso(21, function(x, y, z) return 0.25 - (x*x + y*y + z*z) end))");
  ASSERT_TRUE(ball && metaball);
  const Extent e(*ball->_impl());
  EXPECT_NEAR(e.outer, 0.5, 0.01);
  EXPECT_NEAR(e.inner, 0.5, 0.01);
  EXPECT_GT(jxtest::checkTube(*ball).closedVolume, 0);
  EXPECT_LT(jxtest::checkTube(*metaball).closedVolume, 0);
  // Its samples on the sphere make no face without area.
  for (const jx::FaceImpl& f : ball->_impl()->face) EXPECT_GT(f.cN().SquaredNorm(), 0);
  expectRowsSay("primitives", {"iso"},
                "its faces look toward positive f, so write f negative inside: x*x + y*y + z*z - 0.25 is a ball of "
                "radius " + figure(e.outer) + ", and the usual metaball form, positive inside, comes out inside out");

  // A sample of 0 is inside: on the grid of 3, x = 0 bounds the one cell,
  // whose other corners are inside for x and outside for -x; x*x is 0 on a
  // plane and positive on both sides of it; x + 1 is 0 on the box's side
  // and positive on its one side within the box. Wherever the surface
  // passes through points of 0, each has one vertex.
  auto isoOf = [&](const std::string& n, const std::string& f) {
    return lastMesh("jxu:add_mesh(iso(" + n + ", function(x, y, z) return " + f + " end))");
  };
  auto faceCount = [&](const std::string& n, const std::string& f) { return isoOf(n, f)->_impl()->fn; };
  EXPECT_EQ(faceCount("3", "x"), 0);
  EXPECT_GT(faceCount("3", "-x"), 0);
  EXPECT_GT(faceCount("5", "x"), 0);
  EXPECT_EQ(faceCount("21", "x*x"), 0);
  const MeshP side = isoOf("21", "x + 1");
  EXPECT_EQ(side->_impl()->fn, 2 * 19 * 19);
  for (const jx::VertexImpl& v : side->_impl()->vert) EXPECT_EQ(v.cP()[0], -1);
  for (const char* f : {"x*x + y*y + z*z - 0.25", "math.max(math.abs(x), math.abs(y), math.abs(z)) - 0.5"}) {
    EXPECT_EQ(0, jxtest::coincidentVertices(*isoOf("21", f)->_impl())) << f;
  }
  expectRowsSay("primitives", {"iso"},
                "a point where f is exactly 0 counts as inside, the surface passing through it with one vertex there, "
                "so where f touches 0 without turning negative (x*x) there is no surface, except on a side of the "
                "sampled box (x + 1 gives the side x = -1)");

  // The plane y = 0 reaches 1 - 2 / (n - 1) along x and z.
  const int n = 11;
  const MeshP plane = lastMesh("jxu:add_mesh(iso(" + std::to_string(n) + ", function(x, y, z) return y end))");
  ASSERT_TRUE(plane);
  const Extent p(*plane->_impl());
  EXPECT_EQ(figure(p.hi[0]), figure(1 - 2.0 / (n - 1)));
  EXPECT_EQ(figure(p.hi[2]), figure(1 - 2.0 / (n - 1)));
  EXPECT_EQ(p.lo[0], -1);
  expectRowsSay("primitives", {"iso"}, "so the surface stops one step, 2 / (n - 1), short of 1");

  auto faces = [&](int n) {
    return lastMesh("jxu:add_mesh(iso(" + std::to_string(n) + ", function(x, y, z) return y + 0.5 end))")->_impl()->fn;
  };
  // The smallest grid the command takes (the row's "from 2"), and the
  // smallest that makes a surface.
  auto refused = [&](int n) {
    return jxtest::runLua(L, "return iso(" + std::to_string(n) + ", function() return 1 end)").substr(0, 7) == "error: ";
  };
  int lowest = -1;
  while (lowest < 10 && refused(lowest)) ++lowest;
  EXPECT_EQ(lowest, 2);
  int smallest = lowest;
  while (smallest < 10 && faces(smallest) == 0) ++smallest;
  expectRowsSay("primitives", {"iso"}, "(below " + std::to_string(smallest) + " the mesh is empty)");
}

/* A tube has no face across its first ring and a fan round a centre
   vertex at its last. */
TEST_F(ReferenceRows, TubesAreOpenAtTheirStartAndCappedAtTheirEnd) {
  Turtle t;
  t.beginCylinder();
  t.move(1).addPoint().move(1);
  t.endCylinder();
  const MeshP m = t.getMesh();
  const jx::MeshImpl& impl = *m->_impl();
  int border = 0;
  for (const jx::FaceImpl& f : impl.face)
    for (int i = 0; i < 3; ++i)
      if (f.cFFp(i) == &f) {
        ++border;
        EXPECT_NEAR(f.cV(i)->cP()[2], 0, 1e-9);
        EXPECT_NEAR(f.cV((i + 1) % 3)->cP()[2], 0, 1e-9);
      }
  EXPECT_EQ(border, firstRingPoints(impl));
  EXPECT_LT(distance(Vec3(impl.vert[t.getEndCap(0)].cP()), t.getPosition()), 1e-9);
  int fan = 0;
  for (const jx::FaceImpl& f : impl.face) fan += f.cV(2) == &impl.vert[t.getEndCap(0)];
  EXPECT_EQ(fan, firstRingPoints(impl));
  expectRowsSay("turtle", {"beginCylinder", "begin_cylinder"},
                "the tube is open at this end, end_cylinder caps the other");
  expectRowsSay("turtle", {"endCylinder", "end_cylinder"},
                "open at its start and capped at its end by a flat fan round a centre vertex");
}

/* A ring's points follow the tube's size; the default profile is the unit
   circle. */
TEST_F(ReferenceRows, RingPointsFollowTheSize) {
  auto ring = [](double scale, double* radius = nullptr) {
    Turtle t;
    t.setScale(scale).beginCylinder();
    t.move(1).endCylinder(1);
    const MeshP m = t.getMesh();
    if (radius) {
      *radius = 0;
      for (const jx::VertexImpl& v : m->_impl()->vert) *radius = std::max(*radius, std::hypot(v.cP()[0], v.cP()[1]));
    }
    return firstRingPoints(*m->_impl());
  };
  double radius = 0;
  const int atOne = ring(1, &radius);
  EXPECT_NEAR(radius, 1, 1e-12);
  EXPECT_EQ(ring(0.01), ring(0.1));
  expectRowsSay("turtle", {"setScale", "set_scale"},
                "the unit circle has " + std::to_string(ring(0.1)) + " points at scale 0.1 or less, " +
                    std::to_string(atOne) + " at 1, " + std::to_string(ring(10)) + " at 10");
  expectRowsSay("turtle", {"jx.turtle"}, "the unit circle (radius " + figure(radius) + ") times the scale");
}

/* A profile, and a scale, change from each point where one was set to the
   next, and hold after the last. */
TEST_F(ReferenceRows, ProfilesAndScalesBlendBetweenThePointsWhereTheyWereSet) {
  enum Where { START, MIDDLE, END };
  // The radius of the rings at the start, the middle point and the end of a
  // straight tube of three points, from the unit circle to a circle of
  // radius 2 set at one point.
  auto radii = [](Where where) {
    Turtle t;
    const int wide = circleProfile(t, 2, 8);
    home(t);
    t.setCrossSection(where == START ? wide : 0).beginCylinder();
    t.move(1);
    if (where == MIDDLE) t.setCrossSection(wide);
    t.addPoint().move(1);
    if (where == END) t.setCrossSection(wide);
    t.endCylinder();
    const MeshP m = t.getMesh();
    return std::vector<double>{ringRadius(*m->_impl(), 0), ringRadius(*m->_impl(), 1), ringRadius(*m->_impl(), 2)};
  };
  const std::vector<double> atEnd = radii(END), atMiddle = radii(MIDDLE), atStart = radii(START);
  EXPECT_LT(atEnd[0], 1.01);
  EXPECT_NEAR(atEnd[1], 1.5, 0.05);  // halfway: the middle point takes no part
  EXPECT_GT(atEnd[2], 1.95);
  EXPECT_LT(atMiddle[0], 1.01);
  EXPECT_GT(atMiddle[1], 1.95);
  EXPECT_NEAR(atMiddle[2], atMiddle[1], 1e-9);  // held to the end
  EXPECT_NEAR(atStart[0], atStart[1], 1e-9);
  expectRowsSay("turtle", {"setCrossSection", "set_cross_section"},
                "the tube blends from each point where a profile was set to the next (the points between take no "
                "part) and holds the last");

  auto scaled = [](Where where) {
    Turtle t;
    t.beginCylinder();
    t.move(1);
    if (where == MIDDLE) t.setScale(3);
    t.addPoint().move(1);
    if (where == END) t.setScale(3);
    t.endCylinder();
    const MeshP m = t.getMesh();
    return std::vector<double>{ringRadius(*m->_impl(), 0), ringRadius(*m->_impl(), 1), ringRadius(*m->_impl(), 2)};
  };
  const std::vector<double> scaledAtEnd = scaled(END), scaledAtMiddle = scaled(MIDDLE);
  EXPECT_GT(scaledAtEnd[1], 1.5 * scaledAtEnd[0]);
  EXPECT_LT(scaledAtEnd[1], 0.9 * scaledAtEnd[2]);
  EXPECT_NEAR(scaledAtMiddle[2], scaledAtMiddle[1], 1e-9);
  expectRowsSay("turtle", {"setScale", "set_scale"},
                "between the points where scales were set it changes smoothly, after the last it holds");
}

/* set_stiffness shapes a profile's curve as it shapes a tube's path: at 0
   a square profile keeps to its edges. */
TEST_F(ReferenceRows, StiffnessShapesProfilesToo) {
  auto squareOut = [](double stiffness) {
    Turtle t;
    const Vec3 corners[] = {Vec3(1, -1, 0), Vec3(1, 1, 0), Vec3(-1, 1, 0), Vec3(-1, -1, 0)};
    t.setStiffness(stiffness, stiffness);
    for (int k = 0; k < 4; ++k) {
      t.setFrame(corners[k], corners[(k + 1) % 4] - corners[k], Vec3(0, 0, 1));
      if (k == 0)
        t.beginCrossSection();
      else if (k < 3)
        t.addPoint();
    }
    const int square = t.endCrossSection();
    t.setStiffness(0.6, 0.6);
    home(t);
    t.setCrossSection(square).beginCylinder();
    t.move(1).endCylinder(1);
    // How far the first ring strays from the square.
    double most = 0;
    const MeshP m = t.getMesh();
    for (const jx::VertexImpl& v : m->_impl()->vert)
      if (std::fabs(v.cP()[2]) < 1e-9)
        most = std::max(most, std::fabs(std::max(std::fabs(v.cP()[0]), std::fabs(v.cP()[1])) - 1));
    return most;
  };
  EXPECT_LT(squareOut(0), 1e-12);
  EXPECT_GT(squareOut(0.6), 0.1);
  expectRowsSay("turtle", {"setStiffness", "set_stiffness"},
                "of tubes and of profiles alike: 0, 0 at a profile's points makes its edges straight");
}

/* The tube limit counts every ring, the first too, and the cap's centre: a
   tube whose rings are the limit itself, one vertex more with the cap, is
   refused, though its rings after the first, or its rings without the cap,
   would pass. The turtle's plain circle of 8 points at any scale keeps the
   half a million rings cheap to count; the count is the same for every
   profile. */
TEST_F(ReferenceRows, TheTubeLimitCountsTheFirstRingAndTheCap) {
  const int circle = 2;
  const int points = [&] {
    Turtle t;
    t.setCrossSectionMode(circle);
    t.beginCylinder();
    t.move(1).endCylinder(1);
    return firstRingPoints(*t.getMesh()->_impl());
  }();
  ASSERT_EQ(limits::kMaxTubeVertices % points, 0);
  const long rings = limits::kMaxTubeVertices / points;  // the first included
  auto tube = [&](long after) {
    Turtle t;
    t.setCrossSectionMode(circle);
    t.beginCylinder();
    for (; after > limits::kMaxTubeRings; after -= limits::kMaxTubeRings) t.move(1).addPoint(limits::kMaxTubeRings);
    t.move(1);
    return jxtest::refusal([&] { t.endCylinder(static_cast<int>(after)); });
  };
  EXPECT_EQ(tube(rings - 1), jx::gc::kTooManyTubeVertices);
  EXPECT_EQ(tube(rings - 2), "");
  expectRowsSay("turtle", {"endCylinder", "end_cylinder"},
                "every ring, the first included, times its points, and the cap's centre");
}

/* A point recorded where the one before it stands adds nothing: a tube
   ended right after add_point ends at that point, with no segment of no
   length; one with no two points apart is refused; a profile's repeated
   point and its last point put back at the first are left out; a profile
   there and back along a line with sharp corners is refused, with
   headings across the line it is a lens. */
TEST_F(ReferenceRows, PointsAtOnePlaceAddNothing) {
  auto tube = [](bool endAtThePoint) {
    Turtle t;
    t.beginCylinder();
    t.move(1).yaw(0.3).move(1);
    if (endAtThePoint) t.addPoint(4);
    t.endCylinder(4);
    return t.getMesh();
  };
  const MeshP once = tube(false), repeated = tube(true);
  ASSERT_EQ(repeated->_impl()->vn, once->_impl()->vn);
  for (int k = 0; k < once->_impl()->vn; ++k)
    EXPECT_EQ(Vec3(repeated->_impl()->vert[k].cP()), Vec3(once->_impl()->vert[k].cP())) << "vertex " << k;
  EXPECT_EQ(jxtest::refusal([] {
              Turtle t;
              t.beginCylinder();
              t.endCylinder();
            }),
            "Turtle: a cylinder needs at least two points");
  expectRowsSay("turtle", {"endCylinder", "end_cylinder"},
                "a point at the place of the one before it adds no segment and stands for both");
  expectRowsSay("turtle", {"endCylinder", "end_cylinder"},
                "so end_cylinder right after add_point ends the tube at that point; refused with fewer than two "
                "points at different places");

  // A square of corners (+-1, +-1), its first corner recorded twice and
  // put back at its end, against the square recorded once; with the
  // square as its profile the tube's vertices are the same.
  auto squareTube = [](bool repeats) {
    Turtle t;
    t.setStiffness(0, 0).setFrame(Vec3(1, -1, 0), Vec3(0, 1, 0), Vec3(0, 0, 1));
    t.beginCrossSection();
    if (repeats) t.addPoint();
    for (int k = 0; k < (repeats ? 3 : 2); ++k) t.move(2).yaw(-M_PI / 2).addPoint();
    t.move(2).yaw(-M_PI / 2);
    const int square = t.endCrossSection();
    home(t);
    t.setStiffness(0.6, 0.6).setCrossSection(square).beginCylinder();
    t.move(1).endCylinder();
    return t.getMesh();
  };
  const MeshP clean = squareTube(false), doubled = squareTube(true);
  EXPECT_LT(jxtest::farthestApart(*clean, *doubled), 1e-12);
  expectRowsSay("turtle", {"endCrossSection", "end_cross_section"},
                "a point at the place of the one before it, or a last point back at the first, is left out");

  auto twoPoints = [](double stiffness, const Vec3& heading) {
    return jxtest::refusal([&] {
      Turtle t;
      t.setStiffness(stiffness, stiffness).setFrame(Vec3(1, 0, 0), heading, Vec3(0, 0, 1));
      t.beginCrossSection();
      t.setFrame(Vec3(-1, 0, 0), heading * -1.0, Vec3(0, 0, 1));
      t.endCrossSection();
    });
  };
  EXPECT_EQ(twoPoints(0, Vec3(0, 1, 0)), "Turtle: cross-section has no area");
  EXPECT_EQ(twoPoints(0.6, Vec3(-1, 0, 0)), "Turtle: cross-section has no area");
  EXPECT_EQ(twoPoints(0.6, Vec3(0, 1, 0)), "");
  expectRowsSay("turtle", {"endCrossSection", "end_cross_section"},
                "or that encloses no area (there and back along one line with sharp corners; stiffness above 0 with "
                "headings across the line bulges it into a lens)");
}

/* A half turn set relative bends a tube as the same rotation a hair short
   of it: here a half turn about an axis across the heading, after a yaw. */
TEST_F(ReferenceRows, AHalfTurnSetRelativeBendsAsTheRotationAHairShort) {
  const Vec3 axis = jx::normalise(Vec3(1, 2, 0));
  auto tube = [&](double angle) {
    const jx::Mat4 r = jx::Mat4().setRotateRad(angle, axis);
    Turtle t;
    t.beginCylinder();
    t.move(1).yaw(0.7).addPoint().move(1);
    t.setFrameRel(Vec3(0, 0, 0), r * Vec3(0, 0, 1), r * Vec3(0, 1, 0));
    t.addPoint().move(1).endCylinder();
    return t.getMesh();
  };
  const MeshP exact = tube(M_PI), shorter = tube(M_PI - 1e-7);
  EXPECT_LT(jxtest::farthestApart(*exact, *shorter), 1e-5);
  expectRowsSay("turtle", {"setFrameRel", "set_frame_rel"},
                "a tube bends through it as through a turn by the rotation from the one frame to the other, a half "
                "turn as that rotation a hair short of it");
}

/* Tubes count from 0; what returns nothing and what has one name only. */
TEST_F(ReferenceRows, IndicesReturnsAndNames) {
  jxtest::checkCases(L, {
    {"local t = jx.turtle() t:begin_cylinder() t:move(1) t:end_cylinder(1) t:move(1) t:end_cylinder(1)\n"
     "local function count(m) local n = 0 for v in m:select_all_vertices().all do n = n + 1 end return n end\n"
     "local all = count(t:getMesh())\n"
     "return count(t:getMesh(0)), count(t:getMesh(1)), count(t:getMesh(2)), all, t:getEndCap(0), t:getNumGC()",
     "41 61 0 102 40 2", false},
    {"return select('#', jxu:add_mesh(cube())), select('#', jxu:addMesh(cube())), select('#', jxu:add(jx.node()))",
     "0 0 0", false},
    {"local t = jx.turtle() return t.get_num_gc, t.get_num_end_caps, t.get_end_cap, t.getNumGc", "nil nil nil nil",
     false},
  });
  expectRowsSay("turtle", {"getMesh"}, "t:getMesh(i): tube i alone, counting from 0");
  expectRowsSay("turtle", {"getEndCap"}, "tubes counting from 0");
  expectRowsSay("turtle", {"getNumGC", "getNumEndCaps", "getEndCap"}, "this name only");
  expectRowsSay("universe", {"addMesh", "add_mesh", "add"}, "returns nothing");
}

/* The octave counts below three give the one term noise at the point; from
   there each octave adds a term. */
TEST_F(ReferenceRows, FractalSumsCountTheirTermsAsTheRowSays) {
  jxtest::checkCases(L, {
    {"local p = {0.3, 0.6, 0.2} local n0, n1, n2 = noise(0.3, 0.6, 0.2), noise(0.6, 1.2, 0.4), noise(1.2, 2.4, 0.8)\n"
     "local t = {}\n"
     "for octaves = 0, 2 do\n"
     "  t[#t + 1] = frac_sum(0.3, 0.6, 0.2, octaves, 0.5) == n0\n"
     "  t[#t + 1] = turbulence(0.3, 0.6, 0.2, octaves, 0.5) == math.abs(n0)\n"
     "end\n"
     "t[#t + 1] = math.abs(frac_sum(0.3, 0.6, 0.2, 3, 0.5) - (n0 + 0.5 * n1)) < 1e-15\n"
     "t[#t + 1] = math.abs(frac_sum(0.3, 0.6, 0.2, 4, 0.5) - (n0 + 0.5 * n1 + 0.25 * n2)) < 1e-15\n"
     "t[#t + 1] = math.abs(turbulence(0.3, 0.6, 0.2, 4, 0.5) - (math.abs(n0) + 0.5 * math.abs(n1) + 0.25 * math.abs(n2))) < 1e-15\n"
     "t[#t + 1] = n0 ~= 0 and n1 ~= 0 and n2 ~= 0\n"
     "return unpack(t)",
     "true true true true true true true true true true", false},
  });
  expectRowsSay("math", {"frac_sum"},
                "noise(p) + amp * noise(2p) + amp/2 * noise(4p) + ..., octaves - 1 terms from 2 octaves on; octaves 0, "
                "1 and 2 each give the one term noise(x, y, z)");
  expectRowsSay("math", {"turbulence"}, "octaves 0, 1 and 2 each give the one term |noise(x, y, z)|");
}

/* Which way each turn is positive, from a new turtle: heading +z, up +y,
   and so its right -x, the x axis of its frame its left. */
TEST_F(ReferenceRows, TurnsArePositiveTheWayTheirRowsSay) {
  const Turtle fresh;
  const Vec3 up = fresh.getUp(), heading = fresh.getHeading(), right = cross(heading, up);
  const jx::Mat4 frame = fresh.getFrame();
  EXPECT_EQ(Vec3(frame.get(0, 0), frame.get(1, 0), frame.get(2, 0)), right * -1.0);
  expectRowsSay("turtle", {"pitch"}, "about the turtle's x axis (its left)");

  Turtle pitched, yawed, rolled;
  pitched.pitch(0.5).move(1);
  yawed.yaw(0.5).move(1);
  rolled.roll(0.5);
  EXPECT_LT(dot(pitched.getHeading(), up), 0);
  EXPECT_GT(dot(yawed.getHeading(), right), 0);
  EXPECT_GT(dot(rolled.getUp(), right), 0);
  EXPECT_EQ(rolled.getHeading(), heading);
  expectRowsSay("turtle", {"pitch"},
                "a positive a points the heading down, away from the up: from a new turtle, pitch(0.5) then move(1) goes "
                "to " + point(pitched.getPosition()));
  expectRowsSay("turtle", {"yaw"},
                "a positive a turns the heading to the turtle's right: from a new turtle, yaw(0.5) then move(1) goes to " +
                    point(yawed.getPosition()));
  expectRowsSay("turtle", {"roll"},
                "a positive a turns the up to the turtle's right, clockwise as seen from behind: from a new turtle, "
                "roll(0.5) turns the up to " + point(rolled.getUp()));
}

/* A product of matrices applies its right factor first, one of quaternions
   its left. */
TEST_F(ReferenceRows, MatrixAndQuaternionProductsApplyInOppositeOrders) {
  jxtest::checkCases(L, {
    {"local a, b, p = mat4():set_translate(1, 0, 0), mat4():set_scale(2), vec3(1, 1, 1)\n"
     "return (a * b) * p, a * (b * p), (a * b) * p == b * (a * p)",
     "vec3(3,2,2) vec3(3,2,2) false", false},
    {"local q1, q2, v = quat(vec3(0, 1, 0), math.pi / 2), quat(vec3(1, 0, 0), math.pi / 2), vec3(0, 0, 1)\n"
     "local function near(a, b) return distance(a, b) < 1e-12 end\n"
     "return near((q1 * q2) * v, q2 * (q1 * v)), near((q1 * q2) * v, q1 * (q2 * v))",
     "true false", false},
  });
  expectRowsSay("mat4", {"mat4"},
                "m * p moves the point p, and (a * b) * p applies b first, then a: the reverse of quat, where q1 * q2 "
                "rotates by q1 first");
  expectRowsSay("quat", {"quat"}, "q1 * q2 rotates by q1 first, then by q2: the reverse of mat4, where (a * b) * p "
                                  "applies b first");
}

/* The products and quotients the vec3 and mat4 rows name work; with the
   number first they are refused, as the rows say. */
TEST_F(ReferenceRows, ProductsTakeTheOperandsInTheOrderTheRowsName) {
  const std::string prelude = "local v, m = vec3(1, 2, 3), mat4():set_scale(2)\n";
  const auto works = [&](const char* expression) {
    return jxtest::runLua(L, prelude + "return pcall(function() return " + expression + " end)");
  };
  for (const char* expression : {"v * 2", "v * m", "m * v", "v / 2", "m * 2", "m * m"})
    EXPECT_EQ(works(expression).compare(0, 4, "true"), 0) << expression << ": " << works(expression);
  for (const char* expression : {"2 * v", "2 * m"})
    EXPECT_EQ(works(expression).compare(0, 5, "false"), 0) << expression << ": " << works(expression);
  expectRowsSay("vec3", {"vec3"}, "* (v * number, v * mat4 or mat4 * v) / (v / number)");
  expectRowsSay("vec3", {"vec3"}, "the number comes second: 2 * v is refused, v * 2 is not");
  expectRowsSay("mat4", {"mat4"}, "* (m * number, m * mat4 or m * vec3)");
  expectRowsSay("mat4", {"mat4"}, "the number comes second: 2 * m is refused");
}

/* The zero vector normalised is NaN; the commands the row names refuse it,
   the ones it says keep it do. */
TEST_F(ReferenceRows, NormalisingTheZeroVectorGivesNanThatTheseCommandsRefuse) {
  ASSERT_EQ(jxtest::runLua(L, "nan = normalise(vec3(0, 0, 0)) inplace = vec3(0, 0, 0) inplace:normalise()\n"
                              "local function isnan(x) return x ~= x end\n"
                              "return isnan(nan.x) and isnan(nan.y) and isnan(nan.z), isnan(inplace.x) and isnan(inplace.z)"),
            "true true");
  const struct {
    const char* named;  // as the row names the command
    const char* call;
  } refusing[] = {
      {"v:set_pos", "cube():select_random_vertex():set_pos(nan)"},
      {"v.p", "cube():select_random_vertex().p = nan"},
      {"t:set_frame", "jx.turtle():set_frame(nan, vec3(0, 0, 1), vec3(0, 1, 0))"},
      {"t:set_frame_rel", "jx.turtle():set_frame_rel(vec3(), nan, vec3(0, 1, 0))"},
      {"n:set_transform", "jx.node():set_transform(mat4():set_translate(nan))"},
      {"m:apply_transform", "cube():apply_transform(mat4():set_rotate_rad(1, nan))"},
      {"jx._extrude", "local m = sphere() jx._extrude(m, m:select_random_vertex(), 1, nan, 1)"},
      {"the turtle's move and turns", "jx.turtle():move(nan.x)"},
      {"the turtle's move and turns", "jx.turtle():yaw(nan.y)"},
      {"cone's radii", "cone(nan.x, 1, 8)"},
  };
  for (const auto& r : refusing) {
    EXPECT_EQ(jxtest::runLua(L, std::string("local ok = pcall(function() ") + r.call + " end) return ok"), "false")
        << r.call;
    expectRowsSay("vector", {"normalise"}, r.named);
  }
  jxtest::checkCases(L, {
    {"local v = cube():select_random_vertex() v:set_colour(nan) return v:get_colour()", "vec3(0,0,0)", false},
    {"local m, q = mat4():set_translate(nan), quat(nan, 1) return m:get(0, 3) ~= m:get(0, 3), q * vec3(1, 0, 0) ~= q * vec3(1, 0, 0)",
     "true true", false},
  });
  expectRowsSay("vector", {"normalise"},
                "normalise(vec3(0, 0, 0)) has components that are not a number (nan), and so has what is computed from "
                "them");
  expectRowsSay("vector", {"normalise"}, "v:set_colour takes it as 0, and the mat4 setters and quat keep it");
  expectRowsSay("vec3", {"normalise"}, "the zero vector gets components that are not a number");
}

/* Only a positive scale is recorded: where a tube begun without one
   starts, and that a small first scale closes the open start. */
TEST_F(ReferenceRows, OnlyPositiveScalesAreRecorded) {
  enum Before { NOTHING, ZERO, NEGATIVE, TUBE_AT_3, TUBE_AT_3_THEN_ZERO };
  // The radius of the first ring of the last tube, in units of the unit
  // circle's, the turtle given what comes before that tube's begin.
  const double unit = [] {
    Turtle t;
    t.beginCylinder();
    t.move(1).endCylinder();
    return ringRadius(*t.getMesh()->_impl(), 0);
  }();
  auto startScale = [&](Before before) {
    Turtle t;
    if (before == TUBE_AT_3 || before == TUBE_AT_3_THEN_ZERO) {
      t.setScale(3).beginCylinder();
      t.move(1).endCylinder();
      home(t);
    }
    if (before == ZERO || before == TUBE_AT_3_THEN_ZERO) t.setScale(0);
    if (before == NEGATIVE) t.setScale(-2);
    t.beginCylinder();
    t.move(1).endCylinder();
    return ringRadius(*t.getMesh(t.getNumGC() - 1)->_impl(), 0) / unit;
  };
  EXPECT_NEAR(startScale(NOTHING), 1, 1e-12);
  EXPECT_NEAR(startScale(ZERO), 1, 1e-12);
  EXPECT_NEAR(startScale(NEGATIVE), 1, 1e-12);
  EXPECT_NEAR(startScale(TUBE_AT_3), 3, 0.01);
  EXPECT_NEAR(startScale(TUBE_AT_3_THEN_ZERO), 1, 1e-12);
  // At a later point a 0 is as no scale given: the blend to the end's 3
  // goes through it.
  auto middle = [](bool zero) {
    Turtle t;
    t.beginCylinder();
    t.move(1);
    if (zero) t.setScale(0);
    t.addPoint().move(1).setScale(3).endCylinder();
    return ringRadius(*t.getMesh()->_impl(), 1);
  };
  EXPECT_EQ(middle(true), middle(false));
  expectRowsSay("turtle", {"setScale", "set_scale"},
                "only a positive s is recorded: set_scale(0) puts no scale at the next point, where the scale goes on as "
                "if none were given, and a tube begun after it with no positive scale given since starts at 1; a tube "
                "begun with no scale given at all since the last tube starts at the scale that tube ended at (at 1 for "
                "the first tube)");

  // The open start shrunk to a point: every border edge within the small
  // scale of the first point.
  Turtle t;
  t.setScale(0.001).beginCylinder();
  t.move(1).setScale(1).endCylinder();
  const MeshP closed = t.getMesh();
  double farthest = 0;
  int border = 0;
  for (const jx::FaceImpl& f : closed->_impl()->face)
    for (int i = 0; i < 3; ++i)
      if (f.cFFp(i) == &f) {
        ++border;
        farthest = std::max(farthest, length(Vec3(f.cV(i)->cP())));
      }
  EXPECT_GT(border, 0);
  EXPECT_LE(farthest, 0.001 * 1.0001);
  expectRowsSay("turtle", {"setScale", "set_scale"},
                "a tube is open at its start: to close it, begin at a small scale (set_scale(0.001) before "
                "begin_cylinder) and give its size at the next point");
  expectRowsSay("turtle", {"beginCylinder", "begin_cylinder"}, "(a small scale here, set_scale(0.001), shrinks the open end to a point)");
}

/* Handles of a third of the chord bend the path evenly; the default's
   longer ones bend it tighter between the points, where a thick tube
   creases. */
TEST_F(ReferenceRows, TheDefaultStiffnessBendsTighterThanAThird) {
  // The zigzag of the row, with 5 rings a segment (the default) and with
  // 40 (fine enough to measure the bend by).
  auto zigzag = [](double stiffness, int rings) {
    Turtle t;
    t.setStiffness(stiffness, stiffness).setScale(0.3).beginCylinder();
    for (int k = 0; k < 6; ++k) t.move(1).yaw(k % 2 ? 0.7 : -0.7).addPoint(rings);
    t.move(1).endCylinder(rings);
    return t.getMesh();
  };
  std::map<double, double> bend;
  for (double stiffness : {0.6, 1.0 / 3}) {
    for (int rings : {5, 40}) {
      const MeshP m = zigzag(stiffness, rings);
      const int points = jxtest::checkTube(*m).startRingPoints;
      if (stiffness == 0.6)
        EXPECT_GT(crossingSteps(*m->_impl(), points), 0) << rings;
      else
        EXPECT_EQ(crossingSteps(*m->_impl(), points), 0) << rings;
      if (rings == 40) bend[stiffness] = tightestBend(*m->_impl(), points);
    }
  }
  EXPECT_LT(bend[0.6], 0.3);
  EXPECT_GT(bend[1.0 / 3], 0.3);
  expectRowsSay("turtle", {"setStiffness", "set_stiffness"},
                "1/3, 1/3 bends a tube's path evenly through the points, where the default's longer handles keep it "
                "straight near each point and bend it tighter between them: a zigzag of points 1 apart, turning "
                "yaw(0.7) and yaw(-0.7) in turn, bends to a radius of " + hundredths(bend[0.6]) +
                    " at the default and " + hundredths(bend[1.0 / 3]) +
                    " at 1/3, and a tube thicker than its path's bend creases there (its rings cross), so a tube of "
                    "scale 0.3 on it creases at the default and not at 1/3");
}

/* A cone's caps and side share the rim's vertices, and sync gives a rim
   vertex a normal between the cap's and the side's. */
TEST_F(ReferenceRows, CapsShareTheRimsVerticesWithTheSide) {
  for (int n : {3, 8, 16}) {
    SCOPED_TRACE(n);
    const int vertices = 2 * n + 2, faces = 4 * n;
    EXPECT_EQ(counts(*jx::Mesh::Primitives::Cylinder(n)->_impl()),
              std::to_string(vertices) + " vertices, " + std::to_string(faces) + " faces");
    EXPECT_EQ(counts(*jx::Mesh::Primitives::Cone(2, 0.5, n)->_impl()),
              std::to_string(vertices) + " vertices, " + std::to_string(faces) + " faces");
    for (const MeshP& pointed : {jx::Mesh::Primitives::Cone(0, 1, n), jx::Mesh::Primitives::Cone(1, 0, n)})
      EXPECT_EQ(counts(*pointed->_impl()), std::to_string(n + 2) + " vertices, " + std::to_string(2 * n) + " faces");
  }
  const MeshP m = jx::Mesh::Primitives::Cylinder(16);
  m->sync();
  int rim = 0;
  for (const jx::VertexImpl& v : m->_impl()->vert) {
    const Vec3 p(v.cP()), normal(v.cN());
    const Vec3 out(p[0], 0, p[2]);
    if (length(out) < 0.5) continue;  // a cap's centre
    ++rim;
    EXPECT_GT(normal[1] * p[1], 0.1) << point(p);  // toward the cap's side
    EXPECT_GT(dot(normal, out), 0.1) << point(p);  // and out of the side
  }
  EXPECT_EQ(rim, 32);
  expectRowsSay("primitives", {"cone"},
                "the caps share the rim's vertices with the side, so m:sync() gives a rim vertex a normal between the "
                "cap's and the side's: 2n + 2 vertices and 4n faces, n + 2 and 2n with a point");
  expectRowsSay("primitives", {"cylinder"},
                "the caps share the rim's vertices with the side, so m:sync() gives a rim vertex a normal between the "
                "cap's and the side's: 2n + 2 vertices and 4n faces");
}

/* End caps before any mesh, after one of all tubes, after one of a tube
   alone, and of a tube built after the last mesh. */
TEST_F(ReferenceRows, EndCapsAreSetByTheMeshesThatHoldTheirTubes) {
  jxtest::checkCases(L, {
    {"local t = jx.turtle()\n"
     "local function tube() t:set_frame(vec3(), vec3(0, 0, 1), vec3(0, 1, 0)) t:begin_cylinder() t:move(1) t:end_cylinder() end\n"
     "local function capAt(m, i) local k = 0 for v in m:select_all_vertices().all do if k == i then return v.p end k = k + 1 end end\n"
     "tube() tube()\n"
     "local r = {t:getEndCap(0), t:getEndCap(1), t:getNumEndCaps() == t:getNumGC()}\n"
     "local all = t:getMesh()\n"
     "r[#r + 1] = capAt(all, t:getEndCap(1)) == vec3(0, 0, 1) and t:getEndCap(0) ~= t:getEndCap(1)\n"
     "tube()\n"
     "r[#r + 1] = t:getEndCap(2)\n"
     "r[#r + 1] = t:getNumEndCaps() == t:getNumGC()\n"
     "local before = t:getEndCap(0)\n"
     "local one = t:getMesh(1)\n"
     "r[#r + 1] = t:getEndCap(1) == t:getEndCap(0) and capAt(one, t:getEndCap(1)) == vec3(0, 0, 1)\n"
     "r[#r + 1] = t:getEndCap(0) == before\n"
     "r[#r + 1] = t:getEndCap(3) r[#r + 1] = t:getEndCap(-1)\n"
     "return unpack(r)",
     "0 0 true true 0 true true true -1 -1", false},
  });
  expectRowsSay("turtle", {"getEndCap"},
                "the index of tube i's end-cap vertex in the mesh of the last getMesh that held the tube, tubes counting "
                "from 0: getMesh() sets every tube's, getMesh(i) tube i's alone (its index in that mesh of one tube); 0 "
                "for a tube no getMesh has held yet, -1 for an i that is no tube's");
  expectRowsSay("turtle", {"getNumEndCaps"}, "the number of tubes built, as getNumGC");
}

}  // namespace
