/*
 * Tests the samplers for balls, spheres, a tetrahedron and a cylinder in three ways: the points
 * lie in or on the shape, a call uses a known number of uniform draws, and the points spread as
 * they should. The table draws pairs a sampler call with its draw count; spreads pairs one with
 * functions that turn a point into numbers uniform in [0, 1), which chiSquare then judges. Arrays
 * returned by the samplers belong to the caller, so taken or a unique_ptr releases them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::advanced;
using geomtest::near;

namespace {

typedef std::vector<double> V;

/* A new array of n doubles as a vector, released. */
V taken(double* p, int n) {
  // For n = 0 the vector is empty and the pointer still goes to delete[], which accepts null as
  // well.
  V v(p, p + n);
  delete[] p;
  return v;
}

const double tet[12] = {1, 0, 0, 3, 1, 0, 0, 2, 0, 1, 1, 2};  // skewed
const double c1[3] = {1, -1, 0}, c2[3] = {2, 1, 3};           // a slanted cylinder of radius 0.5

// One sampler call, turned into a plain vector, and the number of steps by which it must move the
// seed.
struct Draws {
  const char* what;
  std::function<V(int*)> call;
  int draws;
};

// sphere_unit_sample_nd takes 2(n - 1) draws, so 6 for n = 4 and none for n = 1.
// ball_unit_sample_nd takes one more for the radius, which gives 7 and 1. The tetrahedron and the
// cylinder take three draws a point, so five points take 15 and four take 12.
const Draws draws[] = {
    {"ball_unit_sample_2d", [](int* s) { return taken(ball_unit_sample_2d(s), 2); }, 2},
    {"ball_unit_sample_3d", [](int* s) { return taken(ball_unit_sample_3d(s), 3); }, 3},
    {"ball_unit_sample_nd 1", [](int* s) { return taken(ball_unit_sample_nd(1, s), 1); }, 1},
    {"ball_unit_sample_nd 4", [](int* s) { return taken(ball_unit_sample_nd(4, s), 4); }, 7},
    {"sphere_unit_sample_2d", [](int* s) { return taken(sphere_unit_sample_2d(s), 2); }, 1},
    {"sphere_unit_sample_3d", [](int* s) { return taken(sphere_unit_sample_3d(s), 3); }, 2},
    {"sphere_unit_sample_3d_2", [](int* s) { return taken(sphere_unit_sample_3d_2(s), 3); }, 2},
    {"sphere_unit_sample_nd 1", [](int* s) { return taken(sphere_unit_sample_nd(1, s), 1); }, 0},
    {"sphere_unit_sample_nd 4", [](int* s) { return taken(sphere_unit_sample_nd(4, s), 4); }, 6},
    {"sphere_unit_sample_nd_3 0", [](int* s) { return taken(sphere_unit_sample_nd_3(0, s), 0); }, 0},
    {"sphere_unit_sample_nd_3 1", [](int* s) { return taken(sphere_unit_sample_nd_3(1, s), 1); }, 1},
    {"tetrahedron_sample_3d 5",
     [](int* s) {
       V p(15);
       tetrahedron_sample_3d(tet, 5, s, p.data());
       return p;
     },
     15},
    {"cylinder_sample_3d 0", [](int* s) { return taken(cylinder_sample_3d(c1, c2, 0.5, 0, s), 0); }, 0},
    {"cylinder_sample_3d 4", [](int* s) { return taken(cylinder_sample_3d(c1, c2, 0.5, 4, s), 12); }, 12},
};

}  // namespace

TEST(BallSamples, InsideTheBallAndTheDrawsTheyTake) {
  int seed = 123456789;
  for (int i = 0; i < 100; ++i) {
    const int before = seed;
    std::unique_ptr<double[]> p(ball_unit_sample_3d(&seed));
    EXPECT_LE(r8vec_norm(3, p.get()), 1.0);
    EXPECT_EQ(advanced(before, 3), seed);
    for (int n = 1; n <= 5; ++n) {
      const int start = seed;
      std::unique_ptr<double[]> q(ball_unit_sample_nd(n, &seed));
      EXPECT_LE(r8vec_norm(n, q.get()), 1.0 + 1e-15) << n;
      EXPECT_EQ(advanced(start, 2 * (n - 1) + 1), seed) << n;
    }
  }
  // One dimension: the single value u itself.
  int s = 99, t = 99;
  std::unique_ptr<double[]> x(ball_unit_sample_nd(1, &s));
  EXPECT_EQ(r8_uniform_01(&t), x[0]);
  // No dimensions: nothing written, the radius still drawn.
  s = 99;
  std::unique_ptr<double[]> none(ball_unit_sample_nd(0, &s));
  EXPECT_EQ(advanced(99, 1), s);
}

