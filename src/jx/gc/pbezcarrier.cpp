#include "jx/gc/pbezcarrier.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "jx/gc/turnrecord.h"

namespace jx {
namespace gc {

namespace {

const PBezCarrier::Stiffness DEFAULT_STIFFNESS(0.6, 0.6);
const double kPi = 3.14159265358979323846;
// Where a segment's orientations at its two ends are read: just inside it
// (getSegOrients, and the end rolls that must agree with it).
const double kSegStart = 1e-6, kSegEnd = 0.99999;

/* The roots of one component of a vector quadratic: none at all, some, or
   the component vanishes for every s. */
struct ComponentRoots {
  bool none;
  bool everywhere;
  std::vector<double> values;
};

ComponentRoots componentRoots(double a, double b, double c) {
  ComponentRoots r = {false, false, std::vector<double>()};
  double r1 = 0, r2 = 0;
  if (std::fabs(a) >= 1e-6) {
    const int n = PBezCarrier::rootsQuad(a, b, b * b - 4 * a * c, r1, r2);
    if (n == 0) r.none = true;
    if (n >= 1) r.values.push_back(r1);
    if (n == 2) r.values.push_back(r2);
  } else if (std::fabs(b) >= 1e-6) {
    r.values.push_back(-c / b);
  } else if (std::fabs(c) < 1e-6) {
    r.everywhere = true;
  } else {
    r.none = true;  // also NaN coefficients
  }
  return r;
}

/* The values of from that lie within 0.001 of some value of near, in order;
   each value of from is taken once, so at most two remain. */
std::vector<double> matching(const std::vector<double>& from, const std::vector<double>& near) {
  std::vector<double> out;
  for (double x : from)
    for (double y : near)
      if (std::fabs(x - y) < 0.001) {
        out.push_back(x);
        break;
      }
  return out;
}

bool outside01(double x) { return !(x >= 0 && x <= 1); }

/* v mirrored in the plane through the origin across n; v itself where n
   is zero. */
Vec3 reflect(const Vec3& v, const Vec3& n) {
  const Vec3 u = unitDirection(n);
  if (!(dot(u, u) > 0)) return v;
  return v - u * (2 * dot(u, v));
}

/* One segment of the path by its four control points. */
struct Segment {
  explicit Segment(std::vector<Vec3> points)
      : p(std::move(points)),
        a1((p[1] - p[0]) * 3),
        a2((p[2] - p[1] * 2 + p[0]) * 3),
        a3(p[3] - p[2] * 3 + p[1] * 3 - p[0]) {}

  /* The unit tangent at f; where the derivative vanishes (a handle of no
     length at an end), its limit: towards the nearest control point that
     differs from the end's. */
  Vec3 tangent(double f) const {
    const double g = 1 - f;
    const Vec3 d = (p[1] - p[0]) * (g * g) + (p[2] - p[1]) * (2 * g * f) + (p[3] - p[2]) * (f * f);
    const double size = length(p[1] - p[0]) + length(p[2] - p[1]) + length(p[3] - p[2]);
    if (length(d) > 1e-12 * size) return unitDirection(d);
    const Vec3 ways[2][3] = {{p[1] - p[0], p[2] - p[0], p[3] - p[0]}, {p[3] - p[2], p[3] - p[1], p[3] - p[0]}};
    for (const Vec3& w : ways[f > 0.5 ? 1 : 0])
      if (length(w) > 1e-12 * size) return unitDirection(w);
    return unitDirection(d);
  }

  /* The direction from the point at a to the point at b, (x(b) - x(a)) /
     (b - a) from the power form: no two nearby points are subtracted, so a
     short step keeps its direction's digits. */
  Vec3 chord(double a, double b) const { return a1 + a2 * (a + b) + a3 * (a * a + a * b + b * b); }

  /* The same segment arriving along heading: its last handle as long,
     turned onto it. */
  Segment arrivingAlong(const Vec3& heading) const {
    std::vector<Vec3> q = p;
    q[2] = p[3] - unitDirection(heading) * distance(p[3], p[2]);
    return Segment(q);
  }

