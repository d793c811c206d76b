/*
 * Checks two families of routines: 4x4 tmat maps, whose rotations take degrees, and 3D rotations
 * by matrix, axis and angle, or quaternion, which take radians. Matrices are stored column by
 * column. The tests pin the order in which maps combine, the results when output and input share
 * storage, and the agreement of all rotation forms on the same vectors. Conversions back to an
 * axis are tested where they are hardest, at no turn and at half turns, and symmetric matrices
 * that are no rotation must end with the fatal error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

const double pi = 3.141592653589793;

std::vector<double> identity() {
  std::vector<double> t(16);
  tmat_init(t.data());
  return t;
}

// x is taken by value so that callers can pass a braced list and still give tmat_mxp a pointer.
std::vector<double> mapPoint(const std::vector<double>& t, std::vector<double> x) {
  std::vector<double> y(3);
  tmat_mxp(t.data(), x.data(), y.data());
  return y;
}

// Dividing by the length makes the axis comparable with what the conversions return; a draw of all
// zeros would have no direction.
std::vector<double> unitVector(int& seed) {
  std::vector<double> u = geomtest::uniform(3, -1, 1, seed);
  const double n = r8vec_norm(3, u.data());
  for (double& c : u) c /= n;
  return u;
}

}  // namespace

TEST(Transforms, MapPoints) {
  std::vector<double> t = identity(), b(16);
  tmat_rot_axis(t.data(), b.data(), 90.0, 'z');
  // Compared with a tolerance, since the cosine of 90 degrees in radians comes out near 6e-17
  // rather than 0.
  EXPECT_TRUE(near({0, 1, 0}, mapPoint(b, {1, 0, 0}).data(), 1e-15));

  tmat_shear(t.data(), b.data(), "XY", 2.0);
  // The first letter names the coordinate that changes, the second the one it is driven by: x = 0
  // + 2 * 1. Letters of either case are accepted, as the next call shows.
  EXPECT_EQ((std::vector<double>{2, 1, 0}), mapPoint(b, {0, 1, 0}));
  tmat_shear(t.data(), b.data(), "zy", 3.0);
  EXPECT_EQ((std::vector<double>{0, 1, 3}), mapPoint(b, {0, 1, 0}));

  const double v[] = {1, 2, 3};
  tmat_trans(t.data(), b.data(), v);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(t[i], b[i]) << i;
  // The translation fills entries 12 to 14, the last column of a matrix stored by columns; entry
  // 15 stays 1.
  EXPECT_EQ((std::vector<double>{1, 2, 3, 1}), std::vector<double>(b.begin() + 12, b.end()));
  const double origin[] = {0, 0, 0};
  double y[3];
  tmat_mxv(b.data(), origin, y);
  EXPECT_EQ((std::vector<double>{1, 2, 3}), std::vector<double>(y, y + 3));
  EXPECT_EQ((std::vector<double>{1, 2, 3}), mapPoint(b, {0, 0, 0}));

  /* Each derived map applies after the given one. */
  const double s[] = {2, 3, 4};
  std::vector<double> c(16);
  tmat_scale(b.data(), c.data(), s);
  // (1,1,1) is first moved to (2,3,4), then scaled to (4,9,16). Scaling first would give (3,5,7).
  EXPECT_EQ((std::vector<double>{4, 9, 16}), mapPoint(c, {1, 1, 1}));
  std::vector<double> r(16), rt(16);
  tmat_rot_axis(t.data(), r.data(), 90.0, 'Z');
  tmat_trans(r.data(), rt.data(), v);
  // The turn takes (1,0,0) to (0,1,0), and the move then gives (1,3,3).
  EXPECT_TRUE(near({1, 3, 3}, mapPoint(rt, {1, 0, 0}).data(), 1e-15));
  // The right factor of tmat_mxm acts first, so b * r equals the map built step by step in rt.
  tmat_mxm(b.data(), r.data(), c.data());  // translation after rotation
  EXPECT_TRUE(near(rt, c.data(), 1e-15));

  const double pts[] = {1, 0, 0, 0, 1, 0};
  double q[6];
  // Maps two points in one call, stored one after the other; the second goes (0,1,0) to (-1,0,0)
  // to (0,2,3).
  tmat_mxp2(rt.data(), pts, q, 2);
  EXPECT_TRUE(near({1, 3, 3, 0, 2, 3}, q, 1e-15));
}

