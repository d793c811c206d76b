// The curves under the cylinders: polyline, Catmull-Rom and Bezier
// evaluation, uniform sampling, the piecewise Bezier curve and its adaptive
// sampling by recursive subdivision.

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "jx/gc/bezinterp.h"
#include "jx/gc/crinterp.h"
#include "jx/gc/lininterp.h"
#include "jx/gc/pbezinterp.h"
#include "jx/gc/pbezinterpdiv.h"
#include "jx/gc/recsubdiv.h"
#include "gc_support.h"

namespace {

using jx::Vec3;
using jx::gc::BezInterp;
using jx::gc::CRInterp;
using jx::gc::LinInterp;
using jx::gc::PBezInterp;
using jx::gc::PBezInterpDiv;
using jx::gc::RecSubDiv;
using jxtest::expectNear;
// The second handle of a pair is added to its point for the segment that leaves it; the first is
// subtracted for the segment that arrives. A first of (1,0,0) at (3,0,0) puts the control point at
// (2,0,0).
typedef PBezInterp<Vec3>::Gradient Gradient;

// Each segment takes one unit of t, so three open points span 0 to 2, and t = 1.25 lies a quarter
// of the way from the second point to the third. Positions outside the domain stay at the end
// points.
TEST(LinInterp, PositionsDerivativesAndDomain) {
  LinInterp<Vec3> c({Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(4, 4, 0)});
  double t0, t1;
  c.getDomain(t0, t1);
  EXPECT_EQ(t0, 0);
  EXPECT_EQ(t1, 2);
  expectNear(c.getPosition(1.25), Vec3(4, 1, 0));
  expectNear(c.getPosition(-1), Vec3(0, 0, 0));
  expectNear(c.getPosition(5), Vec3(4, 4, 0));
  // The derivative clamps t; the open end takes the last segment.
  expectNear(c.getDerivative(1.5), Vec3(0, 4, 0));
  expectNear(c.getDerivative(2), Vec3(0, 4, 0));
  expectNear(c.getDerivative(9), Vec3(0, 4, 0));
  expectNear(c.getDerivative(-1), Vec3(4, 0, 0));
  expectNear(c.getSecondDerivative(0.5), Vec3(0, 0, 0));

  // Closing adds a segment from the last point back to the first, and the domain grows to 3. The
  // segment count stays at 2, so code that needs the closing segment must take it from the domain.
  c.setOpen(false);
  c.getDomain(t0, t1);
  EXPECT_EQ(t1, 3);
  expectNear(c.getPosition(2.5), Vec3(2, 2, 0));
  expectNear(c.getPosition(3), Vec3(0, 0, 0));
  expectNear(c.getDerivative(2.5), Vec3(-4, -4, 0));
  EXPECT_EQ(c.getNumSegments(), 2);
}

// The count goes in as a wish and comes back as the number of steps. Five points have four steps:
// 2 is kept, while zero, a negative number or one past 4 comes back as 4. The vector holds all
// five points whatever was asked.
TEST(LinInterp, SamplingHandsOutTheControlPoints) {
  LinInterp<Vec3> c({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0), Vec3(4, 0, 0)});
  struct Row {
    int n, written;
  } rows[] = {{2, 2}, {0, 4}, {7, 4}, {-3, 4}};
  for (const Row& r : rows) {
    int n = r.n;
    EXPECT_EQ(c.getApproxVector(n).size(), 5u) << r.n;
    EXPECT_EQ(n, r.written) << r.n;
  }
  int n = 2;
  // The array belongs to the caller and holds n + 1 points, so index n is still valid.
  std::unique_ptr<Vec3[]> a(c.getApprox(n));
  EXPECT_EQ(n, 2);
  expectNear(a[2], Vec3(2, 0, 0));
}

