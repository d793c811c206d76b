// What the view draws, read back from its window: the sky, the draw modes,
// transforms, the overlay, the subdivision preview, failures inside a
// frame and the ambient-occlusion composite.
#include <GL/glew.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "jx/math/mat4.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/render/glrenderer.h"
#include "jx/scene/meshnode.h"
#include "jx/script/universe.h"
#include "support/gl_limits.h"
#include "support/orientations.h"
#include "trackball.h"
#include "view_fixture.h"

using A = JXViewTestAccess;

namespace {

// A square of side 2 facing the camera, its texture coordinates spanning
// the unit square.
boost::shared_ptr<jx::Mesh> texturedSquare() {
  jx::Mesh::MeshBuilder b;
  b.addVertex(-1, -1, 0);
  b.addVertex(1, -1, 0);
  b.addVertex(1, 1, 0);
  b.addVertex(-1, 1, 0);
  b.addVertexUV(0, 0);
  b.addVertexUV(1, 0);
  b.addVertexUV(1, 1);
  b.addVertexUV(0, 1);
  b.addFace(0, 1, 2);
  b.addFace(0, 2, 3);
  return b.createMesh();
}

TEST_F(ViewRender, WithoutUniverseTheCornersShowTheSky) {
  view->setBackgroundSkyColour(QColor(0, 0, 200));
  view->setBackgroundHorizonColour(QColor(200, 0, 0));
  for (bool ssao : {false, true}) {
    view->toggleSSAO(ssao);
    QImage img = frame();
    EXPECT_TRUE(near(img.pixel(1, 1), 0, 0, 200)) << ssao;
    EXPECT_TRUE(near(img.pixel(SIZE - 2, 1), 0, 0, 200)) << ssao;
    // Below the horizon the sky blends toward the horizon colour.
    QRgb low = img.pixel(1, SIZE - 2);
    EXPECT_GT(qRed(low), 40) << ssao;
    EXPECT_GT(qBlue(low), 40) << ssao;
  }
}

TEST_F(ViewRender, UnlitRedCubeShowsRed) {
  add(boost::shared_ptr<jx::Mesh>());  // a node without a mesh is left out
  add(cube(255, 0, 0));
  QImage img = frame();
  EXPECT_TRUE(near(img.pixel(SIZE / 2, SIZE / 2), 255, 0, 0));
  EXPECT_TRUE(near(img.pixel(3, 3), BACKGROUND.red(), BACKGROUND.green(), BACKGROUND.blue()));
  // Without vertex colours the mesh is white.
  view->setColourModeNone();
  EXPECT_TRUE(near(frame().pixel(SIZE / 2, SIZE / 2), 255, 255, 255));
}

TEST_F(ViewRender, DrawModesGiveDistinctPictures) {
  add(cube(255, 0, 0));
  // Unlit: points are single pixels at the eight corners, the wireframe
  // outlines every edge, the fill covers the front face.
  view->setDrawPoints();
  const int points = count(frame(), 255, 0, 0);
  view->setDrawWire();
  QImage wire = frame();
  const int lines = count(wire, 255, 0, 0);
  view->setDrawFlat();
  const int filled = count(frame(), 255, 0, 0);
  EXPECT_GE(points, 6);
  EXPECT_LE(points, 16);
  EXPECT_GT(lines, 300);
  EXPECT_LT(lines, 2000);
  EXPECT_GT(filled, 4500);
  EXPECT_TRUE(near(wire.pixel(80, 50), BACKGROUND.red(), BACKGROUND.green(), BACKGROUND.blue()));

  // Lit from the upper right: the face normal gives one shade, the corner
  // normals a gradient, the Phong program a white highlight.
  view->toggleLighting(true);
  view->setDrawFlat();
  QImage flat = frame();
  view->setDrawSmooth();
  QImage smooth = frame();
  const int lo = 36, hi = 92;  // toward the lower left and upper right corners
  EXPECT_NEAR(qRed(flat.pixel(lo, hi)), qRed(flat.pixel(hi, lo)), 2);
  EXPECT_NEAR(qRed(flat.pixel(lo, hi)), qRed(flat.pixel(SIZE / 2, SIZE / 2)), 2);
  EXPECT_GT(qRed(smooth.pixel(hi, lo)), qRed(smooth.pixel(lo, hi)) + 100);
  EXPECT_EQ(0, qGreen(smooth.pixel(hi, lo)));

  ASSERT_TRUE(A::shadersSupported(*view));
  view->setDrawPhong();
  QImage phong = frame();
  int brightest = 0;
  for (int y = 30; y < 100; ++y)
    for (int x = 30; x < 100; ++x) brightest = std::max(brightest, qGreen(phong.pixel(x, y)));
  EXPECT_GT(brightest, 100);
  EXPECT_GT(differing(phong, smooth, 10), 1000);
}

// A box's silhouette is the hull of its corners, so the box around its drawn
// pixels is the box around its projected corners, whatever the camera does.
TEST_F(ViewRender, ProjectedCornersBoundTheDrawnPixels) {
  const int w = 160, h = 100;  // not square: the aspect counts
  view->resize(w, h);
  const jx::Mat4 place = jx::Mat4().setTranslate(0.7, -0.3, 0.4) * jx::Mat4().setRotateRad(0.7, jx::Vec3(1, 2, 0)) *
                         jx::Mat4().setScale(0.4);
  add(cube(255, 0, 0), place);
  struct Camera {
    const char* name;
    float zoom;
    float axis[3];
    float angle;
    float pan[3];
  } cameras[] = {
      {"default", 0, {0, 1, 0}, 0, {0, 0, 0}},
      {"turned, out", 0.6f, {1, 1, 0}, 0.9f, {0, 0, 0}},
      {"panned, in", -0.3f, {0, 0, 1}, -0.4f, {-0.5f, 0.3f, 0.2f}},
  };
  for (Camera& c : cameras) {
    A::zoom(*view) = c.zoom;
    axis_to_quat(c.axis, c.angle, A::quat(*view));
    build_rotmatrix(A::rotation(*view), A::quat(*view));
    for (int i = 0; i < 3; ++i) A::translation(*view)[i] = c.pan[i];

    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (int k = 0; k < 8; ++k) {
      QPointF at;
      ASSERT_TRUE(view->projectToWidget(place * jx::Vec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1), at));
      left = std::min(left, at.x());
      right = std::max(right, at.x());
      top = std::min(top, at.y());
      bottom = std::max(bottom, at.y());
    }
    ASSERT_TRUE(left > 1 && right < w - 1 && top > 1 && bottom < h - 1) << c.name << ": the box left the view";

    const QImage img = frame();
    int minX = w, maxX = -1, minY = h, maxY = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (near(img.pixel(x, y), 255, 0, 0)) {
          minX = std::min(minX, x);
          maxX = std::max(maxX, x);
          minY = std::min(minY, y);
          maxY = std::max(maxY, y);
        }
    // Pixel x covers x .. x + 1; a pixel is drawn when its centre is inside.
    EXPECT_NEAR(minX + 0.5, left, 1.0) << c.name;
    EXPECT_NEAR(maxX + 0.5, right, 1.0) << c.name;
    EXPECT_NEAR(minY + 0.5, top, 1.0) << c.name;
    EXPECT_NEAR(maxY + 0.5, bottom, 1.0) << c.name;
  }

