#ifndef JX_MESH_MESHTOPOLOGY_H
#define JX_MESH_MESHTOPOLOGY_H

/* Adjacency rebuilds that leave exactly what the mesh library's own leave,
   only faster. */

namespace jx {

class MeshImpl;

/* Face-face adjacency as vcg::tri::UpdateTopology::FaceFace leaves it. The
   library sorts the 3F half-edges; here they are bucketed under their
   lower-index end in linear time. An edge of one face links to itself, an
   edge of two faces links them both ways. Where the library's result
   depends on its sort (an edge of three or more faces, a face that repeats
   a vertex) or a corner lies outside the storage, the library's own rebuild
   runs instead. Nothing happens without live faces. */
void _rebuildFaceFace(MeshImpl& m);

}  // namespace jx

#endif
