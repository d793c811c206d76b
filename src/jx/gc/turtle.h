#ifndef JX_GC_TURTLE_H
#define JX_GC_TURTLE_H

/* A moving frame that records points along its way: finished as a closed
   cross-section curve or swept into a generalised cylinder. Its frame's
   columns are the local x axis, the up direction, the heading and the
   position; a new turtle stands at the origin heading +z with up +y. Motions
   multiply on the right, so they act in the turtle's own coordinates; angles
   are radians. The turtle owns every curve, carrier, cross-section and
   cylinder it makes.

   Refusals are thrown before anything changes, so the turtle stays usable
   after one: plain strings, but for the numbers and frames a script gives,
   whose refusal names the command and the value (std::runtime_error, in
   the words of jx/math/finite.h): a distance, angle, stiffness or scale
   that is not finite, and a move or set_frame_rel that would carry the
   position past the largest double. */

#include <cstddef>
#include <cstdint>
#include <stack>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "jx/common/heldmemory.h"
#include "jx/math/mat4.h"
#include "jx/math/vec3.h"
#include "jx/mesh/mesh.h"

namespace jx {
namespace gc {

template <class T>
class Interpolator;
class PBezInterpDiv;
class CarrierCurve;
class CrossSection;
class GeneralisedCylinder;

class Turtle {
public:
  typedef std::pair<double, double> Key;        // (frame index, value index)
  typedef std::pair<double, double> Stiffness;  // (incoming, outgoing)

  /* What pushState saves: the frame, the settings and the recording. */
  struct TurtleState {
    TurtleState();

    /* 1 Bezier carrier, anything else straight lines. */
    int32_t mCarrierMode;
    /* 0 one recorded curve, 1 morphing between the recorded selections,
       anything else a circle of radius 0.1. */
    int32_t mCrossSectionMode;
    /* The selected curve; -1 once recorded. */
    int32_t mCrossSection;
    /* The scale for the next point; -1 once recorded. */
    double mScale;
    Stiffness mStiffness;
    Mat4 mFrame;
    std::vector<double> mScales;
    std::vector<Key> mScaleKeys;
    std::vector<int32_t> mCrossSectionIds;
    std::vector<Key> mCrossSectionKeys;
    std::vector<Mat4> mFrames;
    std::vector<Stiffness> mStiffnesses;
    /* Rings per recorded segment. */
    std::vector<int32_t> mDivisions;
    /* The rolls, pitches, yaws and relative frames since the last recorded
       point, as the rate at which they turn the frame when all their angles
       shrink alike (jx/gc/turnrecord.h). A frame set whole is no turn:
       set_frame starts the rate afresh; set_frame_rel is a turn by its
       rotation. */
    Vec3 mTurnRate;
    /* Per recorded frame, the rate of the turns that led to it from the
       point before: which way a turn of exactly half a turn went, where
       the two frames alone cannot tell. */
    std::vector<Vec3> mTurnRates;
  };

  Turtle();
  ~Turtle();
  Turtle(const Turtle&) = delete;
  Turtle& operator=(const Turtle&) = delete;

  Turtle& move(double d);
  Turtle& roll(double angle);
  Turtle& pitch(double angle);
  Turtle& yaw(double angle);
  /* Basis (up x heading, up, heading) at position, of the directions only:
     the heading made unit, the up made perpendicular to it and unit, so
     that moves and rings are those of a unit frame. Refuses (as
     std::runtime_error naming set_frame) vectors that are not finite, a
     heading or an up of no length and an up parallel to the heading. */
  Turtle& setFrame(const Vec3& position, const Vec3& heading, const Vec3& up);
  /* The same, relative to the current frame (the refusal names
     set_frame_rel): a turn by the relative frame's rotation, which shrinks
     about its own axis as the turtle's turns do. */
  Turtle& setFrameRel(const Vec3& position, const Vec3& heading, const Vec3& up);
  Turtle& setStiffness(double incoming, double outgoing);
  /* Recorded at the next point only when positive. */
  Turtle& setScale(double s);
  /* Clamped to the recorded curves (a script is refused one outside them
     first). */
  Turtle& setCrossSection(int i);
  /* The cross-section curves: the unit circle and one per endCrossSection. */
  int getNumCurves() const;
  void setCarrierMode(int m);
  void setCrossSectionMode(int m);

