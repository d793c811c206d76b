// The turtle: its motions, what it records, the cylinders and profiles it
// builds from that, the meshes it hands out and the recordings it refuses.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jx/common/costlimits.h"
#include "jx/gc/generalisedcylinder.h"
#include "jx/gc/pbezinterpdiv.h"
#include "jx/gc/turtle.h"
#include "jx/mesh/meshimpl.h"
#include "jx/scene/exportmeshnode.h"
#include "gc_support.h"
#include "support/sanitizers.h"
#include "tube_check.h"

namespace jx {
namespace gc {

class TurtleTestAccess {
public:
  static const Turtle::TurtleState& state(const Turtle& t) { return t.mState; }
  static int numCurves(const Turtle& t) { return static_cast<int>(t.mCurves.size()); }
  static const PBezInterpDiv& curve(const Turtle& t, int i) { return *t.mCurves[i]; }
  static const GeneralisedCylinder& cylinder(const Turtle& t, int i) { return *t.mCylinders[i]; }
  static const CarrierCurve& carrier(const Turtle& t, int i) { return *t.mCarriers[i]; }
  static const CrossSection& section(const Turtle& t, int i) { return *t.mCrossSections[i]; }
  static const Interpolator<double>& scale(const Turtle& t, int i) { return *t.mScaleInterpolators[i]; }
};

}  // namespace gc
}  // namespace jx

namespace {

using jx::Mat4;
using jx::Vec3;
using jx::gc::Turtle;
using jxtest::expectNear;
using jxtest::farthestApart;
typedef jx::gc::TurtleTestAccess Access;
typedef Turtle::Key Key;

const double PI = 3.14159265358979323846;
const double INF = std::numeric_limits<double>::infinity();

/* begin, move 1, add a point, move 1, end: a straight tube of radius 1 from
   z = 0 to z = 2. */
void straightTube(Turtle& t) {
  t.beginCylinder();
  t.move(1).addPoint().move(1);
  t.endCylinder();
}

/* A square profile of corners (+-1, +-1), recorded counter-clockwise
   from (1, -1) with sharp corners; returns its number. The turtle keeps
   the profile's last frame and stiffness 0. */
int squareProfile(Turtle& t) {
  t.setStiffness(0, 0);
  t.setFrame(Vec3(1, -1, 0), Vec3(0, 1, 0), Vec3(0, 0, 1));
  t.beginCrossSection();
  for (int k = 0; k < 3; ++k) t.move(2).yaw(-PI / 2).addPoint();
  t.move(2);
  return t.endCrossSection();
}

/* One ring of a tube as built: its parameter and segment, where the path
   is and heads there, the normal of the ring's polygon, the direction of
   its first point, and how far its points' distances from the path stray
   from the profile's (as a fraction). */
struct RingFrame {
  double t;
  int segment;
  Vec3 centre, tangent, normal, start;
  double sizeError;
  size_t first, size;  // its vertices in the mesh
};

/* The rings of the cylinder the turtle ended last, in its mesh of that
   cylinder alone, at the parameters the cylinder places them. */
std::vector<RingFrame> ringFrames(Turtle& turtle) {
  const int i = turtle.getNumGC() - 1;
  boost::shared_ptr<jx::Mesh> mesh = turtle.getMesh(i);
  const jx::MeshImpl& m = *mesh->_impl();
  const jx::gc::GeneralisedCylinder& c = Access::cylinder(turtle, i);
  const jx::gc::Interpolator<Vec3>& path = *Access::carrier(turtle, i).getInterpolator();
  const Turtle::TurtleState& s = Access::state(turtle);
  std::vector<RingFrame> rings;
  size_t first = 0;
  double t = 0;
  auto ring = [&](double at, int segment) {
    const std::vector<Vec3> profile = Access::section(turtle, i).getCrossSection(
        c.getCrossSectionV(at), Access::scale(turtle, i).getPosition(c.getScaleV(at)));
    const size_t n = profile.size();
    RingFrame r = {at, segment, path.getPosition(at), jx::normalise(path.getDerivative(at)), Vec3(), Vec3(), 0,
                   first, n};
    for (size_t k = 0; k < n; ++k) {
      const Vec3 p = Vec3(m.vert[first + k].cP()) - r.centre;
      r.normal += jx::cross(p, Vec3(m.vert[first + (k + 1) % n].cP()) - r.centre);
      r.sizeError = std::max(r.sizeError, std::fabs(jx::length(p) / jx::length(profile[k]) - 1));
    }
    r.normal.normalise();
    r.start = jx::normalise(Vec3(m.vert[first].cP()) - r.centre);
    first += n;
    rings.push_back(r);
  };
  ring(0, 0);
  for (size_t j = 0; j < s.mDivisions.size(); ++j)
    for (int k = 0; k < s.mDivisions[j]; ++k) ring(t += 1.0 / s.mDivisions[j], static_cast<int>(j));
  EXPECT_EQ(static_cast<int>(first) + 1, m.vn) << "the rings and the cap are the mesh";
  return rings;
}

/* The signed turn about b's normal that takes a's first point onto b's,
   once a's normal is swung onto b's. */
double twist(const RingFrame& a, const RingFrame& b) {
  const Vec3 start = jx::Quat(a.normal, b.normal) * a.start;
  return std::atan2(jx::dot(jx::cross(start, b.start), b.normal), jx::dot(start, b.start));
}

TEST(Turtle, MotionsActInItsOwnFrame) {
  Turtle t;
  expectNear(t.getPosition(), Vec3(0, 0, 0));
  expectNear(t.getHeading(), Vec3(0, 0, 1));
  expectNear(t.getUp(), Vec3(0, 1, 0));
  t.move(2);
  expectNear(t.getPosition(), Vec3(0, 0, 2));

  struct Row {
    const char* what;
    Turtle& (Turtle::*turn)(double);
    Vec3 heading, up;
  } rows[] = {
      {"yaw", &Turtle::yaw, Vec3(-1, 0, 0), Vec3(0, 1, 0)},
      {"pitch", &Turtle::pitch, Vec3(0, -1, 0), Vec3(0, 0, 1)},
      {"roll", &Turtle::roll, Vec3(0, 0, 1), Vec3(-1, 0, 0)},
  };
  for (const Row& r : rows) {
    Turtle u;
    EXPECT_EQ(&(u.*r.turn)(PI / 2), &u);
    SCOPED_TRACE(r.what);
    expectNear(u.getHeading(), r.heading);
    expectNear(u.getUp(), r.up);
    // Moves follow the new heading.
    u.move(3);
    expectNear(u.getPosition(), r.heading * 3);
  }

  // Frames given directly and relative to the current one.
  t.setFrame(Vec3(1, 2, 3), Vec3(1, 0, 0), Vec3(0, 0, 1));
  expectNear(t.getPosition(), Vec3(1, 2, 3));
  expectNear(t.getHeading(), Vec3(1, 0, 0));
  expectNear(t.getUp(), Vec3(0, 0, 1));
  t.setFrameRel(Vec3(0, 0, 2), Vec3(0, 1, 0), Vec3(0, 0, 1));
  expectNear(t.getPosition(), Vec3(3, 2, 3));
  expectNear(t.getHeading(), Vec3(0, 0, 1));
  expectNear(t.getUp(), Vec3(1, 0, 0));
  Mat4 copy = t.getFrame();
  copy.setScale(5);
  expectNear(t.getPosition(), Vec3(3, 2, 3));
}

TEST(Turtle, RecordsOneCylinder) {
  Turtle t;
  straightTube(t);
  const Turtle::TurtleState& s = Access::state(t);
  EXPECT_EQ(t.getNumGC(), 1);
  EXPECT_EQ(s.mFrames.size(), 3u);
  EXPECT_EQ(s.mDivisions, std::vector<int32_t>({5, 5}));
  EXPECT_EQ(s.mScales, std::vector<double>({1, 1}));
  EXPECT_EQ(s.mScaleKeys, std::vector<Key>({Key(0, 0), Key(2, 1)}));
  EXPECT_EQ(s.mCrossSectionIds, std::vector<int32_t>({0, 0}));
  EXPECT_EQ(s.mCrossSectionKeys, std::vector<Key>({Key(0, 0), Key(2, 1)}));
  // Before any mesh the cap is not known.
  EXPECT_EQ(t.getEndCap(0), 0);
  EXPECT_EQ(t.getNumEndCaps(), 1);
}

TEST(Turtle, StraightTubeMesh) {
  Turtle t;
  straightTube(t);
  boost::shared_ptr<jx::Mesh> m = t.getMesh();
  const jx::MeshImpl& impl = *m->_impl();
  ASSERT_EQ(impl.vn, 221);
  EXPECT_EQ(impl.fn, 420);
  EXPECT_EQ(t.getEndCap(0), 220);
  expectNear(impl.vert[220].cP(), Vec3(0, 0, 2));

  // Ring r sits where the carrier's Bezier segment puts it, each the unit
  // circle as the subdivision samples it.
  const double z[] = {0, 0.2768, 0.4384, 0.5616, 0.7232, 1};
  int n = 0;
  const std::vector<Vec3> circle = jxtest::unitCircle().getApproxVector(n);
  ASSERT_EQ(circle.size(), 20u);
  for (int r = 0; r < 11; ++r) {
    const double ringZ = r <= 5 ? z[r] : 1 + z[r - 5];
    const double t = r * 0.2;
    for (int k = 0; k < 20; ++k) {
      const jx::VertexImpl& v = impl.vert[20 * r + k];
      expectNear(v.cP(), circle[k] + Vec3(0, 0, ringZ));
      EXPECT_NEAR(v.cT().P()[1], t / 2, 1e-9) << r;
    }
  }
  jxtest::expectClosedTubes(*m, 1, "straight tube");
}

TEST(Turtle, ScaleAndProfileAreRecordedWhereSetAnew) {
  Turtle t;
  t.setCrossSection(-3);
  EXPECT_EQ(Access::state(t).mCrossSection, 0);
  t.setCrossSection(99);
  EXPECT_EQ(Access::state(t).mCrossSection, 0);  // one curve so far
  t.beginCylinder();
  t.move(1).setScale(2).addPoint().move(1).addPoint().move(1);
  t.endCylinder();
  const Turtle::TurtleState& s = Access::state(t);
  EXPECT_EQ(s.mScales, std::vector<double>({1, 2}));
  EXPECT_EQ(s.mScaleKeys, std::vector<Key>({Key(0, 0), Key(1, 1)}));
  // Between and after the recorded values the scale curve holds: ring
  // radius 2 at frame 1 and 2 from there on.
  boost::shared_ptr<jx::Mesh> m = t.getMesh();
  const jx::MeshImpl& impl = *m->_impl();
  EXPECT_NEAR(impl.vert[0].cP()[0], 1, 1e-9);
  const int ring5 = 5 * 20, ringLast = 15 * 20;
  EXPECT_NEAR(impl.vert[ring5].cP()[0], 2, 1e-9);  // a bigger ring has more points, but point 0 is on x
  EXPECT_GT(impl.vn, ringLast);
  jxtest::expectClosedTubes(*m, 1, "growing tube");
}

TEST(Turtle, CrossSectionsAreClosedCurvesThroughTheRecordedPoints) {
  Turtle t;
  t.setFrame(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1));
  t.beginCrossSection();
  std::vector<Vec3> positions = {t.getPosition()};
  for (int k = 0; k < 3; ++k) {
    t.move(1).yaw(-PI / 2).addPoint();
    positions.push_back(t.getPosition());
  }
  t.move(0.5);
  positions.push_back(t.getPosition());
  EXPECT_EQ(t.endCrossSection(), 1);
  ASSERT_EQ(Access::numCurves(t), 2);
  const jx::gc::PBezInterpDiv& c = Access::curve(t, 1);
  EXPECT_FALSE(c.isOpen());
  const std::vector<Vec3> points = c.getControlPoints();
  ASSERT_EQ(points.size(), 5u);
  for (int k = 0; k < 5; ++k) expectNear(points[k], positions[k]);
  // Tangents follow the headings: leaving (1, 0, 0) upward along y.
  EXPECT_GT(c.getGradient(0).second[1], 0);
  t.setCrossSection(99);
  EXPECT_EQ(Access::state(t).mCrossSection, 1);
}

