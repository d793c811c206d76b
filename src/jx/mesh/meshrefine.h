#ifndef JX_MESH_MESHREFINE_H
#define JX_MESH_MESHREFINE_H

/* The refinement pass of subdivide and smoothSubdivide, which split every
   edge. The library's general edge refinement (vcg::tri::RefineE) takes any
   subset of edges and walks the face-face links edge by edge; this pass
   knows every edge is split and works over index arrays, with the result
   RefineE gives. */

#include <cstdint>
#include <vector>

#include "jx/math/finite.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshtopology.h"

#include "vcg/complex/algorithms/refine.h"

namespace jx {

/* The midpoint rule. The library's rule sums the ends, which overflows
   for ends beyond half the largest double: this one halves them first
   there (jx::midpoint), so a midpoint of finite ends is finite; texture
   coordinates too. */
struct _MidPoint : public vcg::tri::MidPoint<MeshImpl> {
  explicit _MidPoint(MeshImpl& m) : vcg::tri::MidPoint<MeshImpl>(&m) {}
  void operator()(VertexImpl& nv, vcg::face::Pos<FaceImpl> ep) {
    vcg::tri::MidPoint<MeshImpl>::operator()(nv, ep);
    nv.P() = midpoint(ep.V()->cP(), ep.VFlip()->cP());
    nv.T().P() = midpoint(ep.V()->cT().P(), ep.VFlip()->cT().P());
  }
};

/* The butterfly point of the edge, each point weighed at half scale
   before it is added, so no partial sum overflows: finite wherever the
   point itself is within range (meshrefine.cpp). */
vcg::Point3d _farButterfly(vcg::face::Pos<FaceImpl> ep);

/* The butterfly rule. The library's leaves the texture coordinate alone;
   this one takes its midpoint as the midpoint rule does. Where the
   library's sums overflow, the point is weighed again by _farButterfly; a
   point that is not finite even so is the caller's to refuse. */
struct _ButterflyPoint : public vcg::tri::MidPointButterfly<MeshImpl> {
  explicit _ButterflyPoint(MeshImpl& m) : vcg::tri::MidPointButterfly<MeshImpl>(m) {}
  void operator()(VertexImpl& nv, vcg::face::Pos<FaceImpl> ep) {
    vcg::tri::MidPointButterfly<MeshImpl>::operator()(nv, ep);
    nv.T().P() = midpoint(ep.V()->cT().P(), ep.VFlip()->cT().P());
    if (!finite(nv.cP())) nv.P() = _farButterfly(ep);
  }
};

/* The edge predicate of both subdivisions, with threshold 0: every edge of
   some length is split. */
typedef vcg::tri::EdgeLen<MeshImpl, double> _EveryEdge;

/* The rule-free steps of one pass (meshrefine.cpp); _splitEveryEdge runs
   them. */
class _EdgeSplit {
public:
  /* Numbers the edges in the order RefineE meets them: live faces in
     storage order, each face's edges 0, 1, 2, an edge counted where it is
     first met. Changes nothing; false when some edge is not longer than
     zero (RefineE leaves such an edge whole) or the mesh carries
     attributes (the library's allocator resizes them). */
  bool plan(MeshImpl& m);
  size_t edges() const { return mFirst.size(); }
  /* Edge k was first met as edge mFirst[k] % 3 of face mFirst[k] / 3. */
  const std::vector<std::uint32_t>& firstSides() const { return mFirst; }
  /* The face flags RefineE sets, then room for the new vertices and
     faces. */
  void prepare(MeshImpl& m);
  /* The next new vertex, appended as the library's allocator appends it;
     one per edge, in edge order. */
  VertexImpl& addVertex(MeshImpl& m) {
    m.vert.emplace_back();
    ++m.vn;
    return m.vert.back();
  }
  /* Each live face into four: its slot keeps the middle triangle, the
     three corner triangles (corner 0, 1, 2) are appended in face order,
     with RefineE's flags and the face-face links the library's rebuild
     would give; then both adjacencies are current. */
  void splitFaces(MeshImpl& m);

private:
  class Lists;

  std::vector<std::uint32_t> mEdge;   // per face side: its edge
  std::vector<std::uint32_t> mRank;   // per face slot: its place among the live ones
  std::vector<std::uint32_t> mFirst;  // per edge: where it was first met
  std::uint32_t mLive = 0;
  size_t mFirstVertex = 0;
  bool mTwins = false;  // two faces on the same three corners
};

/* One pass of RefineE(m, rule, _EveryEdge(0)) on a mesh whose edges each
   have one or two faces and whose face-face links are current. Every new
   vertex is made by rule from the cursor RefineE hands it (the face the
   edge was first met in, and the edge's index there), in RefineE's order,
   so positions, colours, texture coordinates and normals come out the
   same; the rule reads only old elements. Both adjacencies are left
   current, where RefineE leaves vertex-face links stale. False, with
   nothing changed, when RefineE must do the pass itself. */
template <class Rule>
bool _splitEveryEdge(MeshImpl& m, Rule& rule) {
  _EdgeSplit split;
  if (!split.plan(m)) return false;
  if (split.edges() == 0) {
    _rebuildVertexFace(m);
    return true;
  }
  split.prepare(m);
  FaceImpl* faces = m.face.data();
  const std::vector<std::uint32_t>& first = split.firstSides();
  // Each vertex is filled in as it is made, while its record is in cache.
  for (size_t k = 0; k < first.size(); ++k)
    rule(split.addVertex(m), vcg::face::Pos<FaceImpl>(&faces[first[k] / 3], static_cast<int>(first[k] % 3)));
  split.splitFaces(m);
  return true;
}

}  // namespace jx

#endif
