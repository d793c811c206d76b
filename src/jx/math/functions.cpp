#include "jx/math/functions.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "vcg/math/perlin_noise.h"
#include "jx/common/costlimits.h"
#include "jx/common/error.h"
#include "jx/math/quat.h"

namespace jx {

namespace {

/* The library casts floor of each coordinate to int, which is undefined
   beyond the int range. Its noise repeats every 256 units, so such a
   coordinate is first wrapped (fmod is exact: the result is the same); one
   that is not finite gives NaN, as the library's own arithmetic does. */
double wrap(double c) { return std::fabs(c) < 1e9 ? c : std::fmod(c, 256.0); }

double perlin(double x, double y, double z) {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return std::numeric_limits<double>::quiet_NaN();
  return vcg::math::Perlin::Noise(wrap(x), wrap(y), wrap(z));
}

}  // namespace

double noise(double x) { return perlin(x, 0, 0); }

double noise(double x, double y) { return perlin(x, y, 0); }

double noise(double x, double y, double z) { return perlin(x, y, z); }

/* The sum of both commands; the refusal names the one called, as scripts
   write it. */
template <class Sample>
static double octaveSum(const char* command, double x, double y, double z, int octaves, double amp, Sample sample) {
  if (octaves > limits::kMaxOctaves) error("%s: more than %d octaves", command, limits::kMaxOctaves);
  double sum = sample(noise(x, y, z));
  double f = 2, w = amp;
  for (int i = 2; i < octaves; ++i) {
    // Far octaves of a far point overflow the coordinates before the
    // weight is anything: such a term weighs nothing, where its NaN would
    // take the whole sum.
    const double fx = f * x, fy = f * y, fz = f * z;
    if (std::isfinite(fx) && std::isfinite(fy) && std::isfinite(fz)) sum += w * sample(noise(fx, fy, fz));
    w *= 0.5;
    f *= 2;
  }
  return sum;
}

double fracSum(double x, double y, double z, int octaves, double amp) {
  return octaveSum("frac_sum", x, y, z, octaves, amp, [](double n) { return n; });
}

double turbulence(double x, double y, double z, int octaves, double amp) {
  return octaveSum("turbulence", x, y, z, octaves, amp, [](double n) { return std::fabs(n); });
}

/* glibc's rand reaches 2^31 - 1; the scripts' arithmetic wants 0..32767. */
int rand15() { return std::rand() % 32768; }

double random() { return rand15() / 32767.0; }

double random(double a, double b) { return a + (b - a) * (rand15() / 32767.0); }

// The spare deviate lives for the process, not for a universe.
static bool sHaveSpare = false;
static double sSpare = 0;

double randomN(double mean, double sd) {
  if (sHaveSpare) {
    sHaveSpare = false;
    return mean + sd * sSpare;
  }
  double u, v, s;
  do {
    u = 2.0 * rand15() / 32767 - 1;
    v = 2.0 * rand15() / 32767 - 1;
    s = u * u + v * v;
  } while (s >= 1);  // s is never 0: 2r/32767 - 1 is never 0
  const double f = std::sqrt(-2 * std::log(s) / s);
  sSpare = v * f;
  sHaveSpare = true;
  return mean + sd * (u * f);
}

void resetRandomN() { sHaveSpare = false; }

Vec3 slerp(const Vec3& a, const Vec3& b, double t) {
  const Vec3 x(1, 0, 0);
  return Quat(x, a).slerp(t, Quat(x, b)) * x;
}

bool approx(double a, double b, double eps) { return std::fabs(a - b) < eps; }

bool approx(const Vec3& a, const Vec3& b, double eps) {
  return approx(a.getX(), b.getX(), eps) && approx(a.getY(), b.getY(), eps) &&
         approx(a.getZ(), b.getZ(), eps);
}

}  // namespace jx
