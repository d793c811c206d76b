// The mesh renderer, drawn for real into an off-screen target of a GL
// context and read back pixel by pixel.
#include <GL/glew.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <GL/glu.h>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "jx/math/mat4.h"
#include "jx/math/vec3.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/render/glrenderer.h"
#include "jx/render/ppm.h"
#include "jx/render/render_support.h"
#include "jx/scene/meshnode.h"
#include "vcg/math/matrix33.h"
#include "support/gl_limits.h"

using jx::GLRenderer;

namespace {

using jxtest::anyNear;
using jxtest::at;
using jxtest::lit;
using jxtest::near;
using jxtest::RenderTest;
using jxtest::SIZE;

// One triangle over the lower left half of the target, its corners in the
// colour c, with texture coordinates spanning the unit square.
boost::shared_ptr<jx::Mesh> triangle(jx::Vec3 c) {
  jx::Mesh::MeshBuilder b;
  b.addVertex(-0.8, -0.8, 0);
  b.addVertex(0.8, -0.8, 0);
  b.addVertex(-0.8, 0.8, 0);
  for (int i = 0; i < 3; ++i) b.addVertexColour(c);
  b.addVertexUV(0, 0);
  b.addVertexUV(1, 0);
  b.addVertexUV(0, 1);
  b.addFace(0, 1, 2);
  return b.createMesh();
}

boost::shared_ptr<jx::Mesh> redCube() {
  boost::shared_ptr<jx::Mesh> m = jx::Mesh::Primitives::Cube();
  for (jx::VertexImpl& v : m->_impl()->vert) v.C() = vcg::Color4b(255, 0, 0, 255);
  return m;
}

// A pixel inside the triangle, away from its edges.
const int CX = 21, CY = 21;

TEST_F(RenderTest, CircleTable) {
  double *s, *c;
  GLRenderer::fghCircleTable(&s, &c, 0);
  EXPECT_EQ(0.0, s[0]);
  EXPECT_EQ(1.0, c[0]);
  std::free(s);
  std::free(c);

  GLRenderer::fghCircleTable(&s, &c, -4);
  const double sines[] = {0, -1, 0, 1, 0}, cosines[] = {1, 0, -1, 0, 1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(sines[i], s[i], 1e-12) << i;
    EXPECT_NEAR(cosines[i], c[i], 1e-12) << i;
  }
  std::free(s);
  std::free(c);
}

TEST_F(RenderTest, FillModesAndColourModes) {
  boost::shared_ptr<jx::Mesh> red = triangle(jx::Vec3(1, 0, 0));

  GLRenderer::renderMesh(red, GLRenderer::RENDER_FLAT, GLRenderer::COLOUR_VERTEX);
  QImage flat = picture();
  EXPECT_TRUE(near(at(flat, CX, CY), 255, 0, 0));
  EXPECT_TRUE(near(at(flat, 50, 50), 0, 0, 0));  // beyond the hypotenuse

  // Without colours the triangle takes the current colour.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor3f(0, 1, 0);
  GLRenderer::renderMesh(red.get(), GLRenderer::RENDER_SMOOTH, GLRenderer::COLOUR_NONE);
  EXPECT_TRUE(near(at(picture(), CX, CY), 0, 255, 0));

  // A lone triangle's edges are all borders, which count as manifold: blue.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  GLRenderer::renderMesh(red.get(), GLRenderer::RENDER_FLAT, GLRenderer::COLOUR_ADJACENCY);
  EXPECT_TRUE(near(at(picture(), CX, CY), 0, 0, 255));

  // Out-of-range modes draw nothing.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  GLRenderer::renderMesh(red.get(), static_cast<GLRenderer::RenderMeshMode>(5), GLRenderer::COLOUR_VERTEX);
  GLRenderer::renderMesh(red.get(), GLRenderer::RENDER_FLAT, static_cast<GLRenderer::ColourMode>(3));
  EXPECT_EQ(0, lit(picture()));
}

TEST_F(RenderTest, WireframeAndPoints) {
  boost::shared_ptr<jx::Mesh> red = triangle(jx::Vec3(1, 0, 0));

  GLRenderer::renderMesh(red, GLRenderer::RENDER_WIREFRAME, GLRenderer::COLOUR_VERTEX);
  QImage wire = picture();
  EXPECT_TRUE(near(at(wire, CX, CY), 0, 0, 0));  // hollow
  EXPECT_TRUE(anyNear(wire, 32, 6, 255, 0, 0));  // bottom edge at y = -0.8
  EXPECT_TRUE(anyNear(wire, 6, 32, 255, 0, 0));  // left edge at x = -0.8
  const int wirePixels = lit(wire);
  EXPECT_GT(wirePixels, 100);

  // Points carry the vertex colour even without a colour mode.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  GLRenderer::renderMesh(red, GLRenderer::RENDER_POINTS, GLRenderer::COLOUR_NONE);
  QImage points = picture();
  EXPECT_TRUE(anyNear(points, 6, 6, 255, 0, 0));
  EXPECT_TRUE(anyNear(points, 57, 6, 255, 0, 0));
  EXPECT_TRUE(anyNear(points, 6, 57, 255, 0, 0));
  EXPECT_EQ(3, lit(points));

  // A mesh without faces still shows its vertices as points, and nothing
  // in the fill modes.
  jx::Mesh::MeshBuilder b;
  b.addVertex(0, 0, 0);
  boost::shared_ptr<jx::Mesh> lone = b.createMesh();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (int mode = GLRenderer::RENDER_FLAT; mode <= GLRenderer::RENDER_WIREFRAME; ++mode)
    GLRenderer::renderMesh(lone, static_cast<GLRenderer::RenderMeshMode>(mode), GLRenderer::COLOUR_VERTEX);
  EXPECT_EQ(0, lit(picture()));
  GLRenderer::renderMesh(lone, GLRenderer::RENDER_POINTS, GLRenderer::COLOUR_VERTEX);
  EXPECT_EQ(1, lit(picture()));

  // The slot of a deleted vertex draws no point.
  jx::MeshImpl& m = *red->_impl();
  vcg::tri::Allocator<jx::MeshImpl>::DeleteFace(m, m.face[0]);
  vcg::tri::Allocator<jx::MeshImpl>::DeleteVertex(m, m.vert[1]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  GLRenderer::renderMesh(red, GLRenderer::RENDER_POINTS, GLRenderer::COLOUR_NONE);
  points = picture();
  EXPECT_FALSE(anyNear(points, 57, 6, 255, 0, 0));
  EXPECT_EQ(2, lit(points));
}

TEST_F(RenderTest, FlatAndSmoothShadingDiffer) {
  // The cube's front face seen head-on, lit from the upper right: one face
  // normal gives one shade, the corner normals a gradient.
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_NORMALIZE);
  const GLfloat dir[] = {1, 1, 1, 0}, black[] = {0, 0, 0, 1};
  glLightfv(GL_LIGHT0, GL_POSITION, dir);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
  glScalef(0.5f, 0.5f, 0.5f);
  boost::shared_ptr<jx::Mesh> cube = redCube();

  GLRenderer::renderMesh(cube, GLRenderer::RENDER_FLAT, GLRenderer::COLOUR_VERTEX);
  QImage flat = picture();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  GLRenderer::renderMesh(cube, GLRenderer::RENDER_SMOOTH, GLRenderer::COLOUR_VERTEX);
  QImage smooth = picture();

  const int lo = 20, hi = 43;  // near the lower left and upper right corners
  EXPECT_NEAR(qRed(at(flat, lo, lo)), qRed(at(flat, hi, hi)), 2);
  EXPECT_NEAR(147, qRed(at(flat, lo, lo)), 6);  // cos of the light's angle, 1/sqrt(3)
  EXPECT_GT(qRed(at(smooth, hi, hi)), qRed(at(smooth, lo, lo)) + 100);
}

TEST_F(RenderTest, TexturedModeLoadsTheTextureOnce) {
  boost::shared_ptr<jx::Mesh> white = triangle(jx::Vec3(1, 1, 1));
  const std::string good = GLRenderer::sTexturePath;
  EXPECT_EQ("../assets/UV.ppm", good);

  GLRenderer::sTexturePath = "/no/such/UV.ppm";
  try {
    GLRenderer::renderMesh(white, GLRenderer::RENDER_TEXTURED, GLRenderer::COLOUR_VERTEX);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("Can't load /no/such/UV.ppm", e.what());
  }
  EXPECT_EQ(0, lit(picture()));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

  // Once the file is there, the next draw loads it.
  GLRenderer::sTexturePath = QFile::encodeName(QCoreApplication::applicationDirPath() + "/assets/UV.ppm").toStdString();
  GLRenderer::renderMesh(white, GLRenderer::RENDER_TEXTURED, GLRenderer::COLOUR_VERTEX);
  QImage textured = picture();
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  // Red follows u, green follows v (the texture's own gradients).
  EXPECT_GT(qRed(at(textured, 40, 10)), qRed(at(textured, 10, 10)) + 80);
  EXPECT_GT(qGreen(at(textured, 10, 40)), qGreen(at(textured, 10, 10)) + 80);

  // Loaded once: a later change of the path does not matter.
  GLRenderer::sTexturePath = "/no/such/UV.ppm";
  EXPECT_NO_THROW(GLRenderer::renderMesh(white, GLRenderer::RENDER_TEXTURED, GLRenderer::COLOUR_NONE));
  GLRenderer::sTexturePath = good;
}

TEST_F(RenderTest, TwoByteSamplesUploadTheirHighByte) {
  QTemporaryDir dir;
  const std::string path = (dir.path() + "/deep.ppm").toStdString();
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("P6\n1 1\n65535\n", f);
  std::fwrite("\xc8\x01\x64\x02\x32\x03", 1, 6, f);
  std::fclose(f);
  Ppm image(path);
  ASSERT_TRUE(image.fileLoaded);
  GLuint tex = image.GetGLTex();
  ASSERT_NE(0u, tex);
  unsigned char texel[4] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texel);
  EXPECT_EQ(200, texel[0]);
  EXPECT_EQ(100, texel[1]);
  EXPECT_EQ(50, texel[2]);
  glDeleteTextures(1, &tex);
}

