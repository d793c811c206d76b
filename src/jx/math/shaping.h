#ifndef JX_MATH_SHAPING_H
#define JX_MATH_SHAPING_H

#include <cmath>

/* The shaping and interpolation functions of procedural texturing, over the
   number type (lerp also serves Vec3). */

namespace jx {

/* 0 below a, 1 from b on, a smooth cubic between. */
template <class T> inline T smoothstep(T a, T b, T x) {
  if (a > x) return 0;
  if (x >= b) return 1;
  const T t = (x - a) / (b - a);
  return t * t * (3 - 2 * t);
}

template <class T> inline T gammaCorrect(T gamma, T x) { return std::pow(x, 1 / gamma); }

template <class T> inline T mix(T a, T b, T t) { return (1 - t) * a + t * b; }

template <class T> inline T lerp(const T& a, const T& b, double t) { return a + (b - a) * t; }

template <class T> inline T sqr(T x) { return x * x; }

template <class T> inline T invSqrt(T x) { return 1 / std::sqrt(x); }

template <class T> inline T sign(T x) {
  if (x > 0) return 1;
  if (x < 0) return -1;
  return 0;
}

template <class T> inline T step(T a, T x) { return x >= a ? 1 : 0; }

/* 1 on [a, b), -1 on [b, a) when b < a, else 0. */
template <class T> inline T pulse(T a, T b, T x) { return step(a, x) - step(b, x); }

/* lo wins over hi when they are crossed. */
template <class T> inline T clamp(T x, T lo, T hi) {
  const T r = lo > x ? lo : x;
  return r > hi ? hi : r;
}

template <class T> inline T bias(T b, T x) { return std::pow(x, std::log(b) / std::log(T(0.5))); }

template <class T> inline T gain(T g, T x) {
  const T e = std::log(1 - g) / std::log(T(0.5));
  if (x < 0.5) return T(0.5) * std::pow(2 * x, e);
  return 1 - T(0.5) * std::pow(2 - 2 * x, e);
}

}  // namespace jx

#endif
