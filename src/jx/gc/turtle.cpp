#include "jx/gc/turtle.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "jx/common/costlimits.h"
#include "jx/common/error.h"
#include "jx/gc/crinterp.h"
#include "jx/gc/crosssectioncircular.h"
#include "jx/gc/generalisedcylinder.h"
#include "jx/gc/interpcrosssec.h"
#include "jx/gc/lincarrier.h"
#include "jx/gc/morphcrosssec.h"
#include "jx/gc/oneplace.h"
#include "jx/gc/pbezcarrier.h"
#include "jx/gc/pbezinterpdiv.h"
#include "jx/gc/turnrecord.h"
#include "jx/math/finite.h"

namespace jx {
namespace gc {

namespace {

const char* const NOT_FINITE = "Turtle: recorded values are not finite";
const char* const TOO_LARGE = "Turtle: recorded values are too large";
// Beyond this the squared lengths and cross products a tube is built from
// overflow (the curve subdivision then runs to its depth cap everywhere).
const double LARGEST = 1e150;
const std::string TOO_MANY_RINGS =
    "Turtle: at most " + limits::figureText(limits::kMaxTubeRings) + " rings per segment";
const char* const TOO_FEW_POINTS = "Turtle: a cylinder needs at least two points";
// A segment of no rings would leave its end to the next segment's rings.
const char* const NO_RINGS = "Turtle: at least 1 ring per segment";

/* Sorts the values of a recording that cannot be built from: not finite,
   or beyond LARGEST. */
struct Bounds {
  bool notFinite = false, tooLarge = false;
  void add(double x) {
    if (std::fabs(x) <= LARGEST) return;
    (std::isfinite(x) ? tooLarge : notFinite) = true;
  }
  void add(const Vec3& v) {
    add(v[0]);
    add(v[1]);
    add(v[2]);
  }
};

/* Refuses frames, stiffness pairs and scales that are not finite, or too
   large to build from. Once they pass, the curve points and handles made
   of them are bounded too: those come from finite values, so whatever is
   wrong with them (a chord too long for single precision makes handles
   that are not finite) is a matter of size. */
void checkRecording(const std::vector<Mat4>& frames, const std::vector<Turtle::Stiffness>& stiffness,
                    const std::vector<double>& scales) {
  Bounds given;
  for (const Mat4& f : frames)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) given.add(f.ElementAt(r, c));
  for (const Turtle::Stiffness& s : stiffness)
    given.notFinite = given.notFinite || !std::isfinite(s.first) || !std::isfinite(s.second);
  for (double v : scales) given.add(v);
  if (given.notFinite) throw NOT_FINITE;
  if (given.tooLarge) throw TOO_LARGE;
  Bounds made;
  std::vector<Vec3> points;
  std::vector<PBezInterpDiv::Gradient> gradients;
  PBezCarrier::stiffnessToGrad(frames, stiffness, points, gradients);
  for (size_t k = 0; k < points.size(); ++k) {
    made.add(points[k]);
    made.add(gradients[k].first);
    made.add(gradients[k].second);
  }
  if (made.notFinite || made.tooLarge) throw TOO_LARGE;
}

Mat4 translation(double x, double y, double z) { return Mat4().setTranslate(x, y, z); }
Mat4 rotation(double angle, double x, double y, double z) { return Mat4().setRotateRad(angle, x, y, z); }

std::string text(const Vec3& v) {
  return "(" + numberText(v[0]) + ", " + numberText(v[1]) + ", " + numberText(v[2]) + ")";
}

// An up within about this angle (radians) of the heading gives no
// direction across it worth the name.
const double PARALLEL = 1e-9;

/* The frame at position with a unit heading along heading and a unit up
   made perpendicular to it from up: only the directions count, so moves
   and rings are those of a unit frame. Refuses, naming the command, vectors
   that are not finite, a heading of no length and an up parallel to it. */
Mat4 placedFrame(const char* command, const Vec3& position, const Vec3& heading, const Vec3& up) {
  const struct {
    const char* what;
    const Vec3& v;
  } given[] = {{"position", position}, {"heading", heading}, {"up", up}};
  for (const auto& g : given) requireFiniteVector(command, g.v, g.what);
  const Vec3 h = unitDirection(heading), u0 = unitDirection(up);
  if (!(length(h) > 0)) error("%s: the heading %s has no direction", command, text(heading).c_str());
  if (!(length(u0) > 0)) error("%s: the up %s has no direction", command, text(up).c_str());
  const Vec3 across = u0 - h * dot(u0, h);
  if (!(length(across) > PARALLEL))
    error("%s: the up %s is parallel to the heading %s", command, text(up).c_str(), text(heading).c_str());
  const Vec3 u = across / length(across);
  return Mat4().setTranslate(position) * Mat4().setBasis(cross(u, h), u, h);
}

/* The frame a motion leaves, refused, naming the command, where its
   position is no longer finite: a finite move or offset can still carry
   the turtle past the largest double. Only the position can overflow; the
   directions stay unit. */
const Mat4& placedWithin(const char* command, const Mat4& frame) {
  requireFinitePosition(command, frameColumn(frame, 3));
  return frame;
}

/* Appends s's frame, its stiffness and the turns that led to it to the
   recording; the turns after it are counted afresh. */
void recordFrame(Turtle::TurtleState& s) {
  s.mFrames.push_back(s.mFrame);
  s.mStiffnesses.push_back(s.mStiffness);
  s.mTurnRates.push_back(s.mTurnRate);
  s.mTurnRate = Vec3(0, 0, 0);
}

/* Room for one more entry, so that handing it over cannot fail. */
template <class T>
void reserveOne(std::vector<T>& v) {
  v.reserve(v.size() + 1);
}

/* Estimates of what the built parts hold, from what they were built of
   (heldBytes). Every heap block also costs the allocator a header. */
const size_t BLOCK = 2 * sizeof(void*);
// A segment of a Bezier curve: the segment, its four points with their
// first and second differences (three blocks), its table of binomials
// (sixteen values and four row pointers, two blocks) and its gradients.
const size_t BEZIER_SEGMENT = sizeof(BezInterp<Vec3>) + 9 * sizeof(Vec3) + 16 * sizeof(double) +
                              4 * sizeof(double*) + 5 * BLOCK + sizeof(PBezInterpDiv::Gradient);

size_t curveBytes(size_t points) { return sizeof(PBezInterpDiv) + BLOCK + (points + 1) * BEZIER_SEGMENT; }

size_t curveBytes(const PBezInterpDiv& c) { return curveBytes(c.getNumControlPoints()); }

template <class T>
size_t vectorBytes(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

// A copy holds just the elements, in a block of its own.
template <class T>
size_t copyBytes(const std::vector<T>& v) {
  return v.empty() ? 0 : v.size() * sizeof(T) + BLOCK;
}

// The room a push_back onto v moves into when v is full: size + max(size,
// 1), as the library grows a vector (beside the old room until the move).
template <class T>
size_t appendBytes(const std::vector<T>& v) {
  return v.size() < v.capacity() ? 0 : (v.size() + std::max<size_t>(v.size(), 1)) * sizeof(T) + BLOCK;
}

/* A copy of s, as a saved state (the stack keeps one in each block of its
   own) or a working copy. */
size_t stateBytesOf(const Turtle::TurtleState& s) {
  return sizeof(Turtle::TurtleState) + BLOCK + copyBytes(s.mScales) + copyBytes(s.mScaleKeys) +
         copyBytes(s.mCrossSectionIds) + copyBytes(s.mCrossSectionKeys) + copyBytes(s.mFrames) +
         copyBytes(s.mStiffnesses) + copyBytes(s.mDivisions) + copyBytes(s.mTurnRates);
}

/* A cylinder built from the recording s over the profiles curves. Per
   frame the carrier keeps a copy and the cylinder an orientation pair and a
   ring count; the Bezier carrier adds a segment of its curve with its
   inflections, arc start and the roll at its tip, the straight one a point of its polyline. A
   morph keeps, per neighbouring pair of profiles, the points and gradients
   of both ends; the scale curve its values. */
size_t cylinderBytes(const Turtle::TurtleState& s, const std::vector<PBezInterpDiv*>& curves, int lastCurve) {
  size_t perFrame = sizeof(Mat4) + sizeof(std::pair<Quat, Quat>) + sizeof(int32_t);
  size_t bytes = sizeof(GeneralisedCylinder) + sizeof(CRInterp<double>) + 8 * BLOCK + s.mScales.size() * sizeof(double);
  if (s.mCarrierMode == 1) {
    perFrame += BEZIER_SEGMENT + 3 * sizeof(Vec3) + sizeof(Quat) + sizeof(double);
    bytes += sizeof(PBezCarrier) + sizeof(PBezInterpDiv);
  } else {
    perFrame += sizeof(Vec3);
    bytes += sizeof(LinCarrier) + sizeof(LinInterp<Vec3>);
  }
  bytes += s.mFrames.size() * perFrame;
  if (s.mCrossSectionMode == 1) {
    bytes += sizeof(MorphCrossSec);
    for (size_t k = 1; k < s.mCrossSectionIds.size(); ++k) {
      const int a = std::min(std::max<int>(s.mCrossSectionIds[k - 1], 0), lastCurve);
      const int b = std::min(std::max<int>(s.mCrossSectionIds[k], 0), lastCurve);
      const size_t points =
          std::max(curves[a]->getNumControlPoints(), curves[b]->getNumControlPoints()) + 1;
      bytes += 2 * points * (sizeof(Vec3) + sizeof(PBezInterpDiv::Gradient)) + 4 * BLOCK;
    }
  } else {
    bytes += sizeof(CrossSection*) + sizeof(double) + BLOCK;
  }
  return bytes;
}

}  // namespace

Turtle::TurtleState::TurtleState()
    : mCarrierMode(1),
      mCrossSectionMode(1),
      mCrossSection(0),
      mScale(1.0),
      mStiffness(0.6, 0.6),
      mFrame(Mat4::Identity()) {}

Turtle::Turtle() : mBuiltBytes(0), mSavedBytes(0) {
  // Curve 0, the unit circle: four points with tangents of half a unit.
  std::vector<Vec3> points = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(-1, 0, 0), Vec3(0, -1, 0)};
  std::vector<PBezInterpDiv::Gradient> gradients;
  for (const Vec3& g : {Vec3(0, 0.5, 0), Vec3(-0.5, 0, 0), Vec3(0, -0.5, 0), Vec3(0.5, 0, 0)})
    gradients.push_back(PBezInterpDiv::Gradient(g, g));
  std::unique_ptr<PBezInterpDiv> circle(new PBezInterpDiv(points, gradients));
  circle->setOpen(false);
  mBuiltBytes = curveBytes(*circle);
  mCurves.push_back(circle.release());
}

Turtle::~Turtle() {
  for (Interpolator<double>* p : mScaleInterpolators) delete p;
  for (PBezInterpDiv* p : mCurves) delete p;
  for (CarrierCurve* p : mCarriers) delete p;
  for (CrossSection* p : mCrossSections) delete p;
  for (GeneralisedCylinder* p : mCylinders) delete p;
}

Turtle& Turtle::move(double d) {
  requireFiniteNumber("move", d, "distance");
  mState.mFrame = placedWithin("move", mState.mFrame * translation(0, 0, d));
  return *this;
}

Turtle& Turtle::_turn(double angle, const Vec3& axis) {
  const Mat4 r = rotation(angle, axis[0], axis[1], axis[2]);
  mState.mFrame = mState.mFrame * r;
  mState.mTurnRate = turnedRate(mState.mTurnRate, r, axis * angle);
  return *this;
}

Turtle& Turtle::roll(double angle) {
  requireFiniteNumber("roll", angle, "angle");
  return _turn(angle, Vec3(0, 0, 1));
}

Turtle& Turtle::pitch(double angle) {
  requireFiniteNumber("pitch", angle, "angle");
  return _turn(angle, Vec3(1, 0, 0));
}

Turtle& Turtle::yaw(double angle) {
  requireFiniteNumber("yaw", angle, "angle");
  return _turn(-angle, Vec3(0, 1, 0));
}

// A frame set whole is where the turtle stands, not the end of the turns
// before it: none of them moves it.
Turtle& Turtle::setFrame(const Vec3& position, const Vec3& heading, const Vec3& up) {
  mState.mFrame = placedFrame("set_frame", position, heading, up);
  mState.mTurnRate = Vec3(0, 0, 0);
  return *this;
}

// A frame set relative to the current one is a turn the turtle was given:
// its rotation, shrunk along its own axis, leads to it.
Turtle& Turtle::setFrameRel(const Vec3& position, const Vec3& heading, const Vec3& up) {
  const Mat4 relative = placedFrame("set_frame_rel", position, heading, up);
  mState.mFrame = placedWithin("set_frame_rel", mState.mFrame * relative);
  mState.mTurnRate = turnedRate(mState.mTurnRate, relative, rotationVector(relative));
  return *this;
}

Turtle& Turtle::setStiffness(double incoming, double outgoing) {
  requireFiniteNumber("set_stiffness", incoming, "incoming stiffness");
  requireFiniteNumber("set_stiffness", outgoing, "outgoing stiffness");
  mState.mStiffness = Stiffness(incoming, outgoing);
  return *this;
}

Turtle& Turtle::setScale(double s) {
  requireFiniteNumber("set_scale", s, "scale");
  mState.mScale = s;
  return *this;
}

Turtle& Turtle::setCrossSection(int i) {
  mState.mCrossSection = std::min(std::max(i, 0), static_cast<int>(mCurves.size()) - 1);
  return *this;
}

int Turtle::getNumCurves() const { return static_cast<int>(mCurves.size()); }

void Turtle::setCarrierMode(int m) { mState.mCarrierMode = m; }

void Turtle::setCrossSectionMode(int m) { mState.mCrossSectionMode = m; }

Mat4 Turtle::getFrame() const { return mState.mFrame; }

Vec3 Turtle::getPosition() const { return mState.mFrame * Vec3(0, 0, 0); }

// The frame's columns as they stand: a point one unit along, less the
// position, loses the direction's bits far out (all of them past 2^53).
Vec3 Turtle::getUp() const { return frameColumn(mState.mFrame, 1); }

Vec3 Turtle::getHeading() const { return frameColumn(mState.mFrame, 2); }

Turtle& Turtle::pushState() {
  const size_t bytes = stateBytesOf(mState);
  mStateStack.push(mState);
  mSavedBytes += bytes;
  return *this;
}

Turtle& Turtle::popState() {
  if (mStateStack.empty()) throw "Turtle: pop without a matching push";
  mState = mStateStack.top();
  mSavedBytes -= stateBytesOf(mStateStack.top());
  mStateStack.pop();
  return *this;
}

void Turtle::_recordPoint(int n) {
  TurtleState& s = mState;
  s.mDivisions.push_back(n);
  if (s.mScale > 0) {
    s.mScaleKeys.push_back(Key(s.mFrames.size(), s.mScales.size()));
    s.mScales.push_back(s.mScale);
    s.mScale = -1;
  }
  if (s.mCrossSectionMode == 1 && s.mCrossSection >= 0) {
    s.mCrossSectionKeys.push_back(Key(s.mFrames.size(), s.mCrossSectionIds.size()));
    s.mCrossSectionIds.push_back(s.mCrossSection);
    s.mCrossSection = -1;
  }
  recordFrame(s);
}

Turtle& Turtle::addPoint(int n) {
  if (n < 1) throw NO_RINGS;
  if (n > limits::kMaxTubeRings) throw TOO_MANY_RINGS.c_str();
  _recordPoint(n);
  return *this;
}

Turtle& Turtle::addPoint() { return addPoint(5); }

void Turtle::beginCylinder() {
  TurtleState& s = mState;
  if (s.mCrossSection == -1 && !s.mCrossSectionIds.empty()) s.mCrossSection = s.mCrossSectionIds.back();
  if (s.mScale < 0 && !s.mScales.empty()) s.mScale = s.mScales.back();
  s.mScales.clear();
  s.mFrames.clear();
  s.mScaleKeys.clear();
  s.mStiffnesses.clear();
  s.mCrossSectionKeys.clear();
  s.mCrossSectionIds.clear();
  s.mDivisions.clear();
  s.mTurnRates.clear();
  s.mScaleKeys.push_back(Key(0, 0));
  s.mScales.push_back(s.mScale > 0 ? s.mScale : 1.0);
  s.mScale = -1;
  if (s.mCrossSectionMode == 1) {
    s.mCrossSectionKeys.push_back(Key(0, 0));
    s.mCrossSectionIds.push_back(s.mCrossSection);
    s.mCrossSection = -1;
  }
  recordFrame(s);
}

void Turtle::endCylinder() { endCylinder(5); }

void Turtle::endCylinder(int n) {
  if (mState.mFrames.empty()) throw TOO_FEW_POINTS;
  if (n < 1) throw NO_RINGS;
  if (n > limits::kMaxTubeRings) throw TOO_MANY_RINGS.c_str();
  // Everything is worked out on a copy and built aside, so that a refusal
  // leaves the turtle as it was.
  TurtleState s = mState;
  const int lastCurve = static_cast<int>(mCurves.size()) - 1;
  s.mDivisions.push_back(n);
  if (s.mScale > 0) {
    s.mScaleKeys.push_back(Key(s.mFrames.size(), s.mScales.size()));
    s.mScales.push_back(s.mScale);
  }
  if (s.mScales.empty()) {
    // Only a recording never begun with beginCylinder gets here.
    s.mScaleKeys.push_back(Key(0, 0));
    s.mScales.push_back(1.0);
  }
  // One scale holds for the whole tube: its second key, at the end, is put
  // in once the points at one place are left out.
  if (s.mScales.size() == 1) s.mScale = s.mScales[0];
  if (s.mCrossSectionMode == 1) {
    s.mCrossSectionKeys.push_back(Key(s.mFrames.size(), s.mCrossSectionIds.size()));
    if (s.mCrossSection < 0) {
      s.mCrossSection = s.mCrossSectionIds.empty() ? 0 : s.mCrossSectionIds.back();
      s.mCrossSectionIds.push_back(s.mCrossSection);
    } else {
      s.mCrossSectionIds.push_back(s.mCrossSection);
    }
  }
  recordFrame(s);
  // One ring count per segment: the last ones recorded, padded in front.
  const size_t segments = s.mFrames.size() - 1;
  if (s.mDivisions.size() > segments)
    s.mDivisions.erase(s.mDivisions.begin(), s.mDivisions.end() - segments);
  else
    s.mDivisions.insert(s.mDivisions.begin(), segments - s.mDivisions.size(), 5);

  checkRecording(s.mFrames, s.mStiffnesses, s.mScales);
  // The end recorded where add_point just recorded a point, as a loop of
  // moves and add_point does, is that point, not a segment of no length.
  leaveOutRepeatedPoints(s);
  if (s.mFrames.size() < 2) throw TOO_FEW_POINTS;
  if (s.mScales.size() == 1) {
    s.mScaleKeys.push_back(Key(s.mFrames.size() - 1, 1));
    s.mScales.push_back(s.mScales[0]);
  }
  // A morph needs two profiles.
  if (s.mCrossSectionMode == 1 && s.mCrossSectionIds.size() == 1) s.mCrossSectionIds.push_back(s.mCrossSectionIds[0]);

  std::unique_ptr<Interpolator<double> > scale(new CRInterp<double>(s.mScales));
  std::unique_ptr<CrossSection> section;
  if (s.mCrossSectionMode == 0) {
    int id = s.mCrossSection >= 0 ? s.mCrossSection : (s.mCrossSectionIds.empty() ? 0 : s.mCrossSectionIds.back());
    section.reset(new InterpCrossSec(*mCurves[std::min(std::max(id, 0), lastCurve)]));
  } else if (s.mCrossSectionMode == 1) {
    std::vector<PBezInterpDiv> curves;
    for (int32_t id : s.mCrossSectionIds) curves.push_back(*mCurves[std::min(std::max<int>(id, 0), lastCurve)]);
    section.reset(new MorphCrossSec(curves));
  } else {
    section.reset(new CrossSectionCircular(0.1));
  }
  std::unique_ptr<CarrierCurve> carrier;
  if (s.mCarrierMode == 1)
    carrier.reset(new PBezCarrier(s.mFrames, s.mStiffnesses, s.mTurnRates));
  else
    carrier.reset(new LinCarrier(s.mFrames));
  std::unique_ptr<GeneralisedCylinder> cylinder(new GeneralisedCylinder(
      carrier.get(), s.mFrames, section.get(), s.mCrossSectionKeys, scale.get(), s.mScaleKeys, s.mDivisions,
      s.mTurnRates));
  // The whole tube is counted here, before any mesh of it is made: a tube
  // too large to build is refused by the call that asked for it, not by a
  // later t:mesh().
  const long vertices = cylinder->countVertices(limits::kMaxTubeVertices);
  if (vertices > limits::kMaxTubeVertices) throw kTooManyTubeVertices.c_str();

  const size_t built = cylinderBytes(s, mCurves, lastCurve);
  reserveOne(mEndCaps);
  reserveOne(mScaleInterpolators);
  reserveOne(mCrossSections);
  reserveOne(mCarriers);
  reserveOne(mCylinders);
  reserveOne(mTubeVertices);
  mEndCaps.push_back(0);
  mScaleInterpolators.push_back(scale.release());
  mCrossSections.push_back(section.release());
  mCarriers.push_back(carrier.release());
  mCylinders.push_back(cylinder.release());
  mBuiltBytes += built;
  mTubeVertices.push_back(vertices);
  mState = std::move(s);
}

void Turtle::beginCrossSection() {
  mState.mFrames.clear();
  mState.mStiffnesses.clear();
  mState.mTurnRates.clear();
  recordFrame(mState);
}

int Turtle::endCrossSection() {
  // The frames are recorded on copies, taken up once the curve is made, so
  // that a refusal leaves the recording as it was.
  TurtleState s;
  s.mFrame = mState.mFrame;
  s.mStiffness = mState.mStiffness;
  s.mTurnRate = mState.mTurnRate;
  s.mFrames = mState.mFrames;
  s.mStiffnesses = mState.mStiffnesses;
  s.mTurnRates = mState.mTurnRates;
  recordFrame(s);
  const std::vector<Mat4>& frames = s.mFrames;
  const std::vector<Stiffness>& stiffness = s.mStiffnesses;
  checkRecording(frames, stiffness, std::vector<double>());
  std::vector<Vec3> points;
  std::vector<PBezInterpDiv::Gradient> gradients;
  PBezCarrier::stiffnessToGrad(frames, stiffness, points, gradients);
  double closedLength = 0;
  for (size_t k = 0; k < points.size(); ++k) closedLength += distance(points[k], points[(k + 1) % points.size()]);
  if (!std::isfinite(closedLength)) throw NOT_FINITE;
  if (!(closedLength > 0)) throw "Turtle: cross-section has no length";
  leaveOutRepeats(points, gradients, closedLength);
  // There and back along a line with sharp corners: flat rings, and caps
  // of no area. Handles across the line bulge it into a lens.
  if (onOneLine(points, gradients, closedLength)) throw "Turtle: cross-section has no area";

  std::unique_ptr<PBezInterpDiv> curve(new PBezInterpDiv(points, gradients));
  curve->setOpen(false);
  const size_t built = curveBytes(*curve);
  reserveOne(mCurves);
  mCurves.push_back(curve.release());
  mBuiltBytes += built;
  mState.mFrames.swap(s.mFrames);
  mState.mStiffnesses.swap(s.mStiffnesses);
  mState.mTurnRates.swap(s.mTurnRates);
  mState.mTurnRate = s.mTurnRate;
  return static_cast<int>(mCurves.size()) - 1;
}

boost::shared_ptr<Mesh> Turtle::getMesh() {
  if (meshVertices() > limits::kMaxTubeVertices) throw kTooManyTubeVertices.c_str();
  // The caps change only once the mesh is made: a refusal leaves them.
  std::vector<int32_t> caps;
  caps.reserve(mCylinders.size());
  Mesh::MeshBuilder builder;
  for (const GeneralisedCylinder* c : mCylinders) caps.push_back(c->createMesh(builder));
  boost::shared_ptr<Mesh> mesh = builder.createMesh();
  mEndCaps.swap(caps);
  return mesh;
}

boost::shared_ptr<Mesh> Turtle::getMesh(int i) {
  Mesh::MeshBuilder builder;
  if (i >= 0 && i < getNumGC()) {
    const int cap = mCylinders[i]->createMesh(builder);
    if (i < static_cast<int>(mEndCaps.size())) mEndCaps[i] = cap;
  }
  return builder.createMesh();
}

int Turtle::getNumGC() const { return static_cast<int>(mCylinders.size()); }

int Turtle::getNumEndCaps() const { return static_cast<int>(mEndCaps.size()); }

int Turtle::getEndCap(int i) const {
  if (i < 0 || i >= getNumEndCaps()) return -1;
  return mEndCaps[i];
}

long Turtle::meshVertices() const {
  long vertices = 0;
  for (long v : mTubeVertices) vertices += v;
  return vertices;
}

long Turtle::meshVertices(int i) const {
  return i >= 0 && i < static_cast<int>(mTubeVertices.size()) ? mTubeVertices[i] : 0;
}

size_t Turtle::stateBytes() const { return stateBytesOf(mState); }

// The lists _recordPoint appends to.
size_t Turtle::_pointBytes() const {
  const TurtleState& s = mState;
  const bool scale = s.mScale > 0, profile = s.mCrossSectionMode == 1 && s.mCrossSection >= 0;
  size_t bytes = appendBytes(s.mDivisions) + appendBytes(s.mFrames) + appendBytes(s.mStiffnesses);
  if (scale) bytes += appendBytes(s.mScaleKeys) + appendBytes(s.mScales);
  if (profile) bytes += appendBytes(s.mCrossSectionKeys) + appendBytes(s.mCrossSectionIds);
  return bytes;
}

// One frame more than recorded, the end's, and the work of building from
// each.
size_t Turtle::endCylinderBytes() const {
  const int lastCurve = static_cast<int>(mCurves.size()) - 1;
  const size_t frames = mState.mFrames.size() + 1;
  return stateBytesOf(mState) + cylinderBytes(mState, mCurves, lastCurve) + sizeof(Mat4) + BEZIER_SEGMENT +
         frames * limits::kTurtleWorkBytesPerFrame;
}

// The frames and stiffnesses with the end's, the points and gradients made
// of them, the curve, and the work of building it.
size_t Turtle::endCrossSectionBytes() const {
  const size_t points = mState.mFrames.size() + 1;
  return points * (sizeof(Mat4) + sizeof(Stiffness) + 2 * sizeof(Vec3) + sizeof(PBezInterpDiv::Gradient) +
                   limits::kTurtleWorkBytesPerFrame) +
         4 * BLOCK + curveBytes(points);
}

size_t Turtle::heldBytes() const {
  const TurtleState& s = mState;
  return mBuiltBytes + mSavedBytes + vectorBytes(s.mScales) + vectorBytes(s.mScaleKeys) + vectorBytes(s.mCrossSectionIds) +
         vectorBytes(s.mCrossSectionKeys) + vectorBytes(s.mFrames) + vectorBytes(s.mStiffnesses) +
         vectorBytes(s.mDivisions) + vectorBytes(s.mTurnRates) + vectorBytes(mCurves) + vectorBytes(mCarriers) +
         vectorBytes(mCrossSections) + vectorBytes(mCylinders) + vectorBytes(mScaleInterpolators) + vectorBytes(mEndCaps);
}

}  // namespace gc
}  // namespace jx
