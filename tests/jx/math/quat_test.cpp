/*
 * Checks the quaternion class against known components, against Mat4 and against itself:
 * construction, products, conversion to and from matrices, inverses and interpolation. Three near
 * overloads compare quaternions, vectors and matrices within a tolerance, and sameRotation also
 * accepts the negated quaternion. Tests use near where the sign of the result matters and
 * sameRotation where only the rotation does. Quaternion products apply the left operand first, the
 * reverse of matrix products on column vectors, so the two orders differ wherever both appear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "jx/math/functions.h"
#include "jx/math/quat.h"

using jx::Mat4;
using jx::Quat;
using jx::Vec3;

namespace {

const Vec3 X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

std::string str(const Quat& q) {
  std::ostringstream os;
  os << q;
  return os.str();
}

::testing::AssertionResult near(const Quat& want, const Quat& got, double eps = 1e-12) {
  // The sign counts here: q and -q fail this check although they rotate alike.
  if (jx::approx(want.v, got.v, eps) && jx::approx(want.w, got.w, eps))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "want (" << want.w << ", " << want.v << ") got ("
                                       << got.w << ", " << got.v << ")";
}

/* q and -q are the same rotation. */
::testing::AssertionResult sameRotation(const Quat& want, const Quat& got, double eps = 1e-12) {
  if (near(want, got, eps) || near(want * -1, got, eps)) return ::testing::AssertionSuccess();
  // Both signs have failed by now, so this repeats the first comparison just for its failure
  // message.
  return near(want, got, eps);
}