  // The eye itself lies before the near plane: no position, at left alone.
  view->resetCamera();
  QPointF at(-7, -7);
  EXPECT_FALSE(view->projectToWidget(jx::Vec3(0, 0, 4), at));
  EXPECT_EQ(QPointF(-7, -7), at);
  EXPECT_TRUE(view->projectToWidget(jx::Vec3(0, 0, 0), at));
  EXPECT_EQ(QPointF(w / 2.0, h / 2.0), at);
}

TEST_F(ViewRender, TranslatedNodeMovesItsPixels) {
  boost::shared_ptr<jx::MeshNode> node = add(cube(255, 0, 0));
  EXPECT_TRUE(near(frame().pixel(SIZE / 2, SIZE / 2), 255, 0, 0));
  node->setRelativeTransform(jx::Mat4().setTranslate(1.5, 0, 0));
  universe->update(0.01);
  QImage img = frame();
  EXPECT_TRUE(near(img.pixel(SIZE / 2, SIZE / 2), BACKGROUND.red(), BACKGROUND.green(), BACKGROUND.blue()));
  EXPECT_TRUE(near(img.pixel(SIZE / 2 + 40, SIZE / 2), 255, 0, 0));
}

TEST_F(ViewRender, OverlayShowsOverAFlatMeshButNotThroughIt) {
  add(cube(255, 0, 0));
  const int grey = 26;  // the cage's colour, 0.1
  EXPECT_EQ(0, count(frame(), grey, grey, grey, 6));
  view->toggleShowOverWire(true);
  QImage img = frame();
  // The front face's four edges and its diagonal.
  EXPECT_GT(count(img, grey, grey, grey, 6), 200);
  // The back face's right edge lies behind the front face: hidden.
  for (int y = 44; y < 84; ++y) {
    if (std::abs(y - 64) < 6) continue;  // where the diagonals cross it
    EXPECT_TRUE(near(img.pixel(86, y), 255, 0, 0)) << y;
  }
  // No overlay in the wireframe and points modes.
  view->setDrawWire();
  EXPECT_EQ(0, count(frame(), grey, grey, grey, 6));
}

