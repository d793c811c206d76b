#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

/* One step of the minimal standard generator (16807, 2^31 - 1) by Schrage's
   decomposition, so no intermediate overflows; returns the scaled value. */
static double next_uniform(int& seed) {
  const int k = seed / 127773;
  seed = 16807 * (seed - k * 127773) - k * 2836;
  if (seed < 0) seed += 2147483647;
  return static_cast<double>(seed) * 4.656612875e-10;
}

/* rows · columns as a size new[] can refuse, never an int overflow. */
static std::int64_t entries(int m, int n) { return static_cast<std::int64_t>(m) * n; }

static void check_seed(const char* name, int seed) {
  if (seed == 0) report::fatal(name, "  Input value of SEED = 0.\n");
}

double r8_uniform_01(int* seed) { return next_uniform(*seed); }

double r8_uniform(double a, double b, int* seed) { return a + (b - a) * next_uniform(*seed); }

/* A uniform integer in lo .. hi from one step, in single precision. The value
   is clamped before it becomes an int: for wide ranges the float lands
   outside int. */
static int uniform_int(int lo, int hi, int& seed) {
  const float u = static_cast<float>(next_uniform(seed));
  const float r = static_cast<float>((1.0 - u) * (lo - 0.5) + u * (hi + 0.5));
  double v = std::round(static_cast<double>(r));
  if (v < lo) v = lo;
  if (hi < v) v = hi;
  return static_cast<int>(v);
}

int i4_uniform(int a, int b, int* seed) {
  check_seed("I4_UNIFORM", *seed);
  return uniform_int(i4_min(a, b), i4_max(a, b), *seed);
}

/* One Box-Muller pair from two uniforms. */
static void normal_pair(double r1, double r2, double* x, double* y) {
  const double radius = std::sqrt(-2.0 * std::log(r1));
  *x = radius * std::cos(k::two_pi * r2);
  *y = radius * std::sin(k::two_pi * r2);
}

double r8_normal_01(int* seed) {
  /* used only ever needs its parity: a count would overflow in a long run. */
  static int used = -1;
  static double y = 0.0;
  static int seed2 = 0;

  if (used == -1) used = 0;
  if (used == 1) {
    *seed = seed2;
    used = 0;
    return y;
  }
  const double r1 = next_uniform(*seed);
  if (r1 == 0.0) report::fatal("R8_NORMAL_01", "  R8_UNIFORM_01 returned a value of 0.\n");
  seed2 = *seed;
  const double r2 = next_uniform(seed2);
  double x;
  normal_pair(r1, r2, &x, &y);
  used = 1;
  return x;
}

double* r8vec_uniform_01_new(int n, int* seed) { return r8vec_uniform_new(n, 0.0, 1.0, seed); }

double* r8vec_uniform_new(int n, double a, double b, int* seed) {
  double* r = new double[n];
  int s = *seed;
  for (int i = 0; i < n; ++i) r[i] = a + (b - a) * next_uniform(s);
  *seed = s;
  return r;
}

double* r8vec_normal_01_new(int n, int* seed) {
  static int saved = 0;
  static double y = 0.0;

  if (n < 0) {
    saved = 0;
    y = 0.0;
    return nullptr;
  }
  if (n == 0) return nullptr;
  const int first = saved;  // the left-over value takes position 0
  const int m = n - first;
  /* Uniforms for the pairs: one more than m when m is odd, its sine kept. */
  std::vector<double> r(m + m % 2);
  double* x = new double[n];
  if (saved == 1) {
    x[0] = y;
    saved = 0;
  }
  if (m == 0) return x;
  for (double& v : r) v = next_uniform(*seed);
  for (int i = 0; i + 1 < m; i += 2) normal_pair(r[i], r[i + 1], &x[first + i], &x[first + i + 1]);
  if (m % 2 == 1) {
    normal_pair(r[m - 1], r[m], &x[n - 1], &y);
    saved = 1;
  }
  return x;
}

int* i4vec_uniform_new(int n, int a, int b, int* seed) {
  check_seed("I4VEC_UNIFORM", *seed);
  int* x = new int[n];
  int s = *seed;
  for (int i = 0; i < n; ++i) x[i] = uniform_int(i4_min(a, b), i4_max(a, b), s);
  *seed = s;
  return x;
}

void r8mat_uniform_01(int m, int n, int* seed, double r[]) {
  check_seed("R8MAT_UNIFORM_01", *seed);
  int s = *seed;
  for (std::int64_t i = 0; i < entries(m, n); ++i) r[i] = next_uniform(s);
  *seed = s;
}

double* r8mat_uniform_01_new(int m, int n, int* seed) {
  check_seed("R8MAT_UNIFORM_01", *seed);
  double* r = new double[entries(m, n)];
  r8mat_uniform_01(m, n, seed, r);
  return r;
}

double* r8mat_uniform_new(int m, int n, double a, double b, int* seed) {
  double* r = new double[entries(m, n)];
  int s = *seed;
  for (std::int64_t i = 0; i < entries(m, n); ++i) r[i] = a + (b - a) * next_uniform(s);
  *seed = s;
  return r;
}

int seed_from_time(const std::tm& lt) {
  /* Hours on a 12-hour clock, midnight counting as 12: v stays in
     1 .. 43200 (a leap second may pass it; the clamp below takes that). */
  int h = lt.tm_hour;
  if (12 < h) h -= 12;
  if (h == 0) h = 12;
  const std::int64_t v = lt.tm_sec + 60 * (lt.tm_min + 60 * (h - 1)) + 1;
  std::int64_t seed = v * 2147483647 / 43200;
  if (seed <= 0) seed = 1;
  if (2147483647 <= seed) seed = 2147483646;
  return static_cast<int>(seed);
}

int get_seed() {
  static int seed_internal = 0;
  if (seed_internal == 0) {
    const std::time_t now = std::time(nullptr);
    const std::tm* lt = std::localtime(&now);
    seed_internal = seed_from_time(lt ? *lt : std::tm());
  }
  return seed_internal;
}

unsigned long random_initialize(unsigned long seed) {
  const char* line = "  Initialize RANDOM with user SEED = ";
  if (seed == 0) {
    seed = static_cast<unsigned long>(get_seed());
    line = "  Initialize RANDOM with arbitrary SEED = ";
  }
  std::cout << "\nRANDOM_INITIALIZE\n" << line << seed << "\n";
  std::srand(static_cast<unsigned int>(seed));
  return seed;
}

std::string timestamp_text(const std::tm& lt) {
  /* Room for long month names; strftime's 0 means the text did not fit and
     the buffer holds nothing usable. */
  char time_buffer[100];
  const std::size_t len = std::strftime(time_buffer, sizeof time_buffer, "%d %B %Y %I:%M:%S %p", &lt);
  return std::string(time_buffer, len);
}

void timestamp() {
  const std::time_t now = std::time(nullptr);
  const std::tm* lt = std::localtime(&now);
  std::cout << timestamp_text(lt ? *lt : std::tm()) << "\n";
}

}  // namespace geometry
}  // namespace jx
