/* Sweeping tubes: the turtle's endCylinder and getMesh on a helix of 2,000
   segments of 5 rings (10,001 rings of 20 points), endCylinder on as many
   hairpins, on the helix ended at its last point and on one with each point
   recorded twice, a bare MeshBuilder loop
   over the same rings for comparison, and a script that records ~1,000
   segments and asks for the mesh (getMesh), run in a Universe; a script's
   tight loop of add_point through its binding beside the plain call. Then a tube
   of 4,000 segments of the turtle's circle, and one of 500 segments that
   blends from it into a drawn profile of 52 points (104 or more a ring):
   the vertex count endCylinder holds against the limit, taken from the
   rings' sizes, beside the way it was taken before (every ring's profile
   made, kept here as the reference), alone and with the mesh made after
   it, and the whole of endCylinder and getMesh. */

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <boost/filesystem.hpp>
#include <lua.hpp>
#include <luabind/luabind.hpp>
#include <luabind/return_reference_to_policy.hpp>

#include "bench_support.h"
#include "jx/common/costlimits.h"
#include "jx/gc/crinterp.h"
#include "jx/gc/generalisedcylinder.h"
#include "jx/gc/morphcrosssec.h"
#include "jx/gc/pbezcarrier.h"
#include "jx/gc/turtle.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/script/bindings.h"
#include "jx/script/universe.h"