TEST(Transforms, RotationAboutAVectorNormalisesIt) {
  const std::vector<double> t = identity();
  std::vector<double> z(16), unit(16), longer(16);
  tmat_rot_axis(t.data(), z.data(), 40.0, 'z');
  const double u[] = {0, 0, 1}, v[] = {0, 0, 2.5};
  tmat_rot_vector(t.data(), unit.data(), 40.0, u);
  tmat_rot_vector(t.data(), longer.data(), 40.0, v);
  EXPECT_TRUE(near(z, unit.data(), 1e-15));
  EXPECT_TRUE(near(z, longer.data(), 1e-15));

  std::vector<double> untouched(16, 7.0);
  const double zero[] = {0, 0, 0};
  // A zero vector gives no axis, so the output is left as it was: the 7s must survive.
  tmat_rot_vector(t.data(), untouched.data(), 40.0, zero);
  EXPECT_EQ(std::vector<double>(16, 7.0), untouched);
}

TEST(Transforms, OutputMayBeTheInput) {
  int seed = 1111;
  // Random entries leave no convenient zeros or ones, so an input overwritten too early would
  // change the result.
  const std::vector<double> a = geomtest::uniform(16, -2, 2, seed), m = geomtest::uniform(16, -2, 2, seed);
  const double v[] = {0.3, -1.2, 2.0}, s[] = {2, -1, 0.5};
  // One routine bound to its other arguments, so that the same two calls, separate and in place,
  // can be run on each of them.
  struct Case {
    const char* what;
    std::function<void(const double*, double*)> derive;
  };
  const Case cases[] = {
      {"rot_axis", [](const double* in, double* out) { tmat_rot_axis(in, out, 33.0, 'y'); }},
      {"rot_vector", [&](const double* in, double* out) { tmat_rot_vector(in, out, -70.0, v); }},
      {"scale", [&](const double* in, double* out) { tmat_scale(in, out, s); }},
      {"shear", [](const double* in, double* out) { tmat_shear(in, out, "ZX", 1.5); }},
      {"trans", [&](const double* in, double* out) { tmat_trans(in, out, v); }},
      {"mxm left", [&](const double* in, double* out) { tmat_mxm(in, m.data(), out); }},
      {"mxm right", [&](const double* in, double* out) { tmat_mxm(m.data(), in, out); }},
  };
  // Both runs do the same arithmetic on the same numbers, so the results must match exactly, not
  // just within a tolerance. aliased starts as a copy because a itself is needed unchanged for
  // every case.
  for (const Case& c : cases) {
    std::vector<double> plain(16), aliased = a;
    c.derive(a.data(), plain.data());
    c.derive(aliased.data(), aliased.data());
    EXPECT_EQ(plain, aliased) << c.what;
  }
  double p[] = {1, 2, 3}, q[3];
  // This call has to come first: the next one overwrites p.
  tmat_mxp(a.data(), p, q);
  tmat_mxp(a.data(), p, p);
  EXPECT_EQ(std::vector<double>(q, q + 3), std::vector<double>(p, p + 3));
}

