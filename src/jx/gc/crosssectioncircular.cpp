/*
 * Gives the points of a circle about the origin that is the same at every v. Here u is an angle in
 * radians, and unNormalise turns a share of the circle into one: 0.25 becomes pi / 2.
 */
#include "jx/gc/crosssectioncircular.h"

#include <cmath>

namespace jx {
namespace gc {

namespace {
const double PI = 3.14159265358979323846;
}

Vec3 CrossSectionCircular::getPosition(double u, double) const {
  return Vec3(mRadius * std::cos(u), mRadius * std::sin(u), 0);
}

Vec3 CrossSectionCircular::getDerivativeU(double u, double) const {
  return Vec3(-mRadius * std::sin(u), mRadius * std::cos(u), 0);
}

Vec3 CrossSectionCircular::getDerivativeV(double, double) const { return Vec3(0, 0, 0); }

double CrossSectionCircular::unNormalise(double u, double) const { return u * 2 * PI; }

std::vector<Vec3> CrossSectionCircular::getCrossSection(double v, double scale) const {
  std::vector<Vec3> ring;
  ring.reserve(8);
  // The count must stay equal to what getCrossSectionSize returns.
  for (int k = 0; k < 8; ++k) ring.push_back(getPosition(k * PI / 4, v) * scale);
  return ring;
}

}  // namespace gc
}  // namespace jx
