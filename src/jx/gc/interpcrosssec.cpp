/*
 * Answers every query from one curve, so the position and derivatives ignore v. getCrossSection
 * samples a scaled copy, while getCrossSectionSize gives a size for the same scale.
 */
#include "jx/gc/interpcrosssec.h"

#include <memory>

#include "jx/gc/pbezinterpdiv.h"

namespace jx {
namespace gc {

Vec3 InterpCrossSec::getPosition(double u, double) const { return mCurve->getPosition(u); }

Vec3 InterpCrossSec::getDerivativeU(double u, double) const { return mCurve->getDerivative(u); }

Vec3 InterpCrossSec::getDerivativeV(double, double) const { return Vec3(0, 0, 0); }

double InterpCrossSec::unNormalise(double u, double) const { return u * mCurve->getNumControlPoints(); }

std::vector<Vec3> InterpCrossSec::getCrossSection(double, double scale) const {
  // scale returns a new curve that the caller must delete, so the unique_ptr frees it after
  // sampling; n below 1 asks for the default count.
  std::unique_ptr<Interpolator<Vec3> > c(mCurve->scale(scale));
  int n = -1;
  return c->getApproxVector(n);
}

int InterpCrossSec::getCrossSectionSize(double v, double scale) const {
  // The turtle's curves are counted; any other kind is sampled.
  if (const PBezInterpDiv* c = dynamic_cast<const PBezInterpDiv*>(mCurve)) return c->getScaledApproxSize(scale);
  return CrossSection::getCrossSectionSize(v, scale);
}

}  // namespace gc
}  // namespace jx
