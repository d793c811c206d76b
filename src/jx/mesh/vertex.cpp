/* Vertex handles. */

#include "jx/mesh/vertex.h"

#include <ostream>

#include "jx/math/finite.h"
#include "jx/mesh/face.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"

namespace jx {

VertexProxy::VertexProxy(Mesh* mesh, VertexImpl* v) : Proxy<VertexImpl>(mesh, v) {}
VertexProxy::~VertexProxy() {}

Vec3 VertexProxy::getPos() const { return Vec3(_live()->cP()); }

void VertexProxy::setPos(Vec3 p) {
  // The element is fetched first, so a handle without one is refused before the coordinates are
  // looked at; both checks precede the write.
  VertexImpl* v = _live();
  requireFinitePosition("vertex", p);
  v->P() = p;
}

void VertexProxy::setPos(double x, double y, double z) { setPos(Vec3(x, y, z)); }

Vec3 VertexProxy::getN() const { return Vec3(_live()->cN()); }

void VertexProxy::calculateNormal() {
  VertexImpl* v = _live();
  vcg::Point3d sum(0, 0, 0);
  FaceImpl* f = v->VFp();
  int i = v->VFi();
  // Follows the vertex's linked list of faces. The index i says which corner of f is this vertex,
  // and that corner holds the link to the next face and its corner there. The links must be up to
  // date.
  while (f) {
    sum += f->cN();
    FaceImpl* next = f->VFp(i);
    // The old i is still needed to read both halves of the link, so the next face is read before i
    // is replaced.
    i = f->VFi(i);
    f = next;
  }
  const double l = sum.Norm();
  // Normals (1, 0, 0) and (0, 1, 0) sum to (1, 1, 0) and give about (0.71, 0.71, 0). A zero sum is
  // stored as it is, since dividing would give NaN.
  v->N() = l > 0 ? sum / l : sum;
}

Vec3 VertexProxy::getColour() const {
  const vcg::Color4b& c = _live()->cC();
  return Vec3(c[0] / 255.0, c[1] / 255.0, c[2] / 255.0);
}

void VertexProxy::setColour(Vec3 c) {
  VertexImpl* v = _live();
  setColour(c.getX(), c.getY(), c.getZ());
  v->C()[3] = 255;
}

void VertexProxy::setColour(double r, double g, double b) {
  vcg::Color4b& c = _live()->C();
  c[0] = colourByte(r);
  c[1] = colourByte(g);
  c[2] = colourByte(b);
}

void VertexProxy::setUV(double u, double v) {
  VertexImpl* vertex = _live();
  requireFiniteTexCoord("vertex", u, v);
  vertex->T().P() = vcg::Point2d(u, v);
}

boost::shared_ptr<FaceProxy> VertexProxy::getAdjacentFace() {
  // _live first: it refuses a handle whose mesh is gone, before mMesh is used.
  FaceImpl* f = _live()->VFp();
  return mMesh->_newSP(f);
}

int VertexProxy::getNumBones() const { return _live()->mNumBones; }

std::ostream& operator<<(std::ostream& os, const VertexProxy& v) {
  return os << "VertexProxy (Vertex@" << static_cast<const void*>(v._element()) << ")";
}

}  // namespace jx
