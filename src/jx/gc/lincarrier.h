/*
 * Declares a carrier that stores its frames together with a polyline built from them, and copies
 * by rebuilding that polyline from the other's frames.
 */
#ifndef JX_GC_LINCARRIER_H
#define JX_GC_LINCARRIER_H

/* Straight segments between the frame positions; no rotation anywhere. */

#include "jx/gc/carriercurve.h"
#include "jx/gc/lininterp.h"

namespace jx {
namespace gc {

class LinCarrier : public CarrierCurve {
public:
  explicit LinCarrier(const std::vector<Mat4>& frames);
  LinCarrier(const LinCarrier& other);
  LinCarrier& operator=(const LinCarrier& other);
  ~LinCarrier() override;

  Quat orient(double t) const override;
  Quat orientDer(double t) const override;
  std::pair<Quat, Quat> getSegOrients(int i) const override;
  const Interpolator<Vec3>* getInterpolator() const override;
  void setReferenceFrames(const std::vector<Mat4>& frames) override;
  std::vector<Mat4> getReferenceFrames() const override;
  void deleteData();

private:
  // Owned here and deleted with the carrier; null after deleteData until setReferenceFrames builds
  // the next one.
  LinInterp<Vec3>* mInterpolator;
  std::vector<Mat4> mFrames;
};

}  // namespace gc
}  // namespace jx

#endif