TEST(CRInterp, HandComputedValues) {
  CRInterp<double> c({0, 1, 4});
  struct Row {
    double t, position, derivative;
  } rows[] = {{0.5, 0.375, 0.75}, {1.5, 2.375, 3.25}, {-1, 0, 1}, {3, 4, 3}};
  for (const Row& r : rows) {
    EXPECT_NEAR(c.getPosition(r.t), r.position, 1e-9) << r.t;
    EXPECT_NEAR(c.getDerivative(r.t), r.derivative, 1e-9) << r.t;
  }
  EXPECT_NEAR(c.getSecondDerivative(0.5), 1, 1e-9);
  // Linear data stays linear, also in the reflected end segments.
  CRInterp<double> line({0, 1, 2, 3});
  EXPECT_NEAR(line.getPosition(0.5), 0.5, 1e-12);
  EXPECT_NEAR(line.getPosition(2.5), 2.5, 1e-12);
  CRInterp<double> two({1, 3});
  EXPECT_NEAR(two.getPosition(0.25), 1.5, 1e-12);
  EXPECT_NEAR(two.getPosition(-2), 1, 1e-12);
  EXPECT_NEAR(two.getPosition(7), 3, 1e-12);
  // A single point is its own value everywhere.
  CRInterp<double> one({2.5});
  EXPECT_EQ(one.getPosition(0.7), 2.5);
  EXPECT_EQ(one.getDerivative(0.7), 0);
}

TEST(CRInterp, ClosedCurveWrapsItsNeighbours) {
  CRInterp<double> c({0, 1, 4});
  c.setOpen(false);
  double t0, t1;
  c.getDomain(t0, t1);
  EXPECT_EQ(t1, 3);
  // The closing segment runs 4 -> 0 with neighbours 1 and 1.
  EXPECT_NEAR(c.getPosition(2), 4, 1e-12);
  EXPECT_NEAR(c.getPosition(3), 0, 1e-12);
  // Halfway along, the weights are -1, 9, 9 and -1 sixteenths: (-1 + 36 + 0 - 1) / 16 = 2.125.
  EXPECT_NEAR(c.getPosition(2.5), 2.125, 1e-12);
  // Its first segment takes the last point as the neighbour before it.
  EXPECT_NEAR(c.getDerivative(0), 0.5 * (1 - 4), 1e-12);
}

// The cubic's weights at 0.5 are 1/8, 3/8, 3/8 and 1/8, so x is 3/8 + 3/8 = 0.75. The second
// derivative at 0 is 6 (p2 - 2 p1 + p0) = (-6, 6, 0).
TEST(BezInterp, BernsteinEvaluation) {
  BezInterp<Vec3> c({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)});
  expectNear(c.getPosition(0.5), Vec3(0.75, 0.5, 0));
  expectNear(c.getDerivative(0.5), Vec3(0, 1.5, 0));
  expectNear(c.getSecondDerivative(0), Vec3(-6, 6, 0));
  EXPECT_EQ(c.getDegree(), 3);

  // Three points make a quadratic over the same domain of 0 to 1. Its second derivative is the
  // constant 2 (p2 - 2 p1 + p0), hence the same (0, -8, 0) at any t.
  BezInterp<Vec3> q({Vec3(0, 0, 0), Vec3(1, 2, 0), Vec3(2, 0, 0)});
  expectNear(q.getPosition(0.5), Vec3(1, 1, 0));
  expectNear(q.getDerivative(0), Vec3(2, 4, 0));
  expectNear(q.getSecondDerivative(0.3), Vec3(0, -8, 0));
  expectNear(q.getPosition(-1), Vec3(0, 0, 0));
  expectNear(q.getPosition(2), Vec3(2, 0, 0));

  BezInterp<Vec3> one({Vec3(1, 2, 3)});
  expectNear(one.getPosition(0.4), Vec3(1, 2, 3));
  expectNear(one.getDerivative(0.4), Vec3(0, 0, 0));
}

// The degree follows from the number of points, so a change of points also changes what evaluation
// derives from them. Derivatives are compared as well as positions, because stale differences
// could leave the positions right.
TEST(BezInterp, PointChangesRebuildDifferencesAndTable) {
  BezInterp<Vec3> c({Vec3(0, 0, 0), Vec3(1, 2, 0), Vec3(2, 0, 0)});
  // Appending gives what building from all points gives.
  c.appendControlPoint(Vec3(3, 3, 0));
  BezInterp<Vec3> built({Vec3(0, 0, 0), Vec3(1, 2, 0), Vec3(2, 0, 0), Vec3(3, 3, 0)});
  for (double t : {0.0, 0.3, 0.8}) {
    expectNear(c.getPosition(t), built.getPosition(t));
    expectNear(c.getDerivative(t), built.getDerivative(t));
    expectNear(c.getSecondDerivative(t), built.getSecondDerivative(t));
  }
  // Copies are deep: changing the copy leaves the source.
  BezInterp<Vec3> copy(c);
  copy.setControlPoints({Vec3(5, 5, 5), Vec3(6, 6, 6)});
  expectNear(c.getPosition(1), Vec3(3, 3, 0));
  expectNear(copy.getPosition(1), Vec3(6, 6, 6));
  copy = c;
  expectNear(copy.getPosition(0.8), built.getPosition(0.8));
  // An empty list empties a Bezier curve; the base keeps its points.
  copy.setControlPoints(std::vector<Vec3>());
  EXPECT_EQ(copy.getNumControlPoints(), 0);
  CRInterp<double> cr({1, 2});
  cr.setControlPoints(std::vector<double>());
  EXPECT_EQ(cr.getNumControlPoints(), 2);
  // Indices just outside the two points, -1 and 2, are ignored: nothing is written and the list
  // does not grow.
  cr.setControlPoint(-1, 9);
  cr.setControlPoint(2, 9);
  EXPECT_EQ(cr.getControlPoints(), std::vector<double>({1, 2}));
}

