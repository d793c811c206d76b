// The carriers: handles from frames and stiffness, the root finding behind
// the inflection points, the straight-segment tests and the rotations the
// carriers give the rings.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "jx/gc/lincarrier.h"
#include "jx/gc/pbezcarrier.h"
#include "gc_support.h"

namespace {

const double PI = 3.14159265358979323846;

using jx::Mat4;
using jx::Quat;
using jx::Vec3;
using jx::gc::LinCarrier;
using jx::gc::PBezCarrier;
using jxtest::expectNear;

/* The turtle's frame convention: columns up x heading, up, heading, position. */
Mat4 frame(const Vec3& position, const Vec3& heading, const Vec3& up = Vec3(0, 0, 1)) {
  return Mat4().setTranslate(position) * Mat4().setBasis(jx::cross(up, heading), up, heading);
}

void expectIdentity(const Quat& q, const char* what) {
  EXPECT_NEAR(q.w, 1, 1e-9) << what;
  EXPECT_NEAR(jx::length(q.v), 0, 1e-9) << what;
}

TEST(PBezCarrier, RootsOfQuadratics) {
  struct Row {
    double a, b, disc;
    int count;
    double r1, r2;
  } rows[] = {
      {1, -3, 1, 2, 1, 2},
      {-1, 3, 1, 2, 1, 2},
      {1, -3, 0.0005, 1, 1.5, 1.5},  // close roots count as one
      {1, 0, -4, 0, 0, 0},
  };
  for (const Row& r : rows) {
    double o1 = 0, o2 = 0;
    EXPECT_EQ(PBezCarrier::rootsQuad(r.a, r.b, r.disc, o1, o2), r.count) << r.a << " " << r.b << " " << r.disc;
    if (r.count == 0) continue;
    EXPECT_NEAR(o1, r.r1, 1e-12);
    EXPECT_NEAR(o2, r.r2, 1e-12);
  }
  double o1 = 0, o2 = 0;
  EXPECT_EQ(PBezCarrier::roots(0.0, 2.0, -1.0, o1, o2), 1);
  EXPECT_EQ(o1, 0.5);
  EXPECT_EQ(PBezCarrier::roots(0.0, 0.0, 0.0, o1, o2), -1);
  EXPECT_EQ(PBezCarrier::roots(0.0, 0.0, 1.0, o1, o2), 0);
}

TEST(PBezCarrier, CommonRootsOfVectorQuadratics) {
  struct Row {
    const char* what;
    Vec3 a2, a1, a0;
    int count;
    double r1;
  } rows[] = {
      {"only z varies", Vec3(0, 0, 0), Vec3(0, 0, -6), Vec3(0, 0, 3), 1, 0.5},
      {"x and y agree, z vanishes", Vec3(1, 1, 0), Vec3(-3, -3, 0), Vec3(2, 2.0005, 0), 2, 1},
      {"x and y disagree", Vec3(0, 0, 0), Vec3(1, 1, 0), Vec3(-0.2, -0.7, 0), 0, 0},
      {"z disagrees with x", Vec3(0, 0, 0), Vec3(1, 0, 1), Vec3(-0.2, 0, -0.7), 0, 0},
      {"a non-zero constant", Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(-0.2, 1, 0), 0, 0},
      {"no real root", Vec3(1, 0, 0), Vec3(0, 0, 0), Vec3(1, 0, 0), 0, 0},
      {"vanishes everywhere", Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 0), -1, 0},
  };
  for (const Row& r : rows) {
    double o1 = -9, o2 = -9;
    EXPECT_EQ(PBezCarrier::roots(r.a2, r.a1, r.a0, o1, o2), r.count) << r.what;
    if (r.count > 0) {
      EXPECT_NEAR(o1, r.r1, 1e-9) << r.what;
    }
  }
}

TEST(PBezCarrier, InflectionsParallelAndCollinear) {
  double a = 0, b = 0;
  EXPECT_EQ(PBezCarrier::findInflectionPointsVec({Vec3(0, 0, 0), Vec3(1, 1, 0), Vec3(2, -1, 0), Vec3(3, 0, 0)}, a, b),
            1);
  EXPECT_NEAR(a, 0.5, 1e-12);
  // A C-shaped arc bends one way only.
  EXPECT_EQ(PBezCarrier::findInflectionPointsVec({Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 1, 0), Vec3(1, 0, 0)}, a, b),
            0);

  EXPECT_TRUE(PBezCarrier::parallel(Vec3(1, 0, 0), Vec3(5, 0, 0)));
  EXPECT_FALSE(PBezCarrier::parallel(Vec3(1, 0, 0), Vec3(-5, 0, 0)));  // opposite
  EXPECT_FALSE(PBezCarrier::parallel(Vec3(1, 0, 0), Vec3(1, 0.1, 0)));
  EXPECT_TRUE(PBezCarrier::parallel(Vec3(0.01, 0, 0), Vec3(0, 7, 0)));  // too short to judge

  EXPECT_TRUE(PBezCarrier::collinear({Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 0, 2), Vec3(0, 0, 3)}));
  EXPECT_FALSE(PBezCarrier::collinear({Vec3(0, 0, 0), Vec3(0, 0, 2), Vec3(0, 0, 1), Vec3(0, 0, 3)}));
  EXPECT_FALSE(PBezCarrier::collinear({Vec3(0, 0, 0), Vec3(0, 1, 1), Vec3(0, 0, 2), Vec3(0, 0, 3)}));
}

