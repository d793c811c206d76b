/* Rings, edge loops, extrusion and edge split on the storage. The library's
   n-ring walker, face cursor and face deletion only assert what they need
   (an endless walk or a crash once assertions are off), so the walks here
   are our own and check every step. */

#include "jx/mesh/meshoperators_vcg.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "vcg/complex/algorithms/update/topology.h"

#include "jx/math/finite.h"

namespace jx {
namespace Extrude {

const char* const kOtherMesh = "Handle belongs to another mesh";
const char* const kNotOneFan = "Mesh: the faces around a vertex are not one fan";
const char* const kNoNextVertex = "Didn't find the next vertex in the edge loop";
const char* const kNotALoop = "Edge loop is either not connected or not closed.";
const char* const kNoLoopEdge = "edge loop probably not fully connected or closed";
const char* const kRotation =
    "Either your vertices have a really high degree (>1000), or the extrusion algorithm might be "
    "caught in an infinite loop around a vertex! Check your edge-ring or topology correctness.";
const char* const kWidth = "Extrude: width must be at least 1";
const char* const kZeroDirection = "Extrude: direction must not be zero";
const char* const kDirectionNotFinite = "Extrude: direction must be finite";
const char* const kMagnitudeNotFinite = "Extrude: magnitude must be finite";
const char* const kScaleNotFinite = "Extrude: scale must be finite";
const char* const kSplit = "splitEdge failed, is edge correctly formed?";

namespace {

typedef vcg::tri::Allocator<MeshImpl> Allocator;
typedef vcg::tri::UpdateTopology<MeshImpl> Topology;

int next(int i) { return (i + 1) % 3; }
int prev(int i) { return (i + 2) % 3; }

int cornerOf(const FaceImpl* f, const VertexImpl* v) {
  for (int i = 0; i < 3; ++i)
    if (f->cV(i) == v) return i;
  return -1;
}

void rebuildTopology(MeshImpl& m) {
  if (m.fn > 0) Topology::FaceFace(m);
  Topology::VertexFace(m);
}

bool isLiveVertex(const MeshImpl& m, const VertexImpl* v) {
  const long i = _slotIndex(m.vert, v);
  return i >= 0 && !m.vert[i].IsD();
}

}  // namespace

bool _onEdge(const FaceImpl* f, int e, const VertexImpl* v) {
  return e >= 0 && e <= 2 && f->cV(prev(e)) != v && (f->cV(e) == v || f->cV(next(e)) == v);
}

bool _crossEdge(FaceImpl*& f, int& e, const VertexImpl* v) {
  FaceImpl* g = f->FFp(e);
  const int j = f->FFi(e);
  if (!g || j < 0 || j > 2 || g->IsD() || g->FFp(j) != f || g->FFi(j) != e || !_onEdge(g, j, v))
    return false;
  f = g;
  e = j;
  return true;
}

int _turnAt(const FaceImpl* f, int e, const VertexImpl* v) { return f->cV(next(e)) == v ? next(e) : prev(e); }

Rings::Rings(MeshImpl& m, VertexImpl* v) : mMesh(m) {
  if (!isLiveVertex(m, v)) throw kOtherMesh;
  for (VertexImpl& u : m.vert)
    if (!u.IsD()) u.ClearV();
  for (FaceImpl& f : m.face)
    if (!f.IsD()) f.ClearV();
  add(v);
}

Rings::~Rings() {
  for (VertexImpl* v : allV) v->ClearV();
  for (FaceImpl* f : allF) f->ClearV();
}

void Rings::expand(int n) {
  // Once a ring comes out empty every further one does: stop there, so that
  // a huge n costs no more than the mesh.
  for (int k = 0; k < n && !lastV.empty(); ++k) {
    const std::vector<VertexImpl*> previous = lastV;
    lastV.clear();
    lastF.clear();
    for (VertexImpl* u : previous) fan(u);
  }
}

void Rings::fan(VertexImpl* u) {
  FaceImpl* f = u->VFp();
  if (!f) return;
  // Start on the edge that ends at u, as the library's cursor does.
  const int c = cornerOf(f, u);
  if (c < 0 || f->IsD()) throw kNotOneFan;
  int e = prev(c);
  FaceImpl* const f0 = f;
  const int e0 = e;
  // A sound fan closes within two steps per face (a border fan is walked
  // from both sides).
  const long limit = 2L * mMesh.fn + 2;
  long steps = 0;
  do {
    add(f);
    if (!_crossEdge(f, e, u) || ++steps > limit) throw kNotOneFan;
    e = _turnAt(f, e, u);
  } while (f != f0 || e != e0);
}

void Rings::add(FaceImpl* f) {
  if (f->IsV()) return;
  f->SetV();
  allF.push_back(f);
  lastF.push_back(f);
  for (int i = 0; i < 3; ++i) add(f->V(i));
}

void Rings::add(VertexImpl* v) {
  if (v->IsV()) return;
  v->SetV();
  allV.push_back(v);
  lastV.push_back(v);
}

std::vector<VertexImpl*> orderLoop(const std::vector<VertexImpl*>& ring,
                                   const std::vector<FaceImpl*>& faces, std::size_t& steps) {
  std::vector<VertexImpl*> loop;
  if (ring.empty()) return loop;
  const std::size_t n = ring.size();
  // Each ring vertex's place, found by its address in one sorted block: a
  // hash table's node a vertex, made and freed at every call, scattered the
  // heap and cost more than the search.
  std::vector<std::pair<const VertexImpl*, std::size_t> > place(n);
  for (std::size_t r = 0; r < n; ++r) place[r] = {ring[r], r};
  std::sort(place.begin(), place.end());
  const auto placeOf = [&place, n](const VertexImpl* v) {
    const auto at = std::lower_bound(place.begin(), place.end(), std::make_pair(v, std::size_t(0)));
    return at != place.end() && at->first == v ? at->second : n;
  };

  /* Each ring vertex's candidates in the order a scan of the faces from the
     first meets them: in each face that holds it (at its first corner
     holding it), the corner that follows it in the winding, if that is a
     ring vertex (no other is ever among the remaining ones). Found as pairs
     in face order, then grouped by vertex, keeping that order: vertex r's
     are candidates[first[r]] to candidates[first[r + 1] - 1]. */
  std::vector<std::pair<std::size_t, std::size_t> > pairs;
  for (const FaceImpl* f : faces)
    for (int i = 0; i < 3; ++i) {
      ++steps;
      const VertexImpl* c = f->cV(i);
      if (cornerOf(f, c) != i) continue;
      const std::size_t r = placeOf(c);
      const std::size_t q = r < n ? placeOf(f->cV(next(i))) : n;
      if (q < n) pairs.emplace_back(r, q);
    }
  std::vector<std::size_t> first(n + 1, 0), candidates(pairs.size());
  for (const auto& p : pairs) ++first[p.first + 1];
  for (std::size_t r = 0; r < n; ++r) first[r + 1] += first[r];
  {
    std::vector<std::size_t> at(first.begin(), first.end() - 1);
    for (const auto& p : pairs) candidates[at[p.first]++] = p.second;
  }

  // The scan from the first face for the current vertex stops at its first
  // candidate still remaining. Each vertex is current once, so each group
  // is read at most once.
  std::vector<char> remaining(n, 1);
  remaining[0] = 0;
  std::size_t current = 0;
  loop.reserve(n);
  loop.push_back(ring[0]);
  for (std::size_t left = n - 1; left > 0; --left) {
    std::size_t found = n;
    for (std::size_t k = first[current]; k < first[current + 1] && found == n; ++k) {
      ++steps;
      if (remaining[candidates[k]]) found = candidates[k];
    }
    if (found == n) throw kNoNextVertex;
    remaining[found] = 0;
    current = found;
    loop.push_back(ring[found]);
  }
  return loop;
}

std::vector<VertexImpl*> orderLoop(const std::vector<VertexImpl*>& ring,
                                   const std::vector<FaceImpl*>& faces) {
  std::size_t steps = 0;
  return orderLoop(ring, faces, steps);
}

bool isEdgeLoop(std::vector<VertexImpl*>& loop) {
  if (loop.size() < 3) return false;
  VertexImpl* previous = loop.back();
  for (VertexImpl* current : loop) {
    bool shared = false;
    FaceImpl* f = previous->VFp();
    int i = previous->VFi();
    while (f && !shared) {
      shared = cornerOf(f, current) >= 0;
      FaceImpl* n = f->VFp(i);
      i = f->VFi(i);
      f = n;
    }
    if (!shared) return false;
    previous = current;
  }
  return true;
}

namespace {

/* One corner of a patch face that holds boundary vertex k: it is given
   the rim vertex k. */
struct Corner {
  FaceImpl* face;
  int corner;
  size_t k;
};

/* The corners of the patch faces around loop vertex k, from the face with
   the edge to the next loop vertex round to the one with the edge from the
   previous one. */
void rotate(const std::vector<VertexImpl*>& loop, size_t k, std::vector<Corner>& corners) {
  const size_t n = loop.size();
  VertexImpl* const l = loop[k];
  VertexImpl* const lPrev = loop[(k + n - 1) % n];
  VertexImpl* const lNext = loop[(k + 1) % n];
  FaceImpl* f = l->VFp();
  int i = l->VFi();
  while (f && !(f->V(i) == l && f->V(next(i)) == lNext)) {
    FaceImpl* g = f->VFp(i);
    i = f->VFi(i);
    f = g;
  }
  if (!f) throw kNoLoopEdge;
  // Start on the edge from the face's third corner to l. A border met on
  // the way (the crossing stays in the face) would turn the walk back out
  // of the patch.
  int e = prev(i);
  for (int count = 0;;) {
    corners.push_back(Corner{f, cornerOf(f, l), k});
    const FaceImpl* const from = f;
    if (!_crossEdge(f, e, l) || f == from) throw kRotation;
    const VertexImpl* other = f->V(e) == l ? f->V(next(e)) : f->V(e);
    if (other == lPrev) break;
    e = _turnAt(f, e, l);
    if (++count >= 1000) throw kRotation;
  }
}

struct Projection {
  bool on;
  double s;
};

std::set<VertexImpl*> cutAndMove(MeshImpl* mesh, VertexImpl*& v, std::vector<VertexImpl**>& vertexList,
                                 std::vector<FaceImpl**>& faceList, int width, const vcg::Point3d& d,
                                 double m, Projection projection, LoopOrder order) {
  if (width < 1) throw kWidth;
  if (!finite(d)) throw kDirectionNotFinite;
  if (!std::isfinite(m)) throw kMagnitudeNotFinite;
  if (projection.on && !std::isfinite(projection.s)) throw kScaleNotFinite;
  if (projection.on && d.SquaredNorm() == 0) throw kZeroDirection;
  std::vector<FaceImpl*> patch;
  std::vector<VertexImpl*> loop, inPatch;
  {
    Rings rings(*mesh, v);
    rings.expand(width);
    patch = rings.allF;
    inPatch = rings.allV;
    loop = order(rings.lastV, rings.lastF);
  }
  if (!isEdgeLoop(loop)) throw kNotALoop;
  const size_t n = loop.size();
  std::vector<Corner> corners;
  for (size_t k = 0; k < n; ++k) rotate(loop, k, corners);

  // Where a patch vertex goes (a rim vertex as the loop vertex it copies).
  const vcg::Point3d p0 = v->cP();
  const vcg::Point3d t = p0 + d * m;
  const double dp0 = d.dot(p0), dd = d.SquaredNorm();
  const auto target = [&](const VertexImpl* u) {
    if (!projection.on) return u->cP() + d * m;
    if (u == v) return t;
    const vcg::Point3d& p = u->cP();
    const vcg::Point3d q = p + d * ((dp0 - d.dot(p)) / dd + m);
    return q + (q - t) * projection.s;
  };
  for (const VertexImpl* u : inPatch) requireFinitePosition("Extrude", target(u));

  // Every check has passed: from here on the mesh changes.
  std::vector<VertexImpl**> vertexPointers;
  vertexPointers.reserve(n + 1 + vertexList.size());
  for (VertexImpl*& l : loop) vertexPointers.push_back(&l);
  vertexPointers.push_back(&v);
  vertexPointers.insert(vertexPointers.end(), vertexList.begin(), vertexList.end());
  const size_t firstRim = mesh->vert.size();
  Allocator::AddVertices(*mesh, n, vertexPointers);
  std::vector<VertexImpl*> rim(n);
  for (size_t k = 0; k < n; ++k) {
    rim[k] = &mesh->vert[firstRim + k];
    rim[k]->P() = loop[k]->cP();
  }
  for (const Corner& c : corners) c.face->V(c.corner) = rim[c.k];

  std::vector<FaceImpl**> facePointers;
  facePointers.reserve(patch.size() + faceList.size());
  for (FaceImpl*& f : patch) facePointers.push_back(&f);
  facePointers.insert(facePointers.end(), faceList.begin(), faceList.end());
  const size_t firstWall = mesh->face.size();
  Allocator::AddFaces(*mesh, 2 * n, facePointers);
  for (size_t k = 0; k < n; ++k) {
    FaceImpl& a = mesh->face[firstWall + 2 * k];
    FaceImpl& b = mesh->face[firstWall + 2 * k + 1];
    a.V(0) = loop[k];
    a.V(1) = loop[(k + 1) % n];
    a.V(2) = rim[k];
    b.V(0) = rim[k];
    b.V(1) = loop[(k + 1) % n];
    b.V(2) = rim[(k + 1) % n];
  }

  std::set<VertexImpl*> moved;
  for (FaceImpl* f : patch)
    for (int i = 0; i < 3; ++i) moved.insert(f->V(i));
  for (VertexImpl* u : moved) u->P() = target(u);
  rebuildTopology(*mesh);
  return moved;
}

}  // namespace

std::set<VertexImpl*> extrude(MeshImpl* mesh, VertexImpl*& v, std::vector<VertexImpl**>& vertexList,
                              std::vector<FaceImpl**>& faceList, int width, vcg::Point3<double> d,
                              double m, LoopOrder order) {
  return cutAndMove(mesh, v, vertexList, faceList, width, d, m, Projection{false, 0}, order);
}

std::set<VertexImpl*> extrude(MeshImpl* mesh, VertexImpl*& v, std::vector<VertexImpl**>& vertexList,
                              std::vector<FaceImpl**>& faceList, int width, vcg::Point3<double> d,
                              double m, double s, LoopOrder order) {
  return cutAndMove(mesh, v, vertexList, faceList, width, d, m, Projection{true, s}, order);
}

void error(const char* message) { throw message; }

void splitEdge(MeshImpl* mesh, vcg::face::Pos<FaceImpl>& p, std::vector<VertexImpl**>& vertexList,
               std::vector<FaceImpl**>& faceList) {
  FaceImpl* f = p.f;
  const int z = p.z;
  if (_slotIndex(mesh->face, f) < 0 || f->IsD() || !_onEdge(f, z, p.v)) throw kSplit;
  // F reads b, a, c whichever end the cursor stands on.
  VertexImpl* b = f->V(z);
  VertexImpl* a = f->V(next(z));
  VertexImpl* c = f->V(prev(z));
  FaceImpl* g = f;
  int zg = z;
  if (!_crossEdge(g, zg, a) || g == f) throw kSplit;
  VertexImpl* d = g->V(prev(zg));
  if (a == b || a == c || a == d || b == c || b == d || c == d) throw kSplit;

  const vcg::Point3d mid = midpoint(a->cP(), b->cP());
  Allocator::DeleteFace(*mesh, *f);
  Allocator::DeleteFace(*mesh, *g);
  for (FaceImpl** h : faceList)
    if (*h == f || *h == g) *h = 0;

  std::vector<VertexImpl**> vertexPointers = {&a, &c, &b, &d};
  vertexPointers.insert(vertexPointers.end(), vertexList.begin(), vertexList.end());
  Allocator::AddVertices(*mesh, 1, vertexPointers);
  VertexImpl* m = &mesh->vert.back();
  m->P() = mid;

  // The cursor's face and the one across are deleted slots that the
  // allocator no longer follows: take them along by index.
  const long slotG = _slotIndex(mesh->face, g);
  const size_t first = mesh->face.size();
  Allocator::AddFaces(*mesh, 4, faceList);
  VertexImpl* const fan[4][3] = {{a, c, m}, {c, b, m}, {b, d, m}, {d, a, m}};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i) mesh->face[first + k].V(i) = fan[k][i];
  rebuildTopology(*mesh);
  p.f = &mesh->face[slotG];
  p.z = zg;
  p.v = a;
}

}  // namespace Extrude
}  // namespace jx
