#ifndef JX_GC_GENERALISEDCYLINDER_H
#define JX_GC_GENERALISEDCYLINDER_H

/* The surface swept by a cross-section along a carrier, turned by the
   recorded frames, scaled by a scale curve and keyed along its length. The
   carrier, cross-section and scale curve belong to the caller and must
   outlive the cylinder. For n frames t runs over [0, n - 1]. */

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "jx/gc/carriercurve.h"
#include "jx/gc/crosssection.h"
#include "jx/gc/interpolator.h"
#include "jx/math/mat4.h"
#include "jx/math/quat.h"
#include "jx/mesh/mesh.h"

namespace jx {
namespace gc {

/* Thrown, as a plain string, when tubes would pass limits::kMaxTubeVertices. */
extern const std::string kTooManyTubeVertices;

class GeneralisedCylinder {
public:
  typedef std::pair<double, double> Key;  // (t, value)

  /* One ring count per carrier segment in divisions. */
  GeneralisedCylinder(const CarrierCurve* carrier, const std::vector<Mat4>& frames, const CrossSection* crossSection,
                      const std::vector<Key>& crossSectionKeys, const Interpolator<double>* scaleInterpolator,
                      const std::vector<Key>& scaleKeys, const std::vector<int32_t>& divisions);
  /* And per frame the rate of the turns that led to it from the frame
     before (jx/gc/turnrecord.h), by which a correction of exactly half a
     turn goes the way of the turns a little short. */
  GeneralisedCylinder(const CarrierCurve* carrier, const std::vector<Mat4>& frames, const CrossSection* crossSection,
                      const std::vector<Key>& crossSectionKeys, const Interpolator<double>* scaleInterpolator,
                      const std::vector<Key>& scaleKeys, const std::vector<int32_t>& divisions,
                      const std::vector<Vec3>& turnRates);
  /* Five rings per segment. */
  GeneralisedCylinder(const CarrierCurve* carrier, const std::vector<Mat4>& frames, const CrossSection* crossSection,
                      const std::vector<Key>& crossSectionKeys, const Interpolator<double>* scaleInterpolator,
                      const std::vector<Key>& scaleKeys);

  /* Per segment, the rotations that bend the carrier's own onto the
     frames at both ends; one rotation per frame. Between them the rings
     turn the shorter way; a half turn either way goes one fixed way in the
     start's own coordinates, as no turns are known. */
  void updateOrients(const std::vector<Quat>& quats);
  Quat orient(double t) const;
  /* Piecewise-linear key lookups; t itself when there are no keys. */
  double getCrossSectionV(double t) const;
  double getScaleV(double t) const;
  /* Appends rings, stitching triangles and the far end's cap to the
     builder; returns the index of the cap's centre vertex. Throws
     kTooManyTubeVertices, before it adds a ring, once the builder holds
     more than limits::kMaxTubeVertices vertices. */
  int createMesh(Mesh::MeshBuilder& builder) const;
  /* The vertices createMesh adds: every ring's points and the cap, each
     ring counted from its profile's size without making its points; the
     count stops once it passes limit. */
  long countVertices(long limit) const;
  /* The ring's closed length (the name is historical: not its square). */
  double getTotalLengthSquared(const std::vector<Vec3>& ring) const;

  // The analytic surface; nothing in the program calls these.
  double unNormalise(double u, double v) const;
  Vec3 getPosition(double u, double v) const;
  Vec3 getDerivativeU(double u, double v) const;
  Vec3 getDerivativeV(double u, double v) const;
  Vec3 getNorm(double u, double v) const;
  Vec3 getNormU(double u, double v) const;
  Vec3 getNormV(double u, double v) const;
  /* Cramer's rule for a_k x + b_k y + c_k z = r_k. */
  static void sim(double& x, double& y, double& z, double a1, double b1, double c1, double r1, double a2, double b2,
                  double c2, double r2, double a3, double b3, double c3, double r3);
  /* Newton's method for S(u, v) + d N(u, v) = p; writes a trace to stdout. */
  void impl(const Vec3& p, double& u, double& v, double& d, Vec3& n) const;

private:
  struct Ring;
  /* updateOrients, with the frames and their turn rates (or none). */
  void updateOrients(const std::vector<Quat>& quats, const std::vector<Mat4>& frames,
                     const std::vector<Vec3>& turnRates);
  /* Calls f(t) at the parameter of every ring after the first, in order,
     until f returns false. */
  template <class F>
  void eachRing(F f) const;
  double scaleAt(double t) const;
  std::vector<Vec3> profileAt(double t) const;
  /* The number of points of profileAt(t). */
  long ringSize(double t) const;
  Ring makeRing(double t, double tmax, Mesh::MeshBuilder& builder) const;
  static void stitch(const Ring& a, const Ring& b, Mesh::MeshBuilder& builder);

  const CarrierCurve* mCarrier;
  const CrossSection* mCrossSection;
  const Interpolator<double>* mScaleInterpolator;
  std::vector<std::pair<Quat, Quat> > mOrients;
  std::vector<Key> mCrossSectionKeys;
  std::vector<Key> mScaleKeys;
  std::vector<int32_t> mDivisions;
};

}  // namespace gc
}  // namespace jx

#endif