TEST(Interpolator, UniformSamplingAndScaledCopies) {
  BezInterp<Vec3> c({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)});
  // A count of 0 asks for the default of 20 steps. Steps lie between samples, so the vector has
  // one more entry than the count, both ends included.
  int n = 0;
  std::vector<Vec3> s = c.getApproxVector(n);
  EXPECT_EQ(n, 20);
  ASSERT_EQ(s.size(), 21u);
  expectNear(s.front(), c.getPosition(0));
  expectNear(s.back(), c.getPosition(1));
  n = 3;
  EXPECT_EQ(c.getApproxVector(n).size(), 4u);
  EXPECT_EQ(n, 3);

  // A closed curve's array leaves out the sample that repeats the first.
  LinInterp<Vec3> square({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)});
  square.setOpen(false);
  n = 8;
  // The qualified call goes past LinInterp's own sampling, which hands out control points, to the
  // uniform one. Eight steps over a domain of 4 are 0.5 apart. The ninth sample would be the first
  // again, so n comes back as 7, the last index of eight samples.
  std::unique_ptr<Vec3[]> a(square.jx::gc::Interpolator<Vec3>::getApprox(n));
  EXPECT_EQ(n, 7);
  expectNear(a[1], Vec3(0.5, 0, 0));
  expectNear(a[7], Vec3(0, 0.5, 0));

  for (jx::gc::Interpolator<Vec3>* curve : {static_cast<jx::gc::Interpolator<Vec3>*>(&square),
                                             static_cast<jx::gc::Interpolator<Vec3>*>(&c)}) {
    curve->setOpen(false);
    // The scaled copy is a new curve that the caller owns. It starts open even though its source
    // is closed, so a caller that needs a ring must close it again.
    std::unique_ptr<jx::gc::Interpolator<Vec3> > big(curve->scale(2));
    EXPECT_TRUE(big->isOpen());
    expectNear(big->getControlPoint(2), curve->getControlPoint(2) * 2);
  }
  expectNear(square.getControlPoint(2), Vec3(1, 1, 0));
}

// Handles of a third of the chord space the four control points evenly, so the point moves at
// constant speed and the derivative is (3,0,0) throughout.
PBezInterp<Vec3> line03() {
  return PBezInterp<Vec3>({Vec3(0, 0, 0), Vec3(3, 0, 0)},
                          {Gradient(Vec3(0, 0, 0), Vec3(1, 0, 0)), Gradient(Vec3(1, 0, 0), Vec3(0, 0, 0))});
}

