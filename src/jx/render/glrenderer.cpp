/*
 * Draws meshes, scene nodes, coordinate axes and spheres in immediate-mode OpenGL, so a context
 * must be current. A node sets up its matrix and winding and then calls the mesh routine, which
 * picks a draw mode and hands the work to the library's drawer, to the adjacency colouring or to
 * the point loop. Textured drawing shares one texture, loaded on first use. Both the plain sphere
 * and the sky sphere come from one routine fed by the circle tables. Where drawing can throw, the
 * matrix and attribute stacks are unwound first.
 */
#include <GL/glew.h>

#include "jx/render/glrenderer.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <wrap/gl/trimesh.h>

#include "jx/math/mat4.h"
#include "jx/math/orientation.h"
#include "jx/math/vec3.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/render/ppm.h"
#include "jx/scene/meshnode.h"

namespace jx {

std::string GLRenderer::sTexturePath = "../assets/UV.ppm";

namespace {

typedef vcg::GlTrimesh<MeshImpl> Drawer;

inline void normal(const VertexImpl& v) { glNormal3d(v.cN()[0], v.cN()[1], v.cN()[2]); }
inline void position(const VertexImpl& v) { glVertex3d(v.cP()[0], v.cP()[1], v.cP()[2]); }

// The diagnostic colouring: red where one of a face's edges is not
// two-manifold, blue elsewhere. Needs face-face adjacency.
void drawAdjacencyColoured(MeshImpl& m, bool perFaceNormal, bool texCoords) {
  if (m.fn == 0) return;
  glPushMatrix();
  glBegin(GL_TRIANGLES);
  for (MeshImpl::FaceIterator fi = m.face.begin(); fi != m.face.end(); ++fi) {
    // Deleted elements stay in the library's vectors, flagged, until they are compacted, so a walk
    // has to skip them.
    if (fi->IsD()) continue;
    bool manifold = true;
    for (int e = 0; e < 3; ++e)
      if (!vcg::face::IsManifold(*fi, e)) manifold = false;
    if (manifold)
      glColor3f(0.0f, 0.0f, 1.0f);
    else
      glColor3f(1.0f, 0.0f, 0.0f);
    // One normal sent before the three vertices holds for the whole triangle; otherwise each
    // vertex sends its own below.
    if (perFaceNormal) glNormal3d(fi->cN()[0], fi->cN()[1], fi->cN()[2]);
    for (int k = 0; k < 3; ++k) {
      const VertexImpl& v = *fi->cV(k);
      if (!perFaceNormal) normal(v);
      if (texCoords) glTexCoord2d(v.cT().U(), v.cT().V());
      position(v);
    }
  }
  glEnd();
  glPopMatrix();
}

// One fill of the mesh in vcglib's draw mode dm.
void drawFill(MeshImpl& m, vcg::GLW::DrawMode dm, GLRenderer::ColourMode colour, GLuint texture) {
  Drawer drawer;
  drawer.m = &m;
  vcg::GLW::TextureMode tm = vcg::GLW::TMNone;
  // Texture name 0 stands for no texture, and the texture mode then stays off.
  if (texture != 0) {
    drawer.TMId.push_back(texture);
    tm = vcg::GLW::TMPerVert;
  }
  switch (colour) {
    case GLRenderer::COLOUR_NONE:
      drawer.Draw(dm, vcg::GLW::CMNone, tm);
      break;
    case GLRenderer::COLOUR_VERTEX:
      drawer.Draw(dm, vcg::GLW::CMPerVert, tm);
      break;
    case GLRenderer::COLOUR_ADJACENCY:
      if (dm == vcg::GLW::DMWire) {
        // Wireframe reuses the filled-triangle loop with polygons rasterised as outlines; the pop
        // brings back the caller's polygon mode.
        glPushAttrib(GL_POLYGON_BIT);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        drawAdjacencyColoured(m, false, false);
        glPopAttrib();
      } else {
        if (texture != 0) {
          // Nothing is undone here: a nonzero texture comes only from the textured mode of
          // renderMesh, which saves and restores the enable and texture state around this call.
          glEnable(GL_TEXTURE_2D);
          glBindTexture(GL_TEXTURE_2D, texture);
        }
        drawAdjacencyColoured(m, dm == vcg::GLW::DMFlat, texture != 0);
      }
      break;
    default:
      break;
  }
}

void drawPoints(MeshImpl& m) {
  glBegin(GL_POINTS);
  for (MeshImpl::VertexIterator vi = m.vert.begin(); vi != m.vert.end(); ++vi) {
    if (vi->IsD()) continue;
    normal(*vi);
    glColor4ubv(vi->cC().V());
    position(*vi);
  }
  glEnd();
}

// Loaded once per run, on the first textured draw, into the context
// current at that moment.
bool isTexLoaded = false;
GLuint tex = 0;

}  // namespace

void GLRenderer::renderMesh(jx::Mesh* mesh, RenderMeshMode mode, ColourMode colour) {
  if (!mesh) return;
  MeshImpl& m = *mesh->_impl();
  switch (mode) {
    case RENDER_FLAT:
      drawFill(m, vcg::GLW::DMFlat, colour, 0);
      break;
    case RENDER_SMOOTH:
      drawFill(m, vcg::GLW::DMSmooth, colour, 0);
      break;
    case RENDER_WIREFRAME:
      drawFill(m, vcg::GLW::DMWire, colour, 0);
      break;
    case RENDER_POINTS:
      drawPoints(m);
      break;
    case RENDER_TEXTURED: {
      glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT);
      glEnable(GL_TEXTURE_2D);
      if (!isTexLoaded) {
        Ppm image(sTexturePath);
        if (!image.fileLoaded) {
          // The attribute stack is balanced before the throw. The loaded flag stays false, so the
          // next textured draw tries the file again.
          glPopAttrib();
          throw std::runtime_error("Can't load " + sTexturePath);
        }
        tex = image.GetGLTex();
        isTexLoaded = true;
      }
      drawFill(m, vcg::GLW::DMSmooth, colour, tex);
      glPopAttrib();
      break;
    }
    default:
      break;
  }
}

