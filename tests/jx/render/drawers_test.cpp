// The debug drawers, drawn for real into an off-screen target and, where
// the count of what is sent matters, recorded on the way.
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jx/gc/carriercurve.h"
#include "jx/gc/lininterp.h"
#include "jx/math/quat.h"
#include "jx/math/vec3.h"
#include "jx/render/gl_recorder.h"
#include "jx/render/glrenderer.h"
#include "jx/render/render_support.h"
#include "jx/scene/armature.h"

namespace {

using jx::GLRenderer;
using jx::Quat;
using jx::Vec3;
using jx::gc::LinInterp;
using jxtest::anyNear;
using jxtest::at;
using jxtest::count;
using jxtest::GLRecorder;
using jxtest::near;
using jxtest::pixel;
typedef boost::shared_ptr<jx::Bone> BonePtr;

class DrawerTest : public jxtest::RenderTest {
 protected:
  // A mid-grey background, on which the black curves show.
  void grey() {
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  bool isGrey(const QImage& img, double x, double y) { return near(at(img, pixel(x), pixel(y)), 128, 128, 128); }
  bool hasBlack(const QImage& img, double x, double y) { return anyNear(img, pixel(x), pixel(y), 0, 0, 0); }
  bool hasWhite(const QImage& img, double x, double y) { return anyNear(img, pixel(x), pixel(y), 255, 255, 255); }

  void expectColour(float r, float g, float b) {
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(r, c[0]);
    EXPECT_FLOAT_EQ(g, c[1]);
    EXPECT_FLOAT_EQ(b, c[2]);
  }
  void expectIdentityModelview() {
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(1, depth);
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(i % 5 == 0 ? 1.0 : 0.0, m[i]) << i;
  }
};

// A path with a fixed turn, or no path at all.
class FixedCarrier : public jx::gc::CarrierCurve {
 public:
  FixedCarrier(const jx::gc::Interpolator<Vec3>* path, Quat turn) : mPath(path), mTurn(turn) {}
  Quat orient(double) const override { return mTurn; }
  Quat orientDer(double) const override { return Quat(); }
  std::pair<Quat, Quat> getSegOrients(int) const override { return std::make_pair(mTurn, mTurn); }
  const jx::gc::Interpolator<Vec3>* getInterpolator() const override { return mPath; }
  void setReferenceFrames(const std::vector<jx::Mat4>&) override {}
  std::vector<jx::Mat4> getReferenceFrames() const override { return std::vector<jx::Mat4>(); }

