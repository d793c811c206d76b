#include "jx/gc/generalisedcylinder.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "jx/common/costlimits.h"
#include "jx/gc/turnrecord.h"

namespace jx {
namespace gc {

namespace {

double lookup(const std::vector<GeneralisedCylinder::Key>& keys, double t) {
  if (keys.empty()) return t;
  if (t < keys[0].first) return keys[0].second;
  for (size_t k = 0; k + 1 < keys.size(); ++k)
    if (t < keys[k + 1].first)
      return keys[k].second + (t - keys[k].first) / (keys[k + 1].first - keys[k].first) *
                                  (keys[k + 1].second - keys[k].second);
  return keys.back().second;
}

// Ends whose dot is nearer 0 than this are a half turn apart to within
// the rounding of frames after many turns: neither way is the shorter.
const double TIE = 1e-9;

/* The end of a segment's correction as slerp is to be given it, for the
   rings to turn the shorter way from one end to the other. slerp takes the
   arc from the negated start for ends nearly a half turn apart (their dot
   within its threshold of 0), the longer one where the dot is positive;
   there the end is given negated, so that the arc is the shorter. A half
   turn to within rounding has no shorter way: it goes the way of the same
   segment a little short of the turns that led to its end (shortFrom,
   shortTo, when shortOf), else one fixed way in the start's own
   coordinates: positive about the heading, else about the x axis, else
   about the up. */
Quat halfTurnEnd(const Quat& from, const Quat& to, bool shortOf, const Quat& shortFrom, const Quat& shortTo) {
  const double d = from.dot(to);
  if (!(std::fabs(d) < Quat::EPSILON)) return to;
  // The end the arc from `from` is to reach: to, or the same rotation as -to.
  Quat target = d > 0 ? to : to * -1.0;
  if (!(std::fabs(d) >= TIE)) {
    const double sign = shortFrom.dot(from) < 0 ? -1.0 : 1.0;
    const double near = shortFrom.dot(shortTo) * sign;
    if (shortOf && std::fabs(near) >= TIE) {
      const Quat nearEnd = near > 0 ? shortTo : shortTo * -1.0;
      target = nearEnd.dot(to) * sign > 0 ? to : to * -1.0;
    } else {
      // The turn from one end to the other, applied first, so in the ring's
      // own coordinates.
      const Vec3 axis = (to * from.inverse()).v;
      const double SIDE = 1e-9;  // below this a component is rounding of 0
      const double way = std::fabs(axis[2]) > SIDE ? axis[2] : std::fabs(axis[0]) > SIDE ? axis[0] : axis[1];
      target = way > 0 ? to : to * -1.0;
    }
  }
  // Ends this far apart make slerp start from the negated start, so it
  // arrives at the negation of the end it is given.
  return target * -1.0;
}

/* A triangle, unless a collapsed ring would make it repeat a corner. */
void addTriangle(Mesh::MeshBuilder& builder, int a, int b, int c) {
  if (a != b && b != c && a != c) builder.addFace(a, b, c);
}

}  // namespace

const std::string kTooManyTubeVertices =
    "Turtle: the tubes would make more than " + limits::figureText(limits::kMaxTubeVertices) + " vertices";

/* A ring as placed: its first vertex index, its profile and the profile's
   closed length. */
struct GeneralisedCylinder::Ring {
  int first;
  std::vector<Vec3> profile;
  double length;