TEST(PBezInterp, SegmentsClosingSegmentAndClampedAccess) {
  PBezInterp<Vec3> c = line03();
  std::vector<Vec3> seg = c.getSegmentControlPoints(0);
  ASSERT_EQ(seg.size(), 4u);
  expectNear(seg[1], Vec3(1, 0, 0));
  expectNear(seg[2], Vec3(2, 0, 0));
  expectNear(c.getPosition(0.5), Vec3(1.5, 0, 0));
  for (double t : {0.0, 0.3, 1.0}) expectNear(c.getDerivative(t), Vec3(3, 0, 0));
  double t0, t1;
  c.getDomain(t0, t1);
  EXPECT_EQ(t1, 1);
  expectNear(c.getPosition(4), Vec3(3, 0, 0));

  // The closing segment leaves by the last point's second handle and arrives by the first point's
  // first. Both are zero here, so each inner control point falls on its end.
  c.setOpen(false);
  c.getDomain(t0, t1);
  EXPECT_EQ(t1, 2);
  // The closing segment (3,0,0), (3,0,0), (0,0,0), (0,0,0).
  expectNear(c.getPosition(1.5), Vec3(1.5, 0, 0));
  expectNear(c.getSegmentControlPoints(1)[1], Vec3(3, 0, 0));

  PBezInterp<Vec3> four({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 2, 0), Vec3(3, 0, 0)},
                        std::vector<Gradient>(4, Gradient(Vec3(), Vec3())));
  EXPECT_EQ(four.getSegment(-0.5), 0);
  EXPECT_EQ(four.getSegment(7), 2);
  EXPECT_EQ(four.getControlPoints(),
            std::vector<Vec3>({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 2, 0), Vec3(3, 0, 0)}));
  expectNear(four.getControlPoint(10), Vec3(3, 0, 0));
  // An inner point gets a fifth of the step between its neighbours on both sides: for point 1 that
  // is 0.2 * ((2,2,0) - (0,0,0)) = (0.4, 0.4, 0). Gradient indices beyond either end are clamped
  // to the end points.
  four.smoothGradients();
  expectNear(four.getGradient(1).first, Vec3(0.4, 0.4, 0));
  expectNear(four.getGradient(1).second, Vec3(0.4, 0.4, 0));
  expectNear(four.getGradient(2).first, Vec3(0.4, 0, 0));
  expectNear(four.getGradient(-3).first, Vec3(0, 0, 0));
  expectNear(four.getGradient(99).second, Vec3(0, 0, 0));
}

TEST(PBezInterp, CopiesScalingAndAppending) {
  PBezInterpDiv c({Vec3(0, 0, 0), Vec3(3, 0, 0)},
                  {Gradient(Vec3(0, 0, 0), Vec3(1, 0, 0)), Gradient(Vec3(1, 0, 0), Vec3(0, 0, 0))});
  c.setOpen(false);
  // Unlike the base's scaling, which is called by its qualified name below, this one carries the
  // closed state over. Both scale the handles along with the points; otherwise the shape would
  // change with its size.
  std::unique_ptr<PBezInterpDiv> div(c.scale(2));
  EXPECT_FALSE(div->isOpen());
  expectNear(div->getControlPoint(1), Vec3(6, 0, 0));
  expectNear(div->getGradient(0).second, Vec3(2, 0, 0));
  std::unique_ptr<PBezInterp<Vec3> > plain(c.PBezInterp<Vec3>::scale(2));
  EXPECT_TRUE(plain->isOpen());
  expectNear(plain->getGradient(1).first, Vec3(2, 0, 0));

  PBezInterpDiv copy(c);
  EXPECT_FALSE(copy.isOpen());
  expectNear(copy.getPosition(1.5), c.getPosition(1.5));
  EXPECT_EQ(copy.getControlPoints(), c.getControlPoints());

  // Appending point by point builds the same curve as building at once.
  PBezInterp<Vec3> appended;
  appended.appendControlPoint(Vec3(0, 0, 0), Gradient(Vec3(0, 0, 0), Vec3(1, 0, 0)));
  expectNear(appended.getPosition(0.3), Vec3(0, 0, 0));  // one point
  appended.appendControlPoint(Vec3(3, 0, 0), Gradient(Vec3(1, 0, 0), Vec3(0, 0, 0)));
  PBezInterp<Vec3> built = line03();
  for (double t : {0.2, 0.7}) expectNear(appended.getPosition(t), built.getPosition(t));
  appended.setOpen(false);
  built.setOpen(false);
  expectNear(appended.getPosition(1.4), built.getPosition(1.4));

  // Points alone: smoothed gradients, curve rebuilt through them.
  PBezInterp<Vec3> smooth;
  smooth.setControlPoints({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 2, 0), Vec3(3, 0, 0)});
  expectNear(smooth.getSegmentControlPoints(1)[1], Vec3(1.4, 0.4, 0));
  expectNear(smooth.getPosition(3), Vec3(3, 0, 0));
}

