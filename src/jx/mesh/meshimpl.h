#ifndef JX_MESH_MESHIMPL_H
#define JX_MESH_MESHIMPL_H

/* The storage of a mesh: the mesh library's triangle container on our own
   vertex and face types. Code that edits or reads elements directly (the
   renderer, the exporter, the topology operators) includes this; everyone
   else gets by with mesh.h. */

#include <cstdint>
#include <vector>

#include <boost/weak_ptr.hpp>

#include "vcg/complex/complex.h"
#include "jx/math/vec3.h"

namespace jx {

class Bone;
class VertexImpl;
class FaceImpl;

struct MyUsedTypes
    : public vcg::UsedTypes<vcg::Use<VertexImpl>::AsVertexType,
                            vcg::Use<FaceImpl>::AsFaceType> {};

/* Position, colour (opaque white when new), texture coordinate, normal,
   flags, vertex-face link, then the bone binding of skinning. */
class VertexImpl
    : public vcg::Vertex<MyUsedTypes, vcg::vertex::Coord3d, vcg::vertex::Color4b,
                         vcg::vertex::TexCoord2d, vcg::vertex::Normal3d,
                         vcg::vertex::BitFlags, vcg::vertex::VFAdj> {
public:
  enum { MAX_BONES = 4 };

  /* Position, texture coordinate and normal start at zero: nothing reads
     stale memory from a vertex that its maker did not fill in. */
  VertexImpl();

  /* Binds one more bone with its weight and takes the current position as
     the rest position. A fifth bone is refused with a plain string. */
  void bindBone(boost::weak_ptr<Bone> bone, double weight);

  int mNumBones;
  boost::weak_ptr<Bone> mBones[MAX_BONES];
  double mBoneWeights[MAX_BONES];
  Vec3 mRestPosition;
};

/* Face-face links, vertex-face links, mark, the three corners, normal and
   flags. The front side is the one from which V(0), V(1), V(2) run
   counter-clockwise. */
class FaceImpl
    : public vcg::Face<MyUsedTypes, vcg::face::FFAdj, vcg::face::VFAdj, vcg::face::Mark,
                       vcg::face::VertexRef, vcg::face::Normal3d, vcg::face::BitFlags> {};

class MeshImpl : public vcg::tri::TriMesh<std::vector<VertexImpl>, std::vector<FaceImpl> > {};

/* The index of the slot of storage that p points to, found from the address
   alone (nothing is read through p); -1 when p is null or points anywhere
   else. */
template <class T>
long _slotIndex(const std::vector<T>& storage, const T* p) {
  if (!p || storage.empty()) return -1;
  const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(storage.data());
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
  if (at < base) return -1;
  const std::uintptr_t d = at - base;
  if (d % sizeof(T) != 0 || d / sizeof(T) >= storage.size()) return -1;
  return static_cast<long>(d / sizeof(T));
}

/* A colour channel as a byte: clamped to 0..1 (not-a-number gives 0), times
   255, truncated. Used wherever a double colour is stored in a vertex. */
unsigned char colourByte(double c);

/* The element flag bits the system relies on are the library's own:
   VertexImpl::DELETED, NOTREAD, NOTWRITE, VISITED (FaceImpl likewise). */
static_assert(VertexImpl::DELETED == 1 && VertexImpl::NOTREAD == 2 &&
              VertexImpl::NOTWRITE == 4 && VertexImpl::VISITED == 16,
              "vertex flag bits moved");
static_assert(FaceImpl::DELETED == 1 && FaceImpl::NOTREAD == 2 &&
              FaceImpl::NOTWRITE == 4 && FaceImpl::VISITED == 16,
              "face flag bits moved");

}  // namespace jx

#endif