namespace {

const int kSegments = 2000, kRings = 5;

/* A helix recorded up to, not including, its end. */
void recordHelix(jx::gc::Turtle& t) {
  t.beginCylinder();
  for (int i = 1; i < kSegments; ++i) t.move(0.05).yaw(0.02).pitch(0.004).addPoint(kRings);
  t.move(0.05);
}

void figures(benchmark::State& state, const jx::Mesh& m) {
  const double rings = kSegments * kRings + 1;
  state.counters["rings/s"] = benchmark::Counter(rings * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["vertices"] = m._impl()->vn;
  state.counters["faces"] = m._impl()->fn;
}

/* As many segments, each a hairpin: a roll and a pitch of exactly pi, the
   turn whose way is taken from the turns the turtle recorded, beside a
   small yaw in every other one. */
void recordHairpins(jx::gc::Turtle& t) {
  t.beginCylinder();
  for (int i = 1; i < kSegments; ++i) {
    t.move(0.05).roll(0.4).pitch(M_PI);
    if (i % 2) t.yaw(1e-6);
    t.addPoint(kRings);
  }
  t.move(0.05);
}

/* The helix ended where its last point was recorded, as a loop of moves
   and add_point ends: the end stands for that point. */
void recordHelixToItsLastPoint(jx::gc::Turtle& t) {
  t.beginCylinder();
  for (int i = 1; i <= kSegments; ++i) t.move(0.05).yaw(0.02).pitch(0.004).addPoint(kRings);
}

/* The helix with every point recorded twice, a scale set at each: the
   repeats are left out in one pass (they were left out one at a time,
   each moving every later point and key: 2.8 s for 40,000 points). */
void recordHelixTwice(jx::gc::Turtle& t) {
  t.beginCylinder();
  for (int i = 1; i < kSegments; ++i) {
    t.move(0.05).yaw(0.02).pitch(0.004).setScale(1 + 0.001 * i).addPoint(kRings);
    t.setScale(1 + 0.001 * i).addPoint(kRings);
  }
  t.move(0.05);
}

template <void (*record)(jx::gc::Turtle&)>
void BM_EndCylinder(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<jx::gc::Turtle> t(new jx::gc::Turtle);
    record(*t);
    state.ResumeTiming();
    t->endCylinder(kRings);
    state.PauseTiming();
    t.reset();
    state.ResumeTiming();
  }
  jx::gc::Turtle t;
  record(t);
  t.endCylinder(kRings);
  figures(state, *t.getMesh());
}

void BM_EndCylinderHelix(benchmark::State& state) { BM_EndCylinder<recordHelix>(state); }
BENCHMARK(BM_EndCylinderHelix)->Unit(benchmark::kMillisecond);
void BM_EndCylinderHairpins(benchmark::State& state) { BM_EndCylinder<recordHairpins>(state); }
BENCHMARK(BM_EndCylinderHairpins)->Unit(benchmark::kMillisecond);
void BM_EndCylinderHelixToItsLastPoint(benchmark::State& state) { BM_EndCylinder<recordHelixToItsLastPoint>(state); }
BENCHMARK(BM_EndCylinderHelixToItsLastPoint)->Unit(benchmark::kMillisecond);
void BM_EndCylinderHelixEachPointTwice(benchmark::State& state) { BM_EndCylinder<recordHelixTwice>(state); }
BENCHMARK(BM_EndCylinderHelixEachPointTwice)->Unit(benchmark::kMillisecond);

void BM_GetMeshHelix(benchmark::State& state) {
  jx::gc::Turtle t;
  recordHelix(t);
  t.endCylinder(kRings);
  boost::shared_ptr<jx::Mesh> m;
  for (auto _ : state) m = t.getMesh();
  figures(state, *m);
}
BENCHMARK(BM_GetMeshHelix)->Unit(benchmark::kMillisecond);

/* The same rings, texture coordinates and triangles handed to a builder
   directly: what getMesh costs beyond building the mesh. */
void BM_MeshBuilderSameRings(benchmark::State& state) {
  jx::gc::Turtle t;
  recordHelix(t);
  t.endCylinder(kRings);
  boost::shared_ptr<jx::Mesh> source = t.getMesh();
  const jx::MeshImpl& s = *source->_impl();
  std::vector<jx::Vec3> positions;
  std::vector<vcg::Point2d> uvs;
  for (const jx::VertexImpl& v : s.vert) {
    positions.push_back(v.cP());
    uvs.push_back(v.cT().P());
  }
  std::vector<int> corners;
  for (const jx::FaceImpl& f : s.face)
    for (int k = 0; k < 3; ++k) corners.push_back(static_cast<int>(f.cV(k) - &s.vert[0]));
  boost::shared_ptr<jx::Mesh> m;
  for (auto _ : state) {
    jx::Mesh::MeshBuilder b;
    for (size_t i = 0; i < positions.size(); ++i) {
      b.addVertex(positions[i]);
      b.addVertexUV(uvs[i][0], uvs[i][1]);
    }
    for (size_t i = 0; i < corners.size(); i += 3) b.addFace(corners[i], corners[i + 1], corners[i + 2]);
    m = b.createMesh();
  }
  figures(state, *m);
}
BENCHMARK(BM_MeshBuilderSameRings)->Unit(benchmark::kMillisecond);

const char* kScript =
    "local t = jx.turtle()\n"
    "t:set_scale(0.2)\n"
    "t:begin_cylinder()\n"
    "for i = 1, 999 do t:move(0.05):yaw(0.03):roll(0.1):add_point() end\n"
    "t:move(0.05) t:end_cylinder()\n"
    "bench_turtle_mesh = t:getMesh()\n";

void BM_ScriptTurtle1000Segments(benchmark::State& state) {
  try {
    // The core scripts are staged beside this program.
    jx::Universe u(boost::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/");
    for (auto _ : state) u.runScript(kScript);
    u.runScript("jxu:add_mesh(bench_turtle_mesh)");
    u.update(0.01);
    if (u.meshNodes().empty()) {
      state.SkipWithError("the script made no mesh");
      return;
    }
    const jx::Mesh& m = *u.meshNodes().front()->mMesh;
    state.counters["rings/s"] = benchmark::Counter(5001.0 * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["vertices"] = m._impl()->vn;
    state.counters["faces"] = m._impl()->fn;
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
  }
}
BENCHMARK(BM_ScriptTurtle1000Segments)->Unit(benchmark::kMillisecond);

/* A tight script loop of add_point, 100,000 points into a new turtle: through
   the binding, which holds each point's room against the universe's budget
   (grows.h), beside the peer, a binding of the plain call as the command had
   it before points were held (with its overload for a ring count). Both are
   called as a local function; bare (0), and after a move, a yaw and a roll
   each (1), as a script records a path. */
jx::gc::Turtle& plainAddPoint(jx::gc::Turtle& t) { return t.addPoint(); }
jx::gc::Turtle& plainAddPointN(jx::gc::Turtle& t, int n) { return t.addPoint(n); }

void scriptAddPoints(benchmark::State& state, const char* function) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  jx::loadLuaBindings(L);
  luabind::module(L)[luabind::def("plain_add_point", &plainAddPoint, luabind::return_reference_to(_1)),
                     luabind::def("plain_add_point", &plainAddPointN, luabind::return_reference_to(_1))];
  const std::string loop = std::string("local t = jx.turtle() t:begin_cylinder() local add = ") + function +
                           " for i = 1, 100000 do " + (state.range(0) ? "t:move(0.01):yaw(0.01):roll(0.01) " : "") +
                           "add(t) end";
  bench::runEachIteration(state, L, loop);
  state.counters["points/s"] = benchmark::Counter(1e5 * state.iterations(), benchmark::Counter::kIsRate);
  lua_close(L);
}
void BM_ScriptAddPointHeld(benchmark::State& state) { scriptAddPoints(state, "t.add_point"); }
void BM_ScriptAddPointPlainPeer(benchmark::State& state) { scriptAddPoints(state, "plain_add_point"); }
BENCHMARK(BM_ScriptAddPointPlainPeer)->Arg(0)->Arg(1)->MinTime(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptAddPointHeld)->Arg(0)->Arg(1)->MinTime(1)->Unit(benchmark::kMillisecond);

const double PI = 3.14159265358979323846;

/* Point k of a profile of 13 lobes round the origin drawn with 52 points,
   and its heading along the profile. */
void lobePoint(int k, jx::Vec3& position, jx::Vec3& heading) {
  const int lobes = 13, points = 4 * lobes;
  const double a = 2 * PI * k / points, r = 1 + 0.3 * std::cos(lobes * a), dr = -0.3 * lobes * std::sin(lobes * a);
  position = jx::Vec3(r * std::cos(a), r * std::sin(a), 0);
  heading = jx::Vec3(dr * std::cos(a) - r * std::sin(a), dr * std::sin(a) + r * std::cos(a), 0);
}

/* The lobed profile recorded by the turtle; returns its number and puts the
   turtle back at the origin heading +z. */
int lobedProfile(jx::gc::Turtle& t) {
  jx::Vec3 p, h;
  for (int k = 0; k < 52; ++k) {
    lobePoint(k, p, h);
    t.setFrame(p, h, jx::Vec3(0, 0, 1));
    if (k == 0)
      t.beginCrossSection();
    else if (k < 51)
      t.addPoint();
  }
  const int id = t.endCrossSection();
  t.setFrame(jx::Vec3(0, 0, 0), jx::Vec3(0, 0, 1), jx::Vec3(0, 1, 0));
  return id;
}

/* The same profile's curve as endCrossSection makes it. */
jx::gc::PBezInterpDiv lobedCurve() {
  jx::gc::Turtle t;
  std::vector<jx::Mat4> frames;
  jx::Vec3 p, h;
  for (int k = 0; k < 52; ++k) {
    lobePoint(k, p, h);
    frames.push_back(t.setFrame(p, h, jx::Vec3(0, 0, 1)).getFrame());
  }
  std::vector<jx::Vec3> points;
  std::vector<jx::gc::PBezInterpDiv::Gradient> gradients;
  jx::gc::PBezCarrier::stiffnessToGrad(frames, std::vector<jx::gc::PBezCarrier::Stiffness>(52, {0.6, 0.6}), points,
                                       gradients);
  jx::gc::PBezInterpDiv c(points, gradients);
  c.setOpen(false);
  return c;
}

/* The turtle's unit circle. */
jx::gc::PBezInterpDiv unitCircle() {
  const std::vector<jx::Vec3> points = {jx::Vec3(1, 0, 0), jx::Vec3(0, 1, 0), jx::Vec3(-1, 0, 0), jx::Vec3(0, -1, 0)};
  std::vector<jx::gc::PBezInterpDiv::Gradient> gradients;
  for (const jx::Vec3& g : {jx::Vec3(0, 0.5, 0), jx::Vec3(-0.5, 0, 0), jx::Vec3(0, -0.5, 0), jx::Vec3(0.5, 0, 0)})
    gradients.push_back(jx::gc::PBezInterpDiv::Gradient(g, g));
  jx::gc::PBezInterpDiv c(points, gradients);
  c.setOpen(false);
  return c;
}

/* A helix of so many segments of 5 rings at scale 0.2, of the circle or
   turning from it into the lobes at its second point, recorded up to, not
   including, its end. */
void recordLongTube(jx::gc::Turtle& t, int segments, bool lobed) {
  const int lobes = lobed ? lobedProfile(t) : 0;
  t.setScale(0.2);
  t.beginCylinder();
  for (int i = 1; i < segments; ++i) {
    t.move(0.05).yaw(0.02).pitch(0.004);
    if (i == 1) t.setCrossSection(lobes);
    t.addPoint();
  }
  t.move(0.05);
}

/* The parts endCylinder makes of that recording, made here the same way,
   so that the count can be taken both ways on one cylinder. */
struct LongTube {
  LongTube(int count, bool lobed) : segments(count) {
    jx::gc::Turtle t;
    std::vector<jx::Mat4> frames(1, t.getFrame());
    for (int i = 1; i <= segments; ++i) frames.push_back(t.move(0.05).yaw(0.02).pitch(0.004).getFrame());
    std::vector<jx::gc::PBezInterpDiv> profiles(1, unitCircle());
    profiles.push_back(lobed ? lobedCurve() : unitCircle());
    profiles.push_back(profiles.back());
    const double last = segments;
    carrier.reset(
        new jx::gc::PBezCarrier(frames, std::vector<jx::gc::PBezCarrier::Stiffness>(frames.size(), {0.6, 0.6})));
    section.reset(new jx::gc::MorphCrossSec(profiles));
    scale.reset(new jx::gc::CRInterp<double>(std::vector<double>(2, 0.2)));
    cylinder.reset(new jx::gc::GeneralisedCylinder(carrier.get(), frames, section.get(), {{0, 0}, {1, 1}, {last, 2}},
                                                   scale.get(), {{0, 0}, {last, 1}},
                                                   std::vector<int32_t>(segments, 5)));
  }

  /* The vertices of every ring's profile as made for the mesh, and the cap:
     the count as endCylinder took it before. */
  long countByProfiles() const {
    auto ring = [this](double at) {
      return static_cast<long>(section->getCrossSection(cylinder->getCrossSectionV(at),
                                                        scale->getPosition(cylinder->getScaleV(at)))
                                   .size());
    };
    long n = ring(0) + 1;
    double at = 0;
    for (int j = 0; j < segments; ++j)
      for (int r = 0; r < 5; ++r) n += ring(at += 1.0 / 5);
    return n;
  }

  int segments;
  std::unique_ptr<jx::gc::CarrierCurve> carrier;
  std::unique_ptr<jx::gc::CrossSection> section;
  std::unique_ptr<jx::gc::Interpolator<double> > scale;
  std::unique_ptr<jx::gc::GeneralisedCylinder> cylinder;
};

void BM_LongTubeCountBySizes(benchmark::State& state) {
  const LongTube tube(state.range(0), state.range(1));
  long n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = tube.cylinder->countVertices(jx::limits::kMaxTubeVertices));
  state.counters["vertices"] = n;
}
BENCHMARK(BM_LongTubeCountBySizes)
    ->Args({4000, 0})
    ->Args({500, 1})
    ->ArgNames({"segments", "lobed"})
    ->Unit(benchmark::kMillisecond);

void BM_LongTubeCountByProfilesReference(benchmark::State& state) {
  const LongTube tube(state.range(0), state.range(1));
  long n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(n = tube.countByProfiles());
  state.counters["vertices"] = n;
}
BENCHMARK(BM_LongTubeCountByProfilesReference)
    ->Args({4000, 0})
    ->Args({500, 1})
    ->ArgNames({"segments", "lobed"})
    ->Unit(benchmark::kMillisecond);

/* The count and the mesh of that cylinder, what endCylinder and getMesh
   spend on it: with no count (as before the limit was held at
   endCylinder), with the count by sizes, and with the count by profiles
   (the reference). */
void BM_LongTubeCountAndMesh(benchmark::State& state) {
  const LongTube tube(state.range(0), state.range(1));
  const int count = state.range(2);
  long n = 0;
  for (auto _ : state) {
    if (count == 1) benchmark::DoNotOptimize(n = tube.cylinder->countVertices(jx::limits::kMaxTubeVertices));
    if (count == 2) benchmark::DoNotOptimize(n = tube.countByProfiles());
    jx::Mesh::MeshBuilder b;
    tube.cylinder->createMesh(b);
    boost::shared_ptr<jx::Mesh> m = b.createMesh();
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  state.counters["vertices"] = n;
}
BENCHMARK(BM_LongTubeCountAndMesh)
    ->ArgsProduct({{4000}, {0}, {0, 1, 2}})
    ->ArgsProduct({{500}, {1}, {0, 1, 2}})
    ->ArgNames({"segments", "lobed", "count"})
    ->Unit(benchmark::kMillisecond);

void BM_LongTubeEndCylinderAndMesh(benchmark::State& state) {
  long n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<jx::gc::Turtle> t(new jx::gc::Turtle);
    recordLongTube(*t, state.range(0), state.range(1));
    state.ResumeTiming();
    t->endCylinder();
    boost::shared_ptr<jx::Mesh> m = t->getMesh();
    state.PauseTiming();
    n = m->_impl()->vn;
    m.reset();
    t.reset();
    state.ResumeTiming();
  }
  state.counters["vertices"] = n;
}
BENCHMARK(BM_LongTubeEndCylinderAndMesh)
    ->Args({4000, 0})
    ->Args({500, 1})
    ->ArgNames({"segments", "lobed"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
