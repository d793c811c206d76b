#ifndef JX_GC_MORPHCROSSSEC_H
#define JX_GC_MORPHCROSSSEC_H

/* A sequence of closed curves blended along v: v = 0, 1, 2, ... are the
   curves in order. Each neighbouring pair is made point-compatible once, by
   walking both along their normalised arc length, pairing points within
   0.05 of each other (when each is the other's nearest) and splitting the
   other curve where they are not. */

#include <utility>
#include <vector>

#include "jx/gc/bezinterp.h"
#include "jx/gc/crosssection.h"
#include "jx/gc/pbezinterpdiv.h"

namespace jx {
namespace gc {

class MorphCrossSec : public CrossSection {
public:
  typedef PBezInterpDiv::Gradient Gradient;
  typedef BezInterp<Vec3> Segment;

  /* A morph segment per neighbouring pair; a single curve is paired with
     itself. */
  explicit MorphCrossSec(const std::vector<PBezInterpDiv>& curves);

  Vec3 getPosition(double u, double v) const override;
  Vec3 getDerivativeU(double u, double v) const override;
  Vec3 getDerivativeV(double u, double v) const override;
  double unNormalise(double u, double v) const override;
  /* The blended profile at v, scaled and sampled. */
  std::vector<Vec3> getCrossSection(double v, double scale) const override;
  /* Counted on the blend's points, without making the curve. */
  int getCrossSectionSize(double v, double scale) const override;
  ~MorphCrossSec() override {}

  /* The closed blend at v; v outside the curves extrapolates. */
  virtual PBezInterpDiv getCrossSectionInterp(double v) const;
  /* Appends one morph segment from a to b, both closed. */
  virtual void addSegment(const PBezInterpDiv& a, const PBezInterpDiv& b);

  static double getSpeed(double t, const Segment& curve);
  /* The arc length of curve from a to b, Romberg's method with n rows. */
  static double RombergIntegral(int n, double a, double b, const Segment& curve);
  static double getLength(const Segment& curve, double a, double b);
  static double getTotalLength(const PBezInterpDiv& c);
  /* The parameter at which the arc length from 0 is s: Newton's steps kept
     inside a shrinking bracket. */
  static double getTime(const Segment& curve, double s, int maxIterations, double tolerance);
  /* An open copy of c with the point of segment i at t inserted before
     point i, its gradients the derivative there. */
  static PBezInterpDiv addPoint(const PBezInterpDiv& c, int i, float t);

private:
  /* The points and gradients of the blend at v: a morph segment's start or
     end lists as they are near its ends, else mixed point by point. */
  void _blend(double v, std::vector<Vec3>& points, std::vector<Gradient>& gradients) const;

  std::vector<std::vector<Vec3> > mStartPoints;
  std::vector<std::vector<Gradient> > mStartGradients;
  std::vector<std::vector<Vec3> > mEndPoints;
  std::vector<std::vector<Gradient> > mEndGradients;
};

}  // namespace gc
}  // namespace jx

#endif
