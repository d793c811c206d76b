#include <cstdlib>

#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

double parallelogram_area_3d(const double p[12]) {
  double* n = r8vec_cross_product_affine_3d(p, p + 3, p + 6);
  const double area = r8vec_norm(3, n);
  std::free(n);
  return area;
}

double quad_area_3d(const double q[12]) {
  /* Twice the parallelogram of the edge midpoints. */
  double* m = new double[12];
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) m[3 * i + c] = 0.5 * (q[3 * i + c] + q[3 * ((i + 1) % 4) + c]);
  const double area = 2.0 * parallelogram_area_3d(m);
  delete[] m;
  return area;
}

}  // namespace geometry
}  // namespace jx