// Applies the same turn through each form to random vectors. The matrix from axis and angle serves
// as the reference, and the half angles of the quaternion and the degrees of the tmat maps have to
// lead to the same result.
TEST(Rotations, EveryFormAgreesAboutTheCoordinateAxes) {
  const char names[] = {'X', 'Y', 'Z'};
  int seed = 8642;
  for (int k = 0; k < 3; ++k) {
    double axis[3] = {0, 0, 0};
    axis[k] = 1;
    for (double angle : {0.3, 1.2, -2.5, pi / 2}) {
      double mat[9], quat[4], qmat[9];
      rotation_axis2mat_3d(axis, angle, mat);
      rotation_axis2quat_3d(axis, angle, quat);
      rotation_quat2mat_3d(quat, qmat);
      std::vector<double> t(16), tv(16);
      const std::vector<double> id = identity();
      // The tmat routines take degrees, so the angle in radians is converted: π/2 becomes 90.
      tmat_rot_axis(id.data(), t.data(), angle * 180.0 / pi, names[k]);
      tmat_rot_vector(id.data(), tv.data(), angle * 180.0 / pi, axis);
      for (int n = 0; n < 5; ++n) {
        const std::vector<double> v = geomtest::uniform(3, -2, 2, seed);
        double w[3];
        rotation_mat_vector_3d(mat, v.data(), w);
        // Copied because w is reused for the results of the other forms.
        const std::vector<double> expected(w, w + 3);
        rotation_quat_vector_3d(quat, v.data(), w);
        EXPECT_TRUE(near(expected, w)) << names[k] << angle;
        rotation_mat_vector_3d(qmat, v.data(), w);
        EXPECT_TRUE(near(expected, w)) << names[k] << angle;
        rotation_axis_vector_3d(axis, angle, v.data(), w);
        EXPECT_TRUE(near(expected, w)) << names[k] << angle;
        EXPECT_TRUE(near(expected, mapPoint(t, v).data())) << names[k] << angle;
        EXPECT_TRUE(near(expected, mapPoint(tv, v).data())) << names[k] << angle;
      }
    }
  }
  /* About a general axis, given at any length. */
  for (int n = 0; n < 10; ++n) {
    const std::vector<double> u = unitVector(seed), v = geomtest::uniform(3, -2, 2, seed);
    // An axis of length 3 shows that these routines normalise it themselves.
    const double axis[3] = {3 * u[0], 3 * u[1], 3 * u[2]}, angle = r8_uniform(-3, 3, &seed);
    double mat[9], quat[4], w[3];
    rotation_axis2mat_3d(axis, angle, mat);
    rotation_axis2quat_3d(axis, angle, quat);
    rotation_mat_vector_3d(mat, v.data(), w);
    const std::vector<double> expected(w, w + 3);
    rotation_quat_vector_3d(quat, v.data(), w);
    EXPECT_TRUE(near(expected, w)) << n;
    rotation_axis_vector_3d(axis, angle, v.data(), w);
    EXPECT_TRUE(near(expected, w)) << n;
  }
}