/* The same segment at any size is straight or bent, and has its
   inflections, alike: fixed tolerances once took a bend a hundredth the
   size for straight, and found no inflection in an S a ten-thousandth the
   size. A segment back to its start is a loop, not a line. */
TEST(PBezCarrier, ShapesAreJudgedAtAnySize) {
  const struct {
    const char* what;
    std::vector<Vec3> p;
    bool collinear;
    int inflections;
  } rows[] = {
      {"S", {Vec3(0, 0, 0), Vec3(1, 1, 0), Vec3(2, -1, 0), Vec3(3, 0, 0)}, false, 1},
      {"C", {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 1, 0), Vec3(1, 0, 0)}, false, 0},
      {"bend", {Vec3(0, 0, 0), Vec3(0, 0.3, 1), Vec3(0, 0.3, 2), Vec3(0, 0, 3)}, false, 0},
      {"line", {Vec3(0, 0, 0), Vec3(1, 2, 3), Vec3(2, 4, 6), Vec3(3, 6, 9)}, true, -1},
      {"loop", {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 0, 0)}, false, 0},
  };
  for (const auto& r : rows)
    for (double s : {1e-4, 0.01, 1.0, 100.0, 1e4}) {
      std::vector<Vec3> p;
      for (const Vec3& v : r.p) p.push_back(v * s + Vec3(0.5, -2, 1) * s);
      EXPECT_EQ(PBezCarrier::collinear(p), r.collinear) << r.what << " at " << s;
      if (r.collinear) continue;
      double a = -9, b = -9;
      EXPECT_EQ(PBezCarrier::findInflectionPointsVec(p, a, b), r.inflections) << r.what << " at " << s;
      if (r.inflections == 1) {
        EXPECT_NEAR(a, 0.5, 1e-9) << r.what << " at " << s;
      }
    }
}

TEST(PBezCarrier, HandlesFromHeadingsChordsAndStiffness) {
  // Three frames on the x axis, headings along it, stiffness (a, b): open
  // segments start with b L H and end with a L H, the closing segment the
  // other way round.
  const double a = 0.25, b = 0.5;
  std::vector<Mat4> frames = {frame(Vec3(0, 0, 0), Vec3(1, 0, 0)), frame(Vec3(2, 0, 0), Vec3(1, 0, 0)),
                              frame(Vec3(3, 0, 0), Vec3(1, 0, 0))};
  std::vector<Vec3> points;
  std::vector<PBezCarrier::Gradient> g;
  EXPECT_EQ(PBezCarrier::stiffnessToGrad(frames, std::vector<PBezCarrier::Stiffness>(3, {a, b}), points, g), 2);
  ASSERT_EQ(points.size(), 3u);
  expectNear(points[1], Vec3(2, 0, 0));
  expectNear(g[0].second, Vec3(b * 2, 0, 0));
  expectNear(g[1].first, Vec3(a * 2, 0, 0));
  expectNear(g[1].second, Vec3(b * 1, 0, 0));
  expectNear(g[2].first, Vec3(a * 1, 0, 0));
  expectNear(g[2].second, Vec3(a * 3, 0, 0));  // closing segment, from the last point
  expectNear(g[0].first, Vec3(b * 3, 0, 0));

  // Chord lengths enter in single precision.
  frames = {frame(Vec3(0, 0, 0), Vec3(1, 0, 0)), frame(Vec3(0.1, 0, 0), Vec3(1, 0, 0))};
  PBezCarrier::stiffnessToGrad(frames, std::vector<PBezCarrier::Stiffness>(2, {1, 1}), points, g);
  EXPECT_EQ(g[0].second[0], static_cast<double>(0.1f));
}

