/* Welding the vertices that lie at one place. */

#include "jx/mesh/meshweld.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>
#include <vector>

#include "jx/mesh/meshimpl.h"
#include "vcg/complex/allocate.h"

namespace jx {

namespace {

typedef vcg::tri::Allocator<MeshImpl> Allocator;

/* The three corners of a face in rising order, and whether they run that
   way round (or the other). */
struct Corners {
  std::array<size_t, 3> at;
  bool even;
  FaceImpl* face;
  bool operator<(const Corners& o) const { return at != o.at ? at < o.at : even < o.even; }
};

Corners corners(FaceImpl& f, const VertexImpl* base) {
  Corners c;
  for (int k = 0; k < 3; ++k) c.at[k] = static_cast<size_t>(f.cV(k) - base);
  // The smallest first, by turning the face: then one comparison tells
  // the way round.
  const int first = int(std::min_element(c.at.begin(), c.at.end()) - c.at.begin());
  std::rotate(c.at.begin(), c.at.begin() + first, c.at.end());
  c.even = c.at[1] < c.at[2];
  if (!c.even) std::swap(c.at[1], c.at[2]);
  c.face = &f;
  return c;
}

}  // namespace

double _weldBytes(const MeshImpl& m) {
  // The order, the targets and the compaction's map a vertex, the marks in
  // bits; the folded faces' corners and the compaction's map a face.
  return double(m.vert.size()) * (3 * sizeof(size_t) + 1) + double(m.face.size()) * (sizeof(Corners) + sizeof(size_t));
}

void _weldCoincident(MeshImpl& m) {
  const size_t n = m.vert.size();
  if (n < 2) return;
  VertexImpl* const base = m.vert.data();
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t(0));
  auto before = [base](size_t a, size_t b) {
    const vcg::Point3d &p = base[a].cP(), &q = base[b].cP();
    for (int k = 0; k < 3; ++k)
      if (p[k] != q[k]) return p[k] < q[k];
    return a < b;
  };
  std::sort(order.begin(), order.end(), before);

  // Each vertex's first at its place; merged marks the places held twice.
  std::vector<size_t> to(n);
  std::vector<bool> merged(n, false);
  bool any = false;
  for (size_t r = 0; r < n;) {
    size_t e = r + 1;
    while (e < n && base[order[e]].cP() == base[order[r]].cP()) ++e;
    for (size_t k = r; k < e; ++k) to[order[k]] = order[r];
    if (e - r > 1) merged[order[r]] = any = true;
    r = e;
  }
  if (!any) return;

  std::vector<Corners> folded;
  for (FaceImpl& f : m.face) {
    bool touches = false;
    for (int k = 0; k < 3; ++k) {
      f.V(k) = base + to[f.cV(k) - base];
      touches = touches || merged[f.cV(k) - base];
    }
    if (f.cV(0) == f.cV(1) || f.cV(1) == f.cV(2) || f.cV(2) == f.cV(0))
      Allocator::DeleteFace(m, f);
    else if (touches)
      folded.push_back(corners(f, base));
  }
  // Faces on the same corners: as many as run one way cancel as many that
  // run the other.
  std::sort(folded.begin(), folded.end());
  for (size_t r = 0; r < folded.size();) {
    size_t e = r + 1, odd = folded[r].even ? 0 : 1;
    for (; e < folded.size() && folded[e].at == folded[r].at; ++e) odd += folded[e].even ? 0 : 1;
    // Sorted with the odd ones first.
    const size_t pairs = std::min(odd, e - r - odd);
    for (size_t k = 0; k < pairs; ++k) {
      Allocator::DeleteFace(m, *folded[r + k].face);
      Allocator::DeleteFace(m, *folded[r + odd + k].face);
    }
    r = e;
  }

  std::vector<bool> used(n, false);
  for (const FaceImpl& f : m.face)
    if (!f.IsD())
      for (int k = 0; k < 3; ++k) used[f.cV(k) - base] = true;
  for (size_t i = 0; i < n; ++i)
    if (!used[i]) Allocator::DeleteVertex(m, base[i]);
  Allocator::CompactFaceVector(m);
  Allocator::CompactVertexVector(m);
}

}  // namespace jx
