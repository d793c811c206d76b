#ifndef JX_GC_CROSSSECTION_H
#define JX_GC_CROSSSECTION_H

/* A closed profile as a surface patch: u runs around the profile, v along
   the cylinder. getCrossSection hands out the ring a cylinder places at v. */

#include <vector>

#include "jx/math/vec3.h"

namespace jx {
namespace gc {

class CrossSection {
public:
  virtual Vec3 getPosition(double u, double v) const = 0;
  virtual Vec3 getDerivativeU(double u, double v) const = 0;
  virtual Vec3 getDerivativeV(double u, double v) const = 0;
  /* u in [0, 1] mapped onto the profile's own parameter. */
  virtual double unNormalise(double u, double v) const = 0;
  /* The ring at v times scale, in the profile's plane, without repeating
     its first point. */
  virtual std::vector<Vec3> getCrossSection(double v, double scale) const = 0;
  /* How many points getCrossSection(v, scale) gives; the kinds of profile
     count them without making them. */
  virtual int getCrossSectionSize(double v, double scale) const {
    return static_cast<int>(getCrossSection(v, scale).size());
  }
  virtual ~CrossSection() {}
};

}  // namespace gc
}  // namespace jx

#endif
