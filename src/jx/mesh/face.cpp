/* Face handles. */

#include "jx/mesh/face.h"

#include <ostream>

#include "jx/mesh/mesh.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshnormals.h"
#include "jx/mesh/vertex.h"

namespace jx {

const char* const kBadCorner = "Face corner index must be 0, 1 or 2";

FaceProxy::FaceProxy(Mesh* mesh, FaceImpl* f) : Proxy<FaceImpl>(mesh, f) {}
FaceProxy::~FaceProxy() {}

boost::shared_ptr<VertexProxy> FaceProxy::getV(int i) const {
  FaceImpl* f = _live();
  if (i < 0 || i > 2) throw kBadCorner;
  // Going through _newSP registers the handle with the mesh, so subdivision re-points it and the
  // mesh's destructor orphans it.
  return mMesh->_newSP(f->V(i));
}

Vec3 FaceProxy::getN() const { return Vec3(_live()->cN()); }

void FaceProxy::calculateNormal() {
  FaceImpl* f = _live();
  // Overwrites what getN returns; corners moved later do not change it until this is called again.
  f->N() = _unitFaceNormal(*f);
}

std::ostream& operator<<(std::ostream& os, const FaceProxy& f) {
  return os << "FaceProxy (Face@" << static_cast<const void*>(f._element()) << ")";
}

}  // namespace jx
