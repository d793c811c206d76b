#ifndef JX_GC_INTERPCROSSSEC_H
#define JX_GC_INTERPCROSSSEC_H

/* One closed curve, the same for every v. The curve is not owned and must
   outlive the cross-section. */

#include "jx/gc/crosssection.h"
#include "jx/gc/interpolator.h"

namespace jx {
namespace gc {

class InterpCrossSec : public CrossSection {
public:
  explicit InterpCrossSec(const Interpolator<Vec3>& curve) : mCurve(&curve) {}

  Vec3 getPosition(double u, double v) const override;
  Vec3 getDerivativeU(double u, double v) const override;
  Vec3 getDerivativeV(double u, double v) const override;
  double unNormalise(double u, double v) const override;
  /* The sampling of the curve scaled by scale. */
  std::vector<Vec3> getCrossSection(double v, double scale) const override;
  int getCrossSectionSize(double v, double scale) const override;

private:
  const Interpolator<Vec3>* mCurve;
};

}  // namespace gc
}  // namespace jx

#endif
