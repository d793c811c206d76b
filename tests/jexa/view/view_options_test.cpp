// What the view's options and passes put where, read back from its window:
// the origin, the ground grid and the node axes at their projected places,
// the Phong program's colours, the sky from straight above and below, and
// the ambient-occlusion composite of a view that is not square.
#include <GL/glew.h>

#include <cmath>
#include <vector>

#include "trackball.h"
#include "view_fixture.h"

using A = JXViewTestAccess;

namespace {

const QRgb RED = qRgb(255, 0, 0), GREEN = qRgb(0, 255, 0), BLUE = qRgb(0, 0, 255), GREY = qRgb(128, 128, 128);

// Turns the camera by angle (radians) about the axis (x, y, z).
void turn(JXView& view, float x, float y, float z, float angle) {
  float axis[3] = {x, y, z};
  axis_to_quat(axis, angle, A::quat(view));
  build_rotmatrix(A::rotation(view), A::quat(view));
  view.update();
}

// Whether a pixel within d of where the scene point lands has the colour.
bool shownNear(const JXView& view, const QImage& img, const jx::Vec3& p, QRgb c, int d = 1, int tol = 24) {
  QPointF at;
  if (!view.projectToWidget(p, at)) return false;
  const int x0 = (int)at.x(), y0 = (int)at.y();
  for (int y = y0 - d; y <= y0 + d; ++y)
    for (int x = x0 - d; x <= x0 + d; ++x)
      if (img.valid(x, y) && near(img.pixel(x, y), qRed(c), qGreen(c), qBlue(c), tol)) return true;
  return false;
}

int countOf(const QImage& img, QRgb c, int tol = 24) { return count(img, qRed(c), qGreen(c), qBlue(c), tol); }

TEST_F(ViewRender, OriginAxesAndGroundGridStandWhereTheyBelong) {
  // Seen from above at a slant, so the grid's plane shows and the axes part.
  turn(*view, 1, 0.6f, 0, -0.6f);
  EXPECT_EQ(0, countOf(frame(), RED) + countOf(frame(), GREY));

  view->toggleOrigin(true);
  QImage img = frame();
  EXPECT_TRUE(shownNear(*view, img, jx::Vec3(0.6, 0, 0), RED));
  EXPECT_TRUE(shownNear(*view, img, jx::Vec3(0, 0.6, 0), GREEN));
  EXPECT_TRUE(shownNear(*view, img, jx::Vec3(0, 0, 0.6), BLUE));
  EXPECT_FALSE(shownNear(*view, img, jx::Vec3(-0.6, 0, 0), RED));
  EXPECT_EQ(0, countOf(img, GREY));
  view->toggleOrigin(false);

  view->toggleGround(true);
  img = frame();
  EXPECT_EQ(0, countOf(img, RED));
  // On the lines x = k and z = k of the plane y = 0, and not inside the
  // cells between them.
  for (int k = -1; k <= 1; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(shownNear(*view, img, jx::Vec3(k, 0, 0.5), GREY));
    EXPECT_TRUE(shownNear(*view, img, jx::Vec3(0.5, 0, k), GREY));
    EXPECT_FALSE(shownNear(*view, img, jx::Vec3(k + 0.5, 0, 0.5), GREY, 0));
    EXPECT_FALSE(shownNear(*view, img, jx::Vec3(k + 0.5, 0, -0.5), GREY, 0));
  }
  view->toggleGround(false);
  EXPECT_EQ(0, countOf(frame(), GREY));
}

TEST_F(ViewRender, NodeAxesStandAtEachNode) {
  const jx::Vec3 at(1.2, 0.6, 0);
  add(boost::shared_ptr<jx::Mesh>(), jx::Mat4().setTranslate(at.getX(), at.getY(), at.getZ()));
  EXPECT_EQ(0, countOf(frame(), RED));
  view->toggleShowNodeAxes(true);
  const QImage img = frame();
  EXPECT_TRUE(shownNear(*view, img, at + jx::Vec3(0.6, 0, 0), RED));
  EXPECT_TRUE(shownNear(*view, img, at + jx::Vec3(0, 0.6, 0), GREEN));
  EXPECT_TRUE(shownNear(*view, img, at + jx::Vec3(0, 0, 0.6), BLUE));
}

TEST_F(ViewRender, PhongTakesTheVertexColours) {
  add(cube(255, 0, 0));
  view->toggleLighting(true);
  view->setDrawPhong();
  ASSERT_TRUE(A::shadersSupported(*view));
  // Outside the white highlight the cube is red; without vertex colours it
  // is grey throughout.
  auto reddish = [](const QImage& img) {
    int n = 0;
    for (int y = 0; y < SIZE; ++y)
      for (int x = 0; x < SIZE; ++x) n += qRed(img.pixel(x, y)) > qGreen(img.pixel(x, y)) + 60;
    return n;
  };
  EXPECT_GT(reddish(frame()), 2000);
  view->setColourModeNone();
  const QImage plain = frame();
  EXPECT_EQ(0, reddish(plain));
  EXPECT_LT(count(plain, BACKGROUND.red(), BACKGROUND.green(), BACKGROUND.blue()), SIZE * SIZE - 3000);
}

TEST_F(ViewRender, TheSkyClosesOverheadAndUnderfoot) {
  view->setBackgroundHorizonColour(QColor(200, 0, 0));
  view->setBackgroundSkyColour(QColor(0, 0, 200));
  struct Look {
    const char* name;
    float angle;
  } looks[] = {{"one pole", float(M_PI / 2)}, {"the other", float(-M_PI / 2)}};
  std::vector<QRgb> centres;
  for (const Look& l : looks) {
    SCOPED_TRACE(l.name);
    turn(*view, 1, 0, 0, l.angle);
    const QImage img = frame();
    // Nothing of the cleared background shows through.
    EXPECT_EQ(0, count(img, 0, 0, 0, 20));
    centres.push_back(img.pixel(SIZE / 2, SIZE / 2));
  }
  // Straight down the horizon colour, straight up the sky colour.
  const bool downFirst = qRed(centres[0]) > qBlue(centres[0]);
  const QRgb down = centres[downFirst ? 0 : 1], up = centres[downFirst ? 1 : 0];
  EXPECT_TRUE(near(down, 200, 0, 0, 20)) << qRed(down) << "," << qGreen(down) << "," << qBlue(down);
  EXPECT_TRUE(near(up, 0, 0, 200, 20)) << qRed(up) << "," << qGreen(up) << "," << qBlue(up);
}

/* The occlusion works in pixels: a view twice as wide but as high shows the
   same picture in its middle, halo and all, when the program is told the
   real screen size. */
TEST_F(ViewRender, AmbientOcclusionOfAWideViewMatchesTheSquareOne) {
  add(cube(255, 255, 255), jx::Mat4().setScale(0.4));
  add(cube(255, 255, 255), jx::Mat4().setTranslate(0, 0, -1.5) * jx::Mat4().setScale(3, 3, 0.2));
  view->setColourModeNone();
  ASSERT_TRUE(A::hasAllPrograms(*view));
  view->toggleSSAO(true);
  const QImage square = frame();
  view->resize(2 * SIZE, SIZE);
  QTest::qWait(20);
  ASSERT_TRUE(A::hasFramebuffer(*view));
  const QImage wide = frame();
  ASSERT_EQ(2 * SIZE, wide.width());
  view->toggleSSAO(false);
  EXPECT_GT(differing(wide, frame(), 12), 50);  // the occlusion shows

  // The samples reach 12 pixels: left and right of the square's edges its
  // clamped reads differ from the wide view's real ones.
  const int margin = 13;
  const QImage inner = square.copy(margin, 0, SIZE - 2 * margin, SIZE);
  const QImage middle = wide.copy(SIZE / 2 + margin, 0, SIZE - 2 * margin, SIZE);
  EXPECT_LE(differing(inner, middle, 4), 10);
}

}  // namespace