TEST(Rotations, AxisVectorSpecialCases) {
  const double axis[] = {0, 0, 2}, x[] = {1, 0, 0}, along[] = {0, 0, -3}, zero[] = {0, 0, 0};
  double w[3];
  rotation_axis_vector_3d(axis, pi / 2, x, w);
  EXPECT_TRUE(near({0, 1, 0}, w, 1e-15));
  rotation_axis_vector_3d(axis, 1.0, along, w);
  // A vector along the axis does not move, and this must hold exactly.
  EXPECT_EQ((std::vector<double>{0, 0, -3}), std::vector<double>(w, w + 3));
  rotation_axis_vector_3d(zero, 1.0, x, w);
  // Without an axis the rotated vector is 0, whereas rotation_axis2mat_3d below leaves its output
  // untouched.
  EXPECT_EQ((std::vector<double>{0, 0, 0}), std::vector<double>(w, w + 3));

  double untouched[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
  rotation_axis2mat_3d(zero, 1.0, untouched);
  EXPECT_EQ(std::vector<double>(9, 7.0), std::vector<double>(untouched, untouched + 9));
}

TEST(Rotations, MatrixToAxisAndQuaternion) {
  // The first three entries are the first column, the image of x: (1,0,0) goes to (0,1,0). Read by
  // rows this would be the opposite turn, about -z.
  const double z90[] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  double axis[3], angle, q[4];
  rotation_mat2axis_3d(z90, axis, &angle);
  EXPECT_EQ((std::vector<double>{0, 0, 1}), std::vector<double>(axis, axis + 3));
  EXPECT_TRUE(near(pi / 2, angle));

  int seed = 97531;
  for (int n = 0; n < 20; ++n) {
    const std::vector<double> u = unitVector(seed);
    // Staying away from 0 and π keeps the answer unique: at 0 any axis fits, and at π both u and
    // -u do.
    const double theta = r8_uniform(0.1, 3.0, &seed);
    double mat[9], expected[4];
    rotation_axis2mat_3d(u.data(), theta, mat);
    rotation_mat2axis_3d(mat, axis, &angle);
    EXPECT_TRUE(near(u, axis, 1e-10)) << n;
    EXPECT_TRUE(near(theta, angle, 1e-10)) << n;
    rotation_mat2quat_3d(mat, q);
    rotation_axis2quat_3d(u.data(), theta, expected);
    EXPECT_TRUE(near(std::vector<double>(expected, expected + 4), q, 1e-10)) << n;
  }
}

// At angles 0 and π the antisymmetric part of a rotation matrix, which is 2 sin(angle) times the
// axis, vanishes. The axis must then come from the rest of the matrix, or be a fixed choice when
// there is no turn.
TEST(Rotations, NoTurnAndHalfTurnsHaveAnAxis) {
  const double id[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Starting from -1 shows that the angle 0 was really written.
  double axis[3], angle = -1, q[4];
  const geomtest::Outcome o = geomtest::run([&] {
    rotation_mat2axis_3d(id, axis, &angle);
    rotation_mat2quat_3d(id, q);
  });
  EXPECT_FALSE(o.ended) << o.err;
  // With no turn any axis would do; x is the one expected.
  EXPECT_EQ((std::vector<double>{1, 0, 0}), std::vector<double>(axis, axis + 3));
  EXPECT_EQ(0.0, angle);
  EXPECT_EQ((std::vector<double>{1, 0, 0, 0}), std::vector<double>(q, q + 4));

  /* Exactly symmetric half turns R = 2uuᵀ - I: the antisymmetric part is 0. */
  const double r2 = std::sqrt(0.5), r3 = std::sqrt(1.0 / 3.0);
  const std::vector<std::vector<double>> axes = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {r2, r2, 0}, {0, -r2, r2},
                                                 {r3, r3, r3}};
  for (const std::vector<double>& u : axes) {
    double r[9];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i + 3 * j] = 2 * u[i] * u[j] - (i == j ? 1 : 0);
    // Asserted rather than expected: if r were not exactly symmetric, the rest would no longer
    // test the case of a zero antisymmetric part.
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) ASSERT_EQ(r[i + 3 * j], r[j + 3 * i]);
    rotation_mat2axis_3d(r, axis, &angle);
    // Near π the cosine hardly changes with the angle: an error of 1e-16 in it is already about
    // 1.5e-8 in the angle, so the tolerance is wide.
    EXPECT_TRUE(near(pi, angle, 1e-7)) << u[0] << u[1] << u[2];
    // u and -u describe the same half turn, so the expected axis takes the sign of the one
    // returned.
    const double sign = r8vec_dot_product(3, axis, u.data()) < 0 ? -1 : 1;
    EXPECT_TRUE(near({sign * u[0], sign * u[1], sign * u[2]}, axis, 1e-8)) << u[0] << u[1] << u[2];
    rotation_mat2quat_3d(r, q);
    // The scalar part is the cosine of half the angle, cos(π/2) = 0.
    EXPECT_NEAR(0.0, q[0], 1e-7);
    EXPECT_TRUE(near(1.0, quat_norm(q)));
    double w[3];
    const double v[] = {0.3, -0.7, 1.1};
    // q and -q are the same rotation, so the quaternion is judged by what it does to a vector, not
    // by its components.
    rotation_quat_vector_3d(q, v, w);
    double expected[3];
    rotation_mat_vector_3d(r, v, expected);
    EXPECT_TRUE(near(std::vector<double>(expected, expected + 3), w, 1e-7));
  }
}

TEST(Rotations, SymmetricMatricesThatAreNoRotationEndWithTheFatalError) {
  /* Each has no antisymmetric part, and R·R = I with det R = +1 fails:
     determinant -1, or entries of R·R off by 0.25 and more. */
  const std::vector<std::pair<std::string, std::vector<double>>> others = {
      {"reflection diag(1, 1, -1)", {1, 0, 0, 0, 1, 0, 0, 0, -1}},
      {"reflection in the plane x = y", {0, 1, 0, 1, 0, 0, 0, 0, 1}},
      {"-I", {-1, 0, 0, 0, -1, 0, 0, 0, -1}},
      {"scaling diag(2, 2, 2)", {2, 0, 0, 0, 2, 0, 0, 0, 2}},
      {"twice the half turn about z", {-2, 0, 0, 0, -2, 0, 0, 0, 2}},
      {"symmetric shear", {1, 0.5, 0, 0.5, 1, 0, 0, 0, 1}},
  };
  // Both routines print these lines; just the name in the heading differs.
  const std::string lines = "  A is not a rotation matrix,\n  or there are multiple axes of rotation.\n";
  for (const auto& m : others) {
    const double* a = m.second.data();
    double axis[3], angle, q[4];
    // The joined string is a temporary, so its c_str() pointer is valid until the end of this
    // statement and no longer.
    geomtest::expectFatal({("axis of " + m.first).c_str(), [&] { rotation_mat2axis_3d(a, axis, &angle); },
                           "\nROTATION_MAT2AXIS_3D - Fatal error!\n" + lines, ""});
    geomtest::expectFatal({("quaternion of " + m.first).c_str(), [&] { rotation_mat2quat_3d(a, q); },
                           "\nROTATION_MAT2QUAT_3D - Fatal error!\n" + lines, ""});
  }

  /* A half turn written to seven decimals is a rotation within rounding:
     2uuᵀ - I for u = (1, 2, 2)/3 has the entries -7/9, 4/9, -1/9, 8/9. */
  const double half[] = {-0.7777778, 0.4444444, 0.4444444, 0.4444444, -0.1111111,
                         0.8888889, 0.4444444,  0.8888889, -0.1111111};
  double axis[3], angle = 0;
  const geomtest::Outcome o = geomtest::run([&] { rotation_mat2axis_3d(half, axis, &angle); });
  EXPECT_FALSE(o.ended) << o.err;
  EXPECT_TRUE(near({1.0 / 3, 2.0 / 3, 2.0 / 3}, axis, 1e-6));
  // Rounding to seven decimals can shift the cosine by about 1e-7, which near π is some 4.5e-4 in
  // the angle; hence 1e-3.
  EXPECT_NEAR(pi, angle, 1e-3);
}