TEST(Turtle, MeshesOfSeveralCylinders) {
  Turtle t;
  EXPECT_EQ(t.getMesh()->_impl()->vn, 0);
  EXPECT_EQ(t.getNumEndCaps(), 0);
  straightTube(t);
  t.setFrame(Vec3(3, 0, 0), Vec3(0, 1, 0), Vec3(1, 0, 0)).setScale(0.5);
  t.beginCylinder();
  t.move(2).yaw(0.5).addPoint(3).move(1).roll(1);
  t.endCylinder(4);
  ASSERT_EQ(t.getNumGC(), 2);

  boost::shared_ptr<jx::Mesh> all = t.getMesh();
  const int firstCap = t.getEndCap(0), secondCap = t.getEndCap(1);
  boost::shared_ptr<jx::Mesh> second = t.getMesh(1);
  EXPECT_EQ(t.getEndCap(1), second->_impl()->vn - 1);
  const jx::MeshImpl& a = *all->_impl();
  const jx::MeshImpl& b = *second->_impl();
  ASSERT_EQ(a.vn, firstCap + 1 + b.vn);
  EXPECT_EQ(secondCap, a.vn - 1);
  // The caps carry texture coordinates, so the second tube's stay on its
  // own vertices.
  for (int k = 0; k < b.vn; ++k) {
    EXPECT_EQ(a.vert[firstCap + 1 + k].cT().P(), b.vert[k].cT().P()) << k;
    expectNear(a.vert[firstCap + 1 + k].cP(), b.vert[k].cP());
  }
  jxtest::expectClosedTubes(*all, 2, "two tubes");
  EXPECT_EQ(t.getMesh(9)->_impl()->vn, 0);
  EXPECT_EQ(t.getMesh(-1)->_impl()->vn, 0);
  EXPECT_EQ(t.getEndCap(9), -1);
  EXPECT_EQ(t.getEndCap(-1), -1);
}

TEST(Turtle, PopRestoresTheSavedStateButKeepsWhatWasBuilt) {
  Turtle t;
  t.beginCylinder();
  t.move(1).addPoint();
  EXPECT_EQ(&t.pushState(), &t);
  t.setStiffness(0.2, 0.3).setScale(4).yaw(1).move(2);
  t.setCarrierMode(0);
  t.endCylinder();
  EXPECT_EQ(&t.popState(), &t);
  const Turtle::TurtleState& s = Access::state(t);
  expectNear(t.getPosition(), Vec3(0, 0, 1));
  EXPECT_EQ(s.mStiffness, Turtle::Stiffness(0.6, 0.6));
  EXPECT_EQ(s.mScale, -1);
  EXPECT_EQ(s.mCarrierMode, 1);
  EXPECT_EQ(s.mFrames.size(), 2u);
  EXPECT_EQ(s.mDivisions.size(), 1u);
  EXPECT_EQ(t.getNumGC(), 1);
  // The saved recording goes on into a second cylinder.
  t.move(1);
  t.endCylinder();
  EXPECT_EQ(t.getNumGC(), 2);
  jxtest::expectClosedTubes(*t.getMesh(), 2, "branches");
}

TEST(Turtle, RefusalsChangeNothingAndTheTurtleGoesOn) {
  struct Row {
    const char* what;
    void (*prepare)(Turtle&);
    void (*refused)(Turtle&);
    const char* text;
  } rows[] = {
      {"end without points", [](Turtle&) {}, [](Turtle& t) { t.endCylinder(); },
       "Turtle: a cylinder needs at least two points"},
      // Points at one place are one point.
      {"end at the start", [](Turtle& t) { t.beginCylinder(); }, [](Turtle& t) { t.endCylinder(); },
       "Turtle: a cylinder needs at least two points"},
      {"end at the start recorded again", [](Turtle& t) { t.beginCylinder(); t.addPoint().yaw(1).addPoint(); },
       [](Turtle& t) { t.endCylinder(); }, "Turtle: a cylinder needs at least two points"},
      {"pop without push", [](Turtle& t) { t.pushState().popState(); }, [](Turtle& t) { t.popState(); },
       "Turtle: pop without a matching push"},
      {"profile without length", [](Turtle& t) { t.beginCrossSection(); t.yaw(1); },
       [](Turtle& t) { t.endCrossSection(); }, "Turtle: cross-section has no length"},
      // There and back along a line with sharp corners: flat rings.
      {"profile there and back", [](Turtle& t) { t.setStiffness(0, 0).beginCrossSection(); t.move(2).addPoint().yaw(PI); },
       [](Turtle& t) { t.endCrossSection(); }, "Turtle: cross-section has no area"},
      {"profile there and back, closed by hand",
       [](Turtle& t) { t.setStiffness(0, 0).beginCrossSection(); t.move(2).yaw(PI).addPoint().move(2).yaw(PI); },
       [](Turtle& t) { t.endCrossSection(); }, "Turtle: cross-section has no area"},
      {"profile of three points on a line",
       [](Turtle& t) { t.setStiffness(0, 0).beginCrossSection(); t.move(1).addPoint().move(1).addPoint(); },
       [](Turtle& t) { t.endCrossSection(); }, "Turtle: cross-section has no area"},
      {"profile along its line, stiff", [](Turtle& t) { t.beginCrossSection(); t.move(2).addPoint().yaw(PI); },
       [](Turtle& t) { t.endCrossSection(); }, "Turtle: cross-section has no area"},
      // A number that is not finite is refused by the command it is given
      // to, naming the command and the value; so are a move and a relative
      // frame that would carry the position past the largest double.
      {"profile through NaN", [](Turtle& t) { t.beginCrossSection(); }, [](Turtle& t) { t.move(std::nan("")); },
       "move: nan is not a finite distance"},
      {"tube through infinity", [](Turtle& t) { t.beginCylinder(); }, [](Turtle& t) { t.move(INF); },
       "move: inf is not a finite distance"},
      {"two moves past the largest double", [](Turtle& t) { t.beginCylinder(); t.move(1e308); },
       [](Turtle& t) { t.move(1e308); }, "move: (0, 0, inf) is not a finite position"},
      {"backwards past the largest double",
       [](Turtle& t) { t.setFrame(Vec3(0, -1e308, 0), Vec3(0, -1, 0), Vec3(0, 0, 1)); },
       [](Turtle& t) { t.move(std::numeric_limits<double>::max()); }, "move: (0, -inf, 0) is not a finite position"},
      {"relative frame past the largest double",
       [](Turtle& t) { t.setFrame(Vec3(1e308, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)); },
       [](Turtle& t) { t.setFrameRel(Vec3(0, 0, 1e308), Vec3(0, 0, 1), Vec3(0, 1, 0)); },
       "set_frame_rel: (inf, 0, 0) is not a finite position"},
      {"infinite roll", [](Turtle& t) { t.move(1); }, [](Turtle& t) { t.roll(INF); }, "roll: inf is not a finite angle"},
      {"pitch by NaN", [](Turtle& t) { t.move(1); }, [](Turtle& t) { t.pitch(std::nan("")); },
       "pitch: nan is not a finite angle"},
      {"yaw by -infinity", [](Turtle& t) { t.move(1); }, [](Turtle& t) { t.yaw(-INF); },
       "yaw: -inf is not a finite angle"},
      {"infinite outgoing stiffness", [](Turtle& t) { t.beginCylinder(); t.move(1).setStiffness(0.2, 0.3); },
       [](Turtle& t) { t.setStiffness(1, INF); }, "set_stiffness: inf is not a finite outgoing stiffness"},
      {"incoming stiffness NaN", [](Turtle& t) { t.beginCylinder(); t.move(1); },
       [](Turtle& t) { t.setStiffness(std::nan(""), 1); }, "set_stiffness: nan is not a finite incoming stiffness"},
      {"infinite scale", [](Turtle& t) { t.beginCylinder(); t.move(1).setScale(2); },
       [](Turtle& t) { t.setScale(INF); }, "set_scale: inf is not a finite scale"},
      // Not positive, so it would have gone unrecorded without a word.
      {"scale NaN", [](Turtle& t) { t.setScale(3); }, [](Turtle& t) { t.setScale(std::nan("")); },
       "set_scale: nan is not a finite scale"},
      // Finite values are refused for their size, also where what is made of
      // them would not be finite.
      {"chord beyond single precision", [](Turtle& t) { t.beginCylinder(); t.move(1e300); },
       [](Turtle& t) { t.endCylinder(); }, "Turtle: recorded values are too large"},
      {"chord beyond single precision, within the bound", [](Turtle& t) { t.beginCylinder(); t.move(1e40); },
       [](Turtle& t) { t.endCylinder(); }, "Turtle: recorded values are too large"},
      {"profile beyond the bound", [](Turtle& t) { t.beginCrossSection(); t.move(1e200).yaw(1).move(1); },
       [](Turtle& t) { t.endCrossSection(); }, "Turtle: recorded values are too large"},
      // Values whose squares overflow: refused before a ring is built.
      {"huge scale", [](Turtle& t) { t.setScale(1e160); t.beginCylinder(); t.move(1); },
       [](Turtle& t) { t.endCylinder(); }, "Turtle: recorded values are too large"},
      {"huge position",
       [](Turtle& t) {
         t.setFrame(Vec3(0, -1e160, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)).beginCylinder();
         t.move(1);
       },
       [](Turtle& t) { t.endCylinder(); }, "Turtle: recorded values are too large"},
      {"huge handles", [](Turtle& t) { t.beginCylinder(); t.move(1).setStiffness(1e160, 1); },
       [](Turtle& t) { t.endCylinder(); }, "Turtle: recorded values are too large"},
      {"huge profile",
       [](Turtle& t) {
         t.setFrame(Vec3(1e151, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)).beginCrossSection();
         t.move(1).yaw(1).move(1);
       },
       [](Turtle& t) { t.endCrossSection(); }, "Turtle: recorded values are too large"},
      {"point with too many rings", [](Turtle& t) { t.beginCylinder(); t.move(1).addPoint(100000); },
       [](Turtle& t) { t.addPoint(100001); }, "Turtle: at most 100000 rings per segment"},
      {"end with too many rings", [](Turtle& t) { t.beginCylinder(); t.move(1); },
       [](Turtle& t) { t.endCylinder(2147483647); }, "Turtle: at most 100000 rings per segment"},
      // A segment of no rings would leave its end to the next one's rings.
      {"point without rings", [](Turtle& t) { t.beginCylinder(); t.move(1); },
       [](Turtle& t) { t.addPoint(0); }, "Turtle: at least 1 ring per segment"},
      {"point with fewer than none", [](Turtle& t) { t.beginCylinder(); t.move(1); },
       [](Turtle& t) { t.addPoint(-1); }, "Turtle: at least 1 ring per segment"},
      {"end without rings", [](Turtle& t) { t.beginCylinder(); t.move(1).addPoint(4).move(1); },
       [](Turtle& t) { t.endCylinder(0); }, "Turtle: at least 1 ring per segment"},
      // 22224 rings of the unit circle's 180 points at this scale and the
      // cap: 321 vertices past the limit, counted before anything is built.
      {"tube beyond the vertex limit",
       [](Turtle& t) {
         t.setScale(1000).beginCylinder();
         t.move(1).addPoint(11111).move(1);
       },
       [](Turtle& t) { t.endCylinder(11112); }, jx::gc::kTooManyTubeVertices.c_str()},
  };
  for (const Row& r : rows) {
    Turtle t;
    r.prepare(t);
    const Turtle::TurtleState before = Access::state(t);
    std::string thrown;
    try {
      r.refused(t);
    } catch (const char* text) {
      thrown = text;
    } catch (const std::runtime_error& e) {
      thrown = e.what();
    }
    EXPECT_EQ(thrown, r.text) << r.what;
    const Turtle::TurtleState& after = Access::state(t);
    EXPECT_EQ(after.mFrame, before.mFrame) << r.what;
    EXPECT_EQ(after.mStiffness, before.mStiffness) << r.what;
    EXPECT_EQ(after.mFrames.size(), before.mFrames.size()) << r.what;
    EXPECT_EQ(after.mDivisions, before.mDivisions) << r.what;
    EXPECT_EQ(after.mScales, before.mScales) << r.what;
    EXPECT_EQ(after.mCrossSectionIds, before.mCrossSectionIds) << r.what;
    EXPECT_EQ(after.mScale, before.mScale) << r.what;
    EXPECT_EQ(t.getNumGC(), 0) << r.what;
    EXPECT_EQ(t.getNumEndCaps(), 0) << r.what;
    EXPECT_EQ(Access::numCurves(t), 1) << r.what;
    // Usable afterwards.
    t.setFrame(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)).setStiffness(0.6, 0.6).setScale(1);
    straightTube(t);
    EXPECT_EQ(t.getNumGC(), 1) << r.what;
    jxtest::expectClosedTubes(*t.getMesh(), 1, r.what);
  }
}

