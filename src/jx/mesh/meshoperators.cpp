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

enum RingPick { LAST_RING, ALL_RINGS, LOOP };

/* New handles of what the n rings around v give. They are made once the
   walk's marks are cleared. */
VertexSet ringQuery(Mesh* mesh, const VertexProxy& v, int n, RingPick pick) {
  std::vector<VertexImpl*> picked;
  {
    Extrude::Rings rings(*mesh->_impl(), vertexOf(mesh, v));
    rings.expand(n);
    picked = pick == LAST_RING ? rings.lastV
             : pick == ALL_RINGS ? rings.allV
                                 : Extrude::orderLoop(rings.lastV, rings.lastF);
  }
  VertexSet set(new VertexList);
  for (VertexImpl* u : picked) set->push_back(mesh->_newSP(u));
  return set;
}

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

VertexSet getVerticesAtDistance(Mesh* mesh, VertexProxy v, int n) { return ringQuery(mesh, v, n, LAST_RING); }

VertexSet getVerticesWithinDistance(Mesh* mesh, VertexProxy v, int n) { return ringQuery(mesh, v, n, ALL_RINGS); }

VertexSet nloop(Mesh* mesh, VertexProxy v, int n) { return ringQuery(mesh, v, n, LOOP); }

}  // namespace jx
