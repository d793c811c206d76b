#ifndef JX_MESH_MESHNORMALS_H
#define JX_MESH_MESHNORMALS_H

/* Face and vertex normals from the faces' edge vectors alone. The plain
   way (a cross product per face, summed per vertex, divided by the square
   root of its squared length) overflows once edges are some 1e77 long and
   loses faces whose cross product falls out of the normal range. Where it
   would, each edge is scaled by a power of two to a largest coordinate in
   [1/2, 1) first (taken from the halved corners where the difference
   overflows), and each vertex's sum keeps the largest scale among its
   faces. So a face gets its normal however long, short, unlike in length
   or far from the origin its edges are, up to corners at +-1e308; it gets
   zero only where its scaled edges are parallel or one is zero. Where the
   plain way works its bits are kept, and a power of two scales exactly: a
   mesh scaled by 2^600 or 2^-600 gets the bits of the unscaled one. */

#include "vcg/space/point3.h"

namespace jx {

class FaceImpl;
class MeshImpl;

/* n divided by its length; a zero vector stays zero. */
vcg::Point3d _unit(const vcg::Point3d& n);

/* The unit normal of the face, as the sync gives it. */
vcg::Point3d _unitFaceNormal(const FaceImpl& f);

/* Unit normals of every live face, and of every live vertex from the sum
   of the area-weighted normals of the readable live faces around it: what
   the library's PerVertexPerFace, NormalizePerVertex and NormalizePerFace
   do, in one pass over the faces. A vertex is zeroed when the first live
   face reaches it; those no live face reaches keep their normal (made
   unit) and their VISITED mark. Vertices that may not be read or written
   are left alone. */
void _syncNormals(MeshImpl& m);

}  // namespace jx

#endif
