/* The mesh object and its whole-mesh operations. */

#include "jx/mesh/mesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "vcg/complex/complex.h"
#include "vcg/math/matrix33.h"

#include "jx/math/finite.h"
#include "jx/math/functions.h"
#include "jx/math/orientation.h"
#include "jx/mesh/face.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshnormals.h"
#include "jx/mesh/meshrefine.h"
#include "jx/mesh/meshstorage.h"
#include "jx/mesh/meshtopology.h"
#include "jx/mesh/vertex.h"

namespace jx {

namespace {

/* Refinement moves the element vectors without re-pointing anything it was
   not told about, but it appends: every old element keeps its index. So a
   handle is pinned by index before and put back on the same slot after. */
template <class T>
class IndexPin {
public:
  IndexPin(ProxyList<T>& list, const std::vector<T>& storage) : mEntries(list.getUpdateList()) {
    mIndices.reserve(mEntries.size());
    for (T** e : mEntries) mIndices.push_back(_slotIndex(storage, *e));
  }
  void restore(std::vector<T>& storage) {
    for (size_t k = 0; k < mEntries.size(); ++k)
      if (mIndices[k] >= 0) *mEntries[k] = &storage[mIndices[k]];
  }

private:
  std::vector<T**> mEntries;
  std::vector<long> mIndices;
};

const char* const kNonManifold = "Mesh: Cannot subdivide a mesh with non-manifold edges!";

template <class Rule>
void refine(Mesh& mesh, Rule& rule, int n) {
  MeshImpl& m = *mesh._impl();
  IndexPin<VertexImpl> vertices(mesh._vpl(), m.vert);
  IndexPin<FaceImpl> faces(mesh._fpl(), m.face);
  _rebuildFaceFace(m);
  if (!_manifold(m)) {
    _rebuildVertexFace(m);
    throw kNonManifold;
  }
  mesh._touch();
  _EveryEdge everyEdge(0);
  bool refused = false;
  // Whether the last pass left vertex-face links current.
  bool linked = false;
  for (int i = 0; i < n; ++i) {
    // A pass can make such edges too: two faces on the same three corners
    // leave four faces on each inner edge, and the next pass would write
    // through unset corners. Keep the passes done and stop.
    if (i > 0 && !_manifold(m)) {
      refused = true;
      break;
    }
    // Every edge of some length: the dedicated pass; a mesh with an edge of
    // no length needs the general one's partial splits.
    linked = _splitEveryEdge(m, rule);
    if (!linked) vcg::tri::RefineE(m, rule, everyEdge);
  }
  // Both passes leave face-face adjacency current; the general one leaves
  // vertex-face adjacency stale.
  if (!linked) _rebuildVertexFace(m);
  vertices.restore(m.vert);
  faces.restore(m.face);
  if (refused) {
    mesh.sync();
    throw kNonManifold;
  }
}

/* Whether n butterfly passes keep every point of m finite: each pass
   takes the largest coordinate at most 3/2 times (and some rounding)
   further out. False for a coordinate that is not finite already. */
bool withinReach(const MeshImpl& m, int n) {
  double reach = 0;
  for (const VertexImpl& v : m.vert)
    if (!v.IsD())
      for (int k = 0; k < 3; ++k) {
        const double c = std::fabs(v.cP()[k]);
        if (!(c <= DBL_MAX)) return false;
        reach = std::max(reach, c);
      }
  for (int i = 0; i < n && reach > 0 && reach <= DBL_MAX; ++i) reach *= 1.5 * (1 + 1e-12);
  return reach <= DBL_MAX;
}

/* A handle of the live element drawn at random: x uniform on [0, count],
   its whole part, count itself counting as the last. */
template <class Handle, class T>
boost::shared_ptr<Handle> randomLive(Mesh& mesh, std::vector<T>& storage, int live) {
  T* chosen = 0;
  if (live > 0) {
    int k = static_cast<int>(jx::random(0, live));
    if (k >= live) k = live - 1;
    if (static_cast<size_t>(live) == storage.size()) return mesh._newSP(&storage[k]);
    for (T& e : storage)
      if (!e.IsD() && k-- == 0) {
        chosen = &e;
        break;
      }
  }
  return mesh._newSP(chosen);
}

template <class List, class T>
boost::shared_ptr<List> allLive(Mesh& mesh, std::vector<T>& storage) {
  boost::shared_ptr<List> set(new List);
  for (T& e : storage)
    if (!e.IsD()) set->push_back(mesh._newSP(&e));
  return set;
}

}  // namespace

Mesh::Mesh() : mImpl(new MeshImpl), mStamp(new MeshStamp) {}

Mesh::~Mesh() {
  mStamp->alive = false;
  mVertexProxies._orphan();
  mFaceProxies._orphan();
  delete mImpl;
}

boost::shared_ptr<Mesh> Mesh::clone() const {
  boost::shared_ptr<Mesh> copy(new Mesh);
  _copyMeshIntoMesh(*mImpl, *copy->mImpl);
  return copy;
}

std::size_t Mesh::heldBytes() const {
  return sizeof(MeshImpl) + mImpl->vert.capacity() * sizeof(VertexImpl) + mImpl->face.capacity() * sizeof(FaceImpl);
}

boost::shared_ptr<VertexProxy> Mesh::_newSP(VertexImpl* v) {
  boost::shared_ptr<VertexProxy> p(new VertexProxy(this, v));
  mVertexProxies._append(p);
  return p;
}

boost::shared_ptr<FaceProxy> Mesh::_newSP(FaceImpl* f) {
  boost::shared_ptr<FaceProxy> p(new FaceProxy(this, f));
  mFaceProxies._append(p);
  return p;
}

boost::shared_ptr<VertexProxy> Mesh::selectRandomVertex() {
  return randomLive<VertexProxy>(*this, mImpl->vert, mImpl->vn);
}

boost::shared_ptr<FaceProxy> Mesh::selectRandomFace() {
  return randomLive<FaceProxy>(*this, mImpl->face, mImpl->fn);
}

VertexSet Mesh::selectAllVertices() { return allLive<VertexList>(*this, mImpl->vert); }

FaceSet Mesh::selectAllFaces() { return allLive<FaceList>(*this, mImpl->face); }

void Mesh::sync() { _syncNormals(*mImpl); }

namespace {

/* The matrix normals go through: the upper 3x3 with a uniform scale taken
   off its diagonal. The cube root is of the determinant's magnitude, so a
   mirror keeps its normals finite; a singular block is used as it is. A
   negative w turns the block round against the map: it is divided out. */
vcg::Matrix33d normalMatrix(const Mat4& m) {
  Mat4 n = positiveW(m);
  double d = vcg::Matrix33<double>(n, 3).Determinant();
  if (d != 0 && std::isfinite(d)) {
    float s = static_cast<float>(std::cbrt(std::fabs(d)));
    if (s > 0 && std::isfinite(s))
      for (int i = 0; i < 3; ++i) n.ElementAt(i, i) /= s;
  }
  return vcg::Matrix33d(n, 3);
}

/* Every live vertex's position p becomes map * p, and its normal (where it
   may be written) normals times it. Every position is checked, inline,
   before any is written, so a refusal leaves the mesh as it was; the
   positions are then computed again as they are written, with the normals
   in the same pass. Computing each only once would need the old or the new
   positions kept aside: tens of megabytes for a large mesh, allocated at
   each call, whose fresh pages cost more than the second computation. */
void transformVertices(MeshImpl& m, const Mat4::Base& map, const vcg::Matrix33d& normals) {
  for (const VertexImpl& v : m.vert)
    if (!v.IsD()) {
      const vcg::Point3d q = map * v.cP();
      if (!finite(q)) refusePosition("applyTransform", q);
    }
  for (VertexImpl& v : m.vert)
    if (!v.IsD()) {
      v.P() = map * v.cP();
      if (v.IsRW()) v.N() = normals * v.cN();
    }
}

}  // namespace

void Mesh::applyTransform(const Mat4& m) {
  requireFiniteTransform("applyTransform", m, "a matrix");
  const vcg::Matrix33d normals = normalMatrix(m);
  transformVertices(*mImpl, m, normals);
  _transformFaces(m, normals);
}

void Mesh::_transformNormals(const Mat4& m) {
  const vcg::Matrix33d normals = normalMatrix(m);
  for (VertexImpl& v : mImpl->vert)
    if (!v.IsD() && v.IsRW()) v.N() = normals * v.cN();
  _transformFaces(m, normals);
}

void Mesh::_transformFaces(const Mat4& m, const vcg::Matrix33d& normals) {
  for (FaceImpl& f : mImpl->face)
    if (!f.IsD() && f.IsRW()) f.N() = normals * f.cN();

  // A mirror would leave every face wound the other way round its normal:
  // turn the faces so that an outward mesh stays outward. Cursors follow
  // through the stamp.
  if (orientation(m) < 0) {
    _reverseWinding(*mImpl);
    ++mStamp->turns;
  }
}

void Mesh::subdivide(int n) {
  if (n <= 0) return;
  _MidPoint rule(*mImpl);
  refine(*this, rule, n);
  sync();
}

void Mesh::smoothSubdivide(int n) {
  if (n <= 0) return;
  // A butterfly point lies within 3/2 of the largest coordinate of the
  // points it weighs. A mesh whose passes could leave the double range is
  // refined on a copy first, and refused unchanged where a point would not
  // be finite; the copy is gone before the mesh itself is refined.
  if (!withinReach(*mImpl, n)) {
    boost::shared_ptr<Mesh> trial = clone();
    _ButterflyPoint rule(*trial->mImpl);
    // The mesh itself stops with the same refusal after the same passes.
    try {
      refine(*trial, rule, n);
    } catch (const char*) {
    }
    const std::vector<VertexImpl>& made = trial->mImpl->vert;
    for (size_t i = mImpl->vert.size(); i < made.size(); ++i)
      requireFinitePosition("smoothSubdivide", made[i].cP());
  }
  _ButterflyPoint rule(*mImpl);
  refine(*this, rule, n);
  sync();
}

void Mesh::getBounds(double& minX, double& minY, double& minZ,
                     double& maxX, double& maxY, double& maxZ) {
  vcg::Box3<double>& b = mImpl->bbox;
  b.SetNull();
  for (const VertexImpl& v : mImpl->vert)
    if (!v.IsD()) b.Add(v.cP());
  minX = b.min[0]; minY = b.min[1]; minZ = b.min[2];
  maxX = b.max[0]; maxY = b.max[1]; maxZ = b.max[2];
}

std::ostream& operator<<(std::ostream& os, const Mesh& m) {
  return os << "mesh " << static_cast<const void*>(&m);
}

/* Each element is appended where it is filled in, while its record is in
   cache; the target is new, so it has no attributes to resize. */
void _copyMeshIntoMesh(const MeshImpl& source, MeshImpl& target) {
  _reserveVertices(target, source.vert.size());
  _reserveFaces(target, source.face.size());
  for (const VertexImpl& s : source.vert) {
    target.vert.emplace_back();
    VertexImpl& t = target.vert.back();
    t.P() = s.cP();
    t.N() = s.cN();
    t.C() = s.cC();
    t.T().P() = s.cT().P();
    if (s.IsD()) t.SetD();
  }
  // The corners as vertex indices too, for the adjacency rebuild.
  std::vector<std::uint32_t> corners;
  _reserveLarge(corners, 3 * source.face.size());
  corners.resize(3 * source.face.size());
  bool cornersRead = source.vert.size() < UINT32_MAX;
  for (size_t j = 0; j < source.face.size(); ++j) {
    const FaceImpl& s = source.face[j];
    target.face.emplace_back();
    FaceImpl& t = target.face.back();
    t.N() = s.cN();
    // A deleted slot's corners were left behind when the storage moved:
    // they may point anywhere, so the copy gets none.
    if (s.IsD()) {
      t.SetD();
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      const long i = _slotIndex(source.vert, s.cV(k));
      t.V(k) = i >= 0 ? &target.vert[i] : 0;
      corners[3 * j + k] = static_cast<std::uint32_t>(i);
      cornersRead = cornersRead && i >= 0;
    }
  }
  target.vn = source.vn;
  target.fn = source.fn;
  if (cornersRead)
    _rebuildTopology(target, corners);
  else
    _rebuildTopology(target);
}

}  // namespace jx
