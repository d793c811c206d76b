/* The operators at handle level: check the handles, collect the re-pointing
   lists, run the storage-level operator, mark the change for cursors. */

#include "jx/mesh/meshoperators.h"

#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshoperators_vcg.h"

namespace jx {

namespace {

/* v's element, refused unless it is a live vertex of mesh. */
VertexImpl* vertexOf(Mesh* mesh, const VertexProxy& v) {
  VertexImpl* e = v._live();
  if (!mesh || v._mesh() != mesh) throw Extrude::kOtherMesh;
  if (_slotIndex(mesh->_impl()->vert, e) < 0 || e->IsD()) throw Extrude::kOtherMesh;
  return e;
}

/* The addresses of every registered handle's element pointer. */
struct UpdateLists {
  explicit UpdateLists(Mesh* mesh)
      : vertices(mesh->_vpl().getUpdateList()), faces(mesh->_fpl().getUpdateList()) {}
  std::vector<VertexImpl**> vertices;
  std::vector<FaceImpl**> faces;
};

}  // namespace

void extrude(Mesh* mesh, VertexProxy v, int width, Vec3 d, double m) {
  VertexImpl* e = vertexOf(mesh, v);
  UpdateLists lists(mesh);
  Extrude::extrude(mesh->_impl(), e, lists.vertices, lists.faces, width, d, m);
  mesh->_touch();
}

void extrude(Mesh* mesh, VertexProxy v, int width, Vec3 d, double m, double s) {
  VertexImpl* e = vertexOf(mesh, v);
  UpdateLists lists(mesh);
  Extrude::extrude(mesh->_impl(), e, lists.vertices, lists.faces, width, d, m, s);
  mesh->_touch();
}

void extrude(Mesh* mesh, VertexProxy v, double m) {
  VertexImpl* e = vertexOf(mesh, v);
  UpdateLists lists(mesh);
  Extrude::extrude(mesh->_impl(), e, lists.vertices, lists.faces, 1, e->cN(), m);
  mesh->_touch();
}

void splitEdge(Mesh* mesh, Pos p) {
  // Stale first: only a current cursor's mesh pointer means anything.
  p._check();
  if (!mesh || p._mesh() != mesh) throw Extrude::kOtherMesh;
  UpdateLists lists(mesh);
  vcg::face::Pos<FaceImpl> cursor;
  cursor.f = p._face();
  cursor.z = p.getE();
  cursor.v = p._vertex();
  Extrude::splitEdge(mesh->_impl(), cursor, lists.vertices, lists.faces);
  mesh->_touch();
}

std::vector<VertexImpl*> ringVertices(Mesh* mesh, const VertexProxy& v, int n, RingPick pick) {
  Extrude::Rings rings(*mesh->_impl(), vertexOf(mesh, v));
  rings.expand(n);
  return pick == RingPick::LastRing   ? rings.lastV
         : pick == RingPick::AllRings ? rings.allV
                                      : Extrude::orderLoop(rings.lastV, rings.lastF);
}

VertexSet handlesOf(Mesh* mesh, const std::vector<VertexImpl*>& vertices) {
  VertexSet set(new VertexList);
  for (VertexImpl* u : vertices) set->push_back(mesh->_newSP(u));
  return set;
}

VertexSet getVerticesAtDistance(Mesh* mesh, VertexProxy v, int n) {
  return handlesOf(mesh, ringVertices(mesh, v, n, RingPick::LastRing));
}

VertexSet getVerticesWithinDistance(Mesh* mesh, VertexProxy v, int n) {
  return handlesOf(mesh, ringVertices(mesh, v, n, RingPick::AllRings));
}

VertexSet nloop(Mesh* mesh, VertexProxy v, int n) { return handlesOf(mesh, ringVertices(mesh, v, n, RingPick::Loop)); }

}  // namespace jx
