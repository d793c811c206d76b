#ifndef JX_MESH_MESHWELD_H
#define JX_MESH_MESHWELD_H

/* Vertices at one place made one. A surface that passes exactly through a
   point where several of its vertices were made (iso's samples that are 0)
   has faces between them of no area and normals of no length; as those
   vertices draw together the faces between them shrink away, and so the
   weld takes them out. */

namespace jx {

class MeshImpl;

/* Every vertex at the place of an earlier one becomes that one (the
   positions compared exactly); the faces that lose a corner that way go,
   then pairs of faces on the same three corners that face opposite ways (a
   sheet of no thickness, folded onto itself), then the vertices no face
   uses any more. What is left keeps its order. A mesh of live elements
   at finite positions without adjacency, as the marching cubes leave it;
   one without two vertices at one place is left as it is. */
void _weldCoincident(MeshImpl& m);

/* What the weld of m holds beside the mesh at its peak: its tables of
   vertices and faces, and the compaction's of both. */
double _weldBytes(const MeshImpl& m);

}  // namespace jx

#endif