TEST(Carriers, StraightPathsTurnNothing) {
  const std::vector<Mat4> frames = {frame(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)),
                                    frame(Vec3(0, 0, 1), Vec3(0, 0, 1), Vec3(0, 1, 0)),
                                    frame(Vec3(0, 0, 3), Vec3(0, 0, 1), Vec3(0, 1, 0))};
  LinCarrier lin(frames);
  expectNear(lin.getInterpolator()->getPosition(1.5), Vec3(0, 0, 2));
  EXPECT_EQ(lin.getReferenceFrames().size(), 3u);
  for (double t : {0.0, 0.7, 2.0}) expectIdentity(lin.orient(t), "straight carrier");
  expectIdentity(lin.getSegOrients(1).second, "straight carrier's segment end");

  // Handles of a third of the chord keep every segment on the line; the
  // default 0.6 makes the middle leg run back, a degenerate segment.
  PBezCarrier third(frames, std::vector<PBezCarrier::Stiffness>(3, {1.0 / 3, 1.0 / 3}));
  PBezCarrier sixth(frames);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(PBezCarrier::collinear(
        dynamic_cast<const jx::gc::PBezInterpDiv&>(*third.getInterpolator()).getSegmentControlPoints(i)));
    EXPECT_FALSE(PBezCarrier::collinear(
        dynamic_cast<const jx::gc::PBezInterpDiv&>(*sixth.getInterpolator()).getSegmentControlPoints(i)));
  }
  for (double t : {0.0, 0.5, 1.2, 2.0}) {
    expectIdentity(third.orient(t), "straight segments");
    expectIdentity(sixth.orient(t), "degenerate segments");
    expectIdentity(sixth.getSegOrients(1).first, "degenerate segments");
  }
  expectNear(third.getInterpolator()->getPosition(2), Vec3(0, 0, 3));
}

TEST(PBezCarrier, RingsFollowTheTangentAndStepOffInflections) {
  // One planar S-shaped segment: control points (0,0,0), (1,1,0), (2,-1,0),
  // (3,0,0), an inflection halfway.
  const Vec3 h = jx::normalise(Vec3(1, 1, 0));
  const double k = std::sqrt(2.0) / 3;
  PBezCarrier s({frame(Vec3(0, 0, 0), h), frame(Vec3(3, 0, 0), h)}, {{k, k}, {k, k}});
  const Quat at = s.getFrenetFrame(0.5), before = s.getFrenetFrame(0.45);
  EXPECT_NEAR(at.w, before.w, 1e-12);
  expectNear(at.v, before.v, 1e-12);
  // x turns onto the path's tangent, and y keeps the start frame's up, the
  // plane's normal, through the inflection too.
  for (double t : {0.0, 0.2, 0.5, 0.8, 1.0}) {
    const Vec3 tangent = jx::normalise(s.getInterpolator()->getDerivative(t));
    expectNear(s.orient(t) * Vec3(1, 0, 0), tangent);
    expectNear(s.orient(t) * Vec3(0, 1, 0), Vec3(0, 0, 1));
  }

  // A twisted segment: x on the tangent, y from the start frame's up.
  PBezCarrier twisted({frame(Vec3(0, 0, 0), Vec3(1, 0, 0)), frame(Vec3(1, 1, 1), Vec3(0, 0, 1), Vec3(1, 0, 0))});
  for (double t : {0.0, 0.3, 0.9}) {
    const Vec3 tangent = jx::normalise(twisted.getInterpolator()->getDerivative(t));
    expectNear(twisted.orient(t) * Vec3(1, 0, 0), tangent);
  }
  expectNear(twisted.orient(0) * Vec3(0, 1, 0), Vec3(0, 0, 1));
  // Copies are deep.
  PBezCarrier copy(twisted);
  twisted = s;
  expectNear(copy.orient(0.3) * Vec3(1, 0, 0), jx::normalise(copy.getInterpolator()->getDerivative(0.3)));
  EXPECT_NE(copy.getInterpolator(), twisted.getInterpolator());
}

/* The rotations come from the frames and the path alone: frames turned
   and moved as one give the same rotations, turned. Twisted segments, one
   leaving against its heading (a negative handle) and one with a handle of
   no length, which the world's axes would all turn differently. */
TEST(PBezCarrier, FramesTurnedAsOneTurnTheRotations) {
  const std::vector<Mat4> frames = {frame(Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)),
                                    frame(Vec3(1, 0.5, 1), jx::normalise(Vec3(1, 1, 0)), Vec3(0, 0, 1)),
                                    frame(Vec3(2, 2, 0), Vec3(0, -1, 0), Vec3(1, 0, 0)),
                                    frame(Vec3(2, 3, 1), Vec3(-1, 0, 0), Vec3(0, 1, 0))};
  const std::vector<PBezCarrier::Stiffness> stiffness = {{0.6, 0.6}, {0.6, -0.4}, {0, 0.6}, {0.6, 0.6}};
  const Mat4 turns[] = {Mat4().setRotateRad(PI / 2, 0, 0, 1), Mat4().setRotateRad(2.5, 1, -2, 0.5),
                        Mat4().setRotateRad(PI, 0, 1, 0)};
  PBezCarrier plain(frames, stiffness);
  for (const Mat4& turn : turns) {
    const Mat4 moved = Mat4().setTranslate(3, -1, 2) * turn;
    std::vector<Mat4> f;
    for (const Mat4& m : frames) f.push_back(moved * m);
    PBezCarrier turned(f, stiffness);
    const Quat q(turn);
    for (double t = 0; t <= 3; t += 0.125) {
      const Quat a = plain.orient(t) * q, b = turned.orient(t);
      for (const Vec3& axis : {Vec3(1, 0, 0), Vec3(0, 1, 0)}) expectNear(b * axis, a * axis, 1e-12);
    }
  }
}

}  // namespace