void GLRenderer::renderMesh(boost::shared_ptr<jx::Mesh> mesh, RenderMeshMode mode, ColourMode colour) {
  renderMesh(mesh.get(), mode, colour);
}

void GLRenderer::multTransform(const jx::Mat4& transform) {
  // The GL clips every point of a negative w, which the division would
  // have put in place: the same map with a positive w.
  const Mat4 map = positiveW(transform);
  const double* rows = map.V();
  double columns[16];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) columns[c * 4 + r] = rows[r * 4 + c];
  glMultMatrixd(columns);
}

void GLRenderer::renderMeshNode(boost::shared_ptr<jx::MeshNode> node, RenderMeshMode mode, ColourMode colour) {
  if (!node || !node->mMesh) return;
  const Mat4& transform = node->getCompoundTransform();
  // A mirror turns the winding round: what faces outward winds the other
  // way on screen.
  const bool mirrored = orientation(transform) < 0;
  GLint front = GL_CCW;
  if (mirrored) {
    // The winding is flipped relative to whatever the caller has set, and that same value is put
    // back afterwards, so a caller drawing with GL_CW is served too.
    glGetIntegerv(GL_FRONT_FACE, &front);
    glFrontFace(front == GL_CCW ? GL_CW : GL_CCW);
  }
  glPushMatrix();
  multTransform(transform);
  // Textured drawing throws when its image cannot be loaded. Without the clean-up, the matrix
  // level and flipped winding would leak into later drawing.
  try {
    renderMesh(node->mMesh.get(), mode, colour);
  } catch (...) {
    glPopMatrix();
    if (mirrored) glFrontFace(front);
    throw;
  }
  glPopMatrix();
  if (mirrored) glFrontFace(front);
}

void GLRenderer::renderAxes(double length) {
  const float l = (float)length;
  glPushAttrib(GL_CURRENT_BIT | GL_LIGHTING_BIT | GL_ENABLE_BIT);
  // With lighting on, the current colour would not show as given; the axes are to be plain red for
  // x, green for y and blue for z.
  glDisable(GL_LIGHTING);
  glBegin(GL_LINES);
  glColor3f(1.0f, 0.0f, 0.0f);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glVertex3f(l, 0.0f, 0.0f);
  glColor3f(0.0f, 1.0f, 0.0f);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glVertex3f(0.0f, l, 0.0f);
  glColor3f(0.0f, 0.0f, 1.0f);
  glVertex3f(0.0f, 0.0f, 0.0f);
  glVertex3f(0.0f, 0.0f, l);
  glEnd();
  glPopAttrib();
}

// Fills |n| + 1 sines and cosines of equal steps round the circle; a negative n goes round the
// other way. For n = 4 the sines are 0, 1, 0, -1, 0 up to rounding, for -4 they are 0, -1, 0, 1,
// 0. For n = 0 there is the single entry (0, 1). The caller releases both tables with std::free.
void GLRenderer::fghCircleTable(double** sint, double** cost, int n) {
  const int size = std::abs(n);
  const double angle = 2.0 * M_PI / (double)(n == 0 ? 1 : n);
  *sint = static_cast<double*>(std::calloc(size + 1, sizeof(double)));
  *cost = static_cast<double*>(std::calloc(size + 1, sizeof(double)));
  if (!*sint || !*cost) {
    // One of the two allocations may have succeeded; std::free accepts null for the other.
    std::free(*sint);
    std::free(*cost);
    *sint = *cost = nullptr;
    throw std::runtime_error("Failed to allocate memory in fghCircleTable");
  }
  (*sint)[0] = 0.0;
  (*cost)[0] = 1.0;
  for (int i = 1; i < size; ++i) {
    (*sint)[i] = std::sin(angle * i);
    (*cost)[i] = std::cos(angle * i);
  }
  (*sint)[size] = (*sint)[0];
  (*cost)[size] = (*cost)[0];
}