TEST(Samplers, DrawsPerCallAndTheSameSeedGivesTheSamePoint) {
  for (const Draws& d : draws)
    for (int start : {1, 123456789, 2147483646}) {
      int s = start, t = start;
      // The calls start from equal seeds, so the points must match exactly. That holds where the
      // result depends on the seed alone; a sampler built on normal values may also use a
      // left-over from an earlier call.
      const V first = d.call(&s), again = d.call(&t);
      EXPECT_EQ(advanced(start, d.draws), s) << d.what;
      EXPECT_EQ(s, t) << d.what;
      EXPECT_EQ(first, again) << d.what;
    }
}

TEST(Samplers, SingleDimensionsAndEmptyResults) {
  int s = 99, t = 99;
  // The ball's one coordinate is the radius draw itself; the sphere's is 1.
  EXPECT_EQ(V{r8_uniform_01(&t)}, taken(ball_unit_sample_nd(1, &s), 1));
  EXPECT_EQ(V{1.0}, taken(sphere_unit_sample_nd(1, &s), 1));
  // Nothing to normalise: the normal sampler's own null.
  EXPECT_EQ(nullptr, sphere_unit_sample_nd_2(0, &s));
}

TEST(Samplers, TenThousandPointsOnTheSpheresAndInTheBalls) {
  int seed = 20240611;
  for (int i = 0; i < 10000; ++i) {
    EXPECT_TRUE(near(1.0, r8vec_norm(2, taken(sphere_unit_sample_2d(&seed), 2).data())));
    EXPECT_TRUE(near(1.0, r8vec_norm(3, taken(sphere_unit_sample_3d(&seed), 3).data())));
    EXPECT_TRUE(near(1.0, r8vec_norm(3, taken(sphere_unit_sample_3d_2(&seed), 3).data())));
    EXPECT_TRUE(near(1.0, r8vec_norm(5, taken(sphere_unit_sample_nd(5, &seed), 5).data())));
    EXPECT_TRUE(near(1.0, r8vec_norm(5, taken(sphere_unit_sample_nd_2(5, &seed), 5).data())));
    EXPECT_TRUE(near(1.0, r8vec_norm(4, taken(sphere_unit_sample_nd_3(4, &seed), 4).data())));
    EXPECT_LE(r8vec_norm(2, taken(ball_unit_sample_2d(&seed), 2).data()), 1.0);
    EXPECT_LE(r8vec_norm(3, taken(ball_unit_sample_3d(&seed), 3).data()), 1.0);
    EXPECT_LE(r8vec_norm(5, taken(ball_unit_sample_nd(5, &seed), 5).data()), 1.0 + 1e-15);
  }
}

TEST(Samplers, NormalSphereSamplesAreTheNormalisedNormalDraws) {
  int s = 4711, t = 4711, none = 1;
  // A left-over normal value would replace a draw and make the two sides differ, so it is dropped
  // before each of them. The call returns null, which delete[] accepts.
  delete[] r8vec_normal_01_new(-1, &none);  // no left-over value
  const V x = taken(sphere_unit_sample_nd_2(4, &s), 4);
  delete[] r8vec_normal_01_new(-1, &none);
  V y = taken(r8vec_normal_01_new(4, &t), 4);
  const double norm = r8vec_norm(4, y.data());
  for (double& v : y) v /= norm;
  EXPECT_EQ(t, s);
  EXPECT_TRUE(near(y, x.data()));
}