TEST_F(ViewRender, PreviewDrawsARefinedMeshAndPutsTheMeshBack) {
  boost::shared_ptr<jx::Mesh> own = cube(255, 0, 0);
  boost::shared_ptr<jx::MeshNode> node = add(own);
  view->toggleShowOverWire(true);
  const int grey = 26;
  const int coarse = count(frame(), grey, grey, grey, 6);
  view->setSubdivs2();
  const int refined = count(frame(), grey, grey, grey, 6);
  EXPECT_GT(refined, 2 * coarse);
  EXPECT_EQ(own.get(), node->mMesh.get());
  EXPECT_EQ(12, own->_impl()->fn);
  view->setNumberOfSubdivs(-1);
  EXPECT_NEAR(coarse, count(frame(), grey, grey, grey, 6), coarse / 20);
}

/* The preview is held to the limit of the script's subdivision: a mesh
   whose preview would pass it is refused before a copy is made, the
   refusal reported once over the frames, and the rest is drawn. */
TEST_F(ViewRender, PreviewPastTheSubdivisionLimitIsRefusedOnce) {
  // 187,504 faces, out of sight: three passes would make 12,000,256.
  boost::shared_ptr<jx::Mesh> large = jx::Mesh::Primitives::Cylinder(46876);
  boost::shared_ptr<jx::MeshNode> node = add(large, jx::Mat4().setTranslate(0, 50, 0));
  add(cube(255, 0, 0));
  view->setSubdivs3();
  CerrCapture errors;
  frame();
  const QImage img = frame();
  EXPECT_EQ(1, errors.count("Error: Mesh: Subdivision would make more than 12 million faces!"));
  EXPECT_TRUE(near(img.pixel(SIZE / 2, SIZE / 2), 255, 0, 0));
  EXPECT_EQ(large.get(), node->mMesh.get());
  EXPECT_EQ(187504, large->_impl()->fn);
}