namespace {

// The sphere of slices x stacks about the z axis; with colours, each ring
// gets the colour of its height (the sky's gradient).
struct RingColours {
  Vec3 bottom, middle, top;
  // Takes the height on the unit sphere, -1 to 1, not one scaled by the radius. At 0.5 the result
  // is halfway from middle to top, at -1 it is bottom, and both formulas give middle at 0.
  Vec3 at(double z) const {
    if (z >= 0) return middle + (top - middle) * z;
    return bottom + (middle - bottom) * (z + 1);
  }
};

inline void colour(const Vec3& c) { glColor3f((float)c.getX(), (float)c.getY(), (float)c.getZ()); }

void sphere(double radius, int slices, int stacks, const RingColours* colours) {
  double *sint1, *cost1, *sint2, *cost2;
  // The negative count makes this table run clockwise seen from +z. The loops below rely on that
  // for outward faces to wind counter-clockwise, so the sign and the loop directions belong
  // together.
  GLRenderer::fghCircleTable(&sint1, &cost1, -slices);
  try {
    // Twice the stacks makes the first half of this table run from pole to pole: with 8 stacks,
    // entry 1 is 22.5 degrees from the top and entry 4 is the equator.
    GLRenderer::fghCircleTable(&sint2, &cost2, stacks * 2);
  } catch (...) {
    std::free(sint1);
    std::free(cost1);
    throw;
  }

  double z0, z1, r0, r1;
  z0 = 1.0;
  // With 0 stacks the table has a single entry, so index 1 would be past its end.
  z1 = cost2[(stacks > 0) ? 1 : 0];
  r0 = 0.0;
  r1 = sint2[(stacks > 0) ? 1 : 0];
  Vec3 c0, c1;
  if (colours) c1 = colours->top;

  glBegin(GL_TRIANGLE_FAN);
  if (colours) colour(colours->top);
  glNormal3d(0, 0, 1);
  glVertex3d(0, 0, radius);
  // Counts down, against the table's clockwise order, so the top cap winds counter-clockwise seen
  // from above.
  for (int j = slices; j >= 0; j--) {
    glNormal3d(cost1[j] * r1, sint1[j] * r1, z1);
    glVertex3d(cost1[j] * r1 * radius, sint1[j] * r1 * radius, z1 * radius);
  }
  glEnd();

  // The two caps take one stack each and this loop the rest: 8 stacks give 6 bands. With 2 stacks
  // there are none, and both caps meet at the equator.
  for (int i = 1; i < stacks - 1; i++) {
    z0 = z1;
    z1 = cost2[i + 1];
    r0 = r1;
    r1 = sint2[i + 1];
    if (colours) {
      c0 = colours->at(z0);
      c1 = colours->at(z1);
    }
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j <= slices; j++) {
      if (colours) colour(c1);
      glNormal3d(cost1[j] * r1, sint1[j] * r1, z1);
      glVertex3d(cost1[j] * r1 * radius, sint1[j] * r1 * radius, z1 * radius);
      if (colours) colour(c0);
      glNormal3d(cost1[j] * r0, sint1[j] * r0, z0);
      glVertex3d(cost1[j] * r0 * radius, sint1[j] * r0 * radius, z0 * radius);
    }
    glEnd();
  }

  z0 = z1;
  r0 = r1;
  glBegin(GL_TRIANGLE_FAN);
  glNormal3d(0, 0, -1);
  glVertex3d(0, 0, -radius);
  if (colours) {
    // The centre has already taken the colour current before the fan
    // (the last band's lower ring, or the top without bands).
    colour(colours->bottom);
  }
  // Counts up, unlike the top cap, because this one is seen from below.
  for (int j = 0; j <= slices; j++) {
    glNormal3d(cost1[j] * r0, sint1[j] * r0, z0);
    glVertex3d(cost1[j] * r0 * radius, sint1[j] * r0 * radius, z0 * radius);
  }
  glEnd();

  std::free(sint1);
  std::free(cost1);
  std::free(sint2);
  std::free(cost2);
}

}  // namespace

void GLRenderer::glutSolidSphere(double radius, int slices, int stacks) { sphere(radius, slices, stacks, nullptr); }

void GLRenderer::renderSkySphere(double radius, int slices, int stacks, jx::Vec3 bottom, jx::Vec3 middle,
                                 jx::Vec3 top) {
  RingColours colours = {bottom, middle, top};
  glPushMatrix();
  // Turns the sphere's z axis to y, so the top colour ends up at +y.
  glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
  try {
    sphere(radius, slices, stacks, &colours);
  } catch (...) {
    glPopMatrix();
    throw;
  }
  glPopMatrix();
}

}  // namespace jx