  Mat4 getFrame() const;
  Vec3 getPosition() const;
  Vec3 getUp() const;
  Vec3 getHeading() const;

  /* Saves the whole state, recording included; built objects stay. */
  Turtle& pushState();
  /* Refuses an empty stack. */
  Turtle& popState();

  void beginCrossSection();
  /* The recorded points as a closed curve; returns its index. A point at
     the place of the one before, or a last one back at the first, is left
     out (jx/gc/oneplace.h). Refuses a curve without length, one on a line
     (no area), or with values that are not finite. */
  int endCrossSection();
  void beginCylinder();
  /* Records a point; n rings for the segment that ends here. Refuses n
     below 1 or above limits::kMaxTubeRings. */
  Turtle& addPoint(int n);
  Turtle& addPoint();
  /* Records the last point and builds the cylinder; a point at the place
     of the one before adds no segment (jx/gc/oneplace.h). Refuses fewer
     than two points at different places, values that are not finite, n
     below 1 or above
     limits::kMaxTubeRings and a tube of more than limits::kMaxTubeVertices
     vertices (kTooManyTubeVertices). */
  void endCylinder(int n);
  void endCylinder();

  /* All cylinders in one new mesh; refills the end caps. Refuses, before
     it builds, tubes of more than limits::kMaxTubeVertices vertices in all
     (kTooManyTubeVertices). */
  boost::shared_ptr<Mesh> getMesh();
  /* Cylinder i alone (every tube is within the limit); an empty mesh when
     there is none. */
  boost::shared_ptr<Mesh> getMesh(int i);
  int getNumGC() const;
  int getNumEndCaps() const;
  /* -1 outside the list. */
  int getEndCap(int i) const;

  /* About how many bytes the turtle holds beyond its own object: the
     recording, the states pushState saved and every curve and cylinder it
     built, estimated from what they were built of. What the collector is
     told a script's turtle stands for; constant time. */
  std::size_t heldBytes() const;
  /* What the next of these would take beside what the turtle holds, by the
     same estimates: pushState a copy of the state with its recording;
     endCylinder a copy of the recording and the cylinder built of it;
     endCrossSection copies of the recorded frames and the curve through
     them. Constant time, or that of the recorded profile changes. */
  std::size_t stateBytes() const;
  /* What the next addPoint takes: the new room of each list it appends to
     that has none left (the standard library's growth), nothing while all
     have room (at once: most points of a tight loop). Constant time. */
  std::size_t pointBytes() const {
    const TurtleState& s = mState;
    const bool room = s.mDivisions.size() < s.mDivisions.capacity() && s.mFrames.size() < s.mFrames.capacity() &&
                      s.mStiffnesses.size() < s.mStiffnesses.capacity();
    return room && s.mScale <= 0 && (s.mCrossSectionMode != 1 || s.mCrossSection < 0) ? 0 : _pointBytes();
  }
  std::size_t endCylinderBytes() const;
  std::size_t endCrossSectionBytes() const;
  /* The vertices that getMesh() would make, and getMesh(i) (none when
     there is no cylinder i). */
  long meshVertices() const;
  long meshVertices(int i) const;
  /* What the turtle holds on its universe's live count (jx/common/
     heldmemory.h): bookkeeping beside the turtle, kept by a const one too. */
  MemoryClaim& _claim() const { return mClaim; }

private:
  friend class TurtleTestAccess;

  /* Appends the current frame and settings to the recording. */
  void _recordPoint(int n);
  /* The frame turned by angle about its own axis. */
  Turtle& _turn(double angle, const Vec3& axis);
  /* pointBytes, counted list by list. */
  std::size_t _pointBytes() const;

  TurtleState mState;
  std::stack<TurtleState> mStateStack;
  std::vector<PBezInterpDiv*> mCurves;
  std::vector<CarrierCurve*> mCarriers;
  std::vector<CrossSection*> mCrossSections;
  std::vector<GeneralisedCylinder*> mCylinders;
  std::vector<Interpolator<double>*> mScaleInterpolators;
  std::vector<int32_t> mEndCaps;
  /* The estimate of the built curves and cylinders. */
  std::size_t mBuiltBytes;
  /* The vertices of each cylinder's mesh, counted when it was made. */
  std::vector<long> mTubeVertices;
  /* The estimate of the states on mStateStack. */
  std::size_t mSavedBytes;
  mutable MemoryClaim mClaim;
};

}  // namespace gc
}  // namespace jx

#endif
