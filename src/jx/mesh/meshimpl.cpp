/* The vertex type's own members. */

#include "jx/mesh/meshimpl.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>

#include "vcg/complex/algorithms/update/topology.h"

namespace jx {

VertexImpl::VertexImpl() : mNumBones(0) {
  P() = vcg::Point3d(0, 0, 0);
  N() = vcg::Point3d(0, 0, 0);
  T().P() = vcg::Point2d(0, 0);
  T().N() = 0;
  for (int i = 0; i < MAX_BONES; ++i) mBoneWeights[i] = 0;
}

void VertexImpl::bindBone(boost::weak_ptr<Bone> bone, double weight) {
  if (mNumBones >= MAX_BONES) throw "VertexImpl: Attempting to bind too many bones!";
  mBones[mNumBones] = bone;
  mBoneWeights[mNumBones] = weight;
  ++mNumBones;
  mRestPosition = P();
}

namespace {

/* One edge of a vertex's star, seen from its lower-addressed end. */
struct StarEdge {
  VertexImpl* far;
  FaceImpl* face;
  int edge;
};

bool lessFar(const StarEdge& a, const StarEdge& b) { return a.far < b.far; }

/* The library's rebuild, then its own test of every edge: a link that does
   not come back marks an edge with more than two faces. */
bool libraryFaceFace(MeshImpl& m) {
  vcg::tri::UpdateTopology<MeshImpl>::FaceFace(m);
  for (const FaceImpl& f : m.face)
    if (!f.IsD())
      for (int i = 0; i < 3; ++i)
        if (!vcg::face::IsManifold(f, i)) return false;
  return true;
}

}  // namespace

bool _updateTopology(MeshImpl& m) {
  vcg::tri::UpdateTopology<MeshImpl>::VertexFace(m);
  // The library's rebuild does nothing when the count says there is no
  // face; faces with a repeated corner it links in its own way.
  if (m.fn == 0) return libraryFaceFace(m);
  for (const FaceImpl& f : m.face)
    if (!f.IsD() && (f.cV(0) == f.cV(1) || f.cV(1) == f.cV(2) || f.cV(2) == f.cV(0)))
      return libraryFaceFace(m);
  // Every edge is met once, at its lower-addressed end: a face around v has
  // two edges there, edge z leaving v and edge z + 2 arriving at it. A lone
  // edge is a border and links to itself; two faces link to each other.
  std::vector<StarEdge> star;
  for (VertexImpl& v : m.vert) {
    star.clear();
    for (vcg::face::VFIterator<FaceImpl> it(&v); !it.End(); ++it) {
      FaceImpl* f = it.F();
      int z = it.I();
      VertexImpl* next = f->V((z + 1) % 3);
      VertexImpl* prev = f->V((z + 2) % 3);
      if (&v < next) star.push_back(StarEdge{next, f, z});
      if (&v < prev) star.push_back(StarEdge{prev, f, (z + 2) % 3});
    }
    if (star.size() > 1) std::sort(star.begin(), star.end(), lessFar);
    for (size_t i = 0; i < star.size();) {
      size_t j = i + 1;
      while (j < star.size() && star[j].far == star[i].far) ++j;
      const StarEdge& a = star[i];
      const StarEdge& b = star[j - 1];
      if (j - i > 2) return libraryFaceFace(m);
      a.face->FFp(a.edge) = b.face;
      a.face->FFi(a.edge) = b.edge;
      b.face->FFp(b.edge) = a.face;
      b.face->FFi(b.edge) = a.edge;
      i = j;
    }
  }
  return true;
}

void _adviseHugePages(void* begin, void* end) {
#ifdef MADV_HUGEPAGE
  const std::uintptr_t huge = std::uintptr_t(2) << 20;
  std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(begin) + huge - 1) & ~(huge - 1);
  std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end) & ~(huge - 1);
  // Only worth a system call for a few huge pages; a refusal changes nothing.
  if (to > from && to - from >= 2 * huge) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)begin;
  (void)end;
#endif
}

unsigned char colourByte(double c) {
  if (!(c > 0)) return 0;  // also not-a-number
  if (c > 1) c = 1;
  return static_cast<unsigned char>(static_cast<short>(c * 255));
}

}  // namespace jx