/* The largest finite moves are moves like any other, and the directions
   read out there are those of the frame. */
TEST(Turtle, FarMovesKeepTheirDirections) {
  Turtle t;
  t.move(8e307).move(8e307);
  EXPECT_EQ(Vec3(0, 0, 1.6e308), t.getPosition());
  EXPECT_EQ(Vec3(0, 0, 1), t.getHeading());
  EXPECT_EQ(Vec3(0, 1, 0), t.getUp());
}

/* Tubes as wide as the turtle takes: every face and vertex normal is
   finite and of unit length. */
TEST(Turtle, NormalsStaySoundUpToTheBound) {
  for (double scale : {1e70, 1e76, 1e150}) {
    Turtle t;
    t.setScale(scale);
    straightTube(t);
    t.yaw(1).move(1).endCylinder();
    const boost::shared_ptr<jx::Mesh> m = t.getMesh();
    int bad = 0, all = 0;
    auto check = [&](const vcg::Point3d& n) {
      ++all;
      if (!(std::fabs(std::sqrt(n.SquaredNorm()) - 1) < 1e-9)) ++bad;
    };
    for (const jx::FaceImpl& f : m->_impl()->face) check(f.cN());
    for (const jx::VertexImpl& v : m->_impl()->vert) check(v.cN());
    EXPECT_GT(all, 0) << scale;
    EXPECT_EQ(0, bad) << scale << ": of " << all;
  }
}

/* Tubes each within the vertex limit but past it together, two of 11113
   rings of 180 points and a small one: one mesh of all of them is refused
   before a ring is built, the end caps of the last mesh kept; each tube
   alone still builds. */
TEST(Turtle, MeshesOfTubesBeyondTheVertexLimitAreRefused) {
  Turtle t;
  straightTube(t);
  t.getMesh();
  ASSERT_EQ(t.getNumEndCaps(), 1);
  const int cap = t.getEndCap(0);
  t.setScale(1000);
  for (int i = 0; i < 2; ++i) {
    t.beginCylinder();
    t.move(1).addPoint(5556);
    t.move(1).endCylinder(5556);
  }
  ASSERT_EQ(t.getNumGC(), 3);
  std::string thrown;
  try {
    t.getMesh();
  } catch (const char* text) {
    thrown = text;
  }
  EXPECT_EQ(thrown, jx::gc::kTooManyTubeVertices);
  EXPECT_EQ(t.getNumEndCaps(), 3);
  EXPECT_EQ(t.getEndCap(0), cap);
  EXPECT_EQ(t.getMesh(0)->_impl()->vn, cap + 1);
}

TEST(Turtle, RecordingsNotBegunAsCylindersStillBuildOne) {
  // A profile's points, then the cylinder's end: one ring count per
  // segment (padded in front) and the single profile id used twice.
  Turtle t;
  t.beginCrossSection();
  t.move(1);
  t.yaw(1);
  ASSERT_EQ(t.endCrossSection(), 1);
  t.move(1);
  t.endCylinder(3);
  const Turtle::TurtleState& s = Access::state(t);
  EXPECT_EQ(s.mFrames.size(), 3u);
  EXPECT_EQ(s.mDivisions, std::vector<int32_t>({5, 3}));
  EXPECT_EQ(s.mCrossSectionIds, std::vector<int32_t>({0, 0}));
  jxtest::expectClosedTubes(*t.getMesh(), 1, "cylinder after a profile");

  // Points recorded without beginCylinder: more counts than segments, the
  // last ones kept; a scale never set positive falls back to 1.
  Turtle u;
  u.setScale(-1);
  u.addPoint(7).move(1).addPoint(2).move(1);
  u.endCylinder(4);
  EXPECT_EQ(Access::state(u).mDivisions, std::vector<int32_t>({2, 4}));
  boost::shared_ptr<jx::Mesh> m = u.getMesh();
  EXPECT_NEAR(m->_impl()->vert[0].cP()[0], 1, 1e-9);
  jxtest::expectClosedTubes(*m, 1, "cylinder never begun");

  // A second end extends the same recording by a segment.
  u.move(1);
  u.endCylinder();
  EXPECT_EQ(u.getNumGC(), 2);
  EXPECT_EQ(Access::state(u).mDivisions, std::vector<int32_t>({2, 4, 5}));
}

TEST(Turtle, MorphsCarriersAndProfileModes) {
  // A square profile recorded counter-clockwise, then a tube that morphs
  // from the circle into it and back, along a bending path.
  Turtle t;
  const int square = squareProfile(t);
  t.setFrame(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)).setStiffness(0.6, 0.6).setScale(0.3);
  t.beginCylinder();
  t.move(1).pitch(0.4).setCrossSection(square).addPoint(6).move(1).roll(0.7).setCrossSection(0).addPoint().move(1);
  t.endCylinder();
  boost::shared_ptr<jx::Mesh> morph = t.getMesh(0);
  jxtest::expectClosedTubes(*morph, 1, "morphing tube");

  // Straight carrier: ring centres on the lines between the frames.
  Turtle s;
  s.setCarrierMode(0);
  s.beginCylinder();
  s.move(1).yaw(PI / 2).addPoint(2).move(1);
  s.endCylinder(2);
  boost::shared_ptr<jx::Mesh> bent = s.getMesh();
  expectNear(bent->_impl()->vert[s.getEndCap(0)].cP(), Vec3(-1, 0, 1));
  jxtest::expectClosedTubes(*bent, 1, "straight carrier");

  // One fixed profile, and the small circle of any other mode.
  for (int mode : {0, 2}) {
    Turtle c;
    c.setCrossSectionMode(mode);
    straightTube(c);
    boost::shared_ptr<jx::Mesh> m = c.getMesh();
    EXPECT_EQ(m->_impl()->vn, mode == 0 ? 221 : 89) << mode;
    EXPECT_NEAR(m->_impl()->vert[0].cP()[0], mode == 0 ? 1 : 0.1, 1e-9) << mode;
    jxtest::expectClosedTubes(*m, 1, "profile modes");
  }
}

/* Ended where its last point was recorded: that point is its end, and the
   end adds no segment of five rings at one place. */
TEST(Turtle, HelixOfManyPoints) {
  Turtle t;
  t.setScale(0.1);
  t.beginCylinder();
  for (int k = 0; k < 200; ++k) t.move(0.05).yaw(0.1).pitch(0.02).roll(0.05).addPoint(2);
  t.endCylinder();
  boost::shared_ptr<jx::Mesh> m = t.getMesh();
  EXPECT_EQ(m->_impl()->vn, (1 + 2 * 200) * 8 + 1);
  jxtest::expectClosedTubes(*m, 1, "helix");
}

/* A straight tube of four segments at scale s along (1, 1, 1), rolling
   and widening between its points. */
void slantedStraightTube(Turtle& t, double s) {
  t.setScale(s).setFrame(Vec3(1, 2, 3) * s, Vec3(1, 1, 1), Vec3(0, 1, -1));
  t.beginCylinder();
  t.move(s).roll(0.7).addPoint(4).move(2 * s).roll(-2).addPoint(3).move(0.5 * s).setScale(2 * s).addPoint(5).move(s);
  t.endCylinder(6);
}

/* Tubes pinned bit for bit: the straight tubes along each axis and along
   a slant, whose rings the frames alone turn (as they always did), and two
   helices, of short pieces and of long ones round +x, whose rings the
   carrier carries along their bends, as it does a bend of any size. The
   short pieces' helix ends where its last point was recorded, which adds
   no segment (it once added five rings at one place). */
TEST(Turtle, MeshesOfContinuousPathsKeepEveryBit) {
  struct Row {
    const char* what;
    void (*draw)(Turtle&);
    uint64_t digest;
  } rows[] = {
      {"straight along +x", [](Turtle& t) { t.setFrame(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)); straightTube(t); },
       17007237163539983891ull},
      {"straight along +y", [](Turtle& t) { t.setFrame(Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)); straightTube(t); },
       11524055070490876911ull},
      {"straight along +z", [](Turtle& t) { straightTube(t); }, 7957745925104422301ull},
      // Along a slant, rolled and widened on the way, at unit size and at a
      // thousandth of it: straight at any size.
      {"straight along a slant", [](Turtle& t) { slantedStraightTube(t, 1); }, 8391309168409496542ull},
      {"straight along a slant, small", [](Turtle& t) { slantedStraightTube(t, 1e-3); }, 4188534779966010072ull},
      {"helix",
       [](Turtle& t) {
         t.setScale(0.1);
         t.beginCylinder();
         for (int k = 0; k < 200; ++k) t.move(0.05).yaw(0.1).pitch(0.02).roll(0.05).addPoint(2);
         t.endCylinder();
       },
       17414471119666576766ull},
      {"helix round +x",
       [](Turtle& t) {
         t.setScale(0.2).setFrame(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0));
         t.beginCylinder();
         for (int k = 0; k < 30; ++k) t.move(1).yaw(0.2).roll(0.5).addPoint(6);
         t.move(1);
         t.endCylinder(6);
       },
       7783952926521053888ull},
  };
  for (const Row& r : rows) {
    Turtle t;
    r.draw(t);
    EXPECT_EQ(jxtest::meshDigest(*t.getMesh()), r.digest) << r.what;
  }
}

TEST(Turtle, StiffnessPlacesTheRingsAlongASegment) {
  // One straight segment of unit length along z, leaving with a handle of
  // b and arriving with one of a (the incoming and outgoing stiffness):
  // z(t) = 3 (1 - t)^2 t b + 3 (1 - t) t^2 (1 - a) + t^3, so rings 1 and 2
  // of 5 lie at 0.104 - 0.096 a + 0.384 b and 0.352 - 0.288 a + 0.432 b.
  struct Row {
    double in, out, ring1, ring2;
  } rows[] = {
      {1.0 / 3, 1.0 / 3, 0.2, 0.4},  // even spacing
      {0.6, 0.6, 0.2768, 0.4384},
      {0, 0, 0.104, 0.352},
      {0, 0.6, 0.3344, 0.6112},
      {0.6, 0, 0.0464, 0.1792},
  };
  for (const Row& r : rows) {
    Turtle t;
    t.setStiffness(r.in, r.out);
    t.beginCylinder();
    t.move(1);
    t.endCylinder();
    boost::shared_ptr<jx::Mesh> m = t.getMesh();
    EXPECT_NEAR(m->_impl()->vert[20].cP()[2], r.ring1, 1e-9) << r.in << " " << r.out;
    EXPECT_NEAR(m->_impl()->vert[40].cP()[2], r.ring2, 1e-9) << r.in << " " << r.out;
  }
}

/* Distance from p to the closed curve through points with one handle each,
   used both ways (segment k has the control points p_k, p_k + h_k,
   p_k+1 - h_k+1, p_k+1). */
