#include "jx/math/orientation.h"

#include <cfloat>
#include <cmath>

namespace jx {

namespace {

/* A block is judged by the determinant of its entries each divided by
   sqrt(r_i c_j), r_i the largest magnitude of its row and c_j of its
   column: at most 6 in size, and exact under a scale on either side, so
   that S(1, 1, -1e-15), R S and S R mirror however small one axis is next
   to the others (their small entries are exact products). Rows alone would
   take a column of rounding (the cancelled sums of a flattening that a
   later turn moved off its axis) for a direction, columns alone a row of
   it; the square root grows such noise by the root of its smallness only.
   Measured over two million random products of each kind, two to eight
   factors (oblique rotations, quarter turns, turns that cancel, scales
   from 1e-6 to 1e6, translations, one flattening of rank 1 or 2) in every
   bracketing: flattenings stayed below 10 ulps, below 20 with random
   shears among the factors; invertible products with scales within 0.1 to
   10 stayed above 1e5 ulps. The bound is three times the worst. */
constexpr double kNoiseUlps = 64;

int blockOrientation(const double b[3][3]) {
  double r[3] = {0, 0, 0}, c[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double a = std::fabs(b[i][j]);
      if (!std::isfinite(a)) return 0;
      r[i] = std::fmax(r[i], a);
      c[j] = std::fmax(c[j], a);
    }
  // A zero row or column flattens space exactly.
  for (int i = 0; i < 3; ++i)
    if (r[i] == 0 || c[i] == 0) return 0;
  double s[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s[i][j] = b[i][j] / (std::sqrt(r[i]) * std::sqrt(c[j]));
  const double d = s[0][0] * (s[1][1] * s[2][2] - s[1][2] * s[2][1]) -
                   s[0][1] * (s[1][0] * s[2][2] - s[1][2] * s[2][0]) +
                   s[0][2] * (s[1][0] * s[2][1] - s[1][1] * s[2][0]);
  if (!(std::fabs(d) > kNoiseUlps * DBL_EPSILON)) return 0;
  return d < 0 ? -1 : 1;
}

}  // namespace

int orientation(const Mat4& m) {
  const double v[3] = {m.ElementAt(3, 0), m.ElementAt(3, 1), m.ElementAt(3, 2)};
  const double s = m.ElementAt(3, 3);
  double b[3][3];
  double w;
  if (v[0] == 0 && v[1] == 0 && v[2] == 0) {
    // The derivative is A / w everywhere; w = 0 leaves A p + t.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) b[i][j] = m.ElementAt(i, j);
    w = s == 0 ? 1 : s;
  } else {
    /* The derivative at p0 is B / w(p0) with B = A - f v^T, f = A p0 + t
       over w(p0). p0 is a unit step along v's largest entry, taken the way
       that moves w away from 0 (|w(p0)| = |s| + |v_k|), so that it lies
       well off the plane the map sends to infinity. */
    int k = 0;
    for (int i = 1; i < 3; ++i)
      if (std::fabs(v[i]) > std::fabs(v[k])) k = i;
    const double step = (s < 0) == (v[k] < 0) ? 1 : -1;
    w = s + step * v[k];
    for (int i = 0; i < 3; ++i) {
      const double f = (m.ElementAt(i, k) * step + m.ElementAt(i, 3)) / w;
      for (int j = 0; j < 3; ++j) b[i][j] = m.ElementAt(i, j) - f * v[j];
    }
  }
  if (!std::isfinite(w)) return 0;
  return w < 0 ? -blockOrientation(b) : blockOrientation(b);
}

Mat4 positiveW(const Mat4& m) {
  const double w = m.ElementAt(3, 3);
  if (!(w < 0) || m.ElementAt(3, 0) != 0 || m.ElementAt(3, 1) != 0 || m.ElementAt(3, 2) != 0) return m;
  Mat4 d = m;
  for (int i = 0; i < 16; ++i) d.V()[i] /= w;
  return d;
}

}  // namespace jx
