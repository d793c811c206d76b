#ifndef JX_MESH_POS_H
#define JX_MESH_POS_H

/* A (face, edge, vertex) cursor that walks a mesh with three flips. Edge e
   joins corner e to corner (e + 1) mod 3 and the vertex is one of its ends.

   The cursor holds plain element pointers that nothing re-points, so it
   keeps a share of its mesh's stamp: once the mesh is gone or an operator
   has changed its topology, moving the cursor, reading v or f or splitting
   with it throws "Stale pos: make it again from handles". A mirroring
   transform renumbers the edges of every face; the cursor keeps naming the
   same edge. */

#include <iosfwd>

#include <boost/shared_ptr.hpp>

namespace jx {

class Mesh;
class VertexImpl;
class FaceImpl;
class VertexProxy;
class FaceProxy;
struct MeshStamp;

extern const char* const kStalePos;
extern const char* const kPosMisfit;
extern const char* const kNonManifoldCrossing;

class Pos {
public:
  /* Both handles present, of one mesh, with elements; e in 0..2 and v an
     end of edge e of f. Otherwise refused with "pos: vertex does not fit
     the face" ("Accessing invalid proxy!" for a handle without element). */
  Pos(boost::shared_ptr<FaceProxy> f, int e, boost::shared_ptr<VertexProxy> v);
  /* The edge of f that ends at v in the face's winding. */
  Pos(boost::shared_ptr<FaceProxy> f, boost::shared_ptr<VertexProxy> v);
  Pos(const Pos& o);
  ~Pos();
  Pos& operator=(const Pos& o);

  /* The other end of the edge; face and edge stay. */
  void flipV();
  /* The other edge of the face at the vertex; face and vertex stay. */
  void flipE();
  /* Across the edge to the face on the other side; nothing moves at a
     border. Refuses an edge whose neighbour does not link back or does not
     hold the vertex on that edge. */
  void flipF();

  boost::shared_ptr<VertexProxy> getV() const;
  int getE() const;
  boost::shared_ptr<FaceProxy> getF() const;

  /* Same face, edge and vertex; meshes not compared. */
  bool operator==(const Pos& o) const;

  /* Throws kStalePos unless the cursor's elements are still where it
     points. */
  void _check() const;
  FaceImpl* _face() const { return mFace; }
  VertexImpl* _vertex() const { return mVertex; }
  Mesh* _mesh() const { return mMesh; }

private:
  /* mEdge in the faces' present numbering, and moved there. */
  int edge() const;
  void settle();

  FaceImpl* mFace;
  int mEdge;  // in the numbering of mTurns
  unsigned long mTurns;
  VertexImpl* mVertex;
  Mesh* mMesh;
  boost::shared_ptr<const MeshStamp> mStamp;
  unsigned long mChanges;
};

/* "Pos@<address of the cursor object>". */
std::ostream& operator<<(std::ostream& os, const Pos& p);

}  // namespace jx

#endif
