#include <cmath>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

double* ball_unit_sample_3d(int* seed) {
  const double phi = arc_cosine(2.0 * r8_uniform_01(seed) - 1.0);
  const double theta = k::two_pi * r8_uniform_01(seed);
  const double rho = std::pow(r8_uniform_01(seed), 0.3333333333333333);
  return new double[3]{rho * std::cos(theta) * std::sin(phi), rho * std::sin(theta) * std::sin(phi),
                       rho * std::cos(phi)};
}

double* ball_unit_sample_nd(int dim_num, int* seed) {
  double* x = new double[dim_num];
  /* A point on the sphere one angle at a time, then a radius. */
  for (int i = 0; i < dim_num; ++i) x[i] = i == 0 ? 1.0 : 0.0;
  for (int j = 0; j < dim_num - 1; ++j) {
    const double c = 2.0 * r8_uniform_01(seed) - 1.0;
    const double s = 2.0 * static_cast<int>(2.0 * r8_uniform_01(seed)) - 1.0;
    x[j + 1] = std::sqrt(1.0 - c * c) * s * x[j];
    x[j] = c * x[j];
  }
  const double rho = std::pow(r8_uniform_01(seed), 1.0 / dim_num);
  for (int i = 0; i < dim_num; ++i) x[i] *= rho;
  return x;
}

}  // namespace geometry
}  // namespace jx