TEST(Quaternions, AxisProductsAndInverse) {
  double axis[3], angle;
  // The scalar part comes first, followed by the axis times the sine of half the angle, so π/4
  // here means a turn by π/2.
  const double one[] = {1, 0, 0, 0}, quarter[] = {std::cos(pi / 4), 0, 0, std::sin(pi / 4)};
  rotation_quat2axis_3d(one, axis, &angle);
  EXPECT_EQ((std::vector<double>{1, 0, 0}), std::vector<double>(axis, axis + 3));
  EXPECT_EQ(0.0, angle);
  rotation_quat2axis_3d(quarter, axis, &angle);
  EXPECT_TRUE(near({0, 0, 1}, axis));
  EXPECT_TRUE(near(pi / 2, angle));

  const double i[] = {0, 1, 0, 0}, j2[] = {0, 0, 2, 0};
  // quat_mul, quat_inv and quat_conj return new arrays that the caller must delete.
  double* ii = quat_mul(i, i);
  EXPECT_EQ((std::vector<double>{-1, 0, 0, 0}), std::vector<double>(ii, ii + 4));
  delete[] ii;
  double* inv = quat_inv(j2);
  // The inverse is the conjugate over the squared length: -2 / 4 = -0.5.
  EXPECT_EQ((std::vector<double>{0, 0, -0.5, 0}), std::vector<double>(inv, inv + 4));
  delete[] inv;
  const double q[] = {1, -2, 3, -4};
  double* c = quat_conj(q);
  EXPECT_EQ((std::vector<double>{1, 2, -3, 4}), std::vector<double>(c, c + 4));
  delete[] c;
  EXPECT_EQ(std::sqrt(30.0), quat_norm(q));

  int seed = 3690;
  for (int n = 0; n < 10; ++n) {
    const std::vector<double> p = geomtest::uniform(4, -1, 1, seed);
    double* pinv = quat_inv(p.data());
    double* unit = quat_mul(p.data(), pinv);
    EXPECT_TRUE(near({1, 0, 0, 0}, unit)) << n;
    delete[] unit;
    delete[] pinv;

    /* The product of two rotations is the rotation by the one after the other. */
    const std::vector<double> a = unitVector(seed), b = unitVector(seed), v = geomtest::uniform(3, -1, 1, seed);
    double qa[4], qb[4], w1[3], w2[3];
    rotation_axis2quat_3d(a.data(), 0.7, qa);
    rotation_axis2quat_3d(b.data(), -1.9, qb);
    // qa * qb turns by qb first and then by qa, the same order as the two calls below.
    double* qab = quat_mul(qa, qb);
    rotation_quat_vector_3d(qab, v.data(), w1);
    rotation_quat_vector_3d(qb, v.data(), w2);
    // Passes w2 as both input and output, so the routine must also work in place.
    rotation_quat_vector_3d(qa, w2, w2);
    EXPECT_TRUE(near(std::vector<double>(w2, w2 + 3), w1)) << n;
    delete[] qab;
  }
}
