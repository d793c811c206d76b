/* How a transform turns space: the table of ways to write a map, the
   whole matrix scaled by any number, perspective rows against their
   derivative, and products of turns and scales, flattened or not. */

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "jx/math/mat4.h"
#include "jx/math/orientation.h"
#include "support/orientations.h"

using jx::Mat4;
using jx::orientation;
using jx::Vec3;

namespace {

TEST(Orientation, EveryWayOfWritingAMapGivesItsTurn) {
  const double factors[] = {1, -1, 2, -0.5, 3, 1e-200, -1e200};
  for (const jxtest::Orientation& row : jxtest::orientations()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.sign, orientation(row.twin));
    // The same map: the whole matrix times any number but 0, and moved.
    for (double f : factors) EXPECT_EQ(row.sign, orientation(row.m * f)) << "times " << f;
    EXPECT_EQ(row.sign, orientation(Mat4().setTranslate(3, -1, 2) * row.m));
  }
}

TEST(Orientation, FlatAndNonFiniteBlocksTurnNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
  Mat4 spoiled = Mat4::Identity();
  spoiled.ElementAt(1, 2) = nan;
  Mat4 infinite = Mat4().setScale(-1, 1, 1);
  infinite.ElementAt(0, 0) = -inf;
  Mat4 nanW = Mat4().setScale(-1, 1, 1);
  nanW.ElementAt(3, 3) = nan;
  // The last row undivided: w = 0 leaves A p + t.
  Mat4 zeroW = Mat4().setScale(-1, 1, 1);
  zeroW.ElementAt(3, 3) = 0;
  // Turns there and back are the identity but for rounding, which the
  // flattening spreads into a row (a column) of nothing but rounding, in
  // no direction: measured against its own size, it would mirror.
  const Vec3 d(1, 1, 0);
  const Mat4 back = Mat4().setRotateRad(0.7, d) * Mat4().setRotateRad(-0.7, d),
             back2 = Mat4().setRotateRad(2.5, d) * Mat4().setRotateRad(-2.5, d);
  const Mat4 flat = Mat4().setScale(1, 1, 0);
  const struct {
    const char* name;
    Mat4 m;
    int sign;
  } rows[] = {
      {"zero", Mat4::Zero(), 0},
      {"a zero row", Mat4().setScale(1, 0, 1), 0},
      {"onto a line", Mat4().setRotateRad(0.3, 1, 1, 0) * Mat4().setScale(0, 0, 2), 0},
      {"flat after turns there and back: a row of rounding",
       back * (back2 * (flat * Mat4().setRotateRad(0.7, 1, 0, 0))), 0},
      {"flat before them: a column of rounding", Mat4().setRotateRad(-0.7, 1, 0, 0) * flat * back2 * back, 0},
      {"NaN in the block", spoiled, 0},
      {"infinity in the block", infinite, 0},
      {"NaN w", nanW, 0},
      {"w = 0 under a mirror", zeroW, -1},
      // Diagonal scales are exact at any ratio.
      {"S(1e200, 1, -1e-200)", Mat4().setScale(1e200, 1, -1e-200), -1},
      {"S(1e-300)", Mat4().setScale(1e-300), 1},
  };
  for (const auto& row : rows) EXPECT_EQ(row.sign, orientation(row.m)) << row.name;
}

/* The determinant of the derivative of p -> M p at p, by central
   differences of the library's point transform. */
double derivativeDeterminant(const Mat4& m, const Vec3& p) {
  const double h = 1e-5;
  Vec3 d[3];
  for (int k = 0; k < 3; ++k) {
    Vec3 e(0, 0, 0);
    e[k] = h;
    d[k] = (m * (p + e) - m * (p - e)) / (2 * h);
  }
  return d[0].dot(d[1] ^ d[2]);
}

// With a last row other than (0, 0, 0, w) the map turns space by the sign
// of det M wherever it is defined; the upper block alone says nothing.
TEST(Orientation, PerspectiveRowsTurnAsTheirDerivative) {
  const double n = 0.1, f = 100, aspect = 1.6, t = n * std::tan(0.5);
  const struct {
    const char* name;
    Mat4 m;
    int sign;
  } rows[] = {
      {"(x, y, z + 1) / z", Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0), -1},
      {"w = 0.1 z - 1", Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.1, -1), -1},
      {"w = 1 + 0.5 z", Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.5, 1), 1},
      {"w = 1 + 0.3 x - 0.2 y + 0.5 z, moved and turned",
       Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.3, -0.2, 0.5, 1) * Mat4().setTranslate(0.5, 2, -1) *
           Mat4().setRotateRad(0.4, 1, 0, 1) * Mat4().setScale(1, -2, 1),
       -1},
      // (x, y, z) / (x - y): onto the plane x - y = 1.
      {"w = x - y", Mat4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, -1, 0, 0), 0},
      {"a camera's projection", Mat4(n / (t * aspect), 0, 0, 0, 0, n / t, 0, 0, 0, 0, -(f + n) / (f - n),
                                     -2 * f * n / (f - n), 0, 0, -1, 0),
       -1},
  };
  const Vec3 points[] = {Vec3(0.3, -0.2, 2.5), Vec3(-1, 0.5, -3), Vec3(2, 1, 0.7), Vec3(0.1, 0.2, -0.4)};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int sign = orientation(row.m);
    EXPECT_EQ(row.sign, sign);
    if (row.sign == 0) continue;
    for (const Vec3& p : points) {
      const double w = row.m.ElementAt(3, 0) * p[0] + row.m.ElementAt(3, 1) * p[1] +
                       row.m.ElementAt(3, 2) * p[2] + row.m.ElementAt(3, 3);
      if (std::fabs(w) < 0.05) continue;
      const double d = derivativeDeterminant(row.m, p);
      EXPECT_EQ(row.sign, d > 0 ? 1 : -1) << "at " << p[0] << " " << p[1] << " " << p[2] << ": " << d;
    }
  }
}

