#ifndef JX_GC_PBEZCARRIER_H
#define JX_GC_PBEZCARRIER_H

/* Cubic Bezier segments between the frame positions, their handles along
   the frames' headings scaled by the chord and a stiffness pair per frame.
   A ring's rotation turns its x axis onto the path's tangent and is carried
   along each segment from the frame at its start, so that it turns with the
   turtle, not with the world's axes. The inflection points of each segment
   are found once, when the frames are set. */

#include <cstdint>

#include "jx/gc/carriercurve.h"
#include "jx/gc/pbezinterpdiv.h"

namespace jx {
namespace gc {

class PBezCarrier : public CarrierCurve {
public:
  typedef std::pair<double, double> Stiffness;  // (incoming, outgoing)
  typedef PBezInterpDiv::Gradient Gradient;

  PBezCarrier();
  explicit PBezCarrier(const std::vector<Mat4>& frames);
  /* One stiffness pair per frame. */
  PBezCarrier(const std::vector<Mat4>& frames, const std::vector<Stiffness>& stiffness);
  /* And per frame the rate of the turns that led to it from the frame
     before (jx/gc/turnrecord.h; zero where that is not known). */
  PBezCarrier(const std::vector<Mat4>& frames, const std::vector<Stiffness>& stiffness,
              const std::vector<Vec3>& turnRates);
  PBezCarrier(const PBezCarrier& other);
  PBezCarrier& operator=(const PBezCarrier& other);
  ~PBezCarrier() override;

  /* On a curved segment: x turned onto the path's tangent at t, and y onto
     the segment's start frame's up carried along the path by rotation-
     minimising transport (double reflection in eight steps from the start),
     so the rotation twists about the tangent only as the path itself
     twists: not at all on a plane curve. The transport starts from the up
     of the frame at the segment's start, turned by the shortest arc from
     its heading onto the path's tangent there where the two differ (a
     handle of no length, or one against the heading); the cylinder still
     puts that frame itself at the point and turns the rings between from
     one recorded frame to the next. The identity on straight segments and
     on others that lie on one line, but for one that turns back along its
     line, leaving along its start frame's heading and arriving along its
     end frame's (a half turn in one step): there x lies along the line and
     y on the start frame's up up to the turn, then both are turned half a
     turn about the normal of the plane in which ever tighter turns between
     the same frames bend, the limit of those turns; a roll between the
     frames beyond that half turn is left to the cylinder, which spreads it
     along the segment as it does on theirs. The plane is the one in which
     the turns that led to the end frame swept its heading, where they are
     known: the headings' own plane is a matter of their last digits there
     (a pitch of 1e-9 before a yaw of pi spans the pitch's), and only where
     they are not known are the headings read, and where those are opposed
     too exactly to span a plane, the frames alone. A curved segment that
     turns back as nearly (its headings within a degree of opposed, most
     nearly within kRecordNear) turns its rings the same way: rolled
     about the path where it bends, by the angle between the half turn of
     its own plane and the turtle's, all of it up to kRecordNear and none
     from kRecordFar; so the reading goes over continuously into the one
     on a line. Everything is made of the frames, the turns and the path,
     so frames turned as one give rotations turned the same. */
  Quat orient(double t) const override;
  Quat orientDer(double t) const override;
  /* orient at i + 1e-6 and at i + 0.99999. */
  std::pair<Quat, Quat> getSegOrients(int i) const override;
  std::pair<Quat, Quat> getSegOrientsEndingAt(int i, const Mat4& end, const Vec3& endRate) const override;
  const Interpolator<Vec3>* getInterpolator() const override;
  /* With (0.6, 0.6) for every frame. */
  void setReferenceFrames(const std::vector<Mat4>& frames) override;
  std::vector<Mat4> getReferenceFrames() const override;
  virtual void setReferenceFrames(const std::vector<Mat4>& frames, const std::vector<Stiffness>& stiffness);
  void setReferenceFrames(const std::vector<Mat4>& frames, const std::vector<Stiffness>& stiffness,
                          const std::vector<Vec3>& turnRates);
  /* The shortest arc from (1, 0, 0) onto the tangent at t; the identity on
     straight and degenerate segments; stepped back by 0.05 where t sits on
     an inflection. Tied to the world's x axis, so rings do not take it:
     orient does not call it. */
  virtual Quat getFrenetFrame(double t) const;

  void updateInflectionPoints(int i);
  void deleteData();

  /* Points and (incoming, outgoing) handles of a curve through the frame
     positions, tangent to their headings; the pair of the closing segment
     is filled in too. Returns the number of open segments, n - 1. */
  static int stiffnessToGrad(const std::vector<Mat4>& frames, const std::vector<Stiffness>& stiffness,
                             std::vector<Vec3>& points, std::vector<Gradient>& gradients);
  /* The inflection parameters inside [0, 1] of a cubic's four control
     points: their count, or -1 when every parameter is one. Judged on the
     cubic's shape, the same at any size. */
  static int findInflectionPointsVec(const std::vector<Vec3>& points, double& out1, double& out2);
  /* The common roots of A2 s^2 + A1 s + A0 in all three components. */
  static int roots(const Vec3& a2, const Vec3& a1, const Vec3& a0, double& out1, double& out2);
  static int roots(double a, double b, double c, double& out1, double& out2);
  /* disc is b^2 - 4ac; out1 <= out2. */
  static int rootsQuad(double a, double b, double disc, double& out1, double& out2);
  static double rootLinear(double a, double b);
  static double determinant(double a, double b, double c);
  /* Same direction, within single-precision tolerances; a vector of
     (nearly) no length is parallel to anything. */
  static bool parallel(const Vec3& u, const Vec3& w);
  /* Four control points on one line, in order, judged on the legs as
     fractions of the chord: the same at any size. */
  static bool collinear(const std::vector<Vec3>& points);

  /* The angles (radians) between a segment's end heading and the
     opposite of its start heading up to which it is read wholly by the
     turns that led to it, and from which wholly by its own plane. */
  static constexpr double kRecordNear = 1e-3;
  static constexpr double kRecordFar = 1.75e-2;

private:
  /* Per segment: 0, 1 or 2 inflections inside it, 3 straight, -1 degenerate. */
  std::vector<int32_t> mInflectionCounts;
  /* Per segment, local to it and in single precision, the smaller first. */
  std::vector<std::pair<double, double> > mInflectionParams;
  std::vector<Mat4> mFrames;
  PBezInterpDiv* mInterpolator;
  /* One per frame, as given; empty where not known. */
  std::vector<Vec3> mTurnRates;
  /* Per segment, the roll about the path by which its rings turn where it
     bends back, to go the way the turtle's turns went; 0 elsewhere. */
  std::vector<double> mTipRolls;
};

}  // namespace gc
}  // namespace jx

#endif
