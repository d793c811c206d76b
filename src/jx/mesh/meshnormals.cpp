#include "jx/mesh/meshnormals.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <vector>

#include "jx/mesh/meshimpl.h"

namespace jx {

namespace {

typedef vcg::Point3d P;

/* A squared length whose square root divides without losing digits:
   neither below the normal range nor overflowed (not-a-number fails). */
bool plainSquare(double s) { return s >= DBL_MIN && s <= DBL_MAX; }

bool isZero(const P& n) { return n[0] == 0 && n[1] == 0 && n[2] == 0; }

P scaled(const P& p, int e) { return P(std::ldexp(p[0], e), std::ldexp(p[1], e), std::ldexp(p[2], e)); }

/* The largest magnitude among p's coordinates (not-a-number may be
   passed over). */
double largest(const P& p) { return std::max(std::fabs(p[0]), std::max(std::fabs(p[1]), std::fabs(p[2]))); }

/* b - a scaled by 2^-k to a largest coordinate in [1/2, 1), k added to e;
   taken from the halved corners where the plain difference overflows. A
   zero edge, or one not finite, keeps its size. */
P scaledEdge(const P& a, const P& b, int& e) {
  P d = b - a;
  int k = 0;
  if (!(largest(d) <= DBL_MAX)) {
    d = scaled(b, -1) - scaled(a, -1);
    k = 1;
  }
  const double l = largest(d);
  int j = 0;
  if (l > 0 && l <= DBL_MAX) std::frexp(l, &j);
  e += k + j;
  return scaled(d, -j);
}

/* The cross product of the face's edges, each scaled by a power of two
   first: the true one times 2^-k, at most 2 in each coordinate, and lost
   only where the edges are parallel but for their last digits. */
P scaledCross(const FaceImpl& f, int& k) {
  k = 0;
  const P a = scaledEdge(f.cP(0), f.cP(1), k), b = scaledEdge(f.cP(0), f.cP(2), k);
  return a ^ b;
}

/* The face's cross product times 2^-k: the plain one (k = 0) where its
   squared length is sound or the face has no area, else the scaled one. */
P faceCross(const FaceImpl& f, int& k) {
  k = 0;
  const P n = vcg::TriangleNormal(f);
  if (plainSquare(n.SquaredNorm())) return n;
  return scaledCross(f, k);
}

/* n / |n| when the plain division is sound; false, and n untouched, when it
   is not (a zero vector counts as sound and stays zero). */
inline bool plainUnit(P& n) {
  const double s = n.SquaredNorm();
  if (plainSquare(s)) {
    n /= std::sqrt(s);
    return true;
  }
  return isZero(n);
}

/* Whether the face's plain cross product came out zero by underflow, not
   for want of area. */
bool underflowed(const FaceImpl& f) {
  int k;
  return !isZero(scaledCross(f, k));
}

/* The plain way; false as soon as a normal would overflow or underflow,
   which leaves the normals half done for the scaled way to redo. */
bool plainSync(MeshImpl& m) {
  for (VertexImpl& v : m.vert)
    if (!v.IsD()) v.SetV();
  for (FaceImpl& f : m.face) {
    if (f.IsD()) continue;
    P n = vcg::TriangleNormal(f);
    const bool readable = f.IsR();
    for (int j = 0; j < 3; ++j) {
      VertexImpl& v = *f.V(j);
      if (v.IsV()) {
        v.ClearV();
        if (!v.IsD() && v.IsRW()) v.N() = P(0, 0, 0);
      }
      if (readable && !v.IsD() && v.IsRW()) v.N() += n;
    }
    if (!plainUnit(n) || (isZero(n) && underflowed(f))) return false;
    f.N() = n;
  }
  for (VertexImpl& v : m.vert)
    if (!v.IsD() && v.IsRW() && !plainUnit(v.N())) return false;
  return true;
}

/* Each vertex's sum is kept scaled by 2^-K, K the largest exponent of the
   faces added to it so far; a face of exponent k adds its cross product
   times 2^(k - K). A face without area adds nothing. */
void scaledSync(MeshImpl& m) {
  const int none = INT_MIN / 2;
  std::vector<int> exponent(m.vert.size(), none);
  VertexImpl* const base = m.vert.data();
  for (VertexImpl& v : m.vert)
    if (!v.IsD()) v.SetV();
  for (FaceImpl& f : m.face) {
    if (f.IsD()) continue;
    int k;
    const P n = faceCross(f, k);
    const bool adds = f.IsR() && !isZero(n);
    for (int j = 0; j < 3; ++j) {
      VertexImpl& v = *f.V(j);
      int& e = exponent[&v - base];
      if (v.IsV()) {
        v.ClearV();
        if (!v.IsD() && v.IsRW()) v.N() = P(0, 0, 0);
        e = none;
      }
      if (!adds || v.IsD() || !v.IsRW()) continue;
      if (k > e) {
        v.N() = e == none ? P(0, 0, 0) : scaled(v.N(), e - k);
        e = k;
      }
      v.N() += k == e ? n : scaled(n, k - e);
    }
    f.N() = _unit(n);
  }
  for (VertexImpl& v : m.vert)
    if (!v.IsD() && v.IsRW()) v.N() = _unit(v.N());
}

}  // namespace

P _unit(const P& n) {
  P u = n;
  if (plainUnit(u)) return u;
  const double l = largest(n);
  // Not finite: as the plain division would have it.
  if (!(l <= DBL_MAX)) return n / std::sqrt(n.SquaredNorm());
  int e;
  std::frexp(l, &e);
  u = scaled(n, -e);
  return u / std::sqrt(u.SquaredNorm());
}

P _unitFaceNormal(const FaceImpl& f) {
  int k;
  return _unit(faceCross(f, k));
}

void _syncNormals(MeshImpl& m) {
  if (!plainSync(m)) scaledSync(m);
}

}  // namespace jx
