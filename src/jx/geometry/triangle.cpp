#include <cstdlib>

#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

double triangle_area_3d(const double t[9]) {
  double* n = r8vec_cross_product_affine_3d(t, t + 3, t + 6);
  const double area = 0.5 * r8vec_norm(3, n);
  std::free(n);
  return area;
}

}  // namespace geometry
}  // namespace jx
