// The view's options in the settings store, its slots, and the mouse
// camera with the trackball, driven by hand-built events.
#include <cmath>
#include <functional>
#include <memory>

#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <gtest/gtest.h>

#include "jx/render/glrenderer.h"
#include "trackball.h"
#include "viewaccess.h"

using A = JXViewTestAccess;

namespace {

QSettings* store() {
  static QSettings s("VarnholmUniversity", "Jexa");
  s.sync();
  return &s;
}

TEST(ViewSettings, EmptyStoreGivesTheDefaults) {
  store()->clear();
  store()->sync();
  JXView view(nullptr);
  EXPECT_FALSE(view.mDrawOrigin);
  EXPECT_FALSE(view.mDrawGround);
  EXPECT_FALSE(view.mShowNodeAxes);
  EXPECT_TRUE(view.mLighting);
  EXPECT_TRUE(view.mShowOverWire);
  EXPECT_TRUE(view.mSaveSettingsOnExit);
  EXPECT_EQ(QColor(79, 79, 79, 255), view.getBackgroundHorizonColour());
  EXPECT_EQ(QColor(16, 16, 16, 255), view.getBackgroundSkyColour());
  EXPECT_EQ(JXView::DRAW_FLAT, A::drawMode(view));
  EXPECT_EQ(jx::GLRenderer::COLOUR_VERTEX, A::colourMode(view));
  EXPECT_TRUE(A::ssao(view));
  EXPECT_EQ(0, A::numSubdivs(view));
  EXPECT_EQ(0.0f, A::zoom(view));
  EXPECT_EQ(nullptr, A::universe(view));
  EXPECT_EQ(QSize(400, 400), view.sizeHint());
  EXPECT_EQ(QSize(50, 50), view.minimumSizeHint());
  EXPECT_TRUE(QString::fromStdString(jx::GLRenderer::sTexturePath).endsWith("/./assets/UV.ppm"));
}

TEST(ViewSettings, OptionsRoundTripAndFactoryResetWritesNothing) {
  store()->clear();
  store()->sync();
  {
    JXView view(nullptr);
    view.toggleOrigin(true);
    view.toggleGround(true);
    view.toggleShowNodeAxes(true);
    view.toggleLighting(false);
    view.toggleShowOverWire(false);
    view.setBackgroundHorizonColour(QColor(1, 2, 3));
    view.setBackgroundSkyColour(QColor(4, 5, 6, 7));
    // Never persisted:
    view.toggleSSAO(false);
    view.setDrawWire();
    view.setColourModeNone();
    view.setSubdivs2();
  }
  store()->sync();
  EXPECT_EQ(7, store()->allKeys().size());
  EXPECT_EQ(QColor(4, 5, 6, 7), store()->value("view/bgsky").value<QColor>());
  {
    JXView view(nullptr);
    EXPECT_TRUE(view.mDrawOrigin);
    EXPECT_TRUE(view.mDrawGround);
    EXPECT_TRUE(view.mShowNodeAxes);
    EXPECT_FALSE(view.mLighting);
    EXPECT_FALSE(view.mShowOverWire);
    EXPECT_EQ(QColor(1, 2, 3), view.getBackgroundHorizonColour());
    EXPECT_EQ(QColor(4, 5, 6, 7), view.getBackgroundSkyColour());
    EXPECT_TRUE(A::ssao(view));
    EXPECT_EQ(JXView::DRAW_FLAT, A::drawMode(view));
    EXPECT_EQ(jx::GLRenderer::COLOUR_VERTEX, A::colourMode(view));
    EXPECT_EQ(0, A::numSubdivs(view));

    // The factory reset clears the store and stops the view writing.
    store()->clear();
    store()->sync();
    view.mSaveSettingsOnExit = false;
  }
  store()->sync();
  EXPECT_TRUE(store()->allKeys().isEmpty());
}

// Another Jexa process may rewrite the store while this view lives (its
// factory reset clears it): at exit the view writes back only the options it
// changed, each with its new value, and leaves the rest as it finds them.
TEST(ViewSettings, OnlyTheOptionsChangedAreWrittenBack) {
  struct Case {
    const char* what;
    std::function<void(JXView&)> change;
    const char* key;  // the one key written, or null for none
    QVariant value;
  } cases[] = {
      {"nothing", [](JXView&) {}, nullptr, {}},
      {"the values read set again",
       [](JXView& v) {
         v.toggleGround(true);
         v.toggleLighting(false);
         v.setBackgroundSkyColour(QColor(4, 5, 6, 7));
       },
       nullptr, {}},
      {"options never stored",
       [](JXView& v) {
         v.toggleSSAO(false);
         v.setDrawWire();
         v.setSubdivs2();
       },
       nullptr, {}},
      {"origin", [](JXView& v) { v.toggleOrigin(false); }, "view/origin", false},
      {"ground", [](JXView& v) { v.toggleGround(false); }, "view/ground", false},
      {"node axes", [](JXView& v) { v.toggleShowNodeAxes(false); }, "view/showNodeAxes", false},
      {"lighting", [](JXView& v) { v.toggleLighting(true); }, "view/lighting", true},
      {"overlay", [](JXView& v) { v.toggleShowOverWire(true); }, "view/showOverWire", true},
      {"horizon", [](JXView& v) { v.setBackgroundHorizonColour(QColor(9, 8, 7)); }, "view/bghorizon", QColor(9, 8, 7)},
      {"sky", [](JXView& v) { v.setBackgroundSkyColour(QColor(4, 5, 6)); }, "view/bgsky", QColor(4, 5, 6)},
  };
  for (const Case& c : cases) {
    // What an earlier session left: no option at its default.
    store()->clear();
    store()->setValue("view/origin", true);
    store()->setValue("view/ground", true);
    store()->setValue("view/showNodeAxes", true);
    store()->setValue("view/lighting", false);
    store()->setValue("view/showOverWire", false);
    store()->setValue("view/bghorizon", QColor(1, 2, 3));
    store()->setValue("view/bgsky", QColor(4, 5, 6, 7));
    store()->sync();
    {
      JXView view(nullptr);
      ASSERT_TRUE(view.mDrawGround) << c.what;
      store()->clear();
      store()->sync();
      c.change(view);
    }
    store()->sync();
    EXPECT_EQ(store()->allKeys().join(' ').toStdString(), c.key ? c.key : "") << c.what;
    if (c.key) {
      EXPECT_EQ(store()->value(c.key), c.value) << c.what;
    }
  }
}

TEST(ViewSlots, EachSlotStoresItsValue) {
  JXView view(nullptr);
  struct Case {
    void (JXView::*slot)();
    int drawMode, colourMode, subdivs;
  } cases[] = {
      {&JXView::setDrawSmooth, JXView::DRAW_SMOOTH, -1, -1},   {&JXView::setDrawFlat, JXView::DRAW_FLAT, -1, -1},
      {&JXView::setDrawWire, JXView::DRAW_WIRE, -1, -1},       {&JXView::setDrawPoints, JXView::DRAW_POINTS, -1, -1},
      {&JXView::setDrawTextured, JXView::DRAW_TEXTURED, -1, -1}, {&JXView::setDrawPhong, JXView::DRAW_PHONG, -1, -1},
      {&JXView::setColourModeNone, -1, 0, -1},                 {&JXView::setColourModeVertex, -1, 1, -1},
      {&JXView::setSubdivs3, -1, -1, 3},                       {&JXView::setSubdivs1, -1, -1, 1},
      {&JXView::setSubdivs2, -1, -1, 2},                       {&JXView::setSubdivs0, -1, -1, 0},
  };
  for (const Case& c : cases) {
    (view.*c.slot)();
    if (c.drawMode >= 0) { EXPECT_EQ(c.drawMode, A::drawMode(view)); }
    if (c.colourMode >= 0) { EXPECT_EQ(c.colourMode, A::colourMode(view)); }
    if (c.subdivs >= 0) { EXPECT_EQ(c.subdivs, A::numSubdivs(view)); }
  }
  view.setNumberOfSubdivs(-4);
  EXPECT_EQ(-4, A::numSubdivs(view));
  view.toggleSSAO(false);
  EXPECT_FALSE(A::ssao(view));
  view.mSaveSettingsOnExit = false;
}

// ---- mouse

void press(JXView& v, int x, int y, Qt::MouseButton b, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), b, b, m);
  QApplication::sendEvent(&v, &e);
}