double distanceToCurve(const Vec3& p, const std::vector<Vec3>& points, const std::vector<Vec3>& handles) {
  double best = INF;
  const size_t n = points.size();
  for (size_t k = 0; k < n; ++k) {
    const Vec3 a = points[k], b = a + handles[k], d = points[(k + 1) % n], c = d - handles[(k + 1) % n];
    auto at = [&](double s) {
      const double r = 1 - s;
      return a * (r * r * r) + b * (3 * r * r * s) + c * (3 * r * s * s) + d * (s * s * s);
    };
    // The nearest of a few samples, then a ternary search beside it.
    const int samples = 64;
    int nearest = 0;
    for (int i = 1; i <= samples; ++i)
      if (jx::distance(at(i / double(samples)), p) < jx::distance(at(nearest / double(samples)), p)) nearest = i;
    double lo = std::max(0, nearest - 1) / double(samples), hi = std::min(samples, nearest + 1) / double(samples);
    for (int i = 0; i < 60; ++i) {
      const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
      if (jx::distance(at(m1), p) < jx::distance(at(m2), p))
        hi = m2;
      else
        lo = m1;
    }
    best = std::min(best, jx::distance(at(lo), p));
  }
  return best;
}

TEST(Turtle, MorphFromCircleToStarFollowsTheBlend) {
  // An eight-pointed star with straight edges, its tips at radius 1 where
  // the circle's four points lie and its inner points at rho between them.
  // Made compatible, the circle is split halfway along each quarter; worked
  // from the quarter (1, 0), (1, 0.5), (0.5, 1), (0, 1): the split point
  // lies at radius 0.6875 sqrt 2 with handles of 0.1875 sqrt 2 along the
  // circle, and the circle's own points keep half their handles, 0.25.
  // Every ring at f along the tube is the point- and handle-wise blend.
  const double rho = 0.4, split = 0.6875 * std::sqrt(2.0), splitHandle = 0.1875 * std::sqrt(2.0);
  std::vector<Vec3> circle, circleHandles, star;
  for (int k = 0; k < 8; ++k) {
    const Vec3 out(std::cos(k * PI / 4), std::sin(k * PI / 4), 0), along(-out[1], out[0], 0);
    circle.push_back(out * (k % 2 ? split : 1));
    circleHandles.push_back(along * (k % 2 ? splitHandle : 0.25));
    star.push_back(out * (k % 2 ? rho : 1));
  }
  Turtle t;
  t.setStiffness(0, 0);
  auto place = [&](int k) { t.setFrame(star[k], jx::normalise(star[(k + 1) % 8] - star[k]), Vec3(0, 0, 1)); };
  place(0);
  t.beginCrossSection();
  for (int k = 1; k < 7; ++k) {
    place(k);
    t.addPoint();
  }
  place(7);
  const int starId = t.endCrossSection();
  t.setStiffness(0.6, 0.6).setFrame(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
  t.beginCylinder();
  t.move(1).setCrossSection(starId);
  t.endCylinder(10);

  const std::vector<RingFrame> rings = ringFrames(t);
  boost::shared_ptr<jx::Mesh> mesh = t.getMesh(0);
  ASSERT_EQ(rings.size(), 11u);
  for (const RingFrame& r : rings) {
    const double f = static_cast<float>(r.t);
    std::vector<Vec3> points, handles;
    for (int k = 0; k < 8; ++k) {
      points.push_back(circle[k] * (1 - f) + star[k] * f);
      handles.push_back(circleHandles[k] * (1 - f));
    }
    double worst = 0;
    for (size_t i = r.first; i < r.first + r.size; ++i) {
      Vec3 p = Vec3(mesh->_impl()->vert[i].cP()) - r.centre;
      worst = std::max(worst, distanceToCurve(p, points, handles));
    }
    EXPECT_LT(worst, 1e-5) << "ring at " << r.t;
    // The ring passes the blended corners: at the inner ones its radius is
    // (1 - f) 0.6875 sqrt 2 + f rho.
    for (const Vec3& corner : points) {
      double nearest = INF;
      for (size_t i = r.first; i < r.first + r.size; ++i)
        nearest = std::min(nearest, jx::distance(Vec3(mesh->_impl()->vert[i].cP()) - r.centre, corner));
      EXPECT_LT(nearest, 1e-5) << "ring at " << r.t << ", corner " << corner;
    }
  }
}

/* A profile of lobes round the origin, drawn as a script would: four
   points a lobe on r = 1 + 0.3 cos(lobes a), each heading along the
   curve; 0 lobes is the turtle's circle. Returns the profile's number and
   leaves the turtle at the origin heading +z. */
int lobedProfile(Turtle& t, int lobes) {
  if (lobes == 0) return 0;
  const int points = 4 * lobes;
  auto place = [&](int k) {
    const double a = 2 * PI * k / points, r = 1 + 0.3 * std::cos(lobes * a);
    const double dr = -0.3 * lobes * std::sin(lobes * a);
    t.setFrame(Vec3(r * std::cos(a), r * std::sin(a), 0),
               Vec3(dr * std::cos(a) - r * std::sin(a), dr * std::sin(a) + r * std::cos(a), 0), Vec3(0, 0, 1));
  };
  place(0);
  t.beginCrossSection();
  for (int k = 1; k + 1 < points; ++k) {
    place(k);
    t.addPoint();
  }
  place(points - 1);
  const int id = t.endCrossSection();
  t.setFrame(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
  return id;
}

/* The normals of a mesh as the frame export writes them, untransformed. */
std::vector<Vec3> exportedNormals(jx::Mesh& mesh) {
  char folder[] = "/tmp/jxgcXXXXXX";
  if (!mkdtemp(folder)) return {};
  const std::string file = std::string(folder) + "/tube.obj";
  std::vector<Vec3> normals;
  if (vcg::tri::io::ExporterOBJ_Point3d<jx::MeshImpl>::Save(*mesh._impl(), file.c_str(), Mat4::Identity()) == 0) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string tag;
      Vec3 n;
      if (words >> tag >> n[0] >> n[1] >> n[2] && tag == "vn") normals.push_back(n);
    }
  }
  std::remove(file.c_str());
  rmdir(folder);
  return normals;
}

/* The tube the turtle holds, one alone, has no two points at one place:
   it is closed and its vertices are as many as were counted for it, no two
   vertices stand at one place, no two neighbours of a ring lie within a
   billionth of its length, no face has no area or less than a millionth of
   the mean, and every normal the export writes is unit. */
void expectNoPointsAtOnePlace(Turtle& t, const std::string& what) {
  boost::shared_ptr<jx::Mesh> mesh = t.getMesh();
  const jx::MeshImpl& m = *mesh->_impl();
  jxtest::expectClosedTubes(*mesh, 1, what.c_str());
  // The count the vertex limit is held to is the mesh's.
  EXPECT_EQ(Access::cylinder(t, 0).countVertices(jx::limits::kMaxTubeVertices), m.vn) << what;
  std::set<std::vector<double> > places;
  for (const jx::VertexImpl& v : m.vert) places.insert({v.cP()[0], v.cP()[1], v.cP()[2]});
  EXPECT_EQ(static_cast<int>(places.size()), m.vn) << what << ": vertices at one place";
  for (const RingFrame& r : ringFrames(t)) {
    std::vector<double> edges;
    for (size_t k = 0; k < r.size; ++k)
      edges.push_back(jx::distance(Vec3(m.vert[r.first + k].cP()), Vec3(m.vert[r.first + (k + 1) % r.size].cP())));
    double length = 0;
    for (double e : edges) length += e;
    for (size_t k = 0; k < r.size; ++k)
      EXPECT_GT(edges[k], 1e-9 * length) << what << ": points " << k << " and " << (k + 1) % r.size
                                         << " of the ring at " << r.t << " at one place";
  }
  int degenerate = 0;
  std::vector<double> areas;
  for (const jx::FaceImpl& f : m.face) {
    const vcg::Point3d n = (f.cV(1)->cP() - f.cV(0)->cP()) ^ (f.cV(2)->cP() - f.cV(0)->cP());
    degenerate += n.Norm() == 0;
    areas.push_back(n.Norm() / 2);
  }
  EXPECT_EQ(degenerate, 0) << what << ": faces of no area";
  double mean = 0;
  for (double a : areas) mean += a / areas.size();
  EXPECT_GT(*std::min_element(areas.begin(), areas.end()), 1e-6 * mean) << what << ": faces of next to no area";
  const std::vector<Vec3> normals = exportedNormals(*mesh);
  ASSERT_EQ(static_cast<int>(normals.size()), m.vn) << what;
  double worst = 0;
  for (const Vec3& n : normals) worst = std::max(worst, std::fabs(jx::length(n) - 1));
  EXPECT_LT(worst, 1e-5) << what << ": exported normals not of unit length";
}

/* A profile that changes at the tube's second point, from the turtle's
   circle to drawn lobes, back, or between two drawn profiles, there at its
   end or with a point after it: the blend's rings never put two points at
   one place (a point of one profile left between a pair of points 0.05
   apart once split the other profile at its paired point), so no face is
   degenerate and every normal the export writes is unit. */
TEST(Turtle, ProfilesBlendWithoutPointsAtOnePlace) {
  struct Row {
    int from, to;  // lobes; 0 is the circle
  };
  std::vector<Row> rows = {{13, 7}, {5, 17}, {11, 12}, {17, 16}};
  for (int lobes = 5; lobes <= 17; ++lobes) {
    rows.push_back({0, lobes});
    rows.push_back({lobes, 0});
  }
  // The last ring of a tube that changes at its end takes the second
  // profile made compatible with the first; one that goes on takes it
  // made compatible with itself.
  for (const Row& r : rows)
    for (bool goesOn : {true, false}) {
      std::ostringstream what;
      what << r.from << " lobes to " << r.to << (goesOn ? ", going on" : ", at the end");
      Turtle t;
      const int from = lobedProfile(t, r.from), to = lobedProfile(t, r.to);
      t.setCrossSection(from);
      t.beginCylinder();
      t.move(1).setCrossSection(to);
      if (goesOn) t.addPoint().move(1);
      t.endCylinder();
      expectNoPointsAtOnePlace(t, what.str());
    }
}

/* A hexagon of side 1 round the origin, drawn counter-clockwise by moves
   and yaws from (1, 0, 0) and ended at its sixth corner; its points go as
   the row says. Returns the profile's number. */
struct Repeat {
  const char* what;
  bool twice;        // the third corner recorded twice
  bool turnBetween;  // and the turn to the next edge made between the two
  int closing;       // 0 ended at the sixth corner, 1 moved on to the first, 2 set there
  double after;      // a point this far along the first edge (0: none)
};