// A piece that is split no further adds its midpoint, between the two end points of the whole
// segment. A straight segment therefore still gives three points. A segment whose ends coincide
// gives just those two, even where its handles form a loop. Each init starts the point list
// afresh.
TEST(RecSubDiv, EndPointsMidpointsAndLimits) {
  RecSubDiv s;
  s.init(Vec3(1, 1, 1), Vec3(2, 0, 0), Vec3(0, 2, 0), Vec3(1, 1, 1));
  EXPECT_EQ(s.mPoints, std::vector<Vec3>({Vec3(1, 1, 1), Vec3(1, 1, 1)}));
  s.init(Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(3, 0, 0));
  EXPECT_EQ(s.mPoints, std::vector<Vec3>({Vec3(0, 0, 0), Vec3(1.5, 0, 0), Vec3(3, 0, 0)}));
  // Pieces that cannot converge still end: not finite, or a tolerance no
  // piece meets.
  const double inf = std::numeric_limits<double>::infinity();
  s.init(Vec3(0, 0, 0), Vec3(inf, 0, 0), Vec3(0, std::nan(""), 0), Vec3(1, 0, 0));
  EXPECT_EQ(s.mPoints.size(), 3u);
  // The scale stays set between calls and must be in place before init. With it no piece is ever
  // flat enough, so halving goes on to the depth limit: 2 to the power MAX_DEPTH pieces with a
  // midpoint each, plus the two ends.
  s.mApproxScale = 1e300;
  s.init(Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 1, 0), Vec3(1, 0, 0));
  EXPECT_EQ(s.mPoints.size(), (1u << RecSubDiv::MAX_DEPTH) + 2);
}

TEST(PBezInterpDiv, AdaptiveSamplingOfSquareAndCircle) {
  PBezInterpDiv square({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)},
                       std::vector<Gradient>(4, Gradient(Vec3(), Vec3())));
  square.setOpen(false);
  // Adaptive sampling neither reads nor writes the count; the odd value shows that it comes back
  // untouched.
  int n = 123;
  const std::vector<Vec3> ring = square.getApproxVector(n);
  EXPECT_EQ(n, 123);
  EXPECT_EQ(ring, std::vector<Vec3>({Vec3(0, 0, 0), Vec3(0.5, 0, 0), Vec3(1, 0, 0), Vec3(1, 0.5, 0), Vec3(1, 1, 0),
                                     Vec3(0.5, 1, 0), Vec3(0, 1, 0), Vec3(0, 0.5, 0)}));
  // Each segment adds its start and its inner points but not its end, so neighbours share no
  // duplicate. Three open segments of two points each give the ring's first six, without the last
  // control point.
  square.setOpen(true);
  EXPECT_EQ(square.getApproxVector(n), std::vector<Vec3>(ring.begin(), ring.begin() + 6));

  // The turtle's unit circle: the tolerance is absolute, so bigger rings
  // get more points.
  const PBezInterpDiv circle = jxtest::unitCircle();
  struct Row {
    double scale;
    size_t points;
  } rows[] = {{0.1, 8}, {1, 20}, {10, 68}};
  // Each quarter adds its start and one midpoint per piece. The totals of 8, 20 and 68 are four
  // times 1 + 1, 1 + 4 and 1 + 16, as the quarters are halved zero, two and four times.
  for (const Row& r : rows) {
    std::unique_ptr<PBezInterpDiv> c(circle.scale(r.scale));
    EXPECT_EQ(c->getApproxVector(n).size(), r.points) << r.scale;
  }
  // At scale 1 each quarter is its segment at t = 0, 1/8, 3/8, 5/8, 7/8,
  // exactly.
  const std::vector<Vec3> unit = circle.getApproxVector(n);
  // The values fit a quarter with the control points (1,0), (1,0.5), (0.5,1) and (0,1). At t =
  // 1/8, x is (343 + 147 + 21 * 0.5) / 512 = 1001/1024. Such fractions are exact in binary, which
  // permits the comparison without a tolerance.
  const std::vector<Vec3> quarter = {Vec3(1, 0, 0), Vec3(1001.0 / 1024, 191.0 / 1024, 0),
                                     Vec3(835.0 / 1024, 549.0 / 1024, 0), Vec3(549.0 / 1024, 835.0 / 1024, 0),
                                     Vec3(191.0 / 1024, 1001.0 / 1024, 0)};
  for (int q = 0; q < 4; ++q)
    for (int k = 0; k < 5; ++k) {
      // A quarter turn maps (x, y) to (-y, x).
      Vec3 e = quarter[k];
      // Swapping and negating coordinates keeps them exact, where a rotation by sine and cosine
      // would round.
      for (int r = 0; r < q; ++r) e = Vec3(-e[1], e[0], 0);
      EXPECT_EQ(unit[q * 5 + k], e) << q << " " << k;
    }
}

}  // namespace
