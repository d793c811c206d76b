/* Linear-time face-face adjacency with the library's results. */

#include "jx/mesh/meshtopology.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "jx/mesh/meshimpl.h"

#include "vcg/complex/algorithms/update/topology.h"

namespace jx {

namespace {

/* A half-edge filed under its lower-index end: the other end, and face
   index times 3 plus the edge. */
struct HalfEdge {
  std::uint32_t hi;
  std::uint32_t fz;
};

/* Buckets larger than this are sorted rather than searched pairwise. */
const std::uint32_t kSmallBucket = 16;

void link(FaceImpl* faces, std::uint32_t a, std::uint32_t b) {
  faces[a / 3].FFp(a % 3) = &faces[b / 3];
  faces[a / 3].FFi(a % 3) = static_cast<char>(b % 3);
}

/* Links the half-edges of one bucket. False when some edge has three or
   more of them. */
bool linkBucket(FaceImpl* faces, HalfEdge* b, HalfEdge* e) {
  if (e - b > kSmallBucket)
    std::sort(b, e, [](const HalfEdge& x, const HalfEdge& y) { return x.hi < y.hi; });
  else
    for (HalfEdge* i = b + 1; i < e; ++i)
      for (HalfEdge* j = i; j > b && j[-1].hi > j->hi; --j) std::swap(j[-1], *j);
  while (b < e) {
    HalfEdge* run = b + 1;
    while (run < e && run->hi == b->hi) ++run;
    switch (run - b) {
      case 1:
        link(faces, b->fz, b->fz);
        break;
      case 2:
        link(faces, b[0].fz, b[1].fz);
        link(faces, b[1].fz, b[0].fz);
        break;
      default:
        return false;
    }
    b = run;
  }
  return true;
}

bool fastFaceFace(MeshImpl& m) {
  const size_t nv = m.vert.size(), nf = m.face.size();
  if (nv >= UINT32_MAX || nf >= UINT32_MAX / 3) return false;
  std::vector<std::uint32_t> corner(3 * nf);
  std::vector<std::uint32_t> start(nv + 1, 0);
  for (size_t i = 0; i < nf; ++i) {
    const FaceImpl& f = m.face[i];
    if (f.IsD()) continue;
    for (int j = 0; j < 3; ++j) {
      const long v = _slotIndex(m.vert, f.cV(j));
      if (v < 0) return false;
      corner[3 * i + j] = static_cast<std::uint32_t>(v);
    }
    for (int j = 0; j < 3; ++j) {
      const std::uint32_t a = corner[3 * i + j], b = corner[3 * i + (j + 1) % 3];
      if (a == b) return false;
      ++start[std::min(a, b) + 1];
    }
  }
  for (size_t k = 1; k <= nv; ++k) start[k] += start[k - 1];
  std::vector<HalfEdge> edges(start[nv]);
  {
    std::vector<std::uint32_t> at(start.begin(), start.end() - 1);
    for (size_t i = 0; i < nf; ++i) {
      if (m.face[i].IsD()) continue;
      for (int j = 0; j < 3; ++j) {
        const std::uint32_t a = corner[3 * i + j], b = corner[3 * i + (j + 1) % 3];
        edges[at[std::min(a, b)]++] = HalfEdge{std::max(a, b), static_cast<std::uint32_t>(3 * i + j)};
      }
    }
  }
  FaceImpl* faces = m.face.data();
  for (size_t k = 0; k < nv; ++k)
    if (!linkBucket(faces, edges.data() + start[k], edges.data() + start[k + 1])) return false;
  return true;
}

}  // namespace

void _rebuildFaceFace(MeshImpl& m) {
  if (m.fn == 0) return;
  // The library's rebuild writes every live face's links, so it also
  // mends whatever a refused fast rebuild left half done.
  if (!fastFaceFace(m)) vcg::tri::UpdateTopology<MeshImpl>::FaceFace(m);
}

}  // namespace jx