int hexagonProfile(Turtle& t, const Repeat& r, double stiffness) {
  t.setStiffness(stiffness, stiffness);
  const Vec3 firstHeading(std::cos(2 * PI / 3), std::sin(2 * PI / 3), 0);
  t.setFrame(Vec3(1, 0, 0), firstHeading, Vec3(0, 0, 1));
  t.beginCrossSection();
  if (r.after > 0)
    t.move(r.after).addPoint().move(1 - r.after);
  else
    t.move(1);
  for (int corner = 2; corner <= 5; ++corner) {
    if (corner == 3 && r.twice && r.turnBetween) t.addPoint();
    t.yaw(-PI / 3).addPoint();
    if (corner == 3 && r.twice && !r.turnBetween) t.addPoint();
    t.move(1);
  }
  t.yaw(-PI / 3);
  if (r.closing == 1) t.addPoint().move(1).yaw(-PI / 3);
  if (r.closing == 2) t.addPoint().setFrame(Vec3(1, 0, 0), firstHeading, Vec3(0, 0, 1));
  const int id = t.endCrossSection();
  t.setStiffness(0.6, 0.6).setFrame(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
  return id;
}

/* A point at the place of the point before it (add_point twice without a
   move), and a last point back at the first one's place (moved there, as a
   user closing the outline by hand would, or set there), add nothing to a
   profile's outline: they are left out, and the profile closes itself.
   Each once put two points at one place in every ring, 21 faces of no
   area in a tube of 11 rings, and a blend from the circle carried them
   into the circle's rings. "At one place" is within a billionth of the
   outline's length: moves and turns back to the start miss it by about
   1e-16 of it, and that too made faces of next to no area; a point a
   millionth of it on is the profile's own. With stiffness 0.6 and 0, alone
   and blended from the circle: the profile has its six corners, the tube
   is the one of the hexagon drawn without the repeats (where no turn lies
   between them), and no ring has two points at one place. */
TEST(Turtle, APointAtThePlaceOfTheOneBeforeItIsLeftOutOfAProfile) {
  const Repeat rows[] = {
      {"a corner recorded twice", true, false, 0, 0},
      {"a corner recorded twice, turned between", true, true, 0, 0},
      {"the last point moved back to the first", false, false, 1, 0},
      {"the last point set on the first", false, false, 2, 0},
      {"a corner twice and the last point moved back", true, false, 1, 0},
      {"a corner twice, turned between, and the last point set back", true, true, 2, 0},
      {"a point a millionth of the outline on", false, false, 1, 6e-6},
  };
  const Repeat plain = {"", false, false, 0, 0};
  for (double stiffness : {0.6, 0.0})
    for (bool blend : {false, true}) {
      const auto tube = [&](const Repeat& r, Turtle& t) {
        const int id = hexagonProfile(t, r, stiffness);
        t.setCrossSection(blend ? 0 : id);
        t.beginCylinder();
        t.move(1).pitch(0.3).setCrossSection(id).addPoint().move(1).addPoint().move(1);
        t.endCylinder();
        return id;
      };
      Turtle reference;
      tube(plain, reference);
      for (const Repeat& r : rows) {
        std::ostringstream what;
        what << r.what << ", stiffness " << stiffness << (blend ? ", blended from the circle" : "");
        Turtle t;
        const int id = tube(r, t);
        EXPECT_EQ(Access::curve(t, id).getNumControlPoints(), r.after > 0 ? 7 : 6) << what.str();
        expectNoPointsAtOnePlace(t, what.str());
        if (!r.turnBetween && r.after == 0) {
          EXPECT_LT(farthestApart(*reference.getMesh(), *t.getMesh()), 1e-12) << what.str();
        }
      }
    }
}

/* A point of a tube at the place of the point before it adds only a
   segment of no length, whose rings all stand at one place: end_cylinder
   right after add_point (the natural loop of moves and add_point) once
   gave 200 faces of no area. It adds no segment: the later point stands
   for both, with its frame and stiffness, the scale and profile set anew
   at it or else at the earlier one, and the earlier one's ring count (the
   later's counted rings of no length). Each tube is the one recorded
   without the repeat, bit for bit (to the rounding of a move back where
   it was), with no two ring points at one place and no face without area. */
TEST(Turtle, APointAtThePlaceOfTheOneBeforeItAddsNoSegmentToATube) {
  struct Row {
    const char* what;
    void (*repeated)(Turtle&);
    void (*once)(Turtle&);
    double apart;  // 0: bit for bit
  } const rows[] = {
      {"ended where the last point was recorded",
       [](Turtle& t) {
         t.beginCylinder();
         for (int k = 0; k < 3; ++k) t.move(1).yaw(0.3).addPoint(4);
         t.endCylinder();
       },
       [](Turtle& t) {
         t.beginCylinder();
         for (int k = 0; k < 2; ++k) t.move(1).yaw(0.3).addPoint(4);
         t.move(1).yaw(0.3);
         t.endCylinder(4);
       },
       0},
      {"a point recorded twice on the way",
       [](Turtle& t) {
         t.beginCylinder();
         t.move(1).addPoint(3).addPoint(7).move(1).pitch(0.4).addPoint().move(1);
         t.endCylinder();
       },
       [](Turtle& t) {
         t.beginCylinder();
         t.move(1).addPoint(3).move(1).pitch(0.4).addPoint().move(1);
         t.endCylinder();
       },
       0},
      {"three times",
       [](Turtle& t) {
         t.beginCylinder();
         t.move(1).addPoint(3).addPoint(7).addPoint(2).move(1);
         t.endCylinder();
       },
       [](Turtle& t) {
         t.beginCylinder();
         t.move(1).addPoint(3).move(1);
         t.endCylinder();
       },
       0},
      {"the first point recorded again",
       [](Turtle& t) {
         t.beginCylinder();
         t.addPoint(9).move(1).yaw(0.3).addPoint().move(1);
         t.endCylinder();
       },
       [](Turtle& t) {
         t.beginCylinder();
         t.move(1).yaw(0.3).addPoint().move(1);
         t.endCylinder();
       },
       0},
      {"a turn on the spot between",
       [](Turtle& t) {
         t.beginCylinder();
         t.move(1).addPoint().yaw(0.6).roll(0.2).addPoint().move(1);
         t.endCylinder();
       },
       [](Turtle& t) {
         t.beginCylinder();
         t.move(1).yaw(0.6).roll(0.2).addPoint().move(1);
         t.endCylinder();
       },
       0},
      {"a scale and a stiffness set at the later",
       [](Turtle& t) {
         t.beginCylinder();
         t.move(1).addPoint().setScale(2).setStiffness(0.2, 0.4).addPoint().setStiffness(0.6, 0.6).move(1);
         t.endCylinder();
       },
       [](Turtle& t) {
         t.beginCylinder();
         t.move(1).setScale(2).setStiffness(0.2, 0.4).addPoint().setStiffness(0.6, 0.6).move(1);
         t.endCylinder();
       },
       0},
      {"a scale set at both",
       [](Turtle& t) {
         t.beginCylinder();
         t.move(1).setScale(3).addPoint().setScale(2).addPoint().move(1).setScale(1);
         t.endCylinder();
       },
       [](Turtle& t) {
         t.beginCylinder();
         t.move(1).setScale(2).addPoint().move(1).setScale(1);
         t.endCylinder();
       },
       0},
      {"a scale and a profile set at the earlier",
       [](Turtle& t) {
         const int square = squareProfile(t);
         t.setStiffness(0.6, 0.6).setFrame(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
         t.beginCylinder();
         t.move(1).setScale(2).setCrossSection(square).addPoint().addPoint().move(1).setCrossSection(0);
         t.endCylinder();
       },
       [](Turtle& t) {
         const int square = squareProfile(t);
         t.setStiffness(0.6, 0.6).setFrame(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
         t.beginCylinder();
         t.move(1).setScale(2).setCrossSection(square).addPoint().move(1).setCrossSection(0);
         t.endCylinder();
       },
       0},
      {"moved back where it was",
       [](Turtle& t) {
         t.beginCylinder();
         t.move(1).yaw(0.2).addPoint().move(0.7).move(-0.7).addPoint().move(1);
         t.endCylinder();
       },
       [](Turtle& t) {
         t.beginCylinder();
         t.move(1).yaw(0.2).addPoint().move(1);
         t.endCylinder();
       },
       1e-12},
  };
  for (const Row& r : rows) {
    Turtle repeated, once;
    r.repeated(repeated);
    r.once(once);
    if (r.apart == 0)
      EXPECT_EQ(jxtest::meshDigest(*repeated.getMesh()), jxtest::meshDigest(*once.getMesh())) << r.what;
    else
      EXPECT_LT(farthestApart(*once.getMesh(), *repeated.getMesh()), r.apart) << r.what;
    expectNoPointsAtOnePlace(repeated, r.what);
  }
}

/* A profile of two points, there and back between (1, 0) and (-1, 0):
   with sharp corners, or headings along the line, it encloses no area and
   is refused; with headings across the line and stiffness above 0 it
   bulges into a lens, and a tube with it is sound. */
TEST(Turtle, AProfileOfTwoPointsIsALensOrRefused) {
  for (bool byHand : {false, true})
    for (double stiffness : {0.0, 0.3, 0.6}) {
      std::ostringstream what;
      what << "stiffness " << stiffness << (byHand ? ", closed by hand" : "");
      Turtle t;
      t.setStiffness(stiffness, stiffness).setFrame(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1));
      t.beginCrossSection();
      t.setFrame(Vec3(-1, 0, 0), Vec3(0, -1, 0), Vec3(0, 0, 1));
      if (byHand) t.addPoint().setFrame(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1));
      std::string refused;
      int id = -1;
      try {
        id = t.endCrossSection();
      } catch (const char* text) {
        refused = text;
      }
      if (stiffness == 0) {
        EXPECT_EQ(refused, "Turtle: cross-section has no area") << what.str();
        continue;
      }
      ASSERT_EQ(refused, "") << what.str();
      EXPECT_EQ(Access::curve(t, id).getNumControlPoints(), 2) << what.str();
      t.setStiffness(0.6, 0.6).setFrame(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)).setCrossSection(id);
      t.beginCylinder();
      t.move(1).addPoint().move(1);
      t.endCylinder();
      expectNoPointsAtOnePlace(t, what.str());
    }
}

/* Headings to start from: each axis both ways, exactly, a hair and a
   degree off, and points spread over the sphere. */
std::vector<Vec3> headingsAround() {
  std::vector<Vec3> h;
  for (int axis = 0; axis < 3; ++axis)
    for (double sign : {1.0, -1.0}) {
      Vec3 a(0, 0, 0), off(0, 0, 0);
      a[axis] = sign;
      off[(axis + 1) % 3] = 1;
      for (double angle : {0.0, 1e-7, PI / 180}) h.push_back(a * std::cos(angle) + off * std::sin(angle));
    }
  for (int k = 0; k < 24; ++k) {
    const double z = 1 - (k + 0.5) / 12, r = std::sqrt(1 - z * z), a = k * PI * (3 - std::sqrt(5.0));
    h.push_back(Vec3(r * std::cos(a), r * std::sin(a), z));
  }
  return h;
}

/* A tube along a path of points, each one unit on, where the turtle
   pitches, yaws and rolls by the same angles, with 8 rings per segment. */
struct Path {
  const char* what;
  int points;
  double pitch, yaw, roll;
};

void sweep(Turtle& t, const Path& p) {
  t.beginCylinder();
  for (int i = 0; i < p.points; ++i) t.move(1).pitch(p.pitch).yaw(p.yaw).roll(p.roll).addPoint(8);
  t.move(1);
  t.endCylinder(8);
}

/* Every ring lies across the path and keeps its size, and within a
   segment the rings turn about the path by no more than the turtle rolled
   between its points plus a tenth of the angle its heading turned there (a
   pitch and a yaw together roll the turtle a little as well). */
void expectRingsFollowThePath(Turtle& t, const Path& p, const std::string& what) {
  const std::vector<Mat4> frames = Access::state(t).mFrames;
  const std::vector<RingFrame> rings = ringFrames(t);
  std::vector<double> turns(frames.size() - 1, 0);
  for (size_t k = 0; k < rings.size(); ++k) {
    const RingFrame& r = rings[k];
    ASSERT_LT(std::acos(std::min(1.0, jx::dot(r.normal, r.tangent))), 0.01) << what << ": ring at " << r.t;
    ASSERT_LT(r.sizeError, 0.01) << what << ": ring at " << r.t;
    if (k > 0) turns[r.segment] += std::fabs(twist(rings[k - 1], r));
  }
  for (size_t j = 0; j < turns.size(); ++j) {
    const double roll = j + 1 < turns.size() ? std::fabs(p.roll) : 0;
    const double bend = std::acos(std::min(1.0, jx::dot(jx::normalise(jx::gc::frameHeading(frames[j])),
                                                        jx::normalise(jx::gc::frameHeading(frames[j + 1])))));
    EXPECT_LT(turns[j], roll + 0.1 * bend + 0.01) << what << ", segment " << j;
  }
}

TEST(Turtle, RingsFollowThePathAtEveryHeading) {
  const Path paths[] = {
      {"bend", 4, 0.15, 0, 0},
      {"bend and roll", 4, 0.15, 0, 0.3},
      {"bend both ways", 4, 0.15, 0.2, 0},
      {"helix", 20, 0, 0.4, 0.2},
  };
  for (const Path& p : paths) {
    for (const Vec3& heading : headingsAround()) {
      Turtle t;
      t.setFrame(Vec3(0, 0, 0), heading,
                 jx::normalise(jx::cross(heading, std::fabs(heading[1]) < 0.9 ? Vec3(0, 1, 0) : Vec3(1, 0, 0))));
      sweep(t, p);
      std::ostringstream what;
      what << p.what << " from " << heading;
      expectRingsFollowThePath(t, p, what.str());
    }
    // The turtle turned onto -x by its own yaw.
    Turtle t;
    t.yaw(PI / 2);
    sweep(t, p);
    expectRingsFollowThePath(t, p, std::string(p.what) + " after a quarter yaw");
  }
}

