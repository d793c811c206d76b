#ifndef JX_MESH_FACE_H
#define JX_MESH_FACE_H

/* The handle to one face of a mesh; the same checks as a vertex handle. */

#include <iosfwd>

#include <boost/shared_ptr.hpp>

#include "jx/math/vec3.h"
#include "jx/mesh/proxy.h"

namespace jx {

class Mesh;
class FaceImpl;
class VertexProxy;

/* Thrown by getV for a corner outside 0..2. */
extern const char* const kBadCorner;

class FaceProxy : public Proxy<FaceImpl> {
public:
  FaceProxy(Mesh* mesh, FaceImpl* f);
  ~FaceProxy();

  /* A new handle of corner i, which must be 0, 1 or 2. */
  boost::shared_ptr<VertexProxy> getV(int i) const;
  /* The stored normal, not recomputed. */
  Vec3 getN() const;
  /* The unit normal of the corners' positions; zero for a degenerate face.
     Vertex normals are left alone. */
  void calculateNormal();

  bool operator==(const FaceProxy& o) const { return mElement == o.mElement; }
};

/* "FaceProxy (Face@<address of the element>)". */
std::ostream& operator<<(std::ostream& os, const FaceProxy& f);

}  // namespace jx

#endif
