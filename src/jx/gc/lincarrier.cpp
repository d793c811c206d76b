/*
 * Keeps the frames and a polyline through their positions, so frame i lies at parameter i. Both
 * constructors and assignment go through setReferenceFrames, which rebuilds the two together.
 */
#include "jx/gc/lincarrier.h"

namespace jx {
namespace gc {

// The pointer must be null before the call, because setReferenceFrames first deletes what it
// points to.
LinCarrier::LinCarrier(const std::vector<Mat4>& frames) : mInterpolator(nullptr) { setReferenceFrames(frames); }

LinCarrier::LinCarrier(const LinCarrier& other) : CarrierCurve(), mInterpolator(nullptr) {
  setReferenceFrames(other.getReferenceFrames());
}

LinCarrier& LinCarrier::operator=(const LinCarrier& other) {
  if (this != &other) setReferenceFrames(other.getReferenceFrames());
  return *this;
}

LinCarrier::~LinCarrier() { delete mInterpolator; }

void LinCarrier::setReferenceFrames(const std::vector<Mat4>& frames) {
  const std::vector<Mat4> copy(frames);  // frames may be our own
  // Frees the old polyline, so a pointer obtained earlier from getInterpolator is no longer valid
  // after this.
  deleteData();
  std::vector<Vec3> points;
  for (const Mat4& f : copy) {
    points.push_back(framePosition(f));
    mFrames.push_back(f);
  }
  mInterpolator = new LinInterp<Vec3>(points);
}

void LinCarrier::deleteData() {
  mFrames.clear();
  delete mInterpolator;
  mInterpolator = nullptr;
}

Quat LinCarrier::orient(double) const { return Quat(); }
Quat LinCarrier::orientDer(double) const { return Quat(); }
std::pair<Quat, Quat> LinCarrier::getSegOrients(int) const { return std::make_pair(Quat(), Quat()); }
const Interpolator<Vec3>* LinCarrier::getInterpolator() const { return mInterpolator; }
std::vector<Mat4> LinCarrier::getReferenceFrames() const { return mFrames; }

}  // namespace gc
}  // namespace jx
