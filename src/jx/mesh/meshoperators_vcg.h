#ifndef JX_MESH_MESHOPERATORS_VCG_H
#define JX_MESH_MESHOPERATORS_VCG_H

/* The topology operators on the storage itself, with raw element pointers.
   The re-pointing lists hold the addresses of pointers that must follow
   their elements when the storage grows (the handles' element pointers).
   Every check runs before the first change, so a refusal (a plain string)
   leaves the mesh as it was; a success leaves normals stale and both
   adjacency relations rebuilt. */

#include <cstddef>
#include <set>
#include <vector>

// The storage first: the library's headers rely on what it includes.
#include "jx/mesh/meshimpl.h"

#include "vcg/simplex/face/pos.h"

namespace jx {
namespace Extrude {

extern const char* const kOtherMesh;
extern const char* const kNotOneFan;
extern const char* const kNoNextVertex;
extern const char* const kNotALoop;
extern const char* const kNoLoopEdge;
extern const char* const kRotation;
extern const char* const kWidth;
extern const char* const kZeroDirection;
extern const char* const kDirectionNotFinite;
extern const char* const kMagnitudeNotFinite;
extern const char* const kScaleNotFinite;
extern const char* const kSplit;

/* The checked moves of a face cursor (f, e) on v. _onEdge: v is an end of
   edge e of f and not the corner opposite it. _crossEdge: moves to the face
   across edge e (itself at a border) when the link is sound: a live face
   that links back and holds v on the same edge; false, and nothing moves,
   otherwise. _turnAt: the other edge of f at v. */
bool _onEdge(const FaceImpl* f, int e, const VertexImpl* v);
bool _crossEdge(FaceImpl*& f, int& e, const VertexImpl* v);
int _turnAt(const FaceImpl* f, int e, const VertexImpl* v);

/* Rings of edge distance around a vertex. The walk around each vertex is
   the library's n-ring walk (cross the edge, turn to the other edge at the
   vertex, until back at the start), with every crossing checked and a step
   limit, so broken fans are refused with kNotOneFan rather than followed.
   A vertex that no face uses has no fan: its rings are empty. The VISITED
   marks the walk sets are cleared again when the object goes. */
class Rings {
public:
  /* Clears the marks of every live element and starts with v, which must be
     a live vertex of m (kOtherMesh otherwise). */
  Rings(MeshImpl& m, VertexImpl* v);
  ~Rings();
  Rings(const Rings&) = delete;
  Rings& operator=(const Rings&) = delete;

  /* n more expansions; nothing for n <= 0. */
  void expand(int n);

  /* Everything met, in the order met; and what the last expansion added
     (v alone and no faces before the first). */
  std::vector<VertexImpl*> allV, lastV;
  std::vector<FaceImpl*> allF, lastF;

private:
  void fan(VertexImpl* u);
  void add(FaceImpl* f);
  void add(VertexImpl* v);

  MeshImpl& mMesh;
};

/* The ring (distinct vertices) ordered into an edge loop: from its first
   vertex, each next one the first remaining ring vertex that follows the
   current one in the winding of one of faces (searched in order). Empty
   for an empty ring; throws kNoNextVertex when the chain breaks. Each
   vertex's candidates are filed once, in face order, so the time is
   linear in the ring and its faces, not their product. */
std::vector<VertexImpl*> orderLoop(const std::vector<VertexImpl*>& ring,
                                   const std::vector<FaceImpl*>& faces);
/* The same, adding to steps each face corner filed and each candidate
   looked at: at most three a face and one a ring vertex besides. */
std::vector<VertexImpl*> orderLoop(const std::vector<VertexImpl*>& ring,
                                   const std::vector<FaceImpl*>& faces, std::size_t& steps);

/* How the extrusion orders its boundary ring: orderLoop, or a rule that
   gives the same loop to measure it against. */
typedef std::vector<VertexImpl*> (*LoopOrder)(const std::vector<VertexImpl*>& ring,
                                              const std::vector<FaceImpl*>& faces);

/* At least three vertices, and each with the next (the last with the first)
   corners of a common face. Needs current vertex-face adjacency. */
bool isEdgeLoop(std::vector<VertexImpl*>& loop);

/* Cuts the faces within width rings of v loose along the boundary loop,
   closes the gap with a wall of 2n faces and moves the patch by m times d.
   v is re-pointed with the storage. Returns the moved vertices. A patch
   that would move to a position that is not finite is refused before
   anything changes (requireFinitePosition, jx/math/finite.h). */
std::set<VertexImpl*> extrude(MeshImpl* mesh, VertexImpl*& v, std::vector<VertexImpl**>& vertexList,
                              std::vector<FaceImpl**>& faceList, int width, vcg::Point3<double> d,
                              double m, LoopOrder order = orderLoop);
/* The same cut, then the patch projected along d onto the plane through
   v + m d perpendicular to d, its offsets from that point scaled by 1 + s. */
std::set<VertexImpl*> extrude(MeshImpl* mesh, VertexImpl*& v, std::vector<VertexImpl**>& vertexList,
                              std::vector<FaceImpl**>& faceList, int width, vcg::Point3<double> d,
                              double m, double s, LoopOrder order = orderLoop);

/* Throws the message: a failure is never fatal. */
[[noreturn]] void error(const char* message);

/* Replaces the two faces on the cursor's edge by four around a new vertex
   at its midpoint (jx::midpoint: finite for any finite ends). The ends are
   named so that the cursor's face reads b, a, c; the new faces (a, c, M),
   (c, b, M), (b, d, M), (d, a, M) keep its winding. The two old faces stay
   in storage, deleted, and their handles in faceList are cleared. The cursor is left on the face across.
   Refuses a border edge, a deleted face, repeated vertices and an edge
   whose neighbour does not link back with kSplit. */
void splitEdge(MeshImpl* mesh, vcg::face::Pos<FaceImpl>& p, std::vector<VertexImpl**>& vertexList,
               std::vector<FaceImpl**>& faceList);

}  // namespace Extrude
}  // namespace jx

#endif
