#ifndef JX_GC_CARRIERCURVE_H
#define JX_GC_CARRIERCURVE_H

/* The path along which a cylinder is swept, built from the frames the
   turtle recorded: frame k's position is a point of the path and its heading
   the direction the path passes it in. For n frames t runs over [0, n - 1]. */

#include <utility>
#include <vector>

#include "jx/gc/interpolator.h"
#include "jx/math/mat4.h"
#include "jx/math/quat.h"
#include "jx/math/vec3.h"

namespace jx {
namespace gc {

class CarrierCurve {
public:
  virtual ~CarrierCurve() {}

  /* The rotation of a ring at t. */
  virtual Quat orient(double t) const = 0;
  virtual Quat orientDer(double t) const = 0;
  /* orient just after the start and just before the end of segment i. */
  virtual std::pair<Quat, Quat> getSegOrients(int i) const = 0;
  /* The same, were the frame at the end of segment i end, the turns that
     led to it of rate endRate (jx/gc/turnrecord.h): how the segment turns
     a little short of its turns. By default, as getSegOrients(i). */
  virtual std::pair<Quat, Quat> getSegOrientsEndingAt(int i, const Mat4& end, const Vec3& endRate) const;
  /* The position curve; the carrier keeps it. */
  virtual const Interpolator<Vec3>* getInterpolator() const = 0;
  virtual void setReferenceFrames(const std::vector<Mat4>& frames) = 0;
  virtual std::vector<Mat4> getReferenceFrames() const = 0;
};

inline std::pair<Quat, Quat> CarrierCurve::getSegOrientsEndingAt(int i, const Mat4&, const Vec3&) const {
  return getSegOrients(i);
}

/* The frame's position and heading by the library's point transform. */
inline Vec3 framePosition(const Mat4& frame) { return frame * Vec3(0, 0, 0); }
inline Vec3 frameHeading(const Mat4& frame) { return frame * Vec3(0, 0, 1) - framePosition(frame); }

}  // namespace gc
}  // namespace jx

#endif