  int size() const { return static_cast<int>(profile.size()); }
  int vertex(int k) const { return first + k % size(); }
  /* Edge k to k + 1 as a fraction of the closed length; a ring without
     length takes every edge as an equal share. */
  double edge(int k) const {
    const int n = size();
    return length > 0 ? distance(profile[k % n], profile[(k + 1) % n]) / length : 1.0 / n;
  }
};

GeneralisedCylinder::GeneralisedCylinder(const CarrierCurve* carrier, const std::vector<Mat4>& frames,
                                         const CrossSection* crossSection, const std::vector<Key>& crossSectionKeys,
                                         const Interpolator<double>* scaleInterpolator,
                                         const std::vector<Key>& scaleKeys, const std::vector<int32_t>& divisions)
    : GeneralisedCylinder(carrier, frames, crossSection, crossSectionKeys, scaleInterpolator, scaleKeys, divisions,
                          std::vector<Vec3>()) {}

GeneralisedCylinder::GeneralisedCylinder(const CarrierCurve* carrier, const std::vector<Mat4>& frames,
                                         const CrossSection* crossSection, const std::vector<Key>& crossSectionKeys,
                                         const Interpolator<double>* scaleInterpolator,
                                         const std::vector<Key>& scaleKeys, const std::vector<int32_t>& divisions,
                                         const std::vector<Vec3>& turnRates)
    : mCarrier(carrier),
      mCrossSection(crossSection),
      mScaleInterpolator(scaleInterpolator),
      mDivisions(divisions) {
  std::vector<Quat> quats;
  quats.reserve(frames.size());
  for (const Mat4& f : frames) quats.push_back(Quat(f));
  updateOrients(quats, frames, turnRates);
  mCrossSectionKeys = crossSectionKeys;
  mScaleKeys = scaleKeys;
}

GeneralisedCylinder::GeneralisedCylinder(const CarrierCurve* carrier, const std::vector<Mat4>& frames,
                                         const CrossSection* crossSection, const std::vector<Key>& crossSectionKeys,
                                         const Interpolator<double>* scaleInterpolator,
                                         const std::vector<Key>& scaleKeys)
    : GeneralisedCylinder(carrier, frames, crossSection, crossSectionKeys, scaleInterpolator, scaleKeys,
                          std::vector<int32_t>(std::max(carrier->getInterpolator()->getNumControlPoints() - 1, 0), 5)) {}

void GeneralisedCylinder::updateOrients(const std::vector<Quat>& quats) {
  updateOrients(quats, std::vector<Mat4>(), std::vector<Vec3>());
}

void GeneralisedCylinder::updateOrients(const std::vector<Quat>& quats, const std::vector<Mat4>& frames,
                                        const std::vector<Vec3>& turnRates) {
  mOrients.clear();
  const int segments = mCarrier->getInterpolator()->getNumSegments();
  const bool known = frames.size() == quats.size() && turnRates.size() == quats.size();
  for (int i = 0; i < segments && i + 1 < static_cast<int>(quats.size()); ++i) {
    const std::pair<Quat, Quat> s = mCarrier->getSegOrients(i);
    const Quat start = quats[i] * s.first.inverse(), end = quats[i + 1] * s.second.inverse();
    // Only a correction a half turn to within rounding asks how the
    // segment turns a little short of its end's turns.
    Quat shortStart, shortEnd;
    const bool shortOf = known && std::fabs(start.dot(end)) < TIE && length(turnRates[i + 1]) > 0;
    if (shortOf) {
      const Mat4 shorter = shortOfTurns(frames[i + 1], turnRates[i + 1], kShortOfShare);
      const std::pair<Quat, Quat> near = mCarrier->getSegOrientsEndingAt(i, shorter, turnRates[i + 1]);
      shortStart = quats[i] * near.first.inverse();
      shortEnd = Quat(shorter) * near.second.inverse();
    }
    mOrients.push_back(std::make_pair(start, halfTurnEnd(start, end, shortOf, shortStart, shortEnd)));
  }
}

Quat GeneralisedCylinder::orient(double t) const {
  if (mOrients.empty()) return mCarrier->orient(t);
  const int m = std::min(mCarrier->getInterpolator()->getNumSegments(), static_cast<int>(mOrients.size()));
  const int i = segmentOf(t, m);
  const Quat q = mOrients[i].first.slerp(t - i, mOrients[i].second);
  return q * mCarrier->orient(t);
}

double GeneralisedCylinder::getCrossSectionV(double t) const { return lookup(mCrossSectionKeys, t); }

double GeneralisedCylinder::getScaleV(double t) const { return lookup(mScaleKeys, t); }

double GeneralisedCylinder::getTotalLengthSquared(const std::vector<Vec3>& ring) const {
  const size_t n = ring.size();
  if (n == 0) return 0;
  double l = 0;
  for (size_t k = 1; k < n; ++k) l += distance(ring[k - 1], ring[k]);
  return l + distance(ring[n - 1], ring[0]);
}

double GeneralisedCylinder::scaleAt(double t) const { return mScaleInterpolator->getPosition(getScaleV(t)); }

std::vector<Vec3> GeneralisedCylinder::profileAt(double t) const {
  return mCrossSection->getCrossSection(getCrossSectionV(t), scaleAt(t));
}

long GeneralisedCylinder::ringSize(double t) const {
  return mCrossSection->getCrossSectionSize(getCrossSectionV(t), scaleAt(t));
}

GeneralisedCylinder::Ring GeneralisedCylinder::makeRing(double t, double tmax, Mesh::MeshBuilder& builder) const {
  Ring r;
  r.profile = profileAt(t);
  r.length = getTotalLengthSquared(r.profile);
  r.first = builder.getNumVerticies();
  const Quat q = orient(t);
  const Vec3 c = mCarrier->getInterpolator()->getPosition(t);
  const double v = tmax > 0 ? t / tmax : 0;
  const int n = r.size();
  double along = 0;
  for (int k = 0; k < n; ++k) {
    builder.addVertex(c + q * r.profile[k]);
    // u runs 0 at point 0 to 1 halfway round and back to 0.
    const double o = r.length > 0 ? along / r.length : static_cast<double>(k) / n;
    builder.addVertexUV(o <= 0.5 ? 2 * o : 2 * (1 - o), v);
    if (k + 1 < n) along += distance(r.profile[k], r.profile[k + 1]);
  }
  return r;
}

/* Walks both rings by normalised arc length: a step on both where their
   next points meet, else a step on the one whose next point comes first. */
void GeneralisedCylinder::stitch(const Ring& a, const Ring& b, Mesh::MeshBuilder& builder) {
  const int na = a.size(), nb = b.size();
  if (na == 0 || nb == 0) return;
  double ea = a.edge(0), eb = b.edge(0), sa = 0, sb = 0;
  int i = 0, j = 0;
  for (;;) {
    const double nextA = sa + ea, nextB = sb + eb;
    const double tol = nextA < nextB ? 0.5 * eb : 0.5 * ea;
    if (std::fabs(nextB - nextA) < tol) {
      addTriangle(builder, a.vertex(i), b.vertex(j + 1), b.vertex(j));
      addTriangle(builder, a.vertex(i), a.vertex(i + 1), b.vertex(j + 1));
      sa = nextA;
      sb = nextB;
      ea = a.edge(i + 1);
      eb = b.edge(j + 1);
      ++i;
      ++j;
    } else if (nextA <= nextB) {
      addTriangle(builder, a.vertex(i), a.vertex(i + 1), b.vertex(j));
      sa = nextA;
      ea = a.edge(i + 1);
      ++i;
    } else {
      addTriangle(builder, a.vertex(i), b.vertex(j + 1), b.vertex(j));
      sb = nextB;
      eb = b.edge(j + 1);
      ++j;
    }
    if (i >= na) {
      for (; j < nb; ++j) addTriangle(builder, a.vertex(0), b.vertex(j + 1), b.vertex(j));
      return;
    }
    if (j >= nb) {
      for (; i < na; ++i) addTriangle(builder, a.vertex(i), a.vertex(i + 1), b.vertex(0));
      return;
    }
  }
}

template <class F>
void GeneralisedCylinder::eachRing(F f) const {
  const int segments = mCarrier->getInterpolator()->getNumControlPoints() - 1;
  double t = 0;
  for (int j = 0; j < segments; ++j) {
    const int d = j < static_cast<int>(mDivisions.size()) ? mDivisions[j] : 5;
    for (int r = 0; r < d; ++r) {
      t += 1.0 / d;
      if (!f(t)) return;
    }
  }
}

long GeneralisedCylinder::countVertices(long limit) const {
  long n = ringSize(0) + 1;  // ring 0 and the cap
  eachRing([&](double t) {
    n += ringSize(t);
    return n <= limit;
  });
  return n;
}

int GeneralisedCylinder::createMesh(Mesh::MeshBuilder& builder) const {
  const Interpolator<Vec3>* path = mCarrier->getInterpolator();
  double t0, tmax;
  path->getDomain(t0, tmax);
  Ring a = makeRing(0, tmax, builder);
  double last = 0;
  // The turtle counts its tubes before it builds them; this holds the
  // limit for any other caller, ring by ring.
  eachRing([&](double t) {
    if (builder.getNumVertices() > limits::kMaxTubeVertices) throw kTooManyTubeVertices.c_str();
    Ring b = makeRing(t, tmax, builder);
    stitch(a, b, builder);
    a.first = b.first;
    a.profile.swap(b.profile);
    a.length = b.length;
    last = t;
    return true;
  });
  // The cap's coordinate keeps the texture coordinates of any later
  // cylinder in the same builder on their own vertices.
  const int cap = builder.getNumVerticies();
  builder.addVertex(path->getPosition(last));
  builder.addVertexUV(0, 1);
  const int na = a.size();
  for (int i = 1; i <= na; ++i) addTriangle(builder, a.vertex(i - 1), a.vertex(i), cap);
  return cap;
}

double GeneralisedCylinder::unNormalise(double u, double v) const {
  return mCrossSection->unNormalise(u, getCrossSectionV(v));
}

Vec3 GeneralisedCylinder::getPosition(double u, double v) const {
  if (u > 1)
    u -= std::floor(u);
  else if (u < 0)
    u = u - std::ceil(u) + 1;
  const double c = getCrossSectionV(v);
  const Vec3 p = mCrossSection->getPosition(mCrossSection->unNormalise(u, c), c) *
                 mScaleInterpolator->getPosition(getScaleV(v));
  return mCarrier->getInterpolator()->getPosition(v) + orient(v) * p;
}

Vec3 GeneralisedCylinder::getDerivativeU(double u, double v) const {
  return (getPosition(u + 1e-9, v) - getPosition(u - 1e-9, v)) * 5e8;
}

Vec3 GeneralisedCylinder::getDerivativeV(double u, double v) const {
  return (getPosition(u, v + 1e-9) - getPosition(u, v - 1e-9)) * 5e8;
}

Vec3 GeneralisedCylinder::getNorm(double u, double v) const {
  return normalise(cross(getDerivativeU(u, v), getDerivativeV(u, v)));
}

Vec3 GeneralisedCylinder::getNormU(double u, double v) const {
  const Vec3 n1 = getNorm(u - 1e-9, v), n2 = getNorm(u + 1e-9, v);
  std::cout << "u + t = " << u + 1e-9 << ", u - t = " << u - 1e-9 << "\n";
  std::cout << "n1 = " << n1 << ", n2 = " << n2 << "\n";
  return (n2 - n1) * 5e8;
}

Vec3 GeneralisedCylinder::getNormV(double u, double v) const {
  return (getNorm(u, v + 1e-9) - getNorm(u, v - 1e-9)) * 5e8;
}

void GeneralisedCylinder::sim(double& x, double& y, double& z, double a1, double b1, double c1, double r1, double a2,
                              double b2, double c2, double r2, double a3, double b3, double c3, double r3) {
  const double det = a1 * (b2 * c3 - b3 * c2) - b1 * (a2 * c3 - a3 * c2) + c1 * (a2 * b3 - a3 * b2);
  x = (r1 * (b2 * c3 - b3 * c2) - b1 * (r2 * c3 - r3 * c2) + c1 * (r2 * b3 - r3 * b2)) / det;
  y = (a1 * (r2 * c3 - r3 * c2) - r1 * (a2 * c3 - a3 * c2) + c1 * (a2 * r3 - a3 * r2)) / det;
  z = (a1 * (b2 * r3 - b3 * r2) - b1 * (a2 * r3 - a3 * r2) + r1 * (a2 * b3 - a3 * b2)) / det;
}

void GeneralisedCylinder::impl(const Vec3& p, double& u, double& v, double& d, Vec3& n) const {
  double offset = 0;
  for (int it = 0; it < 100; ++it) {
    const Vec3 s = getPosition(u, v);
    const Vec3 normal = getNorm(u, v);
    const Vec3 b = p - (s + normal * offset);
    const Vec3 nu = getNormU(u, v), nv = getNormV(u, v);
    const Vec3 su = getDerivativeU(u, v) + nu * offset;
    const Vec3 sv = getDerivativeV(u, v) + nv * offset;
    double du, dv, dd;
    sim(du, dv, dd, su[0], sv[0], normal[0], b[0], su[1], sv[1], normal[1], b[1], su[2], sv[2], normal[2], b[2]);
    u += du;
    v += dv;
    offset += dd;
    std::cout << "u_i = " << u << "\n" << "v_i = " << v << "\n" << "d_i = " << offset << "\n"
              << "b = " << b << "\n" << "n = " << normal << "\n" << "s = " << s << "\n"
              << "s_u = " << su << "\n" << "s_v = " << sv << "\n" << "s_d = " << normal << "\n"
              << "n_u = " << nu << "\n" << "n_v = " << nv << "\n";
    if (std::fabs(dd) < 1e-30) break;
  }
  d = offset;
  n = getNorm(u, v);
}

}  // namespace gc
}  // namespace jx
