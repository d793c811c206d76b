#ifndef JX_GC_CROSSSECTIONCIRCULAR_H
#define JX_GC_CROSSSECTIONCIRCULAR_H

/* A circle of fixed radius in the xy plane, always eight points. */

#include "jx/gc/crosssection.h"

namespace jx {
namespace gc {

class CrossSectionCircular : public CrossSection {
public:
  explicit CrossSectionCircular(double radius) : mRadius(radius) {}

  Vec3 getPosition(double u, double v) const override;
  Vec3 getDerivativeU(double u, double v) const override;
  Vec3 getDerivativeV(double u, double v) const override;
  double unNormalise(double u, double v) const override;
  /* Eight points counter-clockwise from (r s, 0, 0), seen from +z. */
  std::vector<Vec3> getCrossSection(double v, double scale) const override;
  int getCrossSectionSize(double, double) const override { return 8; }

private:
  double mRadius;
};

}  // namespace gc
}  // namespace jx

#endif