 private:
  const jx::gc::Interpolator<Vec3>* mPath;
  Quat mTurn;
};

const Quat TURN_Z(Vec3(0, 0, 1), M_PI / 2);

TEST_F(DrawerTest, BoneIsAnUnlitLineFiveWideInTheCurrentColour) {
  glEnable(GL_LIGHTING);  // a lit line would come out dark, not green
  glLineWidth(2);
  glColor3f(0, 1, 0);
  GLRenderer::renderBone(Vec3(-0.8, 0.1, 0), Vec3(0.8, 0.1, 0), 123);
  const QImage img = picture();

  int column = 0;
  for (int y = 0; y < jxtest::SIZE; ++y) column += near(at(img, pixel(0), y), 0, 255, 0);
  EXPECT_EQ(5, column);
  EXPECT_TRUE(hasBlack(img, 0.95, 0.1));  // ends at the end point
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  GLfloat width = 0;
  glGetFloatv(GL_LINE_WIDTH, &width);
  EXPECT_EQ(2.0f, width);
  expectColour(0, 1, 0);
}

TEST_F(DrawerTest, ArmatureShowsCurrentJointsAndTheRestPoseWhenAsked) {
  // b1 rests along +x and is turned to +y; b2 sits at its tip.
  jx::Armature a;
  BonePtr b1(new jx::Bone(a.root())), b2(new jx::Bone(b1));
  b1->mLength = 0.6;
  b2->mLength = 0.2;
  a.root()->mChildren.push_back(b1);
  b1->mChildren.push_back(b2);
  a.addBone(b1);
  a.addBone(b2);
  a.addBone(BonePtr());  // an empty entry is passed over
  b1->mCurrentRotation = TURN_Z;
  a.update();
  a.root()->computeInitialWorldSpaceTransforms(jx::Mat4::Identity(), jx::Mat4::Identity());

  glColor3f(0, 0, 1);
  GLRenderer::renderArmature(a, false);
  const QImage current = picture();
  EXPECT_TRUE(hasWhite(current, 0, 0));
  EXPECT_TRUE(hasWhite(current, 0, 0.6));  // b2's joint
  EXPECT_TRUE(hasWhite(current, 0, 0.75));  // b2's cone
  EXPECT_EQ(0, count(current, 255, 0, 0));
  EXPECT_TRUE(near(at(current, pixel(0.6), pixel(0)), 0, 0, 0));
  expectColour(1, 1, 1);
  expectIdentityModelview();

  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  GLRenderer::renderArmature(a, true);
  const QImage both = picture();
  EXPECT_TRUE(hasWhite(both, 0, 0.6));
  EXPECT_TRUE(anyNear(both, pixel(0.6), pixel(0), 255, 0, 0, 2));  // b2's rest joint
  EXPECT_TRUE(anyNear(both, pixel(0.3), pixel(0), 255, 0, 0, 2));  // b1's rest cone
  expectColour(1, 0, 0);
  expectIdentityModelview();
}

TEST_F(DrawerTest, CurveIsClosedUnlessOpen) {
  const std::vector<Vec3> corners = {Vec3(-0.6, -0.6, 0), Vec3(0.6, -0.6, 0), Vec3(0, 0.6, 0)};
  for (bool open : {true, false}) {
    SCOPED_TRACE(open ? "open" : "closed");
    LinInterp<Vec3> curve(corners);
    curve.setOpen(open);
    grey();
    glEnable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    GLRenderer::renderInterpolator(curve, 3);
    const QImage img = picture();
    EXPECT_TRUE(hasBlack(img, 0, -0.6));
    EXPECT_TRUE(hasBlack(img, 0.3, 0));
    EXPECT_EQ(!open, hasBlack(img, -0.3, 0));  // the closing segment
    EXPECT_TRUE(isGrey(img, 0, 0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    expectColour(1, 1, 1);
    glDisable(GL_LIGHTING);
  }
}

TEST_F(DrawerTest, CurveSegmentsBySampleCount) {
  struct Case {
    const char* name;
    size_t points;
    bool open;
    int n;
    int vertices;  // -1: nothing begun
  } cases[] = {
      {"open, three samples", 3, true, 2, 4},
      {"closed, three samples", 3, false, 2, 6},
      {"open, one sample", 1, true, 1, 0},
      {"closed, one sample", 1, false, 1, 2},
      {"no samples", 0, false, 1, -1},
      {"count below one", 3, false, 0, -1},
      {"negative count", 3, true, -4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Vec3> points;
    for (size_t i = 0; i < c.points; ++i) points.push_back(Vec3(0.1 * i, 0, 0));
    LinInterp<Vec3> curve;
    if (!points.empty()) curve.setControlPoints(points);
    curve.setOpen(c.open);
    GLRecorder r;
    GLRenderer::renderInterpolator(curve, c.n);
    if (c.vertices < 0) {
      EXPECT_TRUE(r.primitives.empty());
      continue;
    }
    ASSERT_EQ(1u, r.primitives.size());
    EXPECT_EQ(GLenum(GL_LINES), r.primitives[0].mode);
    EXPECT_EQ(size_t(c.vertices), r.primitives[0].vertices.size());
  }
}

TEST_F(DrawerTest, CarrierDrawsItsPathAndFrameAxes) {
  grey();
  {
    GLRecorder r;
    GLRenderer::renderCarrier(FixedCarrier(nullptr, TURN_Z), 4, 1);
    EXPECT_TRUE(r.primitives.empty());
  }
  EXPECT_EQ(jxtest::SIZE * jxtest::SIZE, count(picture(), 128, 128, 128));

  // The frame at 0.2 t = 0.5 stands halfway along the path; turned a
  // quarter about z, its x axis points up and its y axis back along the
  // path. The axes take the current colour. (Without the depth test, so
  // that the axis over the path shows.)
  glDisable(GL_DEPTH_TEST);
  LinInterp<Vec3> path({Vec3(-0.8, -0.5, 0), Vec3(0.8, -0.5, 0)});
  GLRecorder r;
  GLRenderer::renderCarrier(FixedCarrier(&path, TURN_Z), 4, 2.5);
  const QImage img = picture();
  EXPECT_TRUE(hasBlack(img, 0.4, -0.5));
  EXPECT_TRUE(hasWhite(img, -0.4, -0.5));
  EXPECT_TRUE(hasWhite(img, 0, 0));
  EXPECT_TRUE(isGrey(img, 0.4, 0));

  ASSERT_EQ(4u, r.primitives.size());
  const Vec3 p(0, -0.5, 0);
  const Vec3 ends[] = {p + Vec3(0, 1, 0), p + Vec3(-1, 0, 0), p + Vec3(0, 0, 1)};
  for (int i = 0; i < 3; ++i) {
    const jxtest::RecordedPrimitive& axis = r.primitives[i + 1];
    EXPECT_EQ(GLenum(GL_LINES), axis.mode);
    ASSERT_EQ(2u, axis.vertices.size());
    EXPECT_NEAR(0, jx::distance(p, axis.vertices[0].position), 1e-12) << i;
    EXPECT_NEAR(0, jx::distance(ends[i], axis.vertices[1].position), 1e-12) << i;
  }
}

}  // namespace