// This test must run before anything in the process loads the texture.
TEST_F(ViewRender, FailingDrawIsReportedOnceAndTheFrameGoesOn) {
  boost::shared_ptr<jx::Mesh> first = cube(255, 0, 0), second = cube(0, 255, 0);
  boost::shared_ptr<jx::MeshNode> a = add(first);
  // Mirrored: its draw turns the front face round before it fails.
  boost::shared_ptr<jx::MeshNode> b = add(second, jx::Mat4().setTranslate(0, 5, 0) * jx::Mat4().setScale(-1, 1, 1));
  view->toggleShowNodeAxes(true);
  view->toggleSSAO(true);
  view->setSubdivs1();
  view->setDrawTextured();
  const std::string saved = jx::GLRenderer::sTexturePath;
  jx::GLRenderer::sTexturePath = "/no/such/texture.ppm";

  QImage img;
  CerrCapture errors;
  img = frame();
  // Read after one frame: a second would turn a front face left round back.
  GLint front = 0;
  view->makeCurrent();
  glGetIntegerv(GL_FRONT_FACE, &front);
  frame();
  if (errors.count("Can't load") == 0) {
    jx::GLRenderer::sTexturePath = saved;
    GTEST_SKIP() << "the texture was loaded earlier in this process";
  }
  // One report for the run of failing frames.
  EXPECT_EQ(1, errors.count("Can't load /no/such/texture.ppm"));
  // Each node holds its own mesh again.
  EXPECT_EQ(first.get(), a->mMesh.get());
  EXPECT_EQ(second.get(), b->mMesh.get());
  // The rest of the frame: the node axes (red along x from the centre),
  // the background through the composite.
  int red = 0;
  for (int x = SIZE / 2 + 5; x < SIZE / 2 + 30; ++x)
    for (int y = SIZE / 2 - 1; y <= SIZE / 2 + 1; ++y) red += near(img.pixel(x, y), 255, 0, 0, 40);
  EXPECT_GT(red, 10);
  EXPECT_TRUE(near(img.pixel(2, 2), BACKGROUND.red(), BACKGROUND.green(), BACKGROUND.blue()));
  // The GL is back as a frame leaves it.
  view->makeCurrent();
  GLint depth = 0, program = -1;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(1, depth);
  EXPECT_EQ(0, program);
  EXPECT_EQ(GL_CCW, front);

  // A clean frame ends the run; the next failure is reported again.
  view->setDrawFlat();
  frame();
  view->setDrawTextured();
  frame();
  EXPECT_EQ(2, errors.count("Can't load /no/such/texture.ppm"));
  jx::GLRenderer::sTexturePath = saved;
}

TEST_F(ViewRender, TexturedModeShowsTheTexture) {
  add(texturedSquare());
  view->setDrawTextured();
  QImage img = frame();
  // Red grows with u (to the right), green with v (upward).
  EXPECT_GT(qRed(img.pixel(90, 64)), qRed(img.pixel(38, 64)) + 60);
  EXPECT_GT(qGreen(img.pixel(64, 38)), qGreen(img.pixel(64, 90)) + 60);
  view->setDrawFlat();
  EXPECT_TRUE(near(frame().pixel(90, 64), 255, 255, 255));
}

// Twins on either side of the plane x = y, one the other's mirror image in
// it: that plane holds the eye's axis and the light's direction (1, 1, 1),
// so a mirror lit like its twin gives the twin's picture reflected in the
// picture's diagonal, and the same mean brightness. The twin lies above the
// picture's other diagonal, its mirror below; in every draw mode, with and
// without every pass over the faces (the overlay, the preview, the
// composite).
namespace {

void expectMirrorLitLikeTwin(JXView* view, const std::function<QImage()>& frame) {
  struct Mode {
    const char* name;
    void (JXView::*set)();
  } modes[] = {{"phong", &JXView::setDrawPhong},
               {"flat", &JXView::setDrawFlat},
               {"textured", &JXView::setDrawTextured},
               {"smooth", &JXView::setDrawSmooth}};
  for (bool passes : {false, true}) {
    view->toggleShowOverWire(passes);
    view->toggleSSAO(passes);
    view->setNumberOfSubdivs(passes ? 1 : 0);
    for (const Mode& mode : modes) {
      (view->*mode.set)();
      const QImage img = frame();
      double sum[2] = {0, 0};
      int n[2] = {0, 0};
      for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
          const QRgb c = img.pixel(x, y);
          if (x + y == SIZE - 1 || near(c, BACKGROUND.red(), BACKGROUND.green(), BACKGROUND.blue())) continue;
          const int side = x + y < SIZE - 1 ? 0 : 1;
          sum[side] += qGray(c);
          ++n[side];
        }
      ASSERT_GT(n[0], 500) << mode.name;
      ASSERT_NEAR(n[0], n[1], n[0] / 20) << mode.name;
      const double twin = sum[0] / n[0], mirrored = sum[1] / n[1];
      EXPECT_GT(twin, 40) << mode.name;
      EXPECT_NEAR(mirrored, twin, 0.1 * twin) << mode.name << (passes ? ", every pass" : "");
      // The front face is as a frame found it.
      view->makeCurrent();
      GLint front = 0;
      glGetIntegerv(GL_FRONT_FACE, &front);
      EXPECT_EQ(GL_CCW, front) << mode.name;
    }
  }
}

