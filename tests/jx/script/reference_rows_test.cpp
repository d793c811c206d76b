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
  expectRowsSay("primitives", {"iso"},
                "its faces look toward positive f, so write f negative inside: x*x + y*y + z*z - 0.25 is a ball of "
                "radius " + figure(e.outer) + ", and the usual metaball form, positive inside, comes out inside out");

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

}  // namespace
