/*
 * Checks the 4x4 matrix through its public interface: how it prints, how constructors and setters
 * fill it, how it acts on points, and how it rejects a bad index. Tests share no state; each
 * builds its own matrices and compares them with literals written row by row. Small whole numbers
 * and halves are compared exactly, while vectors that pass through a rotation go through
 * expectNear, because sines and cosines round.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "jx/math/functions.h"
#include "jx/math/mat4.h"

using jx::Mat4;
using jx::Vec3;

namespace {

Mat4 diag(double a, double b, double c, double d) {
  return Mat4(a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, d);
}

void expectNear(const Vec3& want, const Vec3& got) {
  EXPECT_TRUE(jx::approx(want, got, 1e-12)) << want << " vs " << got;
}

}  // namespace

TEST(Mat4, PrintsRowsAtThreeDigits) {
  std::ostringstream os;
  os << Mat4::Identity();
  EXPECT_EQ("mat4\n1, 0, 0, 0\n0, 1, 0, 0\n0, 0, 1, 0\n0, 0, 0, 1\n", os.str());

  std::ostringstream os2;
  // Three significant digits: -1234.5 has exponent 3, not below the precision, so it turns
  // scientific, while 0.000123456 with exponent -4 still prints as a plain decimal.
  os2 << Mat4().setTranslate(3.14159, -1234.5, 0.000123456) << 2.71828;
  EXPECT_EQ("mat4\n1, 0, 0, 3.14\n0, 1, 0, -1.23e+03\n0, 0, 1, 0.000123\n0, 0, 0, 1\n2.72",
            os2.str());
  EXPECT_EQ(3, os2.precision());  // stays 3 on that stream
}

TEST(Mat4, ConstructionRowByRow) {
  const double p[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const Mat4 a(p);
  EXPECT_EQ(2, a.get(0, 1));
  EXPECT_EQ(5, a.get(1, 0));
  EXPECT_EQ(16, a.get(3, 3));
  EXPECT_EQ(a, Mat4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16));
  // A default matrix is all zeros, not the identity, so it needs a setter before it can transform
  // anything.
  EXPECT_EQ(Mat4::Zero(), Mat4());
  EXPECT_EQ(diag(1, 1, 1, 1), Mat4::Identity());
}

TEST(Mat4, SettersReplaceAndChain) {
  Mat4 m;
  // Each setter overwrites all sixteen entries: the translation is gone after setScale, and the
  // result is not their product.
  Mat4& r = m.setTranslate(1, 2, 3).setScale(2);
  EXPECT_EQ(&m, &r);
  EXPECT_EQ(diag(2, 2, 2, 1), m);

  EXPECT_EQ(Mat4(1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1), m.setTranslate(Vec3(1, 2, 3)));
  EXPECT_EQ(diag(1, 2, 3, 1), m.setScale(1, 2, 3));
  EXPECT_EQ(diag(4, 5, 6, 1), m.setScale(Vec3(4, 5, 6)));

  EXPECT_EQ(Mat4::Identity(), m.setBasis(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)));
  // The three vectors become columns, so (4, 5, 6) fills entries (0, 1), (1, 1) and (2, 1), and
  // the earlier translation is cleared.
  m.setTranslate(9, 9, 9).set(Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9));
  EXPECT_EQ(Mat4(1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1), m);
}

TEST(Mat4, RotationActsOnColumnVectors) {
  Mat4 m;
  m.setRotateRad(M_PI / 2, Vec3(0, 0, 1));
  expectNear(Vec3(0, 1, 0), m * Vec3(1, 0, 0));   // the point transform
  expectNear(Vec3(0, -1, 0), Vec3(1, 0, 0) * m);  // row vector: the transpose
  EXPECT_EQ(0, m.get(0, 3));
  EXPECT_EQ(1, m.get(3, 3));

  // The axis need not be unit length.
  Mat4 n;
  n.setRotateRad(M_PI / 2, 0, 0, 5);
  EXPECT_EQ(m, n);
  // A third of a turn about the diagonal cycles the axes.
  n.setRotateRad(2 * M_PI / 3, Vec3(1, 1, 1));
  expectNear(Vec3(1, 1, 1), n * Vec3(1, 1, 1));
  expectNear(Vec3(0, 1, 0), n * Vec3(1, 0, 0));
}

TEST(Mat4, RotateFromTo) {
  Mat4 m;
  const Vec3 from(1, 2, -1), to(-3, 0.5, 2);
  m.setRotate(from, to);
  // A rotation can match only the direction, as the lengths differ (squared, 6 against 13.25),
  // hence both sides are normalised and the kept length is checked separately.
  expectNear(to.normalised(), (m * from).normalised());
  EXPECT_NEAR(jx::length(from), jx::length(m * from), 1e-12);
}

TEST(Mat4, PointTransformDividesByW) {
  Mat4 m = Mat4().setTranslate(1, 2, 3);
  EXPECT_EQ(Vec3(2, 3, 4), m * Vec3(1, 1, 1));
  // Scale first, then translate.
  expectNear(Vec3(3, 4, 5), m * Mat4().setScale(2) * Vec3(1, 1, 1));

  // On a non-const matrix get returns a reference, so this writes w: (2, 3, 4) is then halved to
  // (1, 1.5, 2).
  m.get(3, 3) = 2;
  EXPECT_EQ(Vec3(1, 1.5, 2), m * Vec3(1, 1, 1));
  m.get(3, 3) = 0;  // w = 0: the three rows undivided
  EXPECT_EQ(Vec3(2, 3, 4), m * Vec3(1, 1, 1));
}

TEST(Mat4, Operators) {
  const Mat4 a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  const Mat4 i = Mat4::Identity();
  EXPECT_EQ(a * 2, a + a);
  EXPECT_EQ(Mat4::Zero(), a - a);
  EXPECT_EQ(a * -1, -a);
  EXPECT_EQ(a, a * i);
  EXPECT_EQ(a, i * a);
  EXPECT_EQ(Mat4(90, 100, 110, 120, 202, 228, 254, 280, 314, 356, 398, 440, 426, 484, 542, 600),
            a * a);
  EXPECT_TRUE(a != i);

  Mat4 b = a;
  b += a;
  EXPECT_EQ(a * 2, b);
  b -= a;
  EXPECT_EQ(a, b);
  b *= 3.0;
  EXPECT_EQ(a * 3, b);
  // In place: this = this × m.
  Mat4 t = Mat4().setTranslate(1, 0, 0);
  // The point is scaled to 2 and then moved to 3; multiplied the other way round it would end at
  // 4.
  t *= Mat4().setScale(2);
  EXPECT_EQ(Mat4().setTranslate(1, 0, 0) * Mat4().setScale(2), t);
  EXPECT_EQ(Vec3(3, 0, 0), t * Vec3(1, 0, 0));
}

TEST(Mat4, GetOutsideTheMatrixThrows) {
  Mat4 m = Mat4::Identity();
  const Mat4& c = m;
  // Row and column need separate checks: (0, 4) flattens to 4, inside the sixteen entries, and 4 *
  // 2^30 no longer fits a 32-bit int.
  const int bad[][2] = {{-1, 0}, {0, -1}, {4, 0}, {0, 4}, {4, 4}, {1 << 30, 0}};
  for (const auto& rc : bad) {
    EXPECT_THROW(c.get(rc[0], rc[1]), std::out_of_range) << rc[0] << "," << rc[1];
    EXPECT_THROW(m.get(rc[0], rc[1]), std::out_of_range) << rc[0] << "," << rc[1];
  }
  // The loop already demands a throw for (4, 0); this block reads its message.
  try {
    c.get(4, 0);
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ("mat4 index (4, 0) is outside 0..3", e.what());
  }
  m.get(2, 1) = 7;
  EXPECT_EQ(7, c.get(2, 1));
  EXPECT_EQ(7, m.ElementAt(2, 1));
}

TEST(Mat4, TransformsLibraryPoints) {
  const Mat4 m = Mat4().setTranslate(1, 2, 3);
  const vcg::Point3<double> p(1, 1, 1);
  const Vec3 q = m * p;
  EXPECT_EQ(Vec3(2, 3, 4), q);
}
