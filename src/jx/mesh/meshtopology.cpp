/* Linear-time adjacency with the library's results. */

#include "jx/mesh/meshtopology.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshstorage.h"

#include "vcg/complex/algorithms/update/topology.h"

namespace jx {

namespace {

typedef vcg::tri::UpdateTopology<MeshImpl> Topology;

const std::uint32_t kNone = UINT32_MAX;

/* The corners of the live faces as vertex indices, 3 per face slot
   (deleted slots left unset). False when some corner lies outside the
   storage or the mesh is too large for 32-bit indices. */
bool cornerIndices(const MeshImpl& m, std::vector<std::uint32_t>& corner) {
  const size_t nv = m.vert.size(), nf = m.face.size();
  if (nv >= kNone || nf >= kNone / 3) return false;
  _reserveLarge(corner, 3 * nf);
  corner.resize(3 * nf);
  for (size_t i = 0; i < nf; ++i) {
    const FaceImpl& f = m.face[i];
    if (f.IsD()) continue;
    for (int j = 0; j < 3; ++j) {
      const long v = _slotIndex(m.vert, f.cV(j));
      if (v < 0) return false;
      corner[3 * i + j] = static_cast<std::uint32_t>(v);
    }
  }
  return true;
}

/* Whether the corner indices a caller read cover the storage, three a face
   slot, and its face sides fit in 32 bits. */
bool fits(const MeshImpl& m, const std::vector<std::uint32_t>& corner) {
  return m.vert.size() < kNone && m.face.size() < kNone / 3 && corner.size() == 3 * m.face.size();
}

/* Each vertex's list head as a face side (3 face + corner), kept in a small
   array while the faces are walked, so the large vertex records are
   written once, in order. */
void vertexFace(MeshImpl& m, const std::vector<std::uint32_t>& corner) {
  const size_t nf = m.face.size();
  FaceImpl* faces = m.face.data();
  std::vector<std::uint32_t> head(m.vert.size(), kNone);
  for (size_t i = 0; i < nf; ++i) {
    FaceImpl& f = faces[i];
    if (f.IsD()) continue;
    for (int j = 0; j < 3; ++j) {
      std::uint32_t& h = head[corner[3 * i + j]];
      f.VFp(j) = h == kNone ? 0 : &faces[h / 3];
      f.VFi(j) = static_cast<char>(h == kNone ? 0 : h % 3);
      h = static_cast<std::uint32_t>(3 * i + j);
    }
  }
  for (size_t k = 0; k < m.vert.size(); ++k) {
    VertexImpl& v = m.vert[k];
    v.VFp() = head[k] == kNone ? 0 : &faces[head[k] / 3];
    v.VFi() = head[k] == kNone ? 0 : static_cast<int>(head[k] % 3);
  }
}

/* A half-edge filed under its lower-index end: the other end, and face
   index times 3 plus the edge. */
struct HalfEdge {
  std::uint32_t hi;
  std::uint32_t fz;
};

/* Buckets larger than this are sorted rather than insertion-sorted. */
const std::ptrdiff_t kSmallBucket = 16;

void link(FaceImpl* faces, std::uint32_t a, std::uint32_t b) {
  faces[a / 3].FFp(a % 3) = &faces[b / 3];
  faces[a / 3].FFi(a % 3) = static_cast<char>(b % 3);
}

/* The half-edges of one bucket in the order of their other ends, so that
   those of one edge are next to each other. */
void sortBucket(HalfEdge* b, HalfEdge* e) {
  if (e - b > kSmallBucket)
    std::sort(b, e, [](const HalfEdge& x, const HalfEdge& y) { return x.hi < y.hi; });
  else
    for (HalfEdge* i = b + 1; i < e; ++i)
      for (HalfEdge* j = i; j > b && j[-1].hi > j->hi; --j) std::swap(j[-1], *j);
}

/* Links the half-edges of one bucket. False when some edge has three or
   more of them. */
bool linkBucket(FaceImpl* faces, HalfEdge* b, HalfEdge* e) {
  sortBucket(b, e);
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

/* The half-edges of the live faces filed under their lower-index ends:
   those of vertex k are edges[start[k]] up to edges[start[k + 1]]. False
   when a face repeats a vertex. */
bool fileHalfEdges(const MeshImpl& m, const std::vector<std::uint32_t>& corner, std::vector<std::uint32_t>& start,
                   std::vector<HalfEdge>& edges) {
  const size_t nv = m.vert.size(), nf = m.face.size();
  start.assign(nv + 1, 0);
  for (size_t i = 0; i < nf; ++i) {
    if (m.face[i].IsD()) continue;
    for (int j = 0; j < 3; ++j) {
      const std::uint32_t a = corner[3 * i + j], b = corner[3 * i + (j + 1) % 3];
      if (a == b) return false;
      ++start[std::min(a, b) + 1];
    }
  }
  for (size_t k = 1; k <= nv; ++k) start[k] += start[k - 1];
  _reserveLarge(edges, start[nv]);
  edges.resize(start[nv]);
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
  return true;
}

bool faceFace(MeshImpl& m, const std::vector<std::uint32_t>& corner) {
  const size_t nv = m.vert.size();
  std::vector<std::uint32_t> start;
  std::vector<HalfEdge> edges;
  if (!fileHalfEdges(m, corner, start, edges)) return false;
  FaceImpl* faces = m.face.data();
  for (size_t k = 0; k < nv; ++k)
    if (!linkBucket(faces, edges.data() + start[k], edges.data() + start[k + 1])) return false;
  return true;
}

/* The library's rebuild writes every live face's links, so it also mends
   whatever a refused fast rebuild left half done. */
void faceFaceOf(MeshImpl& m, const std::vector<std::uint32_t>& corner, bool cornersRead) {
  if (m.fn == 0) return;
  if (!cornersRead || !faceFace(m, corner)) Topology::FaceFace(m);
}

/* Corner and edge numbers of a face whose corners 1 and 2 swapped places. */
int turnedCorner(int c) { return (3 - c) % 3; }
int turnedEdge(int e) { return 2 - e; }

/* The bits of edges 0 and 2 trade places. */
int turnedEdgeBits(int flags) {
  int r = flags;
  for (int bit0 : {int(FaceImpl::BORDER0), int(FaceImpl::FACEEDGESEL0), int(FaceImpl::FAUX0)}) {
    const int bit2 = bit0 << 2;
    r &= ~(bit0 | bit2);
    if (flags & bit0) r |= bit2;
    if (flags & bit2) r |= bit0;
  }
  return r;
}

}  // namespace

void _reverseWinding(MeshImpl& m) {
  // Only links into a live face are renumbered: those are the faces turned.
  // A null link, or one into a deleted slot, keeps its number.
  const auto turned = [&m](const FaceImpl* f) {
    const long i = _slotIndex(m.face, f);
    return i >= 0 && !m.face[i].IsD();
  };
  for (FaceImpl& f : m.face) {
    if (f.IsD()) continue;
    std::swap(f.V(1), f.V(2));
    std::swap(f.FFp(0), f.FFp(2));
    std::swap(f.FFi(0), f.FFi(2));
    for (int e = 0; e < 3; ++e)
      if (turned(f.FFp(e))) f.FFi(e) = static_cast<char>(turnedEdge(f.FFi(e)));
    std::swap(f.VFp(1), f.VFp(2));
    std::swap(f.VFi(1), f.VFi(2));
    for (int c = 0; c < 3; ++c)
      if (turned(f.VFp(c))) f.VFi(c) = static_cast<char>(turnedCorner(f.VFi(c)));
    f.Flags() = turnedEdgeBits(f.Flags());
  }
  for (VertexImpl& v : m.vert)
    if (!v.IsD() && turned(v.VFp())) v.VFi() = turnedCorner(v.VFi());
}

void _rebuildVertexFace(MeshImpl& m) {
  std::vector<std::uint32_t> corner;
  if (cornerIndices(m, corner))
    vertexFace(m, corner);
  else
    Topology::VertexFace(m);
}

void _rebuildFaceFace(MeshImpl& m) {
  std::vector<std::uint32_t> corner;
  faceFaceOf(m, corner, m.fn > 0 && cornerIndices(m, corner));
}

size_t _countEdges(const MeshImpl& m) {
  std::vector<std::uint32_t> corner, start;
  std::vector<HalfEdge> edges;
  if (!cornerIndices(m, corner) || !fileHalfEdges(m, corner, start, edges)) return 3 * size_t(m.fn);
  size_t count = 0;
  for (size_t k = 0; k + 1 < start.size(); ++k) {
    HalfEdge* b = edges.data() + start[k];
    HalfEdge* e = edges.data() + start[k + 1];
    sortBucket(b, e);
    for (HalfEdge* h = b; h < e; ++h) count += h == b || h->hi != h[-1].hi;
  }
  return count;
}

bool _manifold(const MeshImpl& m) {
  for (const FaceImpl& f : m.face)
    if (!f.IsD())
      for (int i = 0; i < 3; ++i)
        if (!vcg::face::IsManifold(f, i)) return false;
  return true;
}

void _rebuildTopology(MeshImpl& m) {
  std::vector<std::uint32_t> corner;
  const bool read = cornerIndices(m, corner);
  if (read)
    vertexFace(m, corner);
  else
    Topology::VertexFace(m);
  faceFaceOf(m, corner, read);
}

void _rebuildTopology(MeshImpl& m, const std::vector<std::uint32_t>& corners) {
  const bool read = fits(m, corners);
  if (read)
    vertexFace(m, corners);
  else
    Topology::VertexFace(m);
  faceFaceOf(m, corners, read);
}

}  // namespace jx