TEST(Samplers, TenThousandPointsInATetrahedronAndACylinder) {
  const int n = 10000;
  int seed = 31337;
  V p(3 * n);
  tetrahedron_sample_3d(tet, n, &seed, p.data());
  double mean[3] = {0, 0, 0};
  for (int j = 0; j < n; ++j) {
    std::unique_ptr<double[]> b(tetrahedron_barycentric_3d(tet, &p[3 * j]));
    // The four barycentric coordinates add up to 1, so a point is inside exactly when none is
    // negative. The -1e-12 leaves room for rounding on a face.
    for (int i = 0; i < 4; ++i) EXPECT_GE(b[i], -1e-12) << j;
    for (int i = 0; i < 3; ++i) mean[i] += p[3 * j + i] / n;
  }
  // Uniform in the solid: the mean near the centroid (1.25, 1, 0.5).
  EXPECT_TRUE(near({1.25, 1.0, 0.5}, mean, 0.02));

  std::unique_ptr<double[]> q(cylinder_sample_3d(c1, c2, 0.5, n, &seed));
  double axis[3];
  for (int i = 0; i < 3; ++i) axis[i] = c2[i] - c1[i];
  const double length = r8vec_norm(3, axis);
  double along = 0.0;
  for (int j = 0; j < n; ++j) {
    double w[3];
    for (int i = 0; i < 3; ++i) w[i] = q[3 * j + i] - c1[i];
    // t is the distance along the axis from c1. The rest of w is at right angles to the axis, so
    // its squared length is |w|² - t², and the root of that must not exceed the radius 0.5.
    const double t = r8vec_dot_product(3, w, axis) / length;
    EXPECT_GE(t, -1e-12);
    EXPECT_LE(t, length + 1e-12);
    EXPECT_LE(std::sqrt(r8vec_normsq(3, w) - t * t), 0.5 + 1e-12);
    // Builds up the mean of t / length, which is near 0.5 when the heights spread evenly.
    along += t / (n * length);
  }
  EXPECT_TRUE(near(0.5, along, 0.02));
}

