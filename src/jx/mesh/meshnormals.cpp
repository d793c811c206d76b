#include "jx/mesh/meshnormals.h"

#include <algorithm>
#include <cfloat>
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

/* The largest magnitude among the coordinates of the face's corners
   (not-a-number is passed over). */
double largestCoordinate(const FaceImpl& f) {
  double largest = 0;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) largest = std::max(largest, std::fabs(f.cP(j)[i]));
  return largest;
}

/* The cross product of the face's edges with its corners scaled by 2^-k,
   k the exponent of their largest coordinate: at most 12 in length, and
   lost to underflow only where the face is all but degenerate. */
P scaledCross(const FaceImpl& f, int& k) {
  const double largest = largestCoordinate(f);
  k = 0;
  if (largest > 0 && largest <= DBL_MAX) std::frexp(largest, &k);
  const P a = scaled(f.cP(0), -k), b = scaled(f.cP(1), -k), c = scaled(f.cP(2), -k);
  return (b - a) ^ (c - a);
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

/* Whether the plain cross product of a face this small may have
   underflowed to zero: its corners' coordinates are all below 2^-450, where
   edge products can fall out of the normal range, and not all zero (such a
   face has no area whichever way). */
bool tiny(const FaceImpl& f) {
  const double largest = largestCoordinate(f);
  return largest > 0 && largest < std::ldexp(1.0, -450);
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
    if (!plainUnit(n) || (isZero(n) && tiny(f))) return false;
    f.N() = n;
  }
  for (VertexImpl& v : m.vert)
    if (!v.IsD() && v.IsRW() && !plainUnit(v.N())) return false;
  return true;
}

/* Each vertex's sum is kept scaled by 4^-K, K the largest face exponent
   added to it so far; a face of exponent k adds its scaled cross product
   times 4^(k - K). */
void scaledSync(MeshImpl& m) {
  std::vector<int> exponent(m.vert.size(), 0);
  VertexImpl* const base = m.vert.data();
  for (VertexImpl& v : m.vert)
    if (!v.IsD()) v.SetV();
  for (FaceImpl& f : m.face) {
    if (f.IsD()) continue;
    int k;
    const P n = scaledCross(f, k);
    const bool readable = f.IsR();
    for (int j = 0; j < 3; ++j) {
      VertexImpl& v = *f.V(j);
      int& e = exponent[&v - base];
      if (v.IsV()) {
        v.ClearV();
        if (!v.IsD() && v.IsRW()) v.N() = P(0, 0, 0);
        e = k;
      }
      if (!readable || v.IsD() || !v.IsRW()) continue;
      if (k > e) {
        v.N() = scaled(v.N(), 2 * (e - k));
        e = k;
      }
      v.N() += k == e ? n : scaled(n, 2 * (k - e));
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
  double largest = std::max(std::fabs(n[0]), std::max(std::fabs(n[1]), std::fabs(n[2])));
  // Not finite: as the plain division would have it.
  if (!(largest <= DBL_MAX)) return n / std::sqrt(n.SquaredNorm());
  int e;
  std::frexp(largest, &e);
  u = scaled(n, -e);
  return u / std::sqrt(u.SquaredNorm());
}

P _unitFaceNormal(const FaceImpl& f) {
  int k;
  return _unit(scaledCross(f, k));
}

void _syncNormals(MeshImpl& m) {
  if (!plainSync(m)) scaledSync(m);
}

}  // namespace jx
