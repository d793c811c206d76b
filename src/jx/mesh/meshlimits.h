#ifndef JX_MESH_MESHLIMITS_H
#define JX_MESH_MESHLIMITS_H

/* The share of the cost limits (jx/common/costlimits.h) that needs to look
   into a mesh. */

namespace jx {

class Mesh;

extern const char* const kTooManySubdivisionFaces;
extern const char* const kTooManySubdivisionVertices;

/* The passes of subdivide or smoothSubdivide to run when a script asks for
   n, or the view previews n: n itself, at most 1 on a mesh without faces
   (every further pass would do the same nothing). Refused, before anything
   is made, with kTooManySubdivisionFaces when the faces would pass
   limits::kMaxSubdivisionFaces (each pass makes four of one), else with
   kTooManySubdivisionVertices when the vertices would pass
   limits::kMaxSubdivisionVertices (each pass makes one of every edge: about
   half a vertex a new face in a closed mesh, one and a half in separate
   triangles). Counted in storage slots, deleted ones too. */
int subdivisionPasses(const Mesh& m, int n);

}  // namespace jx

#endif