void move(JXView& v, int x, int y, Qt::MouseButtons held = Qt::LeftButton) {
  QMouseEvent e(QEvent::MouseMove, QPointF(x, y), Qt::NoButton, held, Qt::NoModifier);
  QApplication::sendEvent(&v, &e);
}

void release(JXView& v, int x, int y, Qt::MouseButton b) {
  QMouseEvent e(QEvent::MouseButtonRelease, QPointF(x, y), b, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&v, &e);
}

class ViewMouse : public ::testing::Test {
 protected:
  std::unique_ptr<JXView> view;
  void SetUp() override {
    view.reset(new JXView(nullptr));
    view->mSaveSettingsOnExit = false;
    view->resize(200, 100);
  }
  bool cameraAtRest() {
    const float* q = A::quat(*view);
    const float* t = A::translation(*view);
    return A::zoom(*view) == 0 && q[0] == 0 && q[1] == 0 && q[2] == 0 && q[3] == 1 && t[0] == 0 && t[1] == 0 &&
           t[2] == 0;
  }
};

TEST_F(ViewMouse, ModifierTableChoosesTheDragMode) {
  enum { NONE, ROTATE, PAN, ZOOM };
  struct Case {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    int mode;
  } cases[] = {
      {Qt::LeftButton, Qt::NoModifier, ROTATE},       {Qt::LeftButton, Qt::MetaModifier, ROTATE},
      {Qt::LeftButton, Qt::ShiftModifier, PAN},       {Qt::LeftButton, Qt::AltModifier, PAN},
      {Qt::LeftButton, Qt::ControlModifier, PAN},     {Qt::RightButton, Qt::NoModifier, ZOOM},
      {Qt::RightButton, Qt::ShiftModifier, ZOOM},     {Qt::MiddleButton, Qt::ControlModifier, ZOOM},
      {Qt::MiddleButton, Qt::NoModifier, ZOOM},       {Qt::BackButton, Qt::NoModifier, NONE},
  };
  for (const Case& c : cases) {
    view->resetCamera();
    press(*view, 50, 50, c.button, c.modifiers);
    EXPECT_EQ(c.mode == ROTATE, A::rotating(*view)) << c.button << " " << c.modifiers;
    EXPECT_EQ(c.mode == PAN, A::panning(*view)) << c.button << " " << c.modifiers;
    EXPECT_EQ(c.mode == ZOOM, A::zooming(*view)) << c.button << " " << c.modifiers;
    EXPECT_EQ(50, A::lastX(*view));
    EXPECT_TRUE(cameraAtRest());

    move(*view, 80, 70, c.button);
    const float* q = A::quat(*view);
    const float* t = A::translation(*view);
    EXPECT_EQ(c.mode == ROTATE, q[3] != 1.0f);
    EXPECT_EQ(c.mode == PAN, t[0] != 0.0f);
    EXPECT_EQ(c.mode == ZOOM, A::zoom(*view) != 0.0f);
    if (c.mode == NONE) { EXPECT_TRUE(cameraAtRest()); }

    // After the release a move changes nothing.
    release(*view, 80, 70, c.button);
    EXPECT_FALSE(A::rotating(*view) || A::panning(*view) || A::zooming(*view));
    view->resetCamera();
    move(*view, 10, 10, c.button);
    EXPECT_TRUE(cameraAtRest());
  }
}