// A white icosahedron with texture coordinates from its positions, the
// place of the twin, and the reflection in x = y: a mirror in x, turned a
// quarter about z.
boost::shared_ptr<jx::Mesh> litIcosahedron() {
  boost::shared_ptr<jx::Mesh> ico = jx::Mesh::Primitives::Icosahedron();
  for (jx::VertexImpl& v : ico->_impl()->vert) {
    v.C() = vcg::Color4b(255, 255, 255, 255);
    v.T().U() = 0.5 + 0.4 * v.P()[0];
    v.T().V() = 0.5 + 0.4 * v.P()[1];
  }
  return ico;
}
const jx::Mat4 kTwinPlace = jx::Mat4().setTranslate(-0.9, 0.9, 0) *
                            jx::Mat4().setRotateRad(0.4, jx::Vec3(1, 0, 2)) * jx::Mat4().setScale(0.6);
const jx::Mat4 kReflect = jx::Mat4().setRotateRad(-M_PI / 2, jx::Vec3(0, 0, 1)) * jx::Mat4().setScale(-1, 1, 1);

}  // namespace

TEST_F(ViewRender, MirroredNodeIsLitLikeItsTwin) {
  boost::shared_ptr<jx::Mesh> ico = litIcosahedron();
  add(ico, kTwinPlace);
  add(ico, kReflect * kTwinPlace);
  view->toggleLighting(true);
  expectMirrorLitLikeTwin(view.get(), [this] { return frame(); });
}

// The same twins with the transforms applied to the meshes themselves.
TEST_F(ViewRender, MeshMirroredInPlaceIsLitLikeItsTwin) {
  boost::shared_ptr<jx::Mesh> twin = litIcosahedron(), mirrored = litIcosahedron();
  twin->applyTransform(kTwinPlace);
  mirrored->applyTransform(kReflect * kTwinPlace);
  add(twin);
  add(mirrored);
  view->toggleLighting(true);
  expectMirrorLitLikeTwin(view.get(), [this] { return frame(); });
}

// A matrix times a negative number is the same map: a sphere under such a
// node transform, and a sphere transformed by it in place, are drawn
// exactly as under the matrix itself, lit, in each lit mode.
TEST_F(ViewRender, NegatedTransformsAreDrawnLikeTheirTwins) {
  boost::shared_ptr<jx::Mesh> sphere = jx::Mesh::Primitives::Sphere();
  for (jx::VertexImpl& v : sphere->_impl()->vert) v.C() = vcg::Color4b(255, 255, 255, 255);
  boost::shared_ptr<jx::MeshNode> node = add(sphere);
  view->toggleLighting(true);
  struct Mode {
    const char* name;
    void (JXView::*set)();
  } modes[] = {{"flat", &JXView::setDrawFlat}, {"phong", &JXView::setDrawPhong}, {"smooth", &JXView::setDrawSmooth}};
  const auto draw = [&](const jx::Mat4& transform, const jx::Mat4& inPlace) {
    boost::shared_ptr<jx::Mesh> m = sphere->clone();
    m->applyTransform(inPlace);
    node->mMesh = m;
    node->setRelativeTransform(transform);
    universe->update(0.01);
    return frame();
  };
  for (const jxtest::Orientation& o : jxtest::orientations()) {
    if (o.m == o.twin) continue;
    for (const Mode& mode : modes) {
      SCOPED_TRACE(std::string(o.name) + ", " + mode.name);
      (view.get()->*mode.set)();
      const QImage twin = draw(o.twin, jx::Mat4::Identity());
      // The twin is a lit sphere.
      double sum = 0;
      int n = 0;
      for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x)
          if (!near(twin.pixel(x, y), BACKGROUND.red(), BACKGROUND.green(), BACKGROUND.blue())) {
            sum += qGray(twin.pixel(x, y));
            ++n;
          }
      ASSERT_GT(n, 2000);
      EXPECT_GT(sum / n, 60);
      EXPECT_EQ(0, differing(draw(o.m, jx::Mat4::Identity()), twin, 2)) << "as the node's transform";
      EXPECT_EQ(0, differing(draw(jx::Mat4::Identity(), o.m), draw(jx::Mat4::Identity(), o.twin), 2))
          << "applied in place";
    }
  }
}

