#ifndef JX_MESH_MESHOPERATORS_H
#define JX_MESH_MESHOPERATORS_H

/* The topology operators and ring queries on a mesh and its handles. Each
   checks its handles first: a handle without an element throws "Accessing
   invalid proxy!", a handle or cursor of another mesh (or not on a live
   slot) "Handle belongs to another mesh", a stale cursor "Stale pos: make it
   again from handles". The operators re-point every registered handle and
   make every cursor made before them stale; the queries change nothing but
   the handle list. */

#include <vector>

#include "jx/math/vec3.h"
#include "jx/mesh/mesh.h"
#include "jx/mesh/pos.h"
#include "jx/mesh/vertex.h"

namespace jx {

/* The patch of width rings around v moved by m times d. */
void extrude(Mesh* mesh, VertexProxy v, int width, Vec3 d, double m);
/* The patch flattened onto the plane through v + m d perpendicular to d,
   scaled by 1 + s about that point. */
void extrude(Mesh* mesh, VertexProxy v, int width, Vec3 d, double m, double s);
/* Width 1 along v's stored normal. */
void extrude(Mesh* mesh, VertexProxy v, double m);

/* A new vertex at the midpoint of the cursor's edge, the two faces on it
   replaced by four of the same winding; their handles lose their element. */
void splitEdge(Mesh* mesh, Pos p);

/* Ring n of v, in the order met; v alone for n <= 0. */
VertexSet getVerticesAtDistance(Mesh* mesh, VertexProxy v, int n);
/* v, then rings 1 to n. */
VertexSet getVerticesWithinDistance(Mesh* mesh, VertexProxy v, int n);
/* Ring n ordered as an edge loop; empty for an empty ring. */
VertexSet nloop(Mesh* mesh, VertexProxy v, int n);

/* The same queries in two steps, for a caller that holds what the handles
   will take against a budget in between: the elements the query picks,
   found with the walk's marks cleared again, and then new handles of them. */
enum class RingPick { LastRing, AllRings, Loop };
std::vector<VertexImpl*> ringVertices(Mesh* mesh, const VertexProxy& v, int n, RingPick pick);
VertexSet handlesOf(Mesh* mesh, const std::vector<VertexImpl*>& vertices);

}  // namespace jx

#endif
