// Cross-sections and the generalised cylinder: rings of each kind of
// profile, arc length, point compatibility and blending of morphs, key
// lookups, ring placement, texture coordinates and stitching.

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "jx/gc/crinterp.h"
#include "jx/gc/crosssectioncircular.h"
#include "jx/gc/generalisedcylinder.h"
#include "jx/gc/interpcrosssec.h"
#include "jx/gc/lincarrier.h"
#include "jx/gc/lininterp.h"
#include "jx/gc/morphcrosssec.h"
#include "jx/mesh/meshimpl.h"
#include "gc_support.h"
#include "tube_check.h"

namespace {

using jx::Mat4;
using jx::Vec3;
using jx::gc::CrossSectionCircular;
using jx::gc::GeneralisedCylinder;
using jx::gc::InterpCrossSec;
using jx::gc::LinCarrier;
using jx::gc::MorphCrossSec;
using jx::gc::PBezInterpDiv;
using jxtest::expectNear;
typedef GeneralisedCylinder::Key Key;

const std::vector<Vec3> SQUARE = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)};

TEST(CrossSections, RingsOfCircleAndCurve) {
  const double r2 = std::sqrt(2.0);
  const std::vector<Vec3> circle = {Vec3(2, 0, 0),   Vec3(r2, r2, 0),   Vec3(0, 2, 0),  Vec3(-r2, r2, 0),
                                    Vec3(-2, 0, 0), Vec3(-r2, -r2, 0), Vec3(0, -2, 0), Vec3(r2, -r2, 0)};
  for (double v : {0.0, 3.5}) {
    const std::vector<Vec3> ring = CrossSectionCircular(1).getCrossSection(v, 2);
    ASSERT_EQ(ring.size(), 8u);
    for (int k = 0; k < 8; ++k) expectNear(ring[k], circle[k], 1e-12);
  }
  const PBezInterpDiv square = jxtest::polygon(SQUARE);
  InterpCrossSec section(square);
  const std::vector<Vec3> one = section.getCrossSection(0, 1), three = section.getCrossSection(7, 3);
  ASSERT_EQ(one.size(), 8u);
  ASSERT_EQ(three.size(), 8u);
  expectNear(one[1], Vec3(0.5, 0, 0));
  for (int k = 0; k < 8; ++k) expectNear(three[k], one[k] * 3);
  EXPECT_FALSE(square.isOpen());
  expectNear(square.getControlPoint(2), Vec3(1, 1, 0));
}

/* The ring sizes the tube limit is counted by, taken without making the
   rings, are the sizes of the rings made: every kind of profile at scales
   from none to large, negative too (a scale curve can dip below zero),
   and at blends, ends and beyond of a morph. */
TEST(CrossSections, SizesCountedAreTheRingsMade) {
  std::vector<Vec3> wobbly, handles;
  for (int k = 0; k < 7; ++k) {
    const double a = k * 2 * M_PI / 7, r = 1 + 0.4 * std::sin(3 * a);
    wobbly.push_back(Vec3(r * std::cos(a), r * std::sin(a), 0));
    handles.push_back(Vec3(-std::sin(a), std::cos(a), 0.2) * (0.3 * r));
  }
  const PBezInterpDiv circle = jxtest::unitCircle(), square = jxtest::polygon(SQUARE),
                      curve = jxtest::closedCurve(wobbly, handles),
                      doubled = jxtest::polygon({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)});
  PBezInterpDiv open = curve;
  open.setOpen(true);
  jx::gc::LinInterp<Vec3> polyline(SQUARE);
  polyline.setOpen(false);
  const struct {
    const char* what;
    std::unique_ptr<jx::gc::CrossSection> section;
  } rows[] = {
      {"circle of eight", std::unique_ptr<jx::gc::CrossSection>(new CrossSectionCircular(0.1))},
      {"curve", std::unique_ptr<jx::gc::CrossSection>(new InterpCrossSec(curve))},
      {"open curve", std::unique_ptr<jx::gc::CrossSection>(new InterpCrossSec(open))},
      {"square with a doubled point", std::unique_ptr<jx::gc::CrossSection>(new InterpCrossSec(doubled))},
      {"polyline", std::unique_ptr<jx::gc::CrossSection>(new InterpCrossSec(polyline))},
      {"circle, square, curve", std::unique_ptr<jx::gc::CrossSection>(new MorphCrossSec({circle, square, curve}))},
      {"circle alone", std::unique_ptr<jx::gc::CrossSection>(new MorphCrossSec({circle}))},
  };
  for (const auto& r : rows)
    for (double v : {-0.5, 0.0, 0.0005, 0.3, 0.5, 0.9995, 1.0, 1.7, 2.0, 3.4})
      for (double scale : {0.0, 1e-4, 0.013, 0.2, 1.0, 3.7, 100.0, 1e4, -0.5})
        EXPECT_EQ(r.section->getCrossSectionSize(v, scale), static_cast<int>(r.section->getCrossSection(v, scale).size()))
            << r.what << " at v = " << v << ", scale " << scale;
}