/* A side above the GL's largest would be refused by the GL with no word,
   or crash its driver: nothing is uploaded, and a console line says so. */
TEST_F(RenderTest, TextureSidesAboveTheGLsLargestAreNotUploaded) {
  QTemporaryDir dir;
  const std::string path = (dir.path() + "/wide.ppm").toStdString();
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("P6\n9 2\n255\n", f);
  std::fclose(f);
  Ppm image(path);
  ASSERT_TRUE(image.fileLoaded);
  for (int largest : {8, 9}) {
    SCOPED_TRACE(largest);
    jxtest::lowerMaxTextureSize(largest);
    std::ostringstream out;
    std::streambuf* old = std::cout.rdbuf(out.rdbuf());
    GLuint tex = image.GetGLTex();
    std::cout.rdbuf(old);
    jxtest::lowerMaxTextureSize(0);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    if (largest == 8) {
      EXPECT_EQ(0u, tex);
      EXPECT_EQ("Warning: texture \"" + path +
                    "\" is 9 x 2 pixels, above the largest side this GL takes (8); drawing without it.\n",
                out.str());
    } else {
      ASSERT_NE(0u, tex);
      EXPECT_EQ("", out.str());
      GLint width = 0;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
      EXPECT_EQ(9, width);
      glDeleteTextures(1, &tex);
    }
  }
}

