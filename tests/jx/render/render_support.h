#ifndef TESTS_JX_RENDER_RENDER_SUPPORT_H
#define TESTS_JX_RENDER_RENDER_SUPPORT_H

/* A GL context to draw in, an off-screen target of SIZE x SIZE with a depth
   buffer behind an orthographic view of [-1, 1]^2, and pixel probes. */

#include <GL/glew.h>

#include <cstdlib>
#include <memory>

#include <QGLFramebufferObject>
#include <QGLWidget>
#include <QImage>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace jxtest {

const int SIZE = 64;

// Pixel of GL coordinates (x right, y up).
inline QRgb at(const QImage& img, int x, int y) { return img.pixel(x, SIZE - 1 - y); }

inline bool near(QRgb c, int r, int g, int b, int tol = 8) {
  return std::abs(qRed(c) - r) <= tol && std::abs(qGreen(c) - g) <= tol && std::abs(qBlue(c) - b) <= tol;
}

// Pixels of the colour.
inline int count(const QImage& img, int r, int g, int b, int tol = 8) {
  int n = 0;
  for (int y = 0; y < SIZE; ++y)
    for (int x = 0; x < SIZE; ++x) n += near(at(img, x, y), r, g, b, tol);
  return n;
}

// Pixels that are not black.
inline int lit(const QImage& img) { return SIZE * SIZE - count(img, 0, 0, 0, 0); }

// Whether a pixel of the block of radius d around (x0, y0) has the colour.
inline bool anyNear(const QImage& img, int x0, int y0, int r, int g, int b, int d = 1) {
  for (int dy = -d; dy <= d; ++dy)
    for (int dx = -d; dx <= d; ++dx)
      if (near(at(img, x0 + dx, y0 + dy), r, g, b)) return true;
  return false;
}

// The pixel column or row of a coordinate in [-1, 1].
inline int pixel(double c) { return (int)((c + 1) * SIZE / 2); }

class RenderTest : public ::testing::Test {
 protected:
  static inline QGLWidget* sWidget = nullptr;

  static void SetUpTestSuite() {
    sWidget = new QGLWidget;
    sWidget->resize(SIZE, SIZE);
    sWidget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sWidget));
    sWidget->makeCurrent();
    ASSERT_EQ(GLenum(GLEW_OK), glewInit());
  }
  static void TearDownTestSuite() {
    delete sWidget;
    sWidget = nullptr;
  }

  std::unique_ptr<QGLFramebufferObject> target;

  void SetUp() override {
    sWidget->makeCurrent();
    target.reset(new QGLFramebufferObject(SIZE, SIZE, QGLFramebufferObject::Depth));
    ASSERT_TRUE(target->isValid());
    ASSERT_TRUE(target->bind());
    glViewport(0, 0, SIZE, SIZE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
  }
  void TearDown() override {
    target->release();
    target.reset();
  }

  QImage picture() {
    glFinish();
    return target->toImage();
  }
};

}  // namespace jxtest

#endif
