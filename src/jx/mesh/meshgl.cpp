/* Drawing a mesh straight through OpenGL. */

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "jx/mesh/mesh.h"

#include "wrap/gl/trimesh.h"

#include "jx/mesh/meshimpl.h"

namespace jx {

// Draws the synced mesh through the library's flat-shaded wrapper, then again in immediate mode,
// giving one normal per face before its three corners.
void Mesh::drawGL() {
  sync();
  static vcg::GlTrimesh<MeshImpl> glTriMesh;
  glTriMesh.m = mImpl;
  glTriMesh.Draw<vcg::GLW::DMFlat, vcg::GLW::CMNone, vcg::GLW::TMNone>();

  glPushMatrix();
  if (mImpl->fn > 0) {
    glBegin(GL_TRIANGLES);
    for (const FaceImpl& f : mImpl->face) {
      // Deleted faces keep their slots in the vector, so they are passed over here.
      if (f.IsD()) continue;
      glNormal3dv(f.cN().V());
      for (int i = 0; i < 3; ++i) glVertex3dv(f.cV(i)->cP().V());
    }
    glEnd();
  }
  glPopMatrix();
}

}  // namespace jx