TEST_F(ViewMouse, ZoomFollowsOnlyTheVerticalMotion) {
  press(*view, 10, 0, Qt::RightButton);
  move(*view, 30, 100, Qt::RightButton);  // down by the full height
  EXPECT_FLOAT_EQ(5.0f, A::zoom(*view));
  EXPECT_EQ(10, A::lastX(*view));
  EXPECT_EQ(100, A::lastY(*view));
  move(*view, 90, 75, Qt::RightButton);
  EXPECT_FLOAT_EQ(3.75f, A::zoom(*view));
}

TEST_F(ViewMouse, PanMovesAlongTheScreenAxes) {
  press(*view, 0, 0, Qt::LeftButton, Qt::ShiftModifier);
  move(*view, 50, 0);  // a quarter of the width: one unit to the right
  EXPECT_FLOAT_EQ(1.0f, A::translation(*view)[0]);
  move(*view, 50, -25);  // a quarter of the height up: one unit up
  EXPECT_FLOAT_EQ(1.0f, A::translation(*view)[0]);
  EXPECT_FLOAT_EQ(1.0f, A::translation(*view)[1]);
  EXPECT_EQ(-25, A::lastY(*view));

  // Turned a quarter about y, a drag to the right moves along the first
  // column of the stored matrix, here the scene's z axis.
  float axis[3] = {0, 1, 0};
  float q[4];
  axis_to_quat(axis, (float)M_PI / 2, q);
  for (int i = 0; i < 4; ++i) A::quat(*view)[i] = q[i];
  build_rotmatrix(A::rotation(*view), q);
  A::translation(*view)[0] = A::translation(*view)[1] = 0;
  press(*view, 0, 0, Qt::LeftButton, Qt::ControlModifier);
  move(*view, 50, 0);
  EXPECT_NEAR(0.0f, A::translation(*view)[0], 1e-6);
  EXPECT_NEAR(A::rotation(*view)[2][0], A::translation(*view)[2], 1e-6);
  EXPECT_NEAR(1.0f, std::fabs(A::translation(*view)[2]), 1e-6);
}