  std::vector<Vec3> p;
  Vec3 a1, a2, a3;
};

/* The up of frame, turned with its heading onto tangent by the shortest
   arc (a half turn about the up itself where they are opposed). */
Vec3 upAlong(const Mat4& frame, const Vec3& tangent) {
  const Vec3 heading = unitDirection(frameHeading(frame));
  Vec3 up = frame * Vec3(0, 1, 0) - framePosition(frame);
  const double across = 1 + dot(heading, tangent);
  if (across > 1e-12) up -= (heading + tangent) * (dot(up, tangent) / across);
  return up;
}

/* The rotation that turns x onto the unit tangent and y onto up, made
   perpendicular to it. */
Quat ringRotation(const Vec3& tangent, const Vec3& up) {
  const Vec3 u = unitDirection(up - tangent * dot(tangent, up));
  return Quat(Mat4().setBasis(tangent, u, cross(tangent, u)));
}

/* Column k of frame's rotation as a unit vector, read off the matrix: no
   position is subtracted, so a frame far out keeps its axes' last digits. */
Vec3 axisOf(const Mat4& frame, int k) {
  return unitDirection(Vec3(frame.get(0, k), frame.get(1, k), frame.get(2, k)));
}

/* v turned half a turn about the unit axis n. */
Vec3 halfTurned(const Vec3& v, const Vec3& n) { return n * (2 * dot(n, v)) - v; }

/* The axis, across the unit direction d, of the half turn a segment makes
   that leaves along frame a's heading and turns back along its line into
   frame b's. Ever tighter turns bend in the plane in which the turtle's
   heading turned, and carry the rings half a turn about its normal,
   leaving whatever else b is turned by (a roll about the heading) to be
   spread along the segment. Where the turns that led to b are known, the
   way b's heading lies just short of them (shortOf) and a's heading span
   that plane: on a line the headings' own plane is only their last digits,
   a pitch of 1e-9 before a yaw of pi. Else the headings' normal, wherever
   their digits still give it. At a half turn too exact for that the frames
   alone cannot say in which plane the turtle turned: b is then a turned
   half a turn about the up or the side of one of the frames and rolled,
   and the reading that rolls least is taken; of two readings that roll
   alike (a roll after the turn and its opposite before it), the one nearer
   the headings' normal. */
Vec3 halfTurnAxis(const Mat4& a, const Mat4& b, const Vec3& shortOf, const Vec3& d) {
  const Vec3 turned = cross(axisOf(a, 2), shortOf);
  if (length(turned) > 0) return unitDirection(turned);
  const Vec3 normal = cross(axisOf(a, 2), axisOf(b, 2));
  // Well above the rounding of the frames' axes, well below the bend that
  // still makes a segment's shape.
  if (length(normal) > 1e-12) return unitDirection(normal);
  const Vec3 up = axisOf(a, 1), endUp = axisOf(b, 1);
  Vec3 best(0, 0, 0);
  double leastRoll = 0, nearest = 0;
  for (const Vec3& axis : {up, axisOf(a, 0), endUp, axisOf(b, 0)}) {
    const Vec3 n = unitDirection(axis - d * dot(d, axis));
    const double roll = std::acos(std::min(std::max(dot(halfTurned(up, n), endUp), -1.0), 1.0));
    const double near = std::fabs(dot(n, normal));
    const bool less = roll < leastRoll - 1e-9, alike = !(std::fabs(roll - leastRoll) > 1e-9);
    if (!(length(best) > 0) || less || (alike && near > nearest)) {
      best = n;
      leastRoll = roll;
      nearest = near;
    }
  }
  return best;
}

/* The rotation on a segment that lies on one line, at f. Where it turns
   back along the line, leaving along frame a's heading and arriving along
   frame b's, it is the limit of tight bends: the start's rotation up to the
   turn, then that turned by the half turn such bends make; the cylinder
   spreads what remains between the frames along the segment, as it does on
   a bend. Elsewhere the identity. */
Quat turningBack(const Mat4& a, const Mat4& b, const Vec3& shortOf, const Segment& s, double f) {
  const Vec3 start = s.tangent(0), end = s.tangent(1);
  const bool alongHeadings = dot(start, frameHeading(a)) > 0 && dot(end, frameHeading(b)) > 0;
  if (!alongHeadings || !(dot(start, end) < 0)) return Quat();
  const Vec3 up = upAlong(a, start);
  if (!(dot(s.tangent(f), start) < 0)) return ringRotation(start, up);
  return ringRotation(start * -1.0, halfTurned(up, halfTurnAxis(a, b, shortOf, start)));
}

// Double reflection carries a direction along a curve without twisting it
// about the tangent, exactly on plane curves whatever the number of steps.
// Elsewhere more steps only spread the twist more faithfully inside a
// segment, whose end the cylinder brings onto the next frame in any case.
const int TRANSPORT_STEPS = 8;

/* The up of frame a turned onto the segment's tangent at its start and
   carried along it to f, where the tangent is left in tangent. */
Vec3 carriedUp(const Mat4& a, const Segment& s, double f, Vec3& tangent) {
  tangent = s.tangent(0);
  Vec3 up = upAlong(a, tangent);
  double from = 0;
  for (int k = 1; k <= TRANSPORT_STEPS; ++k) {
    const double to = f * k / TRANSPORT_STEPS;
    // The first mirror swaps the two points; the second turns the mirrored
    // tangent onto the tangent at the new point.
    const Vec3 chord = s.chord(from, to), next = s.tangent(to);
    up = reflect(up, chord);
    up = reflect(up, next - reflect(tangent, chord));
    tangent = next;
    from = to;
  }
  return up;
}

/* The angle between unit directions u and w. */
double angleBetween(const Vec3& u, const Vec3& w) { return std::atan2(length(cross(u, w)), dot(u, w)); }

/* The right-handed angle about the unit axis from u to w, both taken
   across it. */
double angleAbout(const Vec3& axis, const Vec3& u, const Vec3& w) {
  const Vec3 a = u - axis * dot(axis, u), b = w - axis * dot(axis, w);
  return std::atan2(dot(cross(a, b), axis), dot(a, b));
}

/* v turned by angle about the unit axis. */
Vec3 turnedAbout(const Vec3& v, const Vec3& axis, double angle) {
  const double c = std::cos(angle), sn = std::sin(angle);
  return v * c + cross(axis, v) * sn + axis * (dot(axis, v) * (1 - c));
}

/* The share of the segment's turn from its start tangent that is made
   where the tangent is tangent: where a segment bends back sharply, 0
   before the bend and 1 after. */
double turnShare(const Segment& s, const Vec3& tangent) {
  const Vec3 start = s.tangent(0);
  const double whole = angleBetween(start, s.tangent(1));
  if (!(whole > 0)) return 0;
  return std::min(std::max(angleBetween(start, tangent) / whole, 0.0), 1.0);
}

/* How wholly a segment whose end heading lies apart from the opposite of
   its start heading is read by the turtle's turns: 1 up to kRecordNear, 0
   from kRecordFar, smoothly between. */
double recordShare(double apart) {
  const double near = PBezCarrier::kRecordNear, far = PBezCarrier::kRecordFar;
  if (!(apart > near)) return 1;
  if (!(apart < far)) return 0;
  const double x = (far - apart) / (far - near);
  return x * x * (3 - 2 * x);
}

// A roll of half a turn is a tie between two ways round, below this a
// matter of rounding (radians).
const double TIE = 2e-9;

bool isTie(double angle) { return !(kPi - std::fabs(angle) > TIE); }

/* The rolls about the end tangent that bring the end frame's up onto the
   segment's rings as read by its own plane (the up carried along the path)
   and as read by the turtle's turns (the start's up turned half a turn
   about axis). */
std::pair<double, double> endRolls(const Mat4& a, const Mat4& b, const Segment& s, const Vec3& axis) {
  Vec3 tangent;
  const Vec3 carried = carriedUp(a, s, kSegEnd, tangent);
  const Vec3 endUp = upAlong(b, tangent);
  const Vec3 turned = halfTurned(upAlong(a, s.tangent(0)), axis);
  return std::make_pair(angleAbout(tangent, carried, endUp), angleAbout(tangent, turned, endUp));
}

/* The roll about the path by which a curved segment from frame a to frame
   b, the turns to b of rate, turns its rings where it bends back: none
   unless its end heading lies within kRecordFar of the opposite of its
   start heading and the turns are known. There the rings, carried along
   the path, turn half a turn about the normal of the path's plane, which
   so near to a line is the plane of the headings' last digits; the turtle
   turned its heading in the plane of its turns. The roll is the angle
   from the one half turn to the other, as much of it as recordShare says;
   the cylinder spreads what remains between the frames. A roll of exactly
   half a turn either way is taken the way of the turns a little short. */
double tipRollOf(const Mat4& a, const Mat4& b, const Vec3& rate, const Segment& s) {
  const double share = recordShare(kPi - angleBetween(axisOf(a, 2), axisOf(b, 2)));
  if (!(share > 0)) return 0;
  const Vec3 n = cross(axisOf(a, 2), headingShortOf(b, rate));
  if (!(length(n) > 0)) return 0;
  std::pair<double, double> rolls = endRolls(a, b, s, unitDirection(n));
  if (isTie(rolls.first) || isTie(rolls.second)) {
    const Mat4 shorter = shortOfTurns(b, rate, kShortOfShare);
    const Vec3 m = cross(axisOf(a, 2), headingShortOf(shorter, rate));
    if (length(m) > 0) {
      const std::pair<double, double> near =
          endRolls(a, shorter, s.arrivingAlong(frameHeading(shorter)), unitDirection(m));
      if (isTie(rolls.first) && !isTie(near.first)) rolls.first = std::copysign(kPi, near.first);
      if (isTie(rolls.second) && !isTie(near.second)) rolls.second = std::copysign(kPi, near.second);
    }
  }
  return share * (rolls.first - rolls.second);
}

/* The inflection count of a segment by its control points. */
int inflectionCount(const std::vector<Vec3>& p) {
  if (PBezCarrier::collinear(p)) return 3;
  double a = 0, b = 0;
  return PBezCarrier::findInflectionPointsVec(p, a, b);
}

/* The rotation at f of a segment s with the given inflection count and
   tip roll, from frame a to frame b, the turns to b of rate: the identity
   on one that is straight, the limit of tight bends on one that turns back
   along its line, elsewhere the start's up carried along the path. */
Quat segmentRotation(const Mat4& a, const Mat4& b, const Vec3& rate, const Segment& s, int count, double tipRoll,
                     double f) {
  if (count > 2) return Quat();
  if (count < 0) return turningBack(a, b, headingShortOf(b, rate), s, f);
  Vec3 tangent;
  Vec3 up = carriedUp(a, s, f, tangent);
  if (tipRoll != 0) up = turnedAbout(up, tangent, tipRoll * turnShare(s, tangent));
  return ringRotation(tangent, up);
}

}  // namespace

PBezCarrier::PBezCarrier() : mInterpolator(nullptr) {}

PBezCarrier::PBezCarrier(const std::vector<Mat4>& frames) : mInterpolator(nullptr) { setReferenceFrames(frames); }

PBezCarrier::PBezCarrier(const std::vector<Mat4>& frames, const std::vector<Stiffness>& stiffness)
    : mInterpolator(nullptr) {
  setReferenceFrames(frames, stiffness);
}

PBezCarrier::PBezCarrier(const std::vector<Mat4>& frames, const std::vector<Stiffness>& stiffness,
                         const std::vector<Vec3>& turnRates)
    : mInterpolator(nullptr) {
  setReferenceFrames(frames, stiffness, turnRates);
}

PBezCarrier::PBezCarrier(const PBezCarrier& other)
    : CarrierCurve(),
      mInflectionCounts(other.mInflectionCounts),
      mInflectionParams(other.mInflectionParams),
      mFrames(other.mFrames),
      mInterpolator(other.mInterpolator ? new PBezInterpDiv(*other.mInterpolator) : nullptr),
      mTurnRates(other.mTurnRates),
      mTipRolls(other.mTipRolls) {}

PBezCarrier& PBezCarrier::operator=(const PBezCarrier& other) {
  if (this != &other) {
    PBezInterpDiv* path = other.mInterpolator ? new PBezInterpDiv(*other.mInterpolator) : nullptr;
    delete mInterpolator;
    mInterpolator = path;
    mInflectionCounts = other.mInflectionCounts;
    mInflectionParams = other.mInflectionParams;
    mFrames = other.mFrames;
    mTurnRates = other.mTurnRates;
    mTipRolls = other.mTipRolls;
  }
  return *this;
}

PBezCarrier::~PBezCarrier() { delete mInterpolator; }

void PBezCarrier::deleteData() {
  delete mInterpolator;
  mInterpolator = nullptr;
  mInflectionCounts.clear();
  mInflectionParams.clear();
  mFrames.clear();
  mTurnRates.clear();
  mTipRolls.clear();
}

void PBezCarrier::setReferenceFrames(const std::vector<Mat4>& frames) {
  setReferenceFrames(frames, std::vector<Stiffness>(frames.size(), DEFAULT_STIFFNESS));
}

void PBezCarrier::setReferenceFrames(const std::vector<Mat4>& frames, const std::vector<Stiffness>& stiffness) {
  setReferenceFrames(frames, stiffness, std::vector<Vec3>());
}

void PBezCarrier::setReferenceFrames(const std::vector<Mat4>& frames, const std::vector<Stiffness>& stiffness,
                                     const std::vector<Vec3>& turnRates) {
  const std::vector<Mat4> f(frames);  // frames may be our own
  std::vector<Vec3> given(turnRates.size() == frames.size() ? turnRates : std::vector<Vec3>());
  deleteData();
  mTurnRates.swap(given);
  std::vector<Vec3> points;
  std::vector<Gradient> gradients;
  stiffnessToGrad(f, stiffness, points, gradients);
  mInterpolator = new PBezInterpDiv(points, gradients);
  mFrames = f;
  const int segments = mInterpolator->getNumSegments();
  for (int i = 0; i < segments; ++i) {
    mInflectionCounts.push_back(0);
    mInflectionParams.push_back(std::make_pair(0.0, 0.0));
    updateInflectionPoints(i);
  }
  mTipRolls.assign(segments, 0.0);
  if (mTurnRates.empty()) return;
  // Most segments are far from turning back: a dot tells, before their
  // points are fetched.
  const double farFromBack = -std::cos(kRecordFar);
  for (int i = 0; i < segments; ++i)
    if (mInflectionCounts[i] >= 0 && mInflectionCounts[i] <= 2 &&
        dot(axisOf(mFrames[i], 2), axisOf(mFrames[i + 1], 2)) < farFromBack)
      mTipRolls[i] = tipRollOf(mFrames[i], mFrames[i + 1], mTurnRates[i + 1],
                               Segment(mInterpolator->getSegmentControlPoints(i)));
}

std::vector<Mat4> PBezCarrier::getReferenceFrames() const { return mFrames; }

const Interpolator<Vec3>* PBezCarrier::getInterpolator() const { return mInterpolator; }

void PBezCarrier::updateInflectionPoints(int i) {
  if (i < 0 || i >= static_cast<int>(mInflectionCounts.size())) return;
  const std::vector<Vec3> p = mInterpolator->getSegmentControlPoints(i);
  if (collinear(p)) {
    mInflectionCounts[i] = 3;
    return;
  }
  double a = 0, b = 0;
  mInflectionCounts[i] = findInflectionPointsVec(p, a, b);
  mInflectionParams[i] = std::make_pair(toSingle(a), toSingle(b));
}

Quat PBezCarrier::orient(double t) const {
  if (!mInterpolator) return Quat();
  const int m = mInterpolator->getNumSegments();
  if (m <= 0 || static_cast<int>(mInflectionCounts.size()) < m || static_cast<int>(mFrames.size()) <= m)
    return Quat();
  const int i = segmentOf(t, m);
  if (mInflectionCounts[i] > 2) return Quat();
  const double f = std::min(std::max(t - i, 0.0), 1.0);
  const Vec3 rate = i + 1 < static_cast<int>(mTurnRates.size()) ? mTurnRates[i + 1] : Vec3(0, 0, 0);
  const double tip = i < static_cast<int>(mTipRolls.size()) ? mTipRolls[i] : 0;
  return segmentRotation(mFrames[i], mFrames[i + 1], rate, Segment(mInterpolator->getSegmentControlPoints(i)),
                         mInflectionCounts[i], tip, f);
}

Quat PBezCarrier::orientDer(double) const { return Quat(); }

std::pair<Quat, Quat> PBezCarrier::getSegOrients(int i) const {
  return std::make_pair(orient(i + kSegStart), orient(i + kSegEnd));
}

// The same sample points as getSegOrients, on the segment rebuilt to arrive
// along end's heading and read with end's turns.
std::pair<Quat, Quat> PBezCarrier::getSegOrientsEndingAt(int i, const Mat4& end, const Vec3& endRate) const {
  if (!mInterpolator || i < 0 || i >= mInterpolator->getNumSegments() || i + 1 >= static_cast<int>(mFrames.size()))
    return getSegOrients(i);
  const Segment s = Segment(mInterpolator->getSegmentControlPoints(i)).arrivingAlong(frameHeading(end));
  const int count = inflectionCount(s.p);
  const double tip = count >= 0 && count <= 2 ? tipRollOf(mFrames[i], end, endRate, s) : 0;
  const double a = i + kSegStart, b = i + kSegEnd;
  return std::make_pair(segmentRotation(mFrames[i], end, endRate, s, count, tip, std::min(std::max(a - i, 0.0), 1.0)),
                        segmentRotation(mFrames[i], end, endRate, s, count, tip, std::min(std::max(b - i, 0.0), 1.0)));
}

Quat PBezCarrier::getFrenetFrame(double t) const {
  if (!mInterpolator) return Quat();
  const int m = mInterpolator->getNumSegments();
  if (m <= 0 || static_cast<int>(mInflectionCounts.size()) < m) return Quat();
  // Each step back lowers t by 0.05; matches need t within the domain, so
  // the steps end.
  for (;;) {
    const int i = segmentOf(t, m);
    const double f = t - i;
    Vec3 tangent = mInterpolator->getDerivative(t);
    if (length(tangent) < 1e-6) tangent = Vec3(1, 0, 0);
    tangent.normalise();
    const int c = mInflectionCounts[i];
    const double p1 = mInflectionParams[i].first, p2 = mInflectionParams[i].second;
    if ((c == 1 && std::fabs(f - p1) < 1e-6) ||
        (c == 2 && (std::fabs(f - p1) < 1e-6 || std::fabs(f - p2) < 1e-6))) {
      t -= 0.05;
      continue;
    }
    if (c < 0 || c > 2) return Quat();
    return Quat(Vec3(1, 0, 0), tangent);
  }
}

int PBezCarrier::stiffnessToGrad(const std::vector<Mat4>& frames, const std::vector<Stiffness>& stiffness,
                                 std::vector<Vec3>& points, std::vector<Gradient>& gradients) {
  const int n = static_cast<int>(frames.size());
  points.assign(n, Vec3());
  gradients.assign(n, Gradient(Vec3(), Vec3()));
  if (n == 0) return -1;
  std::vector<Vec3> headings(n);
  for (int k = 0; k < n; ++k) {
    points[k] = framePosition(frames[k]);
    headings[k] = frameHeading(frames[k]);
  }
  auto stiff = [&](int k) { return k < static_cast<int>(stiffness.size()) ? stiffness[k] : DEFAULT_STIFFNESS; };
  const double closing = toSingle(distance(points[n - 1], points[0]));
  gradients[n - 1].second = headings[n - 1] * (closing * stiff(n - 1).first);
  gradients[0].first = headings[0] * (closing * stiff(0).second);
  for (int v = 0; v + 1 < n; ++v) {
    const double chord = toSingle(distance(points[v], points[v + 1]));
    gradients[v].second = headings[v] * (chord * stiff(v).second);
    gradients[v + 1].first = headings[v + 1] * (chord * stiff(v + 1).first);
  }
  return n - 1;
}

int PBezCarrier::findInflectionPointsVec(const std::vector<Vec3>& p, double& out1, double& out2) {
  // The legs as fractions of the control polygon's length: the roots'
  // tolerances then judge the segment's shape, whatever its size (its
  // cross products grow with the square of the size). All four at one
  // point leave the legs zero, degenerate.
  const double size = distance(p[0], p[1]) + distance(p[1], p[2]) + distance(p[2], p[3]);
  const double k = size > 0 ? 1 / size : 0;
  const Vec3 d1 = (p[1] - p[0]) * k, d2 = (p[2] - p[1]) * k, d3 = (p[3] - p[2]) * k;
  const Vec3 a = d2 - d1;
  const Vec3 b = (d3 - d1) - a * 2;
  int count = roots(cross(b, a), cross(b, d1), cross(a, d1), out1, out2);
  if (count == 2 && outside01(out2)) count = 1;
  if (count >= 1 && outside01(out1)) {
    out1 = out2;
    --count;
  }
  return count;
}

int PBezCarrier::roots(const Vec3& a2, const Vec3& a1, const Vec3& a0, double& out1, double& out2) {
  const ComponentRoots x = componentRoots(a2[0], a1[0], a0[0]);
  const ComponentRoots y = componentRoots(a2[1], a1[1], a0[1]);
  const ComponentRoots z = componentRoots(a2[2], a1[2], a0[2]);
  if (x.none || y.none || z.none) return 0;
  std::vector<double> result;
  if (x.everywhere && y.everywhere) {
    if (z.everywhere) return -1;
    result = z.values;
  } else {
    std::vector<double> candidates;
    if (x.everywhere)
      candidates = y.values;
    else if (y.everywhere)
      candidates = x.values;
    else
      candidates = matching(x.values, y.values);
    if (candidates.empty()) return 0;
    result = z.everywhere ? candidates : matching(candidates, z.values);
  }
  if (!result.empty()) out1 = out2 = result[0];
  if (result.size() > 1) out2 = result[1];
  return static_cast<int>(result.size());
}

int PBezCarrier::roots(double a, double b, double c, double& out1, double& out2) {
  if (std::fabs(a) >= 1e-6) return rootsQuad(a, b, b * b - 4 * a * c, out1, out2);
  if (std::fabs(b) < 1e-6) return std::fabs(c) < 1e-6 ? -1 : 0;
  out1 = out2 = -c / b;
  return 1;
}

int PBezCarrier::rootsQuad(double a, double b, double disc, double& out1, double& out2) {
  if (std::fabs(disc) < 0.001) {
    out1 = out2 = -b / (2 * a);
    return 1;
  }
  if (disc < 0) return 0;
  const double r = std::sqrt(disc);
  if (a >= 0) {
    out1 = (-b - r) / (2 * a);
    out2 = (r - b) / (2 * a);
  } else {
    out1 = (r - b) / (2 * a);
    out2 = (-b - r) / (2 * a);
  }
  return 2;
}

double PBezCarrier::rootLinear(double a, double b) { return -b / a; }

double PBezCarrier::determinant(double a, double b, double c) { return b * b - 4 * a * c; }

bool PBezCarrier::parallel(const Vec3& u, const Vec3& w) {
  const double su = toSingle(dot(u, u));
  if (std::fabs(su) < 0.001) return true;
  const double sw = toSingle(dot(w, w));
  if (std::fabs(sw) < 0.001) return true;
  const double c = toSingle(dot(u, w) / (std::sqrt(su) * std::sqrt(sw)));
  return std::fabs(c - 1) < 0.001;
}

bool PBezCarrier::collinear(const std::vector<Vec3>& p) {
  // The legs as fractions of the chord, so that parallel's tolerances
  // judge the shape and not the size: a small model's bends are bends.
  // Without a chord only four points at one place are straight.
  const double chord = distance(p[0], p[3]);
  if (!(chord > 0)) return p[1] == p[0] && p[2] == p[0];
  const Vec3 along = (p[3] - p[0]) / chord;
  return parallel((p[1] - p[0]) / chord, along) && parallel((p[2] - p[1]) / chord, along) &&
         parallel((p[3] - p[2]) / chord, along);
}

}  // namespace gc
}  // namespace jx