TEST(MorphCrossSec, ArcLengthAndTheParameterAtALength) {
  const MorphCrossSec::Segment s({Vec3(0, 0, 0), Vec3(0, 0, 0.6), Vec3(0, 0, 0.4), Vec3(0, 0, 1)});
  EXPECT_NEAR(MorphCrossSec::RombergIntegral(8, 0, 1, s), 1, 1e-12);
  EXPECT_NEAR(MorphCrossSec::getTime(s, 0.2768, 32, 1e-6), 0.2, 1e-6);
  EXPECT_EQ(MorphCrossSec::getTime(s, -1, 32, 1e-6), 0);
  EXPECT_EQ(MorphCrossSec::getTime(s, 1, 32, 1e-6), 1);
  const MorphCrossSec::Segment even({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0)});
  EXPECT_NEAR(MorphCrossSec::getTime(even, 0.75, 32, 1e-6), 0.25, 1e-6);
  // A quarter of the unit circle's curve is a little longer than its chord.
  const double quarter = MorphCrossSec::RombergIntegral(8, 0, 1, jxtest::unitCircle().getSegmentInterpolator(0));
  EXPECT_GT(quarter, std::sqrt(2.0));
  EXPECT_NEAR(MorphCrossSec::getTotalLength(jxtest::unitCircle()), 4 * quarter, 1e-12);
}

TEST(MorphCrossSec, IdenticalCurvesPairPointForPoint) {
  const PBezInterpDiv square = jxtest::polygon(SQUARE);
  const PBezInterpDiv turned = jxtest::polygon({SQUARE[1], SQUARE[2], SQUARE[3], SQUARE[0]});
  for (const PBezInterpDiv* other : {&square, &turned}) {
    MorphCrossSec m({square, *other});
    const PBezInterpDiv start = m.getCrossSectionInterp(0), end = m.getCrossSectionInterp(1);
    EXPECT_EQ(start.getControlPoints(), square.getControlPoints());
    EXPECT_EQ(end.getControlPoints(), other->getControlPoints());
    EXPECT_FALSE(start.isOpen());
  }
}

TEST(MorphCrossSec, SquareAndRectangleAreMadeCompatible) {
  MorphCrossSec m({jxtest::polygon(SQUARE),
                   jxtest::polygon({Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(2, 1, 0), Vec3(0, 1, 0)})});
  const std::vector<Vec3> start = m.getCrossSectionInterp(0.0005).getControlPoints();
  const std::vector<Vec3> end = m.getCrossSectionInterp(0.9995).getControlPoints();
  const std::vector<Vec3> expectedStart = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1.0 / 3, 0),
                                           Vec3(1, 1, 0), Vec3(0, 1, 0), Vec3(0, 2.0 / 3, 0)};
  const std::vector<Vec3> expectedEnd = {Vec3(0, 0, 0), Vec3(1.5, 0, 0), Vec3(2, 0, 0),
                                         Vec3(2, 1, 0), Vec3(0.5, 1, 0), Vec3(0, 1, 0)};
  ASSERT_EQ(start.size(), 6u);
  ASSERT_EQ(end.size(), 6u);
  for (int k = 0; k < 6; ++k) {
    expectNear(start[k], expectedStart[k], 1e-5);
    expectNear(end[k], expectedEnd[k], 1e-5);
  }
  // Halfway every point is the mean; past the last curve it extrapolates.
  const std::vector<Vec3> half = m.getCrossSectionInterp(0.5).getControlPoints();
  const std::vector<Vec3> twice = m.getCrossSectionInterp(2).getControlPoints();
  for (int k = 0; k < 6; ++k) {
    expectNear(half[k], (start[k] + end[k]) * 0.5, 1e-9);
    expectNear(twice[k], end[k] * 2 - start[k], 1e-9);
  }
  // Straight edges split stay straight: the split point's handles lie on
  // the edge.
  const PBezInterpDiv s = m.getCrossSectionInterp(0);
  EXPECT_NEAR(s.getGradient(2).first[0], 0, 1e-9);
  EXPECT_NEAR(s.getGradient(2).second[0], 0, 1e-9);
}