TEST_F(ViewMouse, RotationRenormalisesEvery98thCombination) {
  press(*view, 50, 50, Qt::LeftButton);
  // A quaternion of length 2: combining with the identity spin of a move
  // that ends where it started keeps it, until the renormalising call
  // divides it by its squared length.
  A::quat(*view)[3] = 2.0f;
  int first = -1;
  for (int i = 0; i < 98 && first < 0; ++i) {
    A::rotation(*view)[0][1] = 7.0f;
    move(*view, 50, 50);
    EXPECT_EQ(0.0f, A::rotation(*view)[0][1]);  // the matrix is rebuilt on every move
    if (A::quat(*view)[3] != 2.0f) first = i;
  }
  ASSERT_GE(first, 0);
  EXPECT_FLOAT_EQ(0.5f, A::quat(*view)[3]);
  int period = 0;
  do {
    move(*view, 50, 50);
    ++period;
  } while (A::quat(*view)[3] == 0.5f && period < 200);
  EXPECT_EQ(98, period);
  EXPECT_FLOAT_EQ(2.0f, A::quat(*view)[3]);
}

TEST(Trackball, SpinsAndCombinations) {
  float q[4] = {9, 9, 9, 9};
  trackball(q, 0.3f, 0.2f, 0.3f, 0.2f);
  EXPECT_EQ(0.0f, q[0]);
  EXPECT_EQ(1.0f, q[3]);

  // A drag to the right turns about the vertical axis by the arc length on
  // the ball (radius 0.8): a unit quaternion with no x or z part.
  trackball(q, 0.0f, 0.0f, 0.2f, 0.0f);
  EXPECT_NEAR(0.0f, q[0], 1e-7);
  EXPECT_NEAR(0.0f, q[2], 1e-7);
  EXPECT_NEAR(1.0f, q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1e-6);
  EXPECT_LT(q[1], 0.0f);

  // Far out on the hyperbolic sheet a drag across the screen still gives
  // a finite turn of at most half a circle.
  trackball(q, -3.0f, 0.0f, 3.0f, 0.0f);
  EXPECT_TRUE(std::isfinite(q[3]));

  // add_quats(a, b) is the rotation a, then b; dest may alias an input.
  float ax[3] = {1, 0, 0}, az[3] = {0, 0, 1};
  float rx[4], rz[4];
  axis_to_quat(ax, (float)M_PI / 2, rx);
  axis_to_quat(az, (float)M_PI / 2, rz);
  add_quats(rx, rz, rz);
  float m[4][4];
  build_rotmatrix(m, rz);
  // The x turn takes y to z, the z turn keeps z: column 1 of the matrix
  // (as stored, row by row) is z.
  EXPECT_NEAR(0.0f, m[0][1], 1e-6);
  EXPECT_NEAR(0.0f, m[1][1], 1e-6);
  EXPECT_NEAR(1.0f, m[2][1], 1e-6);
  EXPECT_EQ(1.0f, m[3][3]);
  EXPECT_EQ(0.0f, m[0][3]);
}

}  // namespace
