#ifndef JX_MESH_VERTEX_H
#define JX_MESH_VERTEX_H

/* The handle to one vertex of a mesh. Every read or write goes through the
   checked accessor: a handle without an element throws
   "Accessing invalid proxy!"; isValid, == and printing never read. */

#include <iosfwd>

#include <boost/shared_ptr.hpp>

#include "jx/math/vec3.h"
#include "jx/mesh/proxy.h"

namespace jx {

class Mesh;
class VertexImpl;
class FaceProxy;

class VertexProxy : public Proxy<VertexImpl> {
public:
  VertexProxy(Mesh* mesh, VertexImpl* v);
  ~VertexProxy();

  Vec3 getPos() const;
  /* A coordinate that is NaN or infinite is refused (std::runtime_error)
     and the position stays. */
  void setPos(Vec3 p);
  void setPos(double x, double y, double z);
  /* The stored normal, not recomputed. */
  Vec3 getN() const;
  /* The unit sum of the stored normals of the faces around the vertex;
     (0, 0, 0) without faces. */
  void calculateNormal();
  /* Red, green, blue in 0..1; alpha is not returned. */
  Vec3 getColour() const;
  /* Channels clamped to 0..1 and stored as bytes; this form also makes the
     colour opaque, the three-number form keeps alpha. */
  void setColour(Vec3 c);
  void setColour(double r, double g, double b);
  /* The texture coordinate; its texture index stays. One that is NaN or
     infinite is refused as a position is, and the coordinate stays. */
  void setUV(double u, double v);
  /* A new handle of the face of the vertex-face link; one without an
     element when no face uses the vertex. */
  boost::shared_ptr<FaceProxy> getAdjacentFace();
  int getNumBones() const;

  /* Same element (two handles without one are equal); meshes not compared. */
  bool operator==(const VertexProxy& o) const { return mElement == o.mElement; }
};

/* "VertexProxy (Vertex@<address of the element>)". */
std::ostream& operator<<(std::ostream& os, const VertexProxy& v);

}  // namespace jx

#endif
