// The view on its own window, a plain background, a universe to fill, and
// pixel probes of its pictures.
#ifndef TESTS_JEXA_VIEW_VIEW_FIXTURE_H
#define TESTS_JEXA_VIEW_VIEW_FIXTURE_H

#include <GL/glew.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <QCoreApplication>
#include <QImage>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "jx/math/mat4.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/scene/meshnode.h"
#include "jx/script/universe.h"
#include "viewaccess.h"

// Draws scenes in a real window and judges the pictures by counting pixels within a colour
// tolerance. The fixture owns both the universe and the view, and the view works on the universe
// through a raw pointer. A test sets its options, calls add() to put a node in and hand the
// universe over, then frame() to draw and read back.
const int SIZE = 128;
const QColor BACKGROUND(0, 0, 80);

// Collects what is written to std::cerr while it lives.
struct CerrCapture {
  // Declared before old, whose initialiser already takes this stream's buffer.
  std::ostringstream text;
  std::streambuf* old;
  CerrCapture() : old(std::cerr.rdbuf(text.rdbuf())) {}
  ~CerrCapture() { std::cerr.rdbuf(old); }
  int count(const std::string& what) const {
    int n = 0;
    const std::string s = text.str();
    // Stepping on by one character counts overlapping matches too: "aa" is found twice in "aaa".
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
  }
};

// The tolerance is inclusive and per channel, and alpha is ignored: at 10, a blue of 80 matches 70
// to 90.
inline bool near(QRgb c, int r, int g, int b, int tol = 10) {
  return std::abs(qRed(c) - r) <= tol && std::abs(qGreen(c) - g) <= tol && std::abs(qBlue(c) - b) <= tol;
}

inline int count(const QImage& img, int r, int g, int b, int tol = 10) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += near(img.pixel(x, y), r, g, b, tol);
  return n;
}

// Walks the size of a, so b must be at least as large.
inline int differing(const QImage& a, const QImage& b, int tol) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += !near(a.pixel(x, y), qRed(b.pixel(x, y)), qGreen(b.pixel(x, y)),
                                                    qBlue(b.pixel(x, y)), tol);
  return n;
}

inline boost::shared_ptr<jx::Mesh> cube(int r, int g, int b) {
  boost::shared_ptr<jx::Mesh> m = jx::Mesh::Primitives::Cube();
  for (jx::VertexImpl& v : m->_impl()->vert) v.C() = vcg::Color4b(r, g, b, 255);
  return m;
}

class ViewRender : public ::testing::Test {
 protected:
  std::unique_ptr<jx::Universe> universe;
  std::unique_ptr<JXView> view;

  void SetUp() override {
    universe.reset(new jx::Universe((QCoreApplication::applicationDirPath() + "/").toStdString()));
    view.reset(new JXView(nullptr));
    // Otherwise the options changed below would be written to the user's settings store when the
    // view goes.
    view->mSaveSettingsOnExit = false;
    view->resize(SIZE, SIZE);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // A plain background, lit meshes off, no overlay, origin, ground or
    // node axes unless asked for.
    view->setBackgroundHorizonColour(BACKGROUND);
    view->setBackgroundSkyColour(BACKGROUND);
    view->toggleLighting(false);
    view->toggleShowOverWire(false);
    view->toggleSSAO(false);
    view->toggleOrigin(false);
    view->toggleGround(false);
    view->toggleShowNodeAxes(false);
  }
  void TearDown() override {
    // The view lets go of the universe before either is destroyed; the test guards against a SetUp
    // that stopped early.
    if (view) view->unsetUniverse();
    view.reset();
    universe.reset();
  }

  // The mesh may be null, which gives a node with only a transform.
  boost::shared_ptr<jx::MeshNode> add(boost::shared_ptr<jx::Mesh> mesh, const jx::Mat4& transform = jx::Mat4::Identity()) {
    boost::shared_ptr<jx::MeshNode> node(new jx::MeshNode(mesh));
    node->setRelativeTransform(transform);
    universe->add(node);
    universe->update(0.01);
    view->setUniverse(universe.get());
    return node;
  }

  QImage frame() {
    view->updateGL();
    return view->grabFrameBuffer();
  }
};

#endif
