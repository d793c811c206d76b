/*
 * Pins down the vector type: its printed form, its arithmetic, its accessors, normalising, and its
 * exchange with the vcg point type. Most vector results are compared with exact equality, so
 * expected values must be formed by the same operations as the code under test, down to the last
 * bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <sstream>

#include "jx/math/vec3.h"

using jx::Vec3;

namespace {

// Uses a fresh stream, so the numbers come out in the default format of six significant digits.
std::string str(const Vec3& v) {
  std::ostringstream os;
  os << v;
  return os.str();
}

}  // namespace

TEST(Vec3, PrintsInTheStreamsNumberFormat) {
  EXPECT_EQ("vec3(1,0.5,-2)", str(Vec3(1, 0.5, -2)));
  EXPECT_EQ("vec3(3.14159,1e+10,0)", str(Vec3(3.14159265, 1e10, 0)));
  std::ostringstream os;
  // Both manipulators persist on the stream and so reach all three components. 0.125 is an exact
  // tie and is expected to print as 0.12.
  os << std::fixed << std::setprecision(2) << Vec3(1, 0.125, -2);
  EXPECT_EQ("vec3(1.00,0.12,-2.00)", os.str());
}

TEST(Vec3, DefaultIsTheOrigin) { EXPECT_EQ(Vec3(0, 0, 0), Vec3()); }

TEST(Vec3, Arithmetic) {
  const Vec3 a(1, 2, 3), b(-4, 0.5, 2);
  EXPECT_EQ(Vec3(-3, 2.5, 5), a + b);
  EXPECT_EQ(Vec3(5, 1.5, 1), a - b);
  EXPECT_EQ(Vec3(-1, -2, -3), -a);
  EXPECT_EQ(Vec3(2, 4, 6), a * 2);
  EXPECT_EQ(Vec3(0.25, 0.5, 0.75), a / 4);
  // Division multiplies by the reciprocal, formed once.
  EXPECT_EQ(Vec3(1 * (1.0 / 3), 2 * (1.0 / 3), 3 * (1.0 / 3)), a / 3);
  EXPECT_FALSE(a == Vec3(1, 2, 3.0000001));
  EXPECT_TRUE(a != Vec3(1, 2, 3.0000001));

  EXPECT_DOUBLE_EQ(-4 + 1 + 6, jx::dot(a, b));
  // By components: 2*2 - 3*0.5 = 2.5, 3*-4 - 1*2 = -14, 1*0.5 - 2*-4 = 8.5.
  EXPECT_EQ(Vec3(2.5, -14, 8.5), jx::cross(a, b));
  EXPECT_EQ(Vec3(0, 0, 1), jx::cross(Vec3(1, 0, 0), Vec3(0, 1, 0)));
  EXPECT_DOUBLE_EQ(5, jx::length(Vec3(3, 4, 0)));
  EXPECT_DOUBLE_EQ(13, jx::distance(Vec3(1, 1, 1), Vec3(4, 5, 13)));
}

TEST(Vec3, Accessors) {
  Vec3 v(1, 2, 3);
  v.setX(7);
  v.setY(8);
  v.setZ(9);
  EXPECT_EQ(7, v.getX());
  EXPECT_EQ(8, v.getY());
  EXPECT_EQ(9, v.getZ());
  EXPECT_EQ(8, v[1]);
}

TEST(Vec3, Normalising) {
  Vec3 v(0, 3, 4);
  // Written with the reciprocal of the length 5, because 3 * (1.0 / 5) and 3.0 / 5 differ in the
  // last bit.
  const Vec3 unit(0, 3 * (1.0 / 5), 4 * (1.0 / 5));
  EXPECT_EQ(unit, v.normalised());
  EXPECT_EQ(unit, jx::normalise(v));
  // The two calls above return a new vector; only the member normalise() below changes v itself.
  EXPECT_EQ(Vec3(0, 3, 4), v);
  v.normalise();
  EXPECT_EQ(unit, v);

  // No guard: the zero vector turns into not-a-number.
  Vec3 z(0, 0, 0);
  z.normalise();
  EXPECT_TRUE(std::isnan(z.getX()) && std::isnan(z.getY()) && std::isnan(z.getZ()));
}

TEST(Vec3, StandsInForTheLibraryPoint) {
  const vcg::Point3<double> p(1, 2, 3);
  // Copy initialisation compiles only while the conversion from the vcg point is implicit.
  const Vec3 v = p;
  EXPECT_EQ(Vec3(1, 2, 3), v);
  const Vec3 c = v ^ Vec3(0, 0, 1);  // the library's cross product
  EXPECT_EQ(Vec3(2, -1, 0), c);
  EXPECT_DOUBLE_EQ(std::sqrt(14.0), v.Norm());
}