// The texture is read and uploaded once per run, so this draw runs in a
// fresh process of this binary: a texture with a side above the GL's
// largest is left out, the view says so once and goes on drawing.
TEST_F(ViewRender, TextureTheGLRefusesIsLeftOut) {
  auto draw = [this] {
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/red.ppm").toStdString();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("P6\n9 1\n255\n", f);
    for (int i = 0; i < 9; ++i) std::fwrite("\xff\x00\x00", 1, 3, f);
    std::fclose(f);
    add(texturedSquare());
    view->setDrawTextured();
    jx::GLRenderer::sTexturePath = path;
    jxtest::lowerMaxTextureSize(8);
    CerrCapture errors;
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    const QImage first = frame(), second = frame();
    std::cout.rdbuf(old);
    std::string fault;
    if (out.str() != "Warning: texture \"" + path +
                         "\" is 9 x 1 pixels, above the largest side this GL takes (8); drawing without it.\n")
      fault = "console: " + out.str();
    else if (errors.count("Can't load") != 0)
      fault = "reported as a failing draw";
    else if (!near(first.pixel(64, 64), 255, 255, 255) || !near(second.pixel(64, 64), 255, 255, 255))
      fault = "the square is not drawn plain";
    std::fprintf(stderr, "%s\n", fault.empty() ? "drawn without the texture" : fault.c_str());
    std::fflush(stderr);
    _exit(fault.empty() ? 0 : 1);
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(draw(), ::testing::ExitedWithCode(0), "drawn without the texture");
}

TEST_F(ViewRender, AmbientOcclusionDarkensNearOccluders) {
  // A small cube in front of a wide, flat slab.
  add(cube(255, 255, 255), jx::Mat4().setScale(0.4));
  add(cube(255, 255, 255), jx::Mat4().setTranslate(0, 0, -1.5) * jx::Mat4().setScale(3, 3, 0.2));
  view->setColourModeNone();
  QImage plain = frame();
  ASSERT_TRUE(A::hasAllPrograms(*view));
  ASSERT_TRUE(A::hasFramebuffer(*view));
  view->toggleSSAO(true);
  QImage occluded = frame();
  // Around the small cube's outline the slab is darker...
  EXPECT_GT(differing(plain, occluded, 12), 50);
  EXPECT_LT(qRed(occluded.pixel(SIZE / 2, 44)), qRed(plain.pixel(SIZE / 2, 44)));
  // ...far from it the flat slab is untouched.
  EXPECT_TRUE(near(occluded.pixel(12, 12), qRed(plain.pixel(12, 12)), qGreen(plain.pixel(12, 12)),
                   qBlue(plain.pixel(12, 12)), 3));
}

TEST_F(ViewRender, IntroExampleScreenshot) {
  const QString dir = QCoreApplication::applicationDirPath();
  universe->addScriptDirectory((dir + "/scripts/ex/basic/?.lua").toStdString());
  universe->addScriptDirectory((dir + "/scripts/?.lua").toStdString());
  universe->loadScript("intro_ex");
  for (int i = 0; i < 50; ++i) universe->update(0.01);
  ASSERT_EQ(5u, universe->meshNodes().size());

  view->resize(480, 360);
  view->setBackgroundSkyColour(QColor(16, 16, 16));
  view->setBackgroundHorizonColour(QColor(79, 79, 79));
  view->toggleLighting(true);
  view->toggleShowOverWire(true);
  view->toggleSSAO(true);
  view->toggleGround(true);
  // The default camera: the intro's ring is sized to it.
  QCoreApplication::processEvents();

  QImage empty;
  view->unsetUniverse();
  empty = frame();
  view->setUniverse(universe.get());
  QImage shot = frame();
  ASSERT_EQ(480, shot.width());
  EXPECT_TRUE(shot.save(dir + "/../view_intro_ex.png"));
  // The five shapes cover a fair part of the picture.
  EXPECT_GT(differing(shot, empty, 20), 3000);
}

}  // namespace

