#include <cmath>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

/* A point of the unit sphere in n dimensions, one angle at a time: two
   draws for each coordinate after the first. The steps are not uniform over
   the sphere, and the plane samplers rely on their draw count. */
double* sphere_walk(int n, int* seed) {
  double* x = new double[n];
  for (int i = 0; i < n; ++i) x[i] = i == 0 ? 1.0 : 0.0;
  for (int j = 0; j < n - 1; ++j) {
    const double c = 2.0 * r8_uniform_01(seed) - 1.0;
    const double s = 2.0 * static_cast<int>(2.0 * r8_uniform_01(seed)) - 1.0;
    x[j + 1] = std::sqrt(1.0 - c * c) * s * x[j];
    x[j] = c * x[j];
  }
  return x;
}

/* The unit vector at polar angle phi (from +z) and azimuth theta. */
double* polar_point(double phi, double theta) {
  return new double[3]{std::cos(theta) * std::sin(phi), std::sin(theta) * std::sin(phi), std::cos(phi)};
}

}  // namespace

double* ball_unit_sample_2d(int* seed) {
  const double rho = std::sqrt(r8_uniform_01(seed));
  const double theta = k::two_pi * r8_uniform_01(seed);
  return new double[2]{rho * std::cos(theta), rho * std::sin(theta)};
}

double* ball_unit_sample_3d(int* seed) {
  const double phi = arc_cosine(2.0 * r8_uniform_01(seed) - 1.0);
  const double theta = k::two_pi * r8_uniform_01(seed);
  const double rho = std::pow(r8_uniform_01(seed), 0.3333333333333333);
  return new double[3]{rho * std::cos(theta) * std::sin(phi), rho * std::sin(theta) * std::sin(phi),
                       rho * std::cos(phi)};
}

double* ball_unit_sample_nd(int dim_num, int* seed) {
  double* x = sphere_walk(dim_num, seed);
  const double rho = std::pow(r8_uniform_01(seed), 1.0 / dim_num);
  for (int i = 0; i < dim_num; ++i) x[i] *= rho;
  return x;
}

double* sphere_unit_sample_2d(int* seed) {
  const double theta = k::two_pi * r8_uniform_01(seed);
  return new double[2]{std::cos(theta), std::sin(theta)};
}

double* sphere_unit_sample_3d(int* seed) {
  const double phi = arc_cosine(2.0 * r8_uniform_01(seed) - 1.0);
  const double theta = k::two_pi * r8_uniform_01(seed);
  return polar_point(phi, theta);
}

double* sphere_unit_sample_3d_2(int* seed) {
  const double phi = k::pi * r8_uniform_01(seed);
  const double theta = k::two_pi * r8_uniform_01(seed);
  return polar_point(phi, theta);
}

double* sphere_unit_sample_nd(int dim_num, int* seed) { return sphere_walk(dim_num, seed); }

double* sphere_unit_sample_nd_2(int dim_num, int* seed) {
  double* x = r8vec_normal_01_new(dim_num, seed);
  if (dim_num < 1) return x;
  const double norm = r8vec_norm(dim_num, x);
  for (int i = 0; i < dim_num; ++i) x[i] /= norm;
  return x;
}

double* sphere_unit_sample_nd_3(int dim_num, int* seed) {
  double* x = new double[dim_num > 0 ? dim_num : 0];
  if (dim_num <= 0) return x;
  for (;;) {
    /* Seed 0 draws 0 for ever, which no try accepts in two or more
       dimensions; so does a seed that has run into 0. */
    if (*seed == 0) {
      delete[] x;
      report::fatal("SPHERE_UNIT_SAMPLE_ND_3", "  Input value of SEED = 0.\n");
    }
    for (int i = 0; i < dim_num; ++i) x[i] = 2.0 * r8_uniform_01(seed) - 1.0;
    const double norm = r8vec_norm(dim_num, x);
    if (norm <= 1.0) {
      for (int i = 0; i < dim_num; ++i) x[i] /= norm;
      return x;
    }
  }
}

void tetrahedron_sample_3d(const double t[12], int n, int* seed, double p[]) {
  for (int j = 0; j < n; ++j) {
    /* A cut parallel to the face opposite t1, a segment across it, a point
       on the segment. */
    const double alpha = std::pow(r8_uniform_01(seed), 0.3333333333333333);
    double e[3][3];
    for (int v = 0; v < 3; ++v)
      for (int i = 0; i < 3; ++i) e[v][i] = (1.0 - alpha) * t[i] + alpha * t[3 * (v + 1) + i];
    const double beta = std::sqrt(r8_uniform_01(seed));
    const double gamma = r8_uniform_01(seed);
    for (int i = 0; i < 3; ++i) {
      const double f1 = (1.0 - beta) * e[0][i] + beta * e[1][i];
      const double f2 = (1.0 - beta) * e[0][i] + beta * e[2][i];
      p[3 * j + i] = gamma * f1 + (1.0 - gamma) * f2;
    }
  }
}

double* cylinder_sample_3d(const double p1[3], const double p2[3], double r, int n, int* seed) {
  if (n <= 0) return new double[0];
  const double length = r8vec_norm_affine(3, p1, p2);
  double axis[3], b1[3], b2[3];
  for (int i = 0; i < 3; ++i) axis[i] = (p2[i] - p1[i]) / length;
  plane_normal_basis_3d(p1, axis, b1, b2);
  double* p = new double[3 * n];
  for (int j = 0; j < n; ++j) {
    const double radius = r * std::sqrt(r8_uniform_01(seed));
    const double theta = k::two_pi * r8_uniform_01(seed);
    const double height = length * r8_uniform_01(seed);
    for (int i = 0; i < 3; ++i)
      p[3 * j + i] = p1[i] + height * axis[i] + radius * std::cos(theta) * b1[i] + radius * std::sin(theta) * b2[i];
  }
  return p;
}

}  // namespace geometry
}  // namespace jx