/* The signed angle about the ring's tangent from the direction n (across
   the tangent) to the ring's first point. */
double angleAbout(const RingFrame& r, const Vec3& n) {
  return std::atan2(jx::dot(jx::cross(n, r.start), r.tangent), jx::dot(n, r.start));
}

/* One bend of a tube: a move, then the turn, then the end with 12 rings;
   the profile a square or the circle. The angles it is taken by, in
   degrees (180 makes exactly pi), and the fixed axis of a bend that does
   not roll the turtle, against which the profile keeps its angle: the
   turtle's x axis for a pitch, its up for a yaw. */
struct Bend {
  const char* what;
  void (*turn)(Turtle&, double);
  std::vector<double> degrees;
  bool rolls;
  Vec3 axis;
};

const Bend BENDS[] = {
    {"pitch", [](Turtle& t, double a) { t.pitch(a); }, {30, 90, 179}, false, Vec3(1, 0, 0)},
    {"yaw", [](Turtle& t, double a) { t.yaw(a); }, {30, 90, 179}, false, Vec3(0, 1, 0)},
    // Under a degree the ends are close enough for slerp to mix linearly.
    {"roll then pitch", [](Turtle& t, double a) { t.roll(a).pitch(a); }, {0.9, 30, 90, 179}, true, Vec3()},
    // Half turns, each of two ways between its frames: which one must not
    // depend on where the frames stand in the world.
    {"roll", [](Turtle& t, double a) { t.roll(a); }, {180}, true, Vec3()},
    {"quarter pitch then roll", [](Turtle& t, double a) { t.pitch(PI / 2).roll(a); }, {180}, true, Vec3()},
    {"pitch back", [](Turtle& t, double a) { t.pitch(a); }, {180}, true, Vec3()},
};

/* The bend at scale: the move, the profile and the tube's place scaled
   alike. */
void bendTube(Turtle& t, const Bend& b, double angle, bool square, double scale, const Vec3& position,
              const Vec3& heading, const Vec3& up) {
  if (square) t.setCrossSection(squareProfile(t));
  t.setStiffness(0.6, 0.6).setScale(scale).setFrame(position * scale, heading, up);
  t.beginCylinder();
  t.move(scale);
  b.turn(t, angle);
  t.endCylinder(12);
}

/* The same bend from start frames turned and moved as one gives the same
   tube, turned and moved: about the heading (where the world's axes once
   made a square's corner slide 0.16 and a circle's points 0.56), at a
   slant, onto -x and onto -z. And where the turtle does not roll, the profile
   keeps its angle about the path in every ring, against the bend's fixed
   axis. Both at any scale: a model a hundredth the size once took its
   bends for straight and wobbled by 34 degrees. */
