#ifndef JX_MESH_MESHNORMALS_H
#define JX_MESH_MESHNORMALS_H

/* Face and vertex normals that stay sound for any finite positions. The
   plain way (a cross product per face, summed per vertex, divided by the
   square root of its squared length) overflows once faces are some 1e77
   across and loses tiny faces to underflow. Where it would, the corners of
   each face are scaled by a power of two first, and each vertex's sum keeps
   the largest scale among its faces. A power of two scales exactly, so
   wherever the plain way works both give the same bits. */

#include "vcg/space/point3.h"

namespace jx {

class FaceImpl;
class MeshImpl;

/* n divided by its length; a zero vector stays zero. */
vcg::Point3d _unit(const vcg::Point3d& n);

/* The unit normal of the face's corners; zero for a degenerate face. */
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