TEST_F(RenderTest, MeshNodeDrawsUnderItsTransform) {
  boost::shared_ptr<jx::MeshNode> node(new jx::MeshNode(redCube()));
  node->getCompoundTransform() = jx::Mat4().setTranslate(0.6, 0, 0) * jx::Mat4().setScale(0.25);
  GLRenderer::renderMeshNode(node, GLRenderer::RENDER_FLAT, GLRenderer::COLOUR_VERTEX);
  QImage img = picture();
  EXPECT_TRUE(near(at(img, 51, 32), 255, 0, 0));
  EXPECT_TRUE(near(at(img, 32, 32), 0, 0, 0));

  // The matrix is put back, and a node without a mesh draws nothing.
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  EXPECT_EQ(0.0, m[12]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  node->mMesh.reset();
  GLRenderer::renderMeshNode(node, GLRenderer::RENDER_FLAT, GLRenderer::COLOUR_VERTEX);
  EXPECT_EQ(0, lit(picture()));
}

// With back faces culled, a node shows the side its stored winding makes the
// front: the same side whatever the transform, mirrors included, however
// the matrix is written (times a negative number: the same map, drawn).
TEST_F(RenderTest, MirroredNodeKeepsItsFrontFaces) {
  boost::shared_ptr<jx::MeshNode> node(new jx::MeshNode(triangle(jx::Vec3(1, 0, 0))));
  const jx::Mat4 quarter = jx::Mat4().setRotateRad(M_PI / 2, jx::Vec3(0, 0, 1));
  const jx::Mat4 turned = jx::Mat4().setRotateRad(0.9, jx::Vec3(0, 0, 1));
  // Onto a tilted plane; its determinant is rounding noise below zero.
  const jx::Mat4 flat = jx::Mat4().setRotateRad(0.7, jx::Vec3(1, 2, 3)) * jx::Mat4().setScale(1, 1, 0) *
                        jx::Mat4().setRotateRad(-0.7, jx::Vec3(1, 2, 3));
  ASSERT_LT(vcg::Matrix33<double>(flat, 3).Determinant(), 0) << "the noise this test needs";
  struct Row {
    const char* name;
    jx::Mat4 transform;
    bool shown;  // false where the front faces away
  } rows[] = {
      {"identity", jx::Mat4::Identity(), true},
      {"mirror in x", jx::Mat4().setScale(-1, 1, 1), true},
      {"mirror in z: faces away", jx::Mat4().setScale(1, 1, -1), false},
      {"half turn about y: faces away", jx::Mat4().setRotateRad(M_PI, jx::Vec3(0, 1, 0)), false},
      {"two mirrors, a half turn about z", jx::Mat4().setScale(-1, -1, 1), true},
      {"-I", jx::Mat4::Identity() * -1, true},
      {"a quarter turn times -2", quarter * -2, true},
      {"mirror in x times -1", jx::Mat4().setScale(-1, 1, 1) * -1, true},
      {"half turn about y times -1: faces away", jx::Mat4().setRotateRad(M_PI, jx::Vec3(0, 1, 0)) * -1, false},
      {"S(1, 1, -1e-15): faces away", jx::Mat4().setScale(1, 1, -1e-15), false},
      {"turned S(1, 1, -1e-15): faces away", turned * jx::Mat4().setScale(1, 1, -1e-15), false},
      {"flattened onto a tilted plane", flat, true},
  };
  // A point inside the triangle, away from its edges.
  const jx::Vec3 inside(-0.33, -0.33, 0);
  for (const Row& row : rows) {
    const jx::Vec3 p = row.transform * inside;
    node->getCompoundTransform() = row.transform;
    for (bool cull : {true, false}) {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
      if (cull) glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
      GLRenderer::renderMeshNode(node, GLRenderer::RENDER_FLAT, GLRenderer::COLOUR_VERTEX);
      GLint front = 0;
      glGetIntegerv(GL_FRONT_FACE, &front);
      glPopAttrib();
      EXPECT_EQ(GL_CCW, front) << row.name;
      const QImage img = picture();
      // Without culling the triangle shows where the map puts it.
      if (cull && !row.shown)
        EXPECT_EQ(0, lit(img)) << row.name;
      else
        EXPECT_TRUE(near(at(img, jxtest::pixel(p[0]), jxtest::pixel(p[1])), 255, 0, 0))
            << row.name << (cull ? "" : ", not culled");
    }
  }
}

TEST_F(RenderTest, AxesRestoreColourAndLighting) {
  glEnable(GL_LIGHTING);
  glColor3f(0.25f, 0.5f, 0.75f);
  GLRenderer::renderAxes(0.9);
  QImage img = picture();
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  GLfloat c[4];
  glGetFloatv(GL_CURRENT_COLOR, c);
  EXPECT_FLOAT_EQ(0.25f, c[0]);
  EXPECT_FLOAT_EQ(0.75f, c[2]);
  EXPECT_TRUE(anyNear(img, 50, 32, 255, 0, 0));
  EXPECT_TRUE(anyNear(img, 32, 50, 0, 255, 0));
}

TEST_F(RenderTest, SolidSphereAndSkyGradient) {
  GLRenderer::glutSolidSphere(0.5, 16, 16);
  QImage sphere = picture();
  EXPECT_TRUE(near(at(sphere, 32, 32), 255, 255, 255));
  EXPECT_TRUE(near(at(sphere, 32, 46), 255, 255, 255));
  EXPECT_TRUE(near(at(sphere, 56, 56), 0, 0, 0));

  // From the centre of the sky: blue overhead, green at the horizon, red
  // straight down.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(20, 1, 0.1, 100);
  glMatrixMode(GL_MODELVIEW);
  const jx::Vec3 red(1, 0, 0), green(0, 1, 0), blue(0, 0, 1);
  struct View {
    double dx, dy, ux, uy;
    int r, g, b;
  } views[] = {{0, 1, 1, 0, 0, 0, 255}, {1, 0, 0, 1, 0, 255, 0}, {0, -1, 1, 0, 255, 0, 0}};
  for (const View& v : views) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(0, 0, 0, v.dx, v.dy, 0, v.ux, v.uy, 0);
    GLRenderer::renderSkySphere(20, 64, 64, red, green, blue);
    QRgb c = at(picture(), 32, 32);
    EXPECT_TRUE(near(c, v.r, v.g, v.b, 12)) << v.dx << v.dy << ": " << qRed(c) << "," << qGreen(c) << "," << qBlue(c);
  }
}

}  // namespace