/* Random factors: rotations about an axis, a plane's diagonal or any
   direction (oblique, by quarter turns, or a turn and its inverse, whose
   product is the identity up to rounding), scales within 0.1 to 10 of
   either sign, translations. */
class Factors {
public:
  explicit Factors(unsigned seed) : mRng(seed) {}
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(mRng); }
  int integer(int a, int b) { return std::uniform_int_distribution<int>(a, b)(mRng); }
  Vec3 axis() {
    Vec3 a(0, 0, 0);
    switch (integer(0, 2)) {
      case 0:
        a[integer(0, 2)] = 1;
        return a;
      case 1:
        a[integer(0, 2)] = uniform(-1, 1);
        a[integer(0, 2)] = uniform(-1, 1);
        return a[0] == 0 && a[1] == 0 && a[2] == 0 ? Vec3(0, 0, 1) : a;
      default:
        return Vec3(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
    }
  }
  Mat4 rotation() {
    const Vec3 a = axis();
    switch (integer(0, 2)) {
      case 0:
        return Mat4().setRotateRad(integer(-4, 4) * M_PI / 2, a);
      case 1: {
        const double angle = uniform(-7, 7);
        return Mat4().setRotateRad(angle, a) * Mat4().setRotateRad(-angle, a);
      }
      default:
        return Mat4().setRotateRad(uniform(-7, 7), a);
    }
  }
  double scale() { return (integer(0, 1) ? 1 : -1) * uniform(0.1, 10); }
  Mat4 translation() { return Mat4().setTranslate(uniform(-9, 9), uniform(-9, 9), uniform(-9, 9)); }

  // Left to right, right to left, or neighbours joined at random.
  Mat4 product(std::vector<Mat4> f) {
    while (f.size() > 1) {
      const size_t i = integer(0, 2) == 0 ? 0 : integer(0, static_cast<int>(f.size()) - 2);
      f[i] = f[i] * f[i + 1];
      f.erase(f.begin() + i + 1);
    }
    return f[0];
  }

private:
  std::mt19937 mRng;
};

std::string rows(const Mat4& m) {
  std::string s;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) s += std::to_string(m.ElementAt(r, c)) + (c < 3 ? " " : "\n");
  return s;
}

/* Products of two to eight factors, at most one of them a flattening of
   rank 2 or 1: with it the product turns nothing, however the rounding of
   the other factors falls; without it, it turns as the signs of its scales
   say. */
TEST(Orientation, ProductsOfTurnsAndScalesTurnAsTheirScales) {
  Factors random(45);
  for (int trial = 0; trial < 6000; ++trial) {
    const int rank = 3 - trial % 3;
    const int n = random.integer(2, 8), at = random.integer(0, n - 1);
    std::vector<Mat4> f;
    int sign = 1;
    for (int i = 0; i < n; ++i) {
      if (i == at && rank < 3) {
        double s[3] = {0, 0, 0};
        for (int k = 0; k < rank; ++k) s[(at + k) % 3] = random.scale();
        f.push_back(Mat4().setScale(s[0], s[1], s[2]));
        sign = 0;
        continue;
      }
      switch (random.integer(0, 3)) {
        case 0: {
          const double x = random.scale(), y = random.scale(), z = random.scale();
          if (x * y * z < 0) sign = -sign;
          f.push_back(Mat4().setScale(x, y, z));
          break;
        }
        case 1:
          f.push_back(random.translation());
          break;
        default:
          f.push_back(random.rotation());
      }
    }
    const Mat4 p = random.product(f);
    ASSERT_EQ(sign, orientation(p)) << "trial " << trial << ", rank " << rank << ":\n" << rows(p);
  }
}

// A mirror of one very thin axis, turned and moved before or after: its
// small entries are exact products, so it still mirrors.
TEST(Orientation, ThinMirrorsTurnedOrMovedStillMirror) {
  Factors random(7);
  const Mat4 thin = Mat4().setScale(1, 1, -1e-15);
  for (int trial = 0; trial < 500; ++trial) {
    const Mat4 r = random.rotation(), t = random.translation();
    for (const Mat4& m : {r * thin, thin * r, t * r * thin * random.translation()})
      ASSERT_EQ(-1, orientation(m)) << "trial " << trial << ":\n" << rows(m);
  }
}

}  // namespace