TEST(Turtle, BendsCarryTheProfileWithTheTurtle) {
  const Mat4 turns[] = {Mat4().setRotateRad(PI / 2, 0, 0, 1), Mat4().setRotateRad(2, 1, 2, 3),
                        Mat4().setRotateRad(-PI / 2, 0, 1, 0), Mat4().setRotateRad(PI, 0, 1, 0)};
  const Vec3 start(0.5, -2, 1);
  for (const Bend& b : BENDS)
    for (double degrees : b.degrees)
      for (double scale : {1.0, 0.01, 100.0})
        for (bool square : {true, false}) {
          std::ostringstream what;
          what << b.what << " by " << degrees << " at scale " << scale << (square ? ", square" : ", circle");
          const double angle = degrees * PI / 180;
          Turtle plain;
          bendTube(plain, b, angle, square, scale, Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
          const boost::shared_ptr<jx::Mesh> tube = plain.getMesh();
          for (const Mat4& turn : turns) {
            Turtle turned;
            bendTube(turned, b, angle, square, scale, start, turn * Vec3(0, 0, 1), turn * Vec3(0, 1, 0));
            const boost::shared_ptr<jx::Mesh> other = turned.getMesh();
            ASSERT_EQ(other->_impl()->vn, tube->_impl()->vn) << what.str();
            double worst = 0;
            for (int k = 0; k < tube->_impl()->vn; ++k)
              worst = std::max(worst, jx::distance(Vec3(other->_impl()->vert[k].cP()),
                                                   turn * Vec3(tube->_impl()->vert[k].cP()) + start * scale));
            EXPECT_LT(worst, 1e-9 * scale) << what.str() << ", turned by " << jx::Quat(turn);
          }
          if (b.rolls) continue;
          const std::vector<RingFrame> rings = ringFrames(plain);
          for (const RingFrame& r : rings)
            EXPECT_NEAR(angleAbout(r, b.axis), angleAbout(rings[0], b.axis), 1e-9)
                << what.str() << ", ring at " << r.t;
        }
}

/* A half turn of roll within one straight segment goes the way of a roll
   just short of it, positive about the heading: the middle ring a quarter
   turn on, the last a half. */
TEST(Turtle, AHalfTurnOfRollTurnsPositivelyAboutTheHeading) {
  for (double scale : {1.0, 0.01}) {
    Turtle t;
    t.setCrossSection(squareProfile(t));
    t.setStiffness(0.6, 0.6).setScale(scale).setFrame(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    t.beginCylinder();
    t.move(scale).roll(PI);
    t.endCylinder(12);
    const std::vector<RingFrame> rings = ringFrames(t);
    ASSERT_EQ(rings.size(), 13u);
    EXPECT_NEAR(twist(rings[0], rings[6]), PI / 2, 1e-9) << scale;
    EXPECT_NEAR(std::fabs(twist(rings[0], rings[12])), PI, 1e-9) << scale;
    for (int k = 1; k <= 6; ++k) EXPECT_GT(twist(rings[k - 1], rings[k]), 0) << scale << ", ring " << k;
  }
}

/* A half turn by pitch or yaw within one step, with or without a roll
   before or after it in the same step: the tube goes up, turns on the spot
   and comes back down. At exactly 180 degrees its first segment lies on
   one line and turns back along it, and so a hair short of it, where the
   segment is taken to lie on one line; there the rings once turned with
   the frames from one end to the other, 36 degrees by the first ring,
   flattening the tube, and later put the whole roll into one ring step at
   the turn. Now each is the limit of the turns short of it, compared with
   one just far enough short to bend in a plane: every ring stands across
   the path, the last ones swung round at the turn, and the roll is spread
   over the segment as there. So too for a turtle set turned and far out,
   where the frames' rounding once left too few digits to tell a roll after
   an exact half turn from the opposite roll before it. */
TEST(Turtle, AHalfTurnInOneStepIsTheLimitOfTurnsShortOfIt) {
  struct Roll {
    const char* what;
    double fixed, share;  // the roll is fixed + share * the turn's angle
    bool before;
  };
  const Roll rolls[] = {{"no roll", 0, 0, false},
                        {"a roll of pi/2 after", PI / 2, 0, false},
                        {"a roll of pi/2 before", PI / 2, 0, true},
                        {"a roll of -pi/2 after", -PI / 2, 0, false},
                        {"a roll of 0.3 A after", 0, 0.3, false},
                        {"a roll of 0.3 A before", 0, 0.3, true},
                        {"a roll of 0.5 A after", 0, 0.5, false},
                        {"a roll of 0.5 A before", 0, 0.5, true}};
  const Vec3 heading = jx::normalise(Vec3(2, -1.5, 0.5)), across = jx::normalise(Vec3(0.2, 1, -0.4));
  const Vec3 up = jx::normalise(across - heading * jx::dot(heading, across));
  for (bool turned : {false, true})
    for (bool yaw : {false, true})
      for (const Roll& roll : rolls) {
        auto tube = [&](Turtle& t, double degrees) {
          const double a = degrees * PI / 180, r = roll.fixed + roll.share * a;
          if (turned) t.setFrame(Vec3(30, -20, 70), heading, up);
          t.beginCylinder();
          t.move(1);
          if (roll.before) t.roll(r);
          if (yaw)
            t.yaw(a);
          else
            t.pitch(a);
          if (!roll.before) t.roll(r);
          t.addPoint(5).move(1);
          t.endCylinder(5);
        };
        Turtle shortOf;
        tube(shortOf, 180 - 1e-3);
        const boost::shared_ptr<jx::Mesh> limit = shortOf.getMesh();
        for (double less : {0.0, 1e-6, 1e-5, 1e-3}) {
          std::ostringstream what;
          what << (yaw ? "yaw" : "pitch") << " of 180 less " << less << " degrees, " << roll.what
               << (turned ? ", set turned" : "");
          Turtle t;
          tube(t, 180 - less);
          for (const RingFrame& r : ringFrames(t)) {
            EXPECT_LT(std::acos(std::min(1.0, jx::dot(r.normal, r.tangent))), 0.01)
                << what.str() << ", ring at " << r.t;
            EXPECT_LT(r.sizeError, 0.01) << what.str() << ", ring at " << r.t;
          }
          const boost::shared_ptr<jx::Mesh> m = t.getMesh();
          ASSERT_EQ(m->_impl()->vn, limit->_impl()->vn) << what.str();
          double worst = 0;
          for (int k = 0; k < m->_impl()->vn; ++k)
            worst = std::max(worst, jx::distance(Vec3(m->_impl()->vert[k].cP()), Vec3(limit->_impl()->vert[k].cP())));
          EXPECT_LT(worst, 1e-3) << what.str();
        }
      }
}

/* A tube of three segments whose middle one makes the given turns: a move,
   the earlier turns and a point, a move, the turns and a point, a move.
   Its profile is the circle of radius 1, as the turtle's curve 0. */
boost::shared_ptr<jx::Mesh> turnTube(Turtle& t, void (*earlier)(Turtle&), const std::function<void(Turtle&)>& turns) {
  t.setCrossSectionMode(0);
  t.beginCylinder();
  t.move(1);
  earlier(t);
  t.addPoint().move(1);
  turns(t);
  t.addPoint().move(1);
  t.endCylinder();
  return t.getMesh();
}

/* From each start frame, at (3, -2, 7) heading each of headings: the
   tube of the given turns (after the earlier ones) within 1e-3 of the tube
   of the turns short of them, and within 1e-9 of the tube from the first
   start frame, turned with the frame. */
void expectTheLimitFromEveryStart(const std::string& what, void (*earlier)(Turtle&),
                                  const std::function<void(Turtle&)>& turns,
                                  const std::function<void(Turtle&)>& shortOfTurns, const std::vector<Vec3>& headings) {
  const Vec3 start(3, -2, 7);
  boost::shared_ptr<jx::Mesh> level;
  for (const Vec3& h : headings) {
    const Vec3 heading = jx::normalise(h), side = std::fabs(heading[1]) < 0.9 ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    const Vec3 up = jx::normalise(side - heading * jx::dot(side, heading));
    std::ostringstream where;
    where << what << ", from heading " << heading;
    Turtle t, shortOf;
    t.setFrame(start, heading, up);
    shortOf.setFrame(start, heading, up);
    const boost::shared_ptr<jx::Mesh> m = turnTube(t, earlier, turns);
    EXPECT_LT(farthestApart(*m, *turnTube(shortOf, earlier, shortOfTurns)), 1e-3) << where.str();
    if (!level) {
      level = m;
      continue;
    }
    const Mat4 turn = Mat4().setTranslate(start) * Mat4().setBasis(jx::cross(up, heading), up, heading) *
                      Mat4().setTranslate(start * -1.0);
    EXPECT_LT(farthestApart(*level, *m, turn), 1e-9) << where.str() << ", against the level start turned";
  }
}

/* An exact half turn by pitch or yaw, after a turn in the step before and
   with a roll before or after it in its own step: the frames at its ends
   alone cannot tell in which plane the turtle turned (a roll of r before
   the half turn and one of -r after it end in one frame), and their
   rounding once decided it: 0.48 off the turns short of it for a roll of
   0.4 before a pitch after a yaw of 0.7, 0.51 for a roll of 2 from a level
   start, and a roll of pi before a pitch of pi took it for a yaw. The
   turtle knows the turns it made, so the tube is their limit: within 1e-3
   of the tube whose turn is 1e-5 degrees short, from twelve start frames
   (six headings, each straight on or after a yaw and a roll), and from
   each the tube from the level start, turned, within 1e-9. */
TEST(Turtle, AnExactHalfTurnAfterAnyTurnIsTheLimitOfTurnsShortOfIt) {
  // The issue's own: as the tubes a hair either side of the half turn.
  auto hairpin = [](double angle) {
    Turtle t;
    return turnTube(t, [](Turtle& u) { u.yaw(0.7); }, [angle](Turtle& u) { u.roll(0.4).pitch(angle); });
  };
  const boost::shared_ptr<jx::Mesh> exact = hairpin(PI);
  for (double angle : {PI - 1e-9, PI - 1e-7, (180 - 1e-5) * PI / 180, PI + 1e-7})
    EXPECT_LT(farthestApart(*exact, *hairpin(angle)), 1e-6) << "roll 0.4, pitch " << angle << " after a yaw";

  const std::vector<Vec3> headings = {Vec3(0, 0, 1),  Vec3(1, 0, 0),       Vec3(0, -1, 0),
                                      Vec3(0, 0, -1), Vec3(2, -1.5, 0.5), Vec3(-1, 0, 0)};
  struct Earlier {
    const char* what;
    void (*turn)(Turtle&);
  } const earliers[] = {{"straight on", [](Turtle&) {}},
                        {"after a yaw and a roll", [](Turtle& t) { t.yaw(0.7).roll(0.3); }}};
  std::vector<double> rolls = {0.1, 0.4, 1, 2, PI};
  if (!JXTEST_ASAN) rolls = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1, 2, PI};
  for (const Earlier& e : earliers)
    for (bool yaw : {false, true})
      for (bool before : {false, true})
        for (double roll : rolls) {
          auto turns = [&](double angle) {
            return [=](Turtle& t) {
              if (before) t.roll(roll);
              if (yaw)
                t.yaw(angle);
              else
                t.pitch(angle);
              if (!before) t.roll(roll);
            };
          };
          std::ostringstream what;
          what << (before ? "roll " : "") << (yaw ? "yaw" : "pitch") << (before ? "" : " roll") << " with a roll of "
               << roll << ", " << e.what;
          expectTheLimitFromEveryStart(what.str(), e.turn, turns(PI), turns((180 - 1e-5) * PI / 180), headings);
        }
}

/* A half turn by pitch or yaw with a small turn about the other axis in
   the same step, before or after it (and with rolls about both): the
   tube is continuous in the turns. The headings end nearly opposed, and
   how nearly set the plane the path's half turn lies in; the turtle's
   heading turned in the plane of its turns. Where the rings' correction
   between the frames came to exactly half a turn, a threshold of slerp's
   decided its way, and the tube jumped 1.9 (radius 1) at a yaw about 3e-5
   times the pitch short of pi, where nothing happens; on a line the plane
   of the headings' last digits turned the rings, a pitch of 1e-11 before
   a yaw of pi 1.62 off the yaw alone. Now the half turn is within 1e-3 of
   the turn 1e-5 degrees short and within 1e-4 of those 1e-7 and 1e-8
   short, goes over into the one without the small turn as that shrinks
   (within ten times it), and from a turned start frame is the same tube
   turned. */
TEST(Turtle, ASmallTurnBesideAHalfTurnKeepsTheTubeContinuous) {
  struct Beside {
    const char* what;
    void (*turns)(Turtle&, double small, double angle);
  } const rows[] = {
      {"pitch, then yaw of pi", [](Turtle& t, double p, double a) { t.pitch(p).yaw(a); }},
      {"pitch of pi, then yaw", [](Turtle& t, double p, double a) { t.pitch(a).yaw(p); }},
      {"yaw, then pitch of pi", [](Turtle& t, double p, double a) { t.yaw(p).pitch(a); }},
      {"yaw of pi, then pitch", [](Turtle& t, double p, double a) { t.yaw(a).pitch(p); }},
      {"rolls about pitch, then yaw of pi", [](Turtle& t, double p, double a) { t.roll(0.4).pitch(p).yaw(a).roll(0.3); }},
  };
  const Vec3 start(3, -2, 7), heading = jx::normalise(Vec3(2, -1.5, 0.5));
  const Vec3 up = jx::normalise(Vec3(0, 1, 0) - heading * jx::dot(Vec3(0, 1, 0), heading));
  const Mat4 turn = Mat4().setTranslate(start) * Mat4().setBasis(jx::cross(up, heading), up, heading);
  for (const Beside& r : rows) {
    const auto tube = [&](double small, double angle, bool turned) {
      Turtle t;
      if (turned) t.setFrame(start, heading, up);
      return turnTube(t, [](Turtle&) {}, [&](Turtle& u) { r.turns(u, small, angle); });
    };
    const boost::shared_ptr<jx::Mesh> without = tube(0, PI, false);
    for (double small : {1e-11, 1e-9, 1e-7, 1e-5, 1e-4, 1e-3, 3e-3, 1e-2, 0.1, 0.5}) {
      std::ostringstream what;
      what << r.what << ", the small turn " << small;
      const boost::shared_ptr<jx::Mesh> exact = tube(small, PI, false);
      EXPECT_LT(farthestApart(*exact, *tube(small, (180 - 1e-5) * PI / 180, false)), 1e-3)
          << what.str() << ", against 1e-5 degrees short";
      for (double less : {1e-7, 1e-8}) {
        EXPECT_LT(farthestApart(*exact, *tube(small, PI - less, false)), 1e-4) << what.str() << ", against " << less << " short";
      }
      if (small <= 1e-3) {
        EXPECT_LT(farthestApart(*exact, *without), 10 * small) << what.str() << ", against none";
      }
      EXPECT_LT(farthestApart(*exact, *tube(small, PI, true), turn), 1e-9) << what.str() << ", from a turned start";
    }
  }
}

/* A half turn reached by several turns, or with move(0) between them: each
   is the limit of the same turns all shrunk alike, from every start frame.
   Steps of one axis summing to pi (2, 3 and 4 of them, either way), a
   negative half turn (which bends the other way), one and a half turns,
   turns of other axes that come to a half turn (a pitch, a yaw of pi and
   the pitch again is a yaw of pi), a roll of pi between two quarter
   pitches, and rolls before and after: within 1e-3 of the turns shrunk
   until the half turn is 1e-5 degrees short, and from turned start frames
   the tube from the level start, turned, within 1e-9. */
TEST(Turtle, AHalfTurnOfSeveralTurnsIsTheLimitOfThemAllShortened) {
  struct Step {
    char kind;  // r, p, y: roll, pitch, yaw by angle; m: move(0)
    double angle;
  };
  struct Row {
    const char* what;
    std::vector<Step> steps;
  } const rows[] = {
      {"two quarter pitches", {{'p', PI / 2}, {'p', PI / 2}}},
      {"roll, two quarter pitches, roll", {{'r', 0.4}, {'p', PI / 2}, {'p', PI / 2}, {'r', -0.7}}},
      {"three pitches of pi/3 after a roll of 2", {{'r', 2}, {'p', PI / 3}, {'p', PI / 3}, {'p', PI / 3}}},
      {"four yaws of -pi/4, roll after", {{'y', -PI / 4}, {'y', -PI / 4}, {'y', -PI / 4}, {'y', -PI / 4}, {'r', 1}}},
      {"pitch of -pi", {{'r', 0.4}, {'p', -PI}}},
      {"yaw of -pi, roll after", {{'y', -PI}, {'r', 0.4}}},
      {"pitch of 3 pi, roll before", {{'r', 0.4}, {'p', 3 * PI}}},
      {"a quarter pitch, move(0), a quarter pitch", {{'p', PI / 2}, {'m', 0}, {'p', PI / 2}}},
      {"roll, move(0), pitch of pi, move(0), roll", {{'r', 0.4}, {'m', 0}, {'p', PI}, {'m', 0}, {'r', 0.3}}},
      {"roll, move(0), yaw of pi", {{'r', 1}, {'m', 0}, {'y', PI}}},
      {"pitch, yaw of pi, pitch", {{'p', 0.3}, {'y', PI}, {'p', 0.3}}},
      {"roll, pitch, yaw of pi, pitch, roll", {{'r', 0.5}, {'p', 0.3}, {'y', PI}, {'p', 0.3}, {'r', 0.2}}},
      {"yaw of pi/2, pitch of pi, yaw of pi/2", {{'y', PI / 2}, {'p', PI}, {'y', PI / 2}}},
      {"quarter pitch, roll of pi, quarter pitch back", {{'p', PI / 2}, {'r', PI}, {'p', -PI / 2}}},
      {"roll, quarter yaw, quarter yaw, roll", {{'r', 1}, {'y', PI / 2}, {'y', PI / 2}, {'r', 2}}},
      // A small turn beside them leaves the headings nearly opposed.
      {"small pitch, move(0), two quarter yaws", {{'p', 1e-7}, {'m', 0}, {'y', PI / 2}, {'y', PI / 2}}},
      {"roll, quarter yaw, small pitch, quarter yaw, roll",
       {{'r', 0.4}, {'y', PI / 2}, {'p', 1e-5}, {'y', PI / 2}, {'r', 0.3}}},
      {"yaw of pi, move(0), small pitch", {{'y', PI}, {'m', 0}, {'p', 1e-9}}},
      {"roll 2, pitch of pi in halves, small yaw", {{'r', 2}, {'p', PI / 2}, {'p', PI / 2}, {'y', 3e-4}}},
  };
  const std::vector<Vec3> headings = {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, -1, 0), Vec3(0, 0, -1),
                                      Vec3(2, -1.5, 0.5)};
  // The share that leaves a half turn 1e-5 degrees short.
  const double shorter = 1 - 1e-5 / 180;
  for (const Row& r : rows)
    for (bool afterYaw : {false, true}) {
      void (*earlier)(Turtle&) = afterYaw ? [](Turtle& t) { t.yaw(0.7).roll(0.3); } : [](Turtle&) {};
      const auto turns = [&r](double share) {
        return [&r, share](Turtle& t) {
          for (const Step& s : r.steps) {
            const double a = s.angle * share;
            if (s.kind == 'r') t.roll(a);
            if (s.kind == 'p') t.pitch(a);
            if (s.kind == 'y') t.yaw(a);
            if (s.kind == 'm') t.move(0);
          }
        };
      };
      expectTheLimitFromEveryStart(std::string(r.what) + (afterYaw ? ", after a yaw and a roll" : ""), earlier,
                                   turns(1), turns(shorter), headings);
    }
}

/* A frame set directly is where the turtle stands, not a turn it made:
   turns before set_frame take no part in the half turn it sets. A frame
   set relative is a turn the turtle was given, by the relative frame's
   rotation: a half turn set so is the limit of that rotation shortened
   about its own axis, as a turn by roll, pitch or yaw is the limit of the
   turns short of it (the frames alone once read it as the half turn that
   rolls least, 1.86 off for the frame of a roll of 1, a yaw of pi and a
   roll of 2). The turns before set_frame_rel count with it: a roll and a
   quarter pitch, then a quarter pitch set relative, is the limit of the
   roll and a pitch just short of a half turn. */