::testing::AssertionResult near(const Vec3& want, const Vec3& got, double eps = 1e-12) {
  if (jx::approx(want, got, eps)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "want " << want << " got " << got;
}

::testing::AssertionResult near(const Mat4& want, const Mat4& got, double eps = 1e-12) {
  // The first entry that differs ends the comparison, and the message shows both matrices whole.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!jx::approx(want.get(r, c), got.get(r, c), eps))
        return ::testing::AssertionFailure() << "want " << want << "got " << got;
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(Quat, Prints) {
  // Angles go in as radians and print as degrees. The identity has no axis of its own and prints
  // the x axis.
  EXPECT_EQ("vec3(1,0,0) @ 0deg", str(Quat()));
  EXPECT_EQ("vec3(0,0,1) @ 90deg", str(Quat(Z, M_PI / 2)));
  EXPECT_EQ("vec3(0,-1,0) @ 180deg", str(Quat(X, -X)));
  EXPECT_EQ("vec3(0.267261,0.534522,0.801784) @ 30deg", str(Quat(Vec3(1, 2, 3), M_PI / 6)));
}

TEST(Quat, Components) {
  const Quat i;
  EXPECT_EQ(1, i.w);
  EXPECT_EQ(Vec3(0, 0, 0), i.v);
  const Quat q(1, 2, 3, 4);  // scalar first
  EXPECT_EQ(1, q.w);
  EXPECT_EQ(Vec3(2, 3, 4), q.v);
  Quat p;
  EXPECT_EQ(&p, &p.set(5, 6, 7, 8));
  EXPECT_EQ(5, p.w);
  EXPECT_EQ(Vec3(6, 7, 8), p.v);

  // 1 + 4 + 9 + 16 = 30, a sum of small whole numbers, so exact equality is fair; the square root
  // below gets a tolerance.
  EXPECT_EQ(30, q.lengthSquared());
  EXPECT_DOUBLE_EQ(std::sqrt(30.0), q.length());
  EXPECT_EQ(1 * 5 + 2 * 6 + 3 * 7 + 4 * 8, q.dot(p));
  EXPECT_TRUE(near(Quat(6, 8, 10, 12), q + p));
  EXPECT_TRUE(near(Quat(-4, -4, -4, -4), q - p));
  EXPECT_TRUE(near(Quat(2, 4, 6, 8), q * 2.0));
  Quat s = q;
  s += p;
  EXPECT_TRUE(near(q + p, s));
}

TEST(Quat, AxisAngle) {
  const Quat q(Vec3(0, 0, 3), M_PI / 2);
  // Components hold the half angle: for a quarter turn w is cos 45° and z is sin 45°, both
  // sqrt(0.5). The axis of length 3 is normalised first.
  EXPECT_TRUE(near(Quat(std::sqrt(0.5), 0, 0, std::sqrt(0.5)), q));
  EXPECT_TRUE(near(Z, q.getAxis()));
  EXPECT_NEAR(M_PI / 2, q.getAngle(), 1e-12);
  EXPECT_EQ(X, Quat().getAxis());
  EXPECT_EQ(0, Quat().getAngle());
  Quat p;
  p.set(Y, M_PI);
  EXPECT_TRUE(near(Quat(0, 0, 1, 0), p));
}

TEST(Quat, ProductAppliesTheLeftOperandFirst) {
  const Quat a(Z, M_PI / 2), b(X, M_PI / 2);
  // Here a takes X to Y, then b takes Y to Z. In the other order b leaves X alone and a takes it
  // to Y.
  EXPECT_TRUE(near(Z, (a * b) * X));
  EXPECT_TRUE(near(b * (a * X), (a * b) * X));
  EXPECT_TRUE(near(Vec3(0, 0, 1), (a * b).rotate(X)));
  EXPECT_TRUE(near(Vec3(0, 1, 0), (b * a) * X));  // the other order differs
  // The components of b·a (Hamilton).
  const Quat p(1, 2, 3, 4), q(5, 6, 7, 8);
  // The scalar, 5 - (12 + 21 + 32) = -60, is the same in either order; the cross product tells
  // them apart. The opposite order would give (-60, 12, 30, 24).
  EXPECT_TRUE(near(Quat(-60, 20, 14, 32), p * q));
}

TEST(Quat, RotationAgreesWithItsMatrix) {
  const Quat q(Vec3(1, -2, 0.5), 2.1);
  const Mat4 m = q.toMat4();
  const Vec3 ps[] = {X, Y, Z, Vec3(0.3, -7, 2)};
  for (const Vec3& p : ps) EXPECT_TRUE(near(m * p, q * p));
  Mat4 r;
  // The matrix is built from the same unnormalised axis and angle, so both classes must agree on
  // handedness and on scaling the axis.
  r.setRotateRad(2.1, Vec3(1, -2, 0.5));
  EXPECT_TRUE(near(r, m));
  EXPECT_EQ(0, m.get(0, 3));
  EXPECT_EQ(0, m.get(3, 0));
  EXPECT_EQ(1, m.get(3, 3));
}

TEST(Quat, FromTo) {
  // Equal directions, also of different lengths: the identity.
  EXPECT_TRUE(near(Quat(), Quat(Vec3(1, 2, 3), Vec3(2, 4, 6))));
  // Zero vectors have no direction to turn between; the result is the identity rather than NaN.
  EXPECT_TRUE(near(Quat(), Quat(Vec3(0, 0, 0), Vec3(0, 0, 0))));
  EXPECT_TRUE(near(Quat(Z, M_PI / 2), Quat(Vec3(2, 0, 0), Vec3(0, 3, 0))));

  // Opposite: half a turn about a normal of from.
  const Quat o(X, -X);
  // The w of an opposite pair must be exactly 0, not the tiny cosine that half of M_PI would
  // leave.
  EXPECT_EQ(0, o.w);
  EXPECT_TRUE(near(Vec3(0, -1, 0), o.v));
  Quat p;
  p.set(Vec3(0, 3, 4), Vec3(0, -3, -4));  // from.z² > from.x²: about (0, z, -y)
  EXPECT_EQ(0, p.w);
  // (0, 4, -3) is perpendicular to (0, 3, 4) and has length 5, which gives (0, 0.8, -0.6).
  EXPECT_TRUE(near(Vec3(0, 0.8, -0.6), p.v));
  EXPECT_TRUE(near(Vec3(0, -3, -4), p * Vec3(0, 3, 4)));

  const Vec3 from(0.2, -1, 3), to(4, 1, 1);
  EXPECT_TRUE(near(to.normalised(), Quat(from, to) * from.normalised()));
  EXPECT_NEAR(1, Quat(from, to).length(), 1e-12);
}

TEST(Quat, FromMatrixBranches) {
  // The trace of a rotation is 1 + 2 cos(angle): about 2.08 for one radian, -1 for a half turn.
  // The cases near a half turn have a negative trace and lean towards one axis each, so that each
  // diagonal entry is the largest in turn.
  struct Case {
    const char* name;
    Quat q;
  } cases[] = {
      {"trace > 0", Quat(Vec3(1, 2, 3), 1.0)},
      {"x largest", Quat(X, M_PI)},
      {"y largest", Quat(Y, M_PI)},
      {"z largest", Quat(Z, M_PI)},
      {"near half turn, x", Quat(Vec3(1, 0.2, -0.1), 3.0)},
      {"near half turn, y", Quat(Vec3(0.1, -1, 0.3), 3.1)},
      {"near half turn, z", Quat(Vec3(-0.2, 0.3, 1), 2.9)},
  };
  for (const Case& c : cases) {
    // A matrix is the same for q and -q, so the sign cannot survive the round trip.
    EXPECT_TRUE(sameRotation(c.q, Quat(c.q.toMat4()))) << c.name;
    Quat p;
    p.set(c.q.toMat4());
    EXPECT_TRUE(sameRotation(c.q, p)) << c.name;
  }
  // A half turn about y: trace -1, the y branch, exactly.
  const Quat y(Mat4(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1));
  EXPECT_EQ(0, y.w);
  EXPECT_EQ(Vec3(0, 1, 0), y.v);
}

TEST(Quat, FromRows) {
  // The rows a, b, c: the transpose of Mat4::setBasis.
  const Quat q(Vec3(0.3, 1, -2), 0.7);
  const Mat4 m = q.toMat4();
  const Vec3 r0(m.get(0, 0), m.get(0, 1), m.get(0, 2));
  const Vec3 r1(m.get(1, 0), m.get(1, 1), m.get(1, 2));
  const Vec3 r2(m.get(2, 0), m.get(2, 1), m.get(2, 2));
  EXPECT_TRUE(sameRotation(q, Quat(r0, r1, r2)));
  // setBasis takes the same vectors as columns, which gives the transpose; for a rotation that is
  // the inverse.
  EXPECT_TRUE(sameRotation(q.inverse(), Quat(Mat4().setBasis(r0, r1, r2))));
  Quat p;
  p.set(Y, -X, Z);  // x' = y, y' = -x: a quarter turn about -z
  EXPECT_TRUE(sameRotation(Quat(Z, -M_PI / 2), p));
}

TEST(Quat, ThreeAnglesComposeAxisRotations) {
  const double angles[][3] = {{0.3, -1.2, 2.5}, {M_PI / 2, 0, 0}, {0, M_PI / 2, 0},
                              {0, 0, M_PI / 2}, {1, 2, 3},        {-2.9, 0.01, -0.4}};
  for (const auto& a : angles) {
    const Quat q(a[0], a[1], a[2]);
    // z acts first, then y, then x.
    const Quat composed = Quat(Z, a[2]) * Quat(Y, a[1]) * Quat(X, a[0]);
    // Compared with near, so the three-angle form must match the composed product in sign too.
    EXPECT_TRUE(near(composed, q)) << a[0] << " " << a[1] << " " << a[2];
    EXPECT_NEAR(1, q.length(), 1e-12);
    Mat4 rx, ry, rz;
    rx.setRotateRad(a[0], X);
    ry.setRotateRad(a[1], Y);
    rz.setRotateRad(a[2], Z);
    // On column vectors rx * ry * rz also turns about z first, which is why the factors stand in
    // the opposite order to the quaternions above.
    EXPECT_TRUE(near(rx * ry * rz, q.toMat4()));
    Quat p;
    p.set(a[0], a[1], a[2]);
    EXPECT_TRUE(near(q, p));
  }
}

TEST(Quat, NormaliseAndInverse) {
  Quat q(1, 2, 3, 4);
  EXPECT_NEAR(1, q.normalised().length(), 1e-15);
  EXPECT_EQ(std::sqrt(30.0), q.length());  // normalised() leaves q alone
  EXPECT_EQ(&q, &q.normalise());
  EXPECT_NEAR(1, q.length(), 1e-15);
  Quat zero(0, 0, 0, 0);
  // Zero length cannot be divided out; normalising gives the identity, in place and in the copy
  // alike.
  zero.normalise();
  EXPECT_TRUE(near(Quat(), zero));
  EXPECT_TRUE(near(Quat(), Quat(0, 0, 0, 0).normalised()));

  const Quat p(2, 1, -1, 0.5);
  // The inverse is the conjugate over the squared length, 4 + 1 + 1 + 0.25 = 6.25, so it also
  // holds for quaternions that are not of unit length.
  EXPECT_TRUE(near(Quat(2 / 6.25, -1 / 6.25, 1 / 6.25, -0.5 / 6.25), p.inverse()));
  EXPECT_TRUE(near(Quat(), p * p.inverse()));
  EXPECT_TRUE(near(Quat(), p.inverse() * p));
  EXPECT_TRUE(near(p.inverse(), p.inverted()));
  Quat r = p;
  r.invert();
  EXPECT_TRUE(near(p.inverse(), r));
}

TEST(Quat, Slerp) {
  const Quat a(Vec3(1, 1, 0), 0.4), b(Vec3(0, -1, 2), 1.9);
  EXPECT_TRUE(near(a, a.slerp(0, b)));
  EXPECT_TRUE(near(b, a.slerp(1, b)));
  // Halfway between the identity and a quarter turn: an eighth turn.
  EXPECT_TRUE(near(Quat(Z, M_PI / 4), Quat().slerp(0.5, Quat(Z, M_PI / 2))));
  // Nearly equal ends interpolate linearly.
  const Quat c(Z, 1e-6);
  EXPECT_TRUE(near(Quat() * 0.75 + c * 0.25, Quat().slerp(0.25, c)));
  // That mix stays on the unit sphere, from either hemisphere: between
  // ends a degree apart it is the rotation by the share of the angle, near
  // enough.
  const Quat q0(Vec3(1, 2, 3), 0.8), degree = Quat(Vec3(-2, 1, 1), M_PI / 180) * q0;
  for (double sign : {1.0, -1.0})
    for (double t : {0.25, 0.5, 0.75}) {
      const Quat m = q0.slerp(t, degree * sign);
      // Unnormalised, the midpoint of these ends would have length cos 0.25°, about 1 - 1e-5, far
      // outside this tolerance.
      EXPECT_NEAR(1, m.length(), 1e-15) << sign << " " << t;
      EXPECT_TRUE(sameRotation(Quat(Vec3(-2, 1, 1), t * M_PI / 180) * q0, m, 1e-7)) << sign << " " << t;
    }

  // The far end on the other hemisphere: the shorter arc from the negated start.
  const Quat far = Quat(Z, M_PI / 2) * -1.0;
  // The dot product with the identity is -sqrt(0.5), so the start is negated before mixing;
  // without that the path would go the long way round.
  const Quat h = Quat().slerp(0.5, far);
  EXPECT_TRUE(sameRotation(Quat(Z, M_PI / 4), h));
  EXPECT_NEAR(1, h.length(), 1e-12);
  // It is the start that changes sign, so the end is reached exactly as passed in.
  EXPECT_TRUE(near(far, Quat().slerp(1, far)));

  // d = -1: the same rotation at both ends, and all along.
  const Quat q(Vec3(1, 2, 3), 0.8), nq = q * -1.0;
  // At t = 0 this yields -q, hence sameRotation; the line below pins the sign.
  for (double t : {0.0, 0.3, 1.0}) EXPECT_TRUE(sameRotation(q, q.slerp(t, nq))) << t;
  EXPECT_TRUE(near(nq, q.slerp(0, nq)));  // the negated start itself
}

TEST(Quat, Lerp) {
  const Quat a(1, 0, 0, 0);
  // A plain weighted sum, 0.75 a + 0.25 b, so w is 0.75 + 0.125. The result is not normalised: its
  // length here is about 0.88.
  EXPECT_TRUE(near(Quat(0.875, 0.125, 0, 0), a.lerp(0.25, Quat(0.5, 0.5, 0, 0))));
  // Not on the same hemisphere: the start enters negated.
  EXPECT_TRUE(near(Quat(-0.75, 0.25, 0, 0), a.lerp(0.25, Quat(0, 1, 0, 0))));
  // With a negated, both terms point the same way, -0.75 - 0.25 = -1; without the negation w would
  // shrink to 0.5.
  EXPECT_TRUE(near(Quat(-1, 0, 0, 0), a.lerp(0.25, Quat(-1, 0, 0, 0))));
}