/* Two points of the polygon, at about 0.21 and 0.24 of its length, are
   within 0.05 of the square's corner at a quarter. The nearer pairs with
   the corner and the other splits the square's first edge where it lies;
   pairing the first left the second to split the square at the corner
   itself, a second point there. */
TEST(MorphCrossSec, PointsPairWithTheNearestWithinReach) {
  const std::vector<Vec3> polygon = {Vec3(0, 0, 0), Vec3(0.84, 0, 0), Vec3(0.96, 0, 0), Vec3(1, 1, 0),
                                     Vec3(0, 1, 0)};
  // The polygon's second point lies at 0.84 of its 3.9608 units.
  const std::vector<Vec3> square = {Vec3(0, 0, 0), Vec3(4 * 0.84 / 3.9608, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0),
                                    Vec3(0, 1, 0)};
  for (bool flip : {false, true}) {
    MorphCrossSec m = flip ? MorphCrossSec({jxtest::polygon(polygon), jxtest::polygon(SQUARE)})
                           : MorphCrossSec({jxtest::polygon(SQUARE), jxtest::polygon(polygon)});
    EXPECT_EQ(m.getCrossSectionInterp(flip ? 0 : 1).getControlPoints(), polygon);
    const std::vector<Vec3> made = m.getCrossSectionInterp(flip ? 1 : 0).getControlPoints();
    ASSERT_EQ(made.size(), 5u);
    for (int k = 0; k < 5; ++k) expectNear(made[k], square[k], 1e-5);
  }
}

TEST(MorphCrossSec, CurvesOfDifferentPointCountsAlwaysFinish) {
  // A triangle against a ten-sided polygon: whichever runs out of points
  // first is split until the other has used all of its own.
  std::vector<Vec3> many;
  for (int k = 0; k < 10; ++k) many.push_back(Vec3(std::cos(k * 0.6283), std::sin(k * 0.6283), 0));
  const PBezInterpDiv triangle = jxtest::polygon({Vec3(1, 0, 0), Vec3(-0.5, 0.8, 0), Vec3(-0.5, -0.8, 0)});
  for (bool flip : {false, true}) {
    MorphCrossSec m = flip ? MorphCrossSec({jxtest::polygon(many), triangle})
                           : MorphCrossSec({triangle, jxtest::polygon(many)});
    const size_t a = m.getCrossSectionInterp(0).getNumControlPoints();
    EXPECT_EQ(a, static_cast<size_t>(m.getCrossSectionInterp(1).getNumControlPoints()));
    EXPECT_GE(a, 10u);
    EXPECT_LE(a, 12u);
  }
}

/* A profile whose ring size and shape the test chooses by v. */
class Rings : public jx::gc::CrossSection {
public:
  Vec3 getPosition(double, double) const override { return Vec3(); }
  Vec3 getDerivativeU(double, double) const override { return Vec3(); }
  Vec3 getDerivativeV(double, double) const override { return Vec3(); }
  double unNormalise(double u, double) const override { return u; }
  /* 8 points up to v = 0.5, then 12; a point for scale 0. */
  std::vector<Vec3> getCrossSection(double v, double s) const override {
    const int n = v <= 0.5 ? 8 : 12;
    std::vector<Vec3> ring;
    for (int k = 0; k < n; ++k) ring.push_back(Vec3(std::cos(k * 2 * M_PI / n), std::sin(k * 2 * M_PI / n), 0) * s);
    return ring;
  }
};

std::vector<Mat4> framesAlongZ(int n) {
  std::vector<Mat4> frames;
  for (int k = 0; k < n; ++k) frames.push_back(Mat4().setTranslate(0, 0, k));
  return frames;
}