TEST(Turtle, FramesSetDirectlyAreNoTurnsOfTheTurtle) {
  for (double roll : {0.4, -0.4, 1.0}) {
    std::ostringstream what;
    what << "a roll of " << roll;
    const Vec3 endUp(std::sin(roll), -std::cos(roll), 0);
    const auto setWhole = [&](Turtle& t) { t.setFrame(Vec3(0, 0, 2), Vec3(0, 0, -1), endUp); };
    Turtle plain, turned;
    const boost::shared_ptr<jx::Mesh> set = turnTube(plain, [](Turtle&) {}, setWhole);
    const boost::shared_ptr<jx::Mesh> setAfterTurns = turnTube(turned, [](Turtle&) {}, [&](Turtle& t) {
      t.pitch(0.3).yaw(0.2);
      setWhole(t);
    });
    EXPECT_EQ(jxtest::meshDigest(*setAfterTurns), jxtest::meshDigest(*set)) << what.str() << ", set_frame after turns";

    for (bool afterYaw : {false, true}) {
      void (*earlier)(Turtle&) = afterYaw ? [](Turtle& t) { t.yaw(0.7); } : [](Turtle&) {};
      const std::string where = what.str() + (afterYaw ? " after a yaw" : "");
      Turtle carried, shortOf;
      const boost::shared_ptr<jx::Mesh> quarters = turnTube(carried, earlier, [&](Turtle& t) {
        t.roll(roll).pitch(PI / 2).setFrameRel(Vec3(0, 0, 0), Vec3(0, -1, 0), Vec3(0, 0, 1));
      });
      const boost::shared_ptr<jx::Mesh> near =
          turnTube(shortOf, earlier, [&](Turtle& t) { t.roll(roll).pitch(PI - 1e-7); });
      EXPECT_LT(farthestApart(*quarters, *near), 1e-3) << where << ", a quarter pitch set relative after another";
    }
  }

  // Half turns set relative: heading back with the up turned by a roll,
  // and the frames that turns of pi with rolls about them leave.
  struct Relative {
    const char* what;
    std::function<void(Turtle&)> turns;
  };
  std::vector<Relative> relatives;
  for (double roll : {0.4, -0.4, 1.0, 2.0, -2.5}) {
    const Vec3 endUp(std::sin(roll), -std::cos(roll), 0);
    relatives.push_back({"heading back, rolled", [endUp](Turtle& t) { t.setFrame(Vec3(0, 0, 0), Vec3(0, 0, -1), endUp); }});
  }
  relatives.push_back({"roll 1, yaw pi, roll 2", [](Turtle& t) { t.roll(1).yaw(PI).roll(2); }});
  relatives.push_back({"roll 2.5, yaw pi, roll -0.3", [](Turtle& t) { t.roll(2.5).yaw(PI).roll(-0.3); }});
  relatives.push_back({"pitch pi, roll 0.4", [](Turtle& t) { t.pitch(PI).roll(0.4); }});
  relatives.push_back({"roll -1.2, pitch pi", [](Turtle& t) { t.roll(-1.2).pitch(PI); }});
  for (const Relative& r : relatives)
    for (bool afterYaw : {false, true}) {
      Turtle probe;
      r.turns(probe);
      const Mat4 whole = probe.getFrame();
      const jx::Quat q(whole);
      const double angle = 2 * std::atan2(jx::length(q.v), std::fabs(q.w));
      const Vec3 axis = q.v * (q.w < 0 ? -1.0 : 1.0);
      void (*earlier)(Turtle&) = afterYaw ? [](Turtle& t) { t.yaw(0.7); } : [](Turtle&) {};
      const auto tube = [&](double less) {
        const Mat4 m = less == 0 ? whole : Mat4().setRotateRad(angle - less, axis);
        Turtle t;
        return turnTube(t, earlier, [m](Turtle& u) { u.setFrameRel(Vec3(0, 0, 0), m * Vec3(0, 0, 1), m * Vec3(0, 1, 0)); });
      };
      const std::string where = std::string(r.what) + (afterYaw ? " after a yaw" : "");
      const boost::shared_ptr<jx::Mesh> exact = tube(0);
      EXPECT_NEAR(angle, PI, 1e-15) << where;
      EXPECT_LT(farthestApart(*exact, *tube(1e-7)), 1e-5) << where << ", set_frame_rel against 1e-7 short";
      EXPECT_LT(farthestApart(*exact, *tube(1e-5 * PI / 180)), 1e-3) << where << ", against 1e-5 degrees short";
    }
}

/* A model and the same model scaled by s, moves and profile alike, make
   the same tube scaled by s, but for the rounding of chords to single
   precision: a loop of pitches, an S-curve and a helix, on the circle of
   eight points (whose sampling does not change with its size). A small
   model's bends once counted as straight, their rings 34 degrees off the
   path, an S-curve's 60. */
TEST(Turtle, TubesDoNotDependOnTheModelsScale) {
  struct Row {
    const char* what;
    void (*draw)(Turtle&, double);
  } rows[] = {
      {"loop of pitches",
       [](Turtle& t, double s) {
         t.beginCylinder();
         for (int i = 0; i < 11; ++i) t.move(s).pitch(PI / 6).addPoint(6);
         t.move(s).pitch(PI / 6).endCylinder(6);
       }},
      {"S-curve",
       [](Turtle& t, double s) {
         t.beginCylinder();
         t.move(s).pitch(0.8).addPoint(8).move(s).pitch(-1.6).addPoint(8).move(s).pitch(0.8).endCylinder(8);
       }},
      {"helix",
       [](Turtle& t, double s) {
         t.beginCylinder();
         for (int i = 0; i < 12; ++i) t.move(s).yaw(0.4).roll(0.3).addPoint(4);
         t.move(s).endCylinder(4);
       }},
  };
  auto build = [](const Row& r, double s) {
    Turtle t;
    t.setCrossSectionMode(2);
    t.setScale(s).setFrame(Vec3(1, -2, 0.5) * s, Vec3(0, 0, 1), Vec3(0, 1, 0));
    r.draw(t, s);
    return t.getMesh();
  };
  for (const Row& r : rows) {
    const boost::shared_ptr<jx::Mesh> unit = build(r, 1);
    for (double s : {1e-4, 0.01, 100.0, 1e4}) {
      const boost::shared_ptr<jx::Mesh> scaled = build(r, s);
      ASSERT_EQ(scaled->_impl()->vn, unit->_impl()->vn) << r.what << " at " << s;
      double worst = 0;
      for (int k = 0; k < unit->_impl()->vn; ++k)
        worst = std::max(worst,
                         jx::distance(Vec3(scaled->_impl()->vert[k].cP()) / s, Vec3(unit->_impl()->vert[k].cP())));
      EXPECT_LT(worst, 1e-6) << r.what << " at " << s;
    }
  }
}

/* Loops of equal turns without a roll: the profile keeps its angle about
   the path all the way round, within every segment too. */
TEST(Turtle, LoopsOfTurnsKeepTheProfilesAngle) {
  for (const Bend& b : BENDS) {
    if (b.rolls) continue;
    Turtle t;
    t.setCrossSection(squareProfile(t));
    t.setStiffness(0.6, 0.6).setFrame(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    t.beginCylinder();
    for (int k = 0; k < 11; ++k) {
      t.move(0.5);
      b.turn(t, PI / 6);
      t.addPoint(8);
    }
    t.move(0.5);
    t.endCylinder(8);
    const std::vector<RingFrame> rings = ringFrames(t);
    for (const RingFrame& r : rings)
      EXPECT_NEAR(angleAbout(r, b.axis), angleAbout(rings[0], b.axis), 1e-9) << b.what << ", ring at " << r.t;
  }
}

/* Only the directions of a frame given as vectors count: a longer heading
   or an up that leans along it make the tube of the unit frame, with the
   same ring radii and moves. */
TEST(Turtle, FramesGivenAsVectorsAreDirections) {
  struct Row {
    const char* what;
    Vec3 heading, up;
  } rows[] = {
      {"heading of length 2", Vec3(0, 0, 2), Vec3(0, 1, 0)},
      {"heading of length 3", Vec3(0, 0, 3), Vec3(0, 1, 0)},
      {"heading 3 long, up 2 long", Vec3(0, 0, 3), Vec3(0, 2, 0)},
      {"up leaning along the heading", Vec3(0, 0, 1), Vec3(0, 1, 1)},
      {"up leaning against the heading", Vec3(0, 0, 1), Vec3(0, 5, -20)},
  };
  auto tube = [](Turtle& t) {
    t.setScale(0.5);
    t.beginCylinder();
    t.move(1).yaw(0.5).addPoint().move(1);
    t.endCylinder();
  };
  Turtle unit;
  unit.setFrame(Vec3(1, 2, 3), Vec3(0, 0, 1), Vec3(0, 1, 0));
  tube(unit);
  const uint64_t digest = jxtest::meshDigest(*unit.getMesh());
  EXPECT_NEAR(unit.getMesh()->_impl()->vert[0].cP()[0], 1.5, 1e-12) << "radius 0.5 about x = 1";
  for (const Row& r : rows) {
    Turtle t;
    t.setFrame(Vec3(1, 2, 3), r.heading, r.up);
    expectNear(t.getHeading(), Vec3(0, 0, 1), 0);
    expectNear(t.getUp(), Vec3(0, 1, 0), 0);
    Turtle moved;
    moved.setFrame(Vec3(1, 2, 3), r.heading, r.up).move(1);
    expectNear(moved.getPosition(), Vec3(1, 2, 4), 1e-15);
    tube(t);
    EXPECT_EQ(jxtest::meshDigest(*t.getMesh()), digest) << r.what;
  }

  // A slanted heading of length 3 and an up across neither: the unit
  // heading and the up's part across it, made unit.
  const Vec3 h = Vec3(1, 2, 2) * (1.0 / 3), u = jx::normalise(Vec3(0, 1, 0) - h * (2.0 / 3));
  Turtle slant, slantUnit;
  slant.setFrame(Vec3(0, 0, 0), Vec3(1, 2, 2), Vec3(0, 1, 0));
  slantUnit.setFrame(Vec3(0, 0, 0), h, u);
  expectNear(slant.getHeading(), h, 1e-15);
  expectNear(slant.getUp(), u, 1e-15);
  tube(slant);
  tube(slantUnit);
  const boost::shared_ptr<jx::Mesh> slantMesh = slant.getMesh(), unitMesh = slantUnit.getMesh();
  const jx::MeshImpl &a = *slantMesh->_impl(), &b = *unitMesh->_impl();
  ASSERT_EQ(a.vn, b.vn);
  for (int k = 0; k < a.vn; ++k) expectNear(a.vert[k].cP(), b.vert[k].cP(), 1e-12);

  // Relative frames take the same rule, in the turtle's own coordinates.
  Turtle rel;
  rel.setFrame(Vec3(1, 2, 3), Vec3(1, 0, 0), Vec3(0, 0, 1));
  rel.setFrameRel(Vec3(0, 0, 2), Vec3(0, 4, 0), Vec3(0, 3, 3));
  expectNear(rel.getPosition(), Vec3(3, 2, 3));
  expectNear(rel.getHeading(), Vec3(0, 0, 1));
  expectNear(rel.getUp(), Vec3(1, 0, 0));
}

/* A heading of no length, an up along it either way or of no length, and
   vectors that are not finite make no frame: refused, naming the command,
   and the turtle stays where it was. */
TEST(Turtle, FramesWithoutDirectionsAreRefused) {
  const double NaN = std::nan("");
  struct Row {
    const char* what;
    Vec3 position, heading, up;
    const char* text;
  } rows[] = {
      {"zero heading", Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(0, 1, 0), ": the heading (0, 0, 0) has no direction"},
      {"up along the heading", Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, 2),
       ": the up (0, 0, 2) is parallel to the heading (0, 0, 1)"},
      {"up against the heading", Vec3(0, 0, 0), Vec3(1, 1, 0), Vec3(-3, -3, 0),
       ": the up (-3, -3, 0) is parallel to the heading (1, 1, 0)"},
      {"zero up", Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, 0), ": the up (0, 0, 0) has no direction"},
      {"position not finite", Vec3(NaN, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0), ": (nan, 0, 0) is not a finite position"},
      {"heading not finite", Vec3(0, 0, 0), Vec3(0, 0, INF), Vec3(0, 1, 0), ": (0, 0, inf) is not a finite heading"},
      {"up not finite", Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, -INF, 0), ": (0, -inf, 0) is not a finite up"},
  };
  for (const Row& r : rows)
    for (bool relative : {false, true}) {
      Turtle t;
      t.setFrame(Vec3(1, 2, 3), Vec3(1, 0, 0), Vec3(0, 0, 1));
      const Mat4 before = t.getFrame();
      std::string thrown;
      try {
        if (relative)
          t.setFrameRel(r.position, r.heading, r.up);
        else
          t.setFrame(r.position, r.heading, r.up);
      } catch (const std::runtime_error& e) {
        thrown = e.what();
      }
      EXPECT_EQ(thrown, std::string(relative ? "set_frame_rel" : "set_frame") + r.text) << r.what;
      EXPECT_EQ(t.getFrame(), before) << r.what;
    }
}

}  // namespace