namespace {

typedef std::function<double(const V&)> Uniform;

const double pi = 3.141592653589793;

/* Functions of a sample that are uniform in [0, 1) when the sampler draws
   as described. */
double azimuth(double x, double y) { return (std::atan2(y, x) + pi) / (2 * pi); }
double sq(double x) { return x * x; }
Uniform normPower(int n) {
  // A ball of radius r holds the share r^n of the unit ball, so the norm to the power n is
  // uniform. In the plane a radius of 0.5 gives 0.25, the share of the disc's area within it.
  return [n](const V& x) { return std::pow(r8vec_norm(static_cast<int>(x.size()), x.data()), n); };
}
/* The walk's j-th cosine: coordinate j over the length left after the
   coordinates before it, uniform in (-1, 1) whatever the radius. */
Uniform walkCosine(int j) {
  return [j](const V& x) {
    // The sum includes coordinate j itself. For j = 0 on the unit sphere it is 1, so a first
    // coordinate of 0.6 gives (0.6 + 1) / 2 = 0.8.
    double left = 0.0;
    for (size_t i = j; i < x.size(); ++i) left += x[i] * x[i];
    return (x[j] / std::sqrt(left) + 1) / 2;
  };
}

/* Chi-square of the values against ten bins of equal expected counts. */
double chiSquare(const V& u) {
  std::vector<int> count(10, 0);
  // A value of exactly 1, or one pushed just outside the range by rounding, goes into the nearest
  // end bin; without the clamp it would index outside the array.
  for (double x : u) ++count[std::min(9, std::max(0, static_cast<int>(10 * x)))];
  const double expected = u.size() / 10.0;
  double chi = 0.0;
  // With 20,000 values a bin expects 2,000, so one that holds 2,200 adds 200 * 200 / 2,000 = 20.
  for (int c : count) chi += sq(c - expected) / expected;
  return chi;
}

// draw must return one point for each call and move the seed on, since the test builds its sample
// by repeated calls. The functions in uniforms are judged one at a time.
struct Spread {
  const char* what;
  std::function<V(int*)> draw;
  std::vector<Uniform> uniforms;
};

const double c3[3] = {1, -1, 0}, c4[3] = {2, 1, 3};  // the slanted cylinder of radius 0.5

V onePoint(int* seed, void (*sample)(const double[12], int, int*, double[])) {
  V p(3);
  sample(tet, 1, seed, p.data());
  return p;
}

Uniform tetCorner(int i) {
  return [i](const V& p) {
    std::unique_ptr<double[]> b(tetrahedron_barycentric_3d(tet, p.data()));
    // At the centroid b_i is 1/4 and the result is 0.75³, about 0.42: the share of the solid in
    // which b_i is larger.
    return std::pow(1 - b[i], 3);  // P(b_i > x) = (1 - x)³ in a tetrahedron
  };
}

/* The radius squared over r² and the height over L in the cylinder. */
V cylinderCoordinates(const V& p) {
  double w[3], a[3];
  for (int i = 0; i < 3; ++i) {
    w[i] = p[i] - c3[i];
    a[i] = c4[i] - c3[i];
  }
  const double length = r8vec_norm(3, a), t = r8vec_dot_product(3, w, a) / length;
  // 0.25 is the radius 0.5 squared. The squared distance is the uniform one, because the area
  // within a distance grows with its square; the plain distance would crowd towards the wall.
  return {(r8vec_normsq(3, w) - t * t) / 0.25, t / length};
}

// The statistics follow the way a sampler draws. The walk of sphere_unit_sample_nd has uniform
// cosines, which in five dimensions is not an even spread over the sphere, so walkCosine fits it,
// while the samplers ending in _nd_2 and _nd_3 are held to the even spread. With five coordinates
// the cosines stop at walkCosine(3), since the last coordinate is then fixed up to its sign.
const Spread spreads[] = {
    {"ball_unit_sample_2d", [](int* s) { return taken(ball_unit_sample_2d(s), 2); },
     {normPower(2), [](const V& x) { return azimuth(x[0], x[1]); }}},
    {"ball_unit_sample_3d", [](int* s) { return taken(ball_unit_sample_3d(s), 3); },
     {normPower(3), [](const V& x) { return (x[2] / r8vec_norm(3, x.data()) + 1) / 2; },
      [](const V& x) { return azimuth(x[0], x[1]); }}},
    {"ball_unit_sample_nd 5", [](int* s) { return taken(ball_unit_sample_nd(5, s), 5); },
     {normPower(5), walkCosine(0), walkCosine(1), walkCosine(2), walkCosine(3)}},
    {"sphere_unit_sample_2d", [](int* s) { return taken(sphere_unit_sample_2d(s), 2); },
     {[](const V& x) { return azimuth(x[0], x[1]); }}},
    // Archimedes: z is uniform on the sphere.
    {"sphere_unit_sample_3d", [](int* s) { return taken(sphere_unit_sample_3d(s), 3); },
     {[](const V& x) { return (x[2] + 1) / 2; }, [](const V& x) { return azimuth(x[0], x[1]); }}},
    // The polar angle itself uniform, crowding the poles.
    {"sphere_unit_sample_3d_2", [](int* s) { return taken(sphere_unit_sample_3d_2(s), 3); },
     {[](const V& x) { return std::acos(x[2]) / pi; }, [](const V& x) { return azimuth(x[0], x[1]); }}},
    {"sphere_unit_sample_nd 5", [](int* s) { return taken(sphere_unit_sample_nd(5, s), 5); },
     {walkCosine(0), walkCosine(1), walkCosine(2), walkCosine(3)}},
    // Uniform on the sphere in four dimensions: x0² + x1² is uniform.
    {"sphere_unit_sample_nd_2 4", [](int* s) { return taken(sphere_unit_sample_nd_2(4, s), 4); },
     {[](const V& x) { return sq(x[0]) + sq(x[1]); }, [](const V& x) { return azimuth(x[0], x[1]); },
      [](const V& x) { return azimuth(x[2], x[3]); }}},
    {"sphere_unit_sample_nd_3 4", [](int* s) { return taken(sphere_unit_sample_nd_3(4, s), 4); },
     {[](const V& x) { return sq(x[0]) + sq(x[1]); }, [](const V& x) { return azimuth(x[0], x[1]); },
      [](const V& x) { return azimuth(x[2], x[3]); }}},
    {"sphere_unit_sample_nd_3 3", [](int* s) { return taken(sphere_unit_sample_nd_3(3, s), 3); },
     {[](const V& x) { return (x[0] + 1) / 2; }, [](const V& x) { return (x[2] + 1) / 2; }}},
    {"tetrahedron_sample_3d", [](int* s) { return onePoint(s, tetrahedron_sample_3d); },
     {tetCorner(0), tetCorner(1), tetCorner(2), tetCorner(3)}},
    {"cylinder_sample_3d", [](int* s) { return taken(cylinder_sample_3d(c3, c4, 0.5, 1, s), 3); },
     {[](const V& p) { return cylinderCoordinates(p)[0]; }, [](const V& p) { return cylinderCoordinates(p)[1]; }}},
};

}  // namespace

TEST(Samplers, SpreadAsDescribed) {
  /* Ten bins of 20,000 draws: chi-square with nine degrees of freedom is
     above 40 with odds of about 1 in 200,000; a radius drawn as u in place
     of its root, or a sphere bunched at its poles, gives thousands. */
  const int n = 20000;
  for (const Spread& r : spreads) {
    int seed = 1357911;
    // The points are drawn once, in one run of the seed, and shared by the statistics of this
    // sampler. The fixed starting seed keeps the outcome the same from run to run.
    std::vector<V> points;
    for (int k = 0; k < n; ++k) points.push_back(r.draw(&seed));
    for (size_t j = 0; j < r.uniforms.size(); ++j) {
      V u(n);
      for (int k = 0; k < n; ++k) u[k] = r.uniforms[j](points[k]);
      EXPECT_LT(chiSquare(u), 40.0) << r.what << ", statistic " << j;
    }
  }
}
