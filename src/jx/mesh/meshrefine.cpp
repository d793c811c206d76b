/* The rule-free steps of the split-every-edge pass. */

#include "jx/mesh/meshrefine.h"

#include <algorithm>

#include "jx/mesh/meshstorage.h"
#include "jx/mesh/meshtopology.h"

namespace jx {

namespace {

const std::uint32_t kNone = UINT32_MAX;

/* The edge flag bits (border, edge selection) a corner triangle takes from
   its face: those of the two old edges it lies on. The middle triangle
   takes none. */
const int kEdgeBits = FaceImpl::BORDER012 | FaceImpl::FACEEDGESEL012;
int edgeBits(int i, int j) {
  return (FaceImpl::BORDER0 | FaceImpl::FACEEDGESEL0) << i | (FaceImpl::BORDER0 | FaceImpl::FACEEDGESEL0) << j;
}

}  // namespace

bool _EdgeSplit::plan(MeshImpl& m) {
  const size_t nf = m.face.size();
  if (nf >= kNone / 4 || m.vert.size() + 3 * nf >= kNone) return false;
  if (!m.vert_attr.empty() || !m.face_attr.empty()) return false;
  mEdge.assign(3 * nf, kNone);
  mRank.assign(nf, kNone);
  mFirst.clear();
  mFirst.reserve(2 * nf);
  mLive = 0;
  mTwins = false;
  const _EveryEdge longer(0);
  FaceImpl* faces = m.face.data();
  for (size_t i = 0; i < nf; ++i) {
    FaceImpl& f = faces[i];
    if (f.IsD()) continue;
    mRank[i] = mLive++;
    for (int j = 0; j < 3; ++j) {
      if (mEdge[3 * i + j] != kNone) continue;
      if (!longer(vcg::face::Pos<FaceImpl>(&f, j))) return false;
      const std::uint32_t e = static_cast<std::uint32_t>(mFirst.size());
      mEdge[3 * i + j] = e;
      mFirst.push_back(static_cast<std::uint32_t>(3 * i + j));
      const FaceImpl* g = f.FFp(j);
      if (g != &f) mEdge[3 * (g - faces) + f.FFi(j)] = e;
    }
    // Twins share all three edges, so the one across edge 0 is the other.
    const FaceImpl* g = f.FFp(0);
    if (g != &f && g->cV((f.FFi(0) + 2) % 3) == f.cV(2)) mTwins = true;
  }
  return true;
}

void _EdgeSplit::prepare(MeshImpl& m) {
  // RefineE marks the border edges from the links, and marks visited the
  // face across each inner edge from the face that meets the edge first.
  for (FaceImpl& f : m.face) {
    if (f.IsD()) continue;
    for (int j = 0; j < 3; ++j) {
      FaceImpl* g = f.FFp(j);
      if (g == &f) {
        f.SetB(j);
      } else {
        f.ClearB(j);
        if (g > &f) g->SetV();
      }
    }
  }
  // Faces first: their move re-points the vertex-face links of the old
  // vertices only.
  _reserveFaces(m, m.face.size() + 3 * size_t(mLive));
  mFirstVertex = m.vert.size();
  _reserveVertices(m, mFirstVertex + mFirst.size());
}

void _EdgeSplit::splitFaces(MeshImpl& m) {
  const size_t nf = mRank.size();
  FaceImpl* faces = m.face.data();
  VertexImpl* made = &m.vert[mFirstVertex];
  const std::uint32_t firstVertex = static_cast<std::uint32_t>(mFirstVertex);
  const int keep[3] = {edgeBits(0, 2), edgeBits(0, 1), edgeBits(1, 2)};
  _reserveLarge(mCorners, 3 * (nf + 3 * size_t(mLive)));
  mCorners.resize(3 * (nf + 3 * size_t(mLive)));
  bool cornersRead = true;

  // The corner triangles first, while every old slot still holds its face:
  // links across an old edge need the corners of the face on the other side.
  // Each is appended where it is filled in; links may name ones still to
  // come, whose slots the reserved room fixes.
  for (size_t i = 0; i < nf; ++i) {
    if (mRank[i] == kNone) continue;
    FaceImpl& f = faces[i];
    const size_t k = nf + 3 * size_t(mRank[i]);
    for (int c = 0; c < 3; ++c) m.face.emplace_back();
    FaceImpl* kid = &faces[k];
    VertexImpl* mid[3] = {made + mEdge[3 * i], made + mEdge[3 * i + 1], made + mEdge[3 * i + 2]};
    const int flags = f.Flags();
    for (int c = 0; c < 3; ++c) {
      kid[c].Flags() = (flags & ~kEdgeBits) | (flags & keep[c]);
      kid[c].N() = f.N();
      kid[c].IMark() = f.IMark();
    }
    kid[0].V(0) = f.V(0), kid[0].V(1) = mid[0], kid[0].V(2) = mid[2];
    kid[1].V(0) = mid[0], kid[1].V(1) = f.V(1), kid[1].V(2) = mid[1];
    kid[2].V(0) = mid[2], kid[2].V(1) = mid[1], kid[2].V(2) = f.V(2);
    std::uint32_t old[3];
    for (int j = 0; j < 3; ++j) {
      const long v = _slotIndex(m.vert, f.cV(j));
      cornersRead = cornersRead && v >= 0;
      old[j] = static_cast<std::uint32_t>(v);
    }
    const std::uint32_t e0 = firstVertex + mEdge[3 * i], e1 = firstVertex + mEdge[3 * i + 1],
                        e2 = firstVertex + mEdge[3 * i + 2];
    const std::uint32_t kidCorners[9] = {old[0], e0, e2, e0, old[1], e1, e2, e1, old[2]};
    std::copy(kidCorners, kidCorners + 9, &mCorners[3 * k]);
    // Inner edges: to the middle triangle.
    kid[0].FFp(1) = &f, kid[0].FFi(1) = 2;
    kid[1].FFp(2) = &f, kid[1].FFi(2) = 0;
    kid[2].FFp(0) = &f, kid[2].FFi(0) = 1;
    // Halves of old edge j lie on the corner triangles of corners j and
    // j + 1, as their edge j; across it lie the corner triangles of the
    // face on the other side that hold the same corners.
    for (int j = 0; j < 3; ++j) {
      const int a = j, b = (j + 1) % 3;
      FaceImpl* g = f.FFp(j);
      if (g == &f) {
        kid[a].FFp(j) = &kid[a], kid[a].FFi(j) = static_cast<char>(j);
        kid[b].FFp(j) = &kid[b], kid[b].FFi(j) = static_cast<char>(j);
        continue;
      }
      const int gj = f.FFi(j);
      FaceImpl* gkid = &faces[nf + 3 * size_t(mRank[g - faces])];
      const int ga = g->V(gj) == f.V(a) ? gj : (gj + 1) % 3;
      const int gb = ga == gj ? (gj + 1) % 3 : gj;
      kid[a].FFp(j) = &gkid[ga], kid[a].FFi(j) = static_cast<char>(gj);
      kid[b].FFp(j) = &gkid[gb], kid[b].FFi(j) = static_cast<char>(gj);
    }
  }
  m.fn += 3 * int(mLive);
  for (size_t i = 0; i < nf; ++i) {
    if (mRank[i] == kNone) continue;
    FaceImpl& f = faces[i];
    FaceImpl* kid = &faces[nf + 3 * size_t(mRank[i])];
    for (int j = 0; j < 3; ++j) {
      f.V(j) = made + mEdge[3 * i + j];
      mCorners[3 * i + j] = firstVertex + mEdge[3 * i + j];
    }
    f.FFp(0) = &kid[1], f.FFi(0) = 2;
    f.FFp(1) = &kid[2], f.FFi(1) = 0;
    f.FFp(2) = &kid[0], f.FFi(2) = 1;
    f.Flags() &= ~kEdgeBits;
  }
  if (!cornersRead) mCorners.clear();
  // Twins leave inner edges of four faces, whose links only the library's
  // rebuild defines.
  if (mTwins) _rebuildFaceFace(m);
}

}  // namespace jx