TEST(GeneralisedCylinder, RingsCapAndTextureCoordinates) {
  const std::vector<Mat4> frames = framesAlongZ(3);
  LinCarrier carrier(frames);
  CrossSectionCircular circle(0.5);
  jx::gc::CRInterp<double> scale({1, 1});
  GeneralisedCylinder c(&carrier, frames, &circle, {}, &scale, {Key(0, 0), Key(2, 1)}, {5, 5});
  jx::Mesh::MeshBuilder b;
  for (int k = 0; k < 3; ++k) {  // vertices of an earlier shape
    b.addVertex(5, 5, k);
    b.addVertexUV(0, 0);
  }
  const int cap = c.createMesh(b);
  EXPECT_EQ(cap, 3 + 8 * 11);
  boost::shared_ptr<jx::Mesh> m = b.createMesh();
  const jx::MeshImpl& impl = *m->_impl();
  ASSERT_EQ(impl.vn, 3 + 88 + 1);
  EXPECT_EQ(impl.fn, 10 * 16 + 8);
  expectNear(impl.vert[cap].cP(), Vec3(0, 0, 2));
  EXPECT_EQ(impl.vert[cap].cT().P(), vcg::Point2d(0, 1));
  for (int r = 0; r < 11; ++r) {
    const jx::VertexImpl& first = impl.vert[3 + 8 * r];
    EXPECT_NEAR(first.cP()[2], 0.2 * r, 1e-9) << r;
    EXPECT_NEAR(first.cT().P()[1], 0.1 * r, 1e-9) << r;
    EXPECT_EQ(first.cT().P()[0], 0) << r;
    EXPECT_NEAR(impl.vert[3 + 8 * r + 4].cT().P()[0], 1, 1e-12) << r;
    EXPECT_NEAR(impl.vert[3 + 8 * r + 2].cT().P()[0], 0.5, 1e-12) << r;
  }
}

TEST(GeneralisedCylinder, KeyLookupsAndSkippedSegments) {
  const std::vector<Mat4> frames = framesAlongZ(3);
  LinCarrier carrier(frames);
  CrossSectionCircular circle(0.5);
  jx::gc::CRInterp<double> scale({1, 2});
  GeneralisedCylinder keyed(&carrier, frames, &circle, {Key(1, 10), Key(3, 20)}, &scale, {}, {0, 5});
  struct Row {
    double t, v;
  } rows[] = {{0, 10}, {1, 10}, {2, 15}, {3, 20}, {5, 20}};
  for (const Row& r : rows) EXPECT_EQ(keyed.getCrossSectionV(r.t), r.v) << r.t;
  EXPECT_EQ(keyed.getScaleV(1.7), 1.7);  // no keys

  // The empty first segment adds no ring; the next one's rings go on from
  // t = 0, so the tube stops at t = 1, scaled as there.
  jx::Mesh::MeshBuilder b;
  const int cap = keyed.createMesh(b);
  EXPECT_EQ(cap, 8 * 6);
  boost::shared_ptr<jx::Mesh> m = b.createMesh();
  expectNear(m->_impl()->vert[cap].cP(), Vec3(0, 0, 1));
  expectNear(m->_impl()->vert[cap - 8].cP(), Vec3(0.5 * 2, 0, 1));
}

TEST(GeneralisedCylinder, StitchesRingsOfDifferentSizesAndCollapsedRings) {
  const std::vector<Mat4> frames = framesAlongZ(2);
  LinCarrier carrier(frames);
  Rings rings;
  jx::gc::CRInterp<double> scale({1, 1});
  jx::Mesh::MeshBuilder b;
  GeneralisedCylinder c(&carrier, frames, &rings, {}, &scale, {}, {1});
  EXPECT_EQ(c.createMesh(b), 20);
  boost::shared_ptr<jx::Mesh> m = b.createMesh();
  EXPECT_EQ(m->_impl()->fn, 20 + 12);
  jxtest::expectClosedTubes(*m, 1, "8 to 12 points");

  // A scale curve through 0 collapses the middle ring to a point; the rings
  // beside it are joined by point count, with no NaN anywhere.
  const std::vector<Mat4> three = framesAlongZ(3);
  LinCarrier longer(three);
  jx::gc::CRInterp<double> pinch({1, 0, 1});
  GeneralisedCylinder pinched(&longer, three, &rings, {Key(0, 0), Key(1, 0), Key(2, 0)}, &pinch,
                              {Key(0, 0), Key(1, 1), Key(2, 2)}, {1, 1});
  jx::Mesh::MeshBuilder pb;
  pinched.createMesh(pb);
  boost::shared_ptr<jx::Mesh> p = pb.createMesh();
  EXPECT_EQ(p->_impl()->fn, 16 + 16 + 8);
  for (const jx::VertexImpl& v : p->_impl()->vert) {
    EXPECT_TRUE(std::isfinite(v.cT().P()[0]));
    EXPECT_TRUE(std::isfinite(v.cT().P()[1]));
  }
  EXPECT_NEAR(p->_impl()->vert[8 + 4].cT().P()[0], 1, 1e-12);  // index fractions round the point
}

}  // namespace
