#ifndef JX_MATH_FUNCTIONS_H
#define JX_MATH_FUNCTIONS_H

#include "jx/math/vec3.h"

namespace jx {

/* Improved Perlin noise; the missing coordinates are 0. Zero at every
   lattice point, roughly within -1..1; NaN where a coordinate is not
   finite. */
double noise(double x);
double noise(double x, double y);
double noise(double x, double y, double z);

/* noise(p) + amp·noise(2p) + amp/2·noise(4p) + ..., octaves - 1 terms
   (just noise(p) for octaves <= 2); amp does not weight the first term. A
   term whose scaled point is no longer finite weighs nothing. More than
   limits::kMaxOctaves octaves throw std::runtime_error, which names the
   script command ("frac_sum: more than 1024 octaves"). */
double fracSum(double x, double y, double z, int octaves, double amp);
/* fracSum over the absolute values of the noise samples. */
double turbulence(double x, double y, double z, int octaves, double amp);

/* The next value of the runtime generator (rand, shared with Lua's
   math.random) brought into 0..32767. Every random draw goes through here. */
int rand15();
/* Uniform on [0, 1] and on [a, b], both ends included. */
double random();
double random(double a, double b);
/* Normal deviate (polar method). Every second call returns the spare of the
   call before, under the current mean and sd. */
double randomN(double mean, double sd);
/* Forgets the spare of randomN, so the next call draws afresh. */
void resetRandomN();

/* Unit direction between directions a (t = 0) and b (t = 1). */
Vec3 slerp(const Vec3& a, const Vec3& b, double t);

/* |a - b| < eps, for a number and for each component of a vector. */
bool approx(double a, double b, double eps);
bool approx(const Vec3& a, const Vec3& b, double eps);

}  // namespace jx

#endif
