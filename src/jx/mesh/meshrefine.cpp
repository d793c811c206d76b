/* The rule-free steps of the split-every-edge pass. */

#include "jx/mesh/meshrefine.h"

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

/* The corner opposite edge j in the face across it; at a border, f's own
   corner opposite it, where the library's cursor, which stays in f there,
   ends up. */
vcg::Point3d across(const FaceImpl& f, int j) {
  const FaceImpl* g = f.cFFp(j);
  return g == &f ? f.cP((j + 2) % 3) : g->cP((f.cFFi(j) + 2) % 3);
}

}  // namespace

vcg::Point3d _farButterfly(vcg::face::Pos<FaceImpl> ep) {
  // The library's rule with every weight halved and the sum doubled at the
  // end: the weights' magnitudes sum to 3/2 at most, so every partial sum
  // stays within 3/4 of the largest point; only the doubling can overflow,
  // and only where the point lies beyond the double range.
  typedef vcg::Point3d P;
  const FaceImpl& f = *ep.f;
  const int z = ep.z;
  const P& a = f.cP(z);
  const P& b = f.cP((z + 1) % 3);
  if (f.cFFp(z) == &f) {
    // Along a border: the next border vertices beyond b and beyond a, found
    // by the library's moves.
    vcg::face::Pos<FaceImpl> he(ep.f, z, ep.f->V(z));
    he.FlipV();
    he.NextB();
    const P& bNext = he.v->cP();
    he.FlipV();
    he.NextB();
    he.NextB();
    const P& aNext = he.v->cP();
    return (a * (9.0 / 32) + b * (9.0 / 32) - aNext * (1.0 / 32) - bNext * (1.0 / 32)) * 2.0;
  }
  // Inside: the corners opposite the edge in its two faces, and those
  // across the other two edges of each, as the library's walk meets them.
  const FaceImpl& g = *f.cFFp(z);
  const int zg = f.cFFi(z);
  const P s = a * 0.25 + b * 0.25 + f.cP((z + 2) % 3) * 0.0625 + g.cP((zg + 2) % 3) * 0.0625 -
              across(f, (z + 1) % 3) * 0.03125 - across(f, (z + 2) % 3) * 0.03125 -
              across(g, (zg + 1) % 3) * 0.03125 - across(g, (zg + 2) % 3) * 0.03125;
  return s * 2.0;
}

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
  mFirstVertex = m.vert.size();
  _reserveVertices(m, mFirstVertex + mFirst.size());
  _reserveFaces(m, m.face.size() + 3 * size_t(mLive));
  // RefineE marks the border edges from the links, and marks visited the
  // face across each inner edge from the face that meets the edge first.
  // Done on the moved faces, while they are in cache.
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
}

/* Vertex-face links as the rebuild makes them (faces in storage order,
   each put at the front of its corners' lists), written while each face is
   at hand. Storage order puts every middle triangle before every corner
   triangle, and middle triangles hold new vertices only: so the corner
   triangles, met in their own order, start from each new vertex's last
   middle triangle, while the middle triangles keep their own lists. */
class _EdgeSplit::Lists {
public:
  Lists(const _EdgeSplit& s, size_t vertices) : mFirstVertex(s.mFirstVertex) {
    _reserveLarge(mHead, vertices);
    mHead.assign(vertices, kNone);
    mMiddle.assign(s.mFirst.size(), kNone);
    for (size_t side = 0; side < s.mEdge.size(); ++side)
      if (s.mRank[side / 3] != kNone) mHead[mFirstVertex + s.mEdge[side]] = static_cast<std::uint32_t>(side);
  }
  /* Corner j of the middle triangle in slot i, on edge e. */
  void middle(FaceImpl* faces, size_t i, int j, std::uint32_t e) {
    link(faces, faces[i], j, mMiddle[e]);
    mMiddle[e] = static_cast<std::uint32_t>(3 * i + j);
  }
  /* Corner j of the corner triangle in slot k, on vertex v. */
  void corner(FaceImpl* faces, size_t k, int j, std::uint32_t v) {
    link(faces, faces[k], j, mHead[v]);
    mHead[v] = static_cast<std::uint32_t>(3 * k + j);
  }
  /* Every vertex's list head. */
  void heads(MeshImpl& m) const {
    FaceImpl* faces = m.face.data();
    for (size_t v = 0; v < m.vert.size(); ++v) {
      const std::uint32_t h = mHead[v];
      m.vert[v].VFp() = h == kNone ? 0 : &faces[h / 3];
      m.vert[v].VFi() = h == kNone ? 0 : static_cast<int>(h % 3);
    }
  }

private:
  static void link(FaceImpl* faces, FaceImpl& f, int j, std::uint32_t h) {
    f.VFp(j) = h == kNone ? 0 : &faces[h / 3];
    f.VFi(j) = static_cast<char>(h == kNone ? 0 : h % 3);
  }
  size_t mFirstVertex;
  std::vector<std::uint32_t> mHead;    // per vertex: the last face side met on it
  std::vector<std::uint32_t> mMiddle;  // per edge: the last middle triangle side met on it
};

void _EdgeSplit::splitFaces(MeshImpl& m) {
  const size_t nf = mRank.size();
  FaceImpl* faces = m.face.data();
  VertexImpl* made = &m.vert[mFirstVertex];
  const std::uint32_t firstVertex = static_cast<std::uint32_t>(mFirstVertex);
  const int keep[3] = {edgeBits(0, 2), edgeBits(0, 1), edgeBits(1, 2)};
  Lists lists(*this, m.vert.size());
  // A corner outside the vertex storage leaves the links to the rebuild.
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
    long old[3];
    for (int j = 0; j < 3; ++j) {
      old[j] = _slotIndex(m.vert, f.cV(j));
      cornersRead = cornersRead && old[j] >= 0;
    }
    if (cornersRead) {
      const std::uint32_t a = std::uint32_t(old[0]), b = std::uint32_t(old[1]), c = std::uint32_t(old[2]);
      const std::uint32_t ab = firstVertex + mEdge[3 * i], bc = firstVertex + mEdge[3 * i + 1],
                          ca = firstVertex + mEdge[3 * i + 2];
      const std::uint32_t corners[3][3] = {{a, ab, ca}, {ab, b, bc}, {ca, bc, c}};
      for (int t = 0; t < 3; ++t)
        for (int j = 0; j < 3; ++j) lists.corner(faces, k + t, j, corners[t][j]);
    }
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
      if (cornersRead) lists.middle(faces, i, j, mEdge[3 * i + j]);
    }
    f.FFp(0) = &kid[1], f.FFi(0) = 2;
    f.FFp(1) = &kid[2], f.FFi(1) = 0;
    f.FFp(2) = &kid[0], f.FFi(2) = 1;
    f.Flags() &= ~kEdgeBits;
  }
  if (cornersRead)
    lists.heads(m);
  else
    _rebuildVertexFace(m);
  // Twins leave inner edges of four faces, whose links only the library's
  // rebuild defines.
  if (mTwins) _rebuildFaceFace(m);
}

}  // namespace jx
