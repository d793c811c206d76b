#ifndef JX_MESH_MESHLIMITS_H
#define JX_MESH_MESHLIMITS_H

/* The share of the cost limits (jx/common/costlimits.h) that needs to look
   into a mesh. */

namespace jx {

class Mesh;

extern const char* const kTooManySubdivisionFaces;

/* The passes of subdivide or smoothSubdivide to run when a script asks for
   n: n itself, at most 1 on a mesh without faces (every further pass would
   do the same nothing); refused with kTooManySubdivisionFaces when the live
   faces would pass limits::kMaxSubdivisionFaces (each pass makes four of
   one). */
int subdivisionPasses(const Mesh& m, int n);

}  // namespace jx

#endif