namespace {

// The turtle's straight tube of radius 1, laid along x across the picture.
TEST_F(ViewRender, TurtleTubeIsSolidAndLitFromAbove) {
  universe->runScript(
      "local t = jx.turtle() t:begin_cylinder() t:move(1):add_point():move(1) t:end_cylinder()\n"
      "local n = jx.meshnode(t:mesh())\n"
      "n:set_transform(mat4():set_rotate_rad(math.pi / 2, 0, 1, 0) * mat4():set_translate(0, 0, -1))\n"
      "jxu:add(n)");
  universe->update(0.01);
  ASSERT_EQ(1u, universe->meshNodes().size());
  view->setUniverse(universe.get());
  view->toggleLighting(true);
  view->setDrawSmooth();
  QImage img = frame();
  EXPECT_TRUE(img.save(QCoreApplication::applicationDirPath() + "/../view_turtle_tube.png"));
  // Inside the outline (x and y within 0.7 of the axis) no background
  // shows through.
  const int inner = static_cast<int>(0.7 / (4 * std::tan(M_PI / 6)) * SIZE / 2);
  int holes = 0;
  for (int y = SIZE / 2 - inner; y <= SIZE / 2 + inner; ++y)
    for (int x = SIZE / 2 - inner; x <= SIZE / 2 + inner; ++x)
      holes += near(img.pixel(x, y), BACKGROUND.red(), BACKGROUND.green(), BACKGROUND.blue());
  EXPECT_EQ(0, holes);
  // The light comes from above: the upper side is the brighter one.
  EXPECT_GT(qGray(img.pixel(SIZE / 2, SIZE / 2 - inner)), qGray(img.pixel(SIZE / 2, SIZE / 2 + inner)) + 30);
}

// Each turtle example in the default camera's picture, saved for a look.
TEST_F(ViewRender, TurtleExampleScreenshots) {
  const QString dir = QCoreApplication::applicationDirPath();
  for (const char* name : {"plant_ex", "twist_ex"}) {
    view->unsetUniverse();
    universe.reset(new jx::Universe((dir + "/").toStdString()));
    universe->addScriptDirectory((dir + "/scripts/ex/turtle/?.lua").toStdString());
    universe->loadScript(name);
    for (int i = 0; i < 50; ++i) universe->update(0.01);
    ASSERT_EQ(1u, universe->meshNodes().size()) << name;

    view->resize(480, 360);
    view->toggleLighting(true);
    view->setDrawSmooth();
    QCoreApplication::processEvents();
    const QImage empty = frame();
    view->setUniverse(universe.get());
    const QImage shot = frame();
    EXPECT_TRUE(shot.save(dir + "/../view_turtle_" + name + ".png")) << name;
    EXPECT_GT(differing(shot, empty, 20), 2000) << name;
    // Nothing drawn touches the picture's edges.
    int edge = 0;
    for (int x = 0; x < shot.width(); ++x)
      edge += differing(shot.copy(x, 0, 1, 1), empty.copy(x, 0, 1, 1), 20) +
              differing(shot.copy(x, shot.height() - 1, 1, 1), empty.copy(x, shot.height() - 1, 1, 1), 20);
    EXPECT_EQ(0, edge) << name;
  }
}

}  // namespace
