#ifndef JX_MESH_MESHTOPOLOGY_H
#define JX_MESH_MESHTOPOLOGY_H

/* Adjacency rebuilds that leave exactly what the mesh library's own leave
   (vcg::tri::UpdateTopology's VertexFace and FaceFace), only faster: they
   work on index arrays and touch each element once, in storage order.
   Where a corner lies outside the vertex storage, or where the library's
   result depends on the order of its sort, the library's own runs
   instead. */

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jx {

class MeshImpl;

/* Every vertex's face list, built as the library builds it: live faces in
   storage order, each put at the front of its corners' lists, so a list
   runs from the last face to the first. Every vertex is reset first. */
void _rebuildVertexFace(MeshImpl& m);

/* Face-face adjacency. An edge of one face links to itself, an edge of two
   faces links them both ways; half-edges are bucketed under their
   lower-index end in linear time where the library sorts all 3F. An edge
   of three or more faces, or a face that repeats a vertex, goes to the
   library's rebuild. Nothing happens without live faces. */
void _rebuildFaceFace(MeshImpl& m);

/* The edges of the live faces, each pair of ends counted once, without
   writing to the mesh: what a pass of refinement makes a vertex of. Where
   the rebuilds above would leave it to the library (a corner outside the
   storage, a face that repeats a vertex), 3 a face, the most there can
   be. */
size_t _countEdges(const MeshImpl& m);

/* Every edge of a live face has one or two faces, as the face-face links
   tell: refinement walks each edge to the one face across it, and an edge
   of three or more would send it astray. */
bool _manifold(const MeshImpl& m);

/* _rebuildVertexFace, then _rebuildFaceFace, reading the corners once. */
void _rebuildTopology(MeshImpl& m);

/* The same for a storage whose live faces' corners the caller already has
   as vertex indices, three a face slot (deleted slots are not read). */
void _rebuildTopology(MeshImpl& m, const std::vector<std::uint32_t>& corners);

/* Turns every live face round by swapping its corners 1 and 2, so corner
   c becomes (3 - c) mod 3 and edge e becomes 2 - e. Whatever names a
   corner or an edge of a live face follows: both adjacency relations, in
   the faces and the vertices, and the per-edge flag bits. The links keep
   their order, so walks meet the same faces, and nothing is rebuilt. */
void _reverseWinding(MeshImpl& m);

}  // namespace jx

#endif
