#include <gtest/gtest.h>

#include <cmath>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

const double pi = 3.141592653589793;

/* The unit sphere's area in n dimensions; the ball's volume is area / n. */
struct Unit {
  int n;
  double area;
};

const Unit units[] = {
    {1, 2.0},
    {2, 2 * pi},
    {3, 4 * pi},
    {4, 2 * pi* pi},
    {5, 8 * pi* pi / 3},
    {6, pi* pi* pi},
    {7, 16 * pi* pi* pi / 15},
    {8, pi* pi* pi* pi / 3},
    {9, 32 * pi* pi* pi* pi / 105},
    {10, pi* pi* pi* pi* pi / 12},
};

}  // namespace

TEST(SphereMeasures, UnitAreasVolumesAndTheirTablesAgreeWithTheClosedForms) {
  int area_index = 0, volume_index = 0;
  for (const Unit& u : units) {
    EXPECT_TRUE(near(u.area, sphere_unit_area_nd(u.n))) << u.n;
    EXPECT_TRUE(near(u.area, sphere_k(u.n))) << u.n;
    EXPECT_TRUE(near(u.area / u.n, sphere_unit_volume_nd(u.n))) << u.n;
    EXPECT_TRUE(near(u.n * sphere_unit_volume_nd(u.n), sphere_unit_area_nd(u.n))) << u.n;
    const double r = 1.7;
    EXPECT_TRUE(near(u.n * sphere_imp_volume_nd(u.n, r) / r, sphere_imp_area_nd(u.n, r))) << u.n;
    // The tables hold 15 significant digits.
    int n;
    double value;
    if (u.n >= 2) {
      sphere_unit_area_values(&area_index, &n, &value);
      EXPECT_EQ(u.n, n);
      EXPECT_TRUE(near(u.area, value, 1e-14)) << u.n;
    }
    sphere_unit_volume_values(&volume_index, &n, &value);
    EXPECT_EQ(u.n, n);
    EXPECT_TRUE(near(u.area / u.n, value, 1e-14)) << u.n;
  }
  // Past the end: everything 0, the index back at the start.
  int n = 7;
  double value = 7.0;
  sphere_unit_area_values(&area_index, &n, &value);
  EXPECT_EQ(0, area_index);
  EXPECT_EQ(0, n);
  EXPECT_EQ(0.0, value);
  sphere_unit_volume_values(&volume_index, &n, &value);
  EXPECT_EQ(0, volume_index);
  EXPECT_EQ(0, n);
  // A negative index starts at the first entry.
  int index = -4;
  sphere_unit_volume_values(&index, &n, &value);
  EXPECT_EQ(1, index);
  EXPECT_EQ(1, n);
  EXPECT_EQ(2.0, value);
  // No dimensions.
  EXPECT_EQ(2.0, sphere_unit_area_nd(0));
  EXPECT_EQ(1.0, sphere_unit_volume_nd(0));
  EXPECT_EQ(1.0, sphere_k(0));
  EXPECT_TRUE(near(4 * pi * 9, sphere_imp_area_3d(3)));
  EXPECT_TRUE(near(4 * pi * 27 / 3, sphere_imp_volume_3d(3)));
}

TEST(SphereMeasures, CapsInEveryDimensionAgreeAndComplementEachOther) {
  const double r = 2.0;
  for (int i = 1; i < 40; ++i) {
    const double h = 2 * r * i / 40.0;
    // The general caps against the plane and space ones.
    EXPECT_TRUE(near(sphere_cap_area_2d(r, h), sphere_cap_area_nd(2, r, h))) << h;
    EXPECT_TRUE(near(sphere_cap_volume_2d(r, h), sphere_cap_volume_nd(2, r, h))) << h;
    EXPECT_TRUE(near(sphere_cap_area_3d(r, h), sphere_cap_area_nd(3, r, h))) << h;
    EXPECT_TRUE(near(sphere_cap_volume_3d(r, h), sphere_cap_volume_nd(3, r, h))) << h;
    EXPECT_TRUE(near(2 * pi * r * h, sphere_cap_area_3d(r, h))) << h;
    if (h == r) continue;  // in one dimension the half sphere holds no point of its own
    // A cap and the cap of the rest make the whole.
    for (int n = 1; n <= 6; ++n) {
      EXPECT_TRUE(near(sphere_imp_area_nd(n, r), sphere_cap_area_nd(n, r, h) + sphere_cap_area_nd(n, r, 2 * r - h)))
          << n << " " << h;
      EXPECT_TRUE(
          near(sphere_imp_volume_nd(n, r), sphere_cap_volume_nd(n, r, h) + sphere_cap_volume_nd(n, r, 2 * r - h)))
          << n << " " << h;
    }
    EXPECT_TRUE(near(2 * pi * r, sphere_cap_area_2d(r, h) + sphere_cap_area_2d(r, 2 * r - h))) << h;
    EXPECT_TRUE(near(pi * r * r, sphere_cap_volume_2d(r, h) + sphere_cap_volume_2d(r, 2 * r - h))) << h;
    EXPECT_TRUE(near(4 * pi * r * r * r / 3, sphere_cap_volume_3d(r, h) + sphere_cap_volume_3d(r, 2 * r - h))) << h;
  }
}

TEST(SphereMeasures, CapValuesEmptyAndWholeCapsAndZones) {
  EXPECT_TRUE(near(1.4398966328953218, sphere_cap_volume_nd(3, 2, 0.5)));
  EXPECT_TRUE(near(2 * pi, sphere_cap_area_2d(2, 2)));
  EXPECT_TRUE(near(0.9066235079552196, sphere_cap_volume_2d(2, 0.5)));
  EXPECT_EQ(1.5, sphere_cap_volume_nd(1, 1, 1.5));  // h itself, past the middle too
  EXPECT_EQ(0.0, sphere_cap_area_nd(1, 1, 0.5));
  for (double h : {0.0, -1.0}) {
    EXPECT_EQ(0.0, sphere_cap_area_2d(2, h));
    EXPECT_EQ(0.0, sphere_cap_volume_2d(2, h));
    EXPECT_EQ(0.0, sphere_cap_area_3d(2, h));
    EXPECT_EQ(0.0, sphere_cap_volume_3d(2, h));
    EXPECT_EQ(0.0, sphere_cap_area_nd(4, 2, h));
    EXPECT_EQ(0.0, sphere_cap_volume_nd(4, 2, h));
  }
  for (double h : {4.0, 9.0}) {
    EXPECT_TRUE(near(4 * pi, sphere_cap_area_2d(2, h)));
    EXPECT_TRUE(near(4 * pi, sphere_cap_volume_2d(2, h)));
    EXPECT_TRUE(near(16 * pi, sphere_cap_area_3d(2, h)));
    EXPECT_TRUE(near(32 * pi / 3, sphere_cap_volume_3d(2, h)));
    EXPECT_EQ(sphere_imp_area_nd(4, 2), sphere_cap_area_nd(4, 2, h));
    EXPECT_EQ(sphere_imp_volume_nd(4, 2), sphere_cap_volume_nd(4, 2, h));
  }
  // No dimension: the marker alone, on either side of the middle.
  for (double h : {0.5, 1.5}) {
    EXPECT_EQ(-1.0, sphere_cap_area_nd(0, 1, h)) << h;
    EXPECT_EQ(-1.0, sphere_cap_volume_nd(0, 1, h)) << h;
    EXPECT_EQ(-1.0, sphere_cap_area_nd(-2, 1, h)) << h;
  }
  // Only the heights' difference counts for the zone's area.
  EXPECT_TRUE(near(4 * pi, sphere_imp_zone_area_3d(2, 5, 6)));
  EXPECT_EQ(0.0, sphere_imp_zone_area_3d(2, 3, 3));
  EXPECT_TRUE(near(16 * pi, sphere_imp_zone_area_3d(2, -1, 9)));
  // The volume's heights are held to the ball.
  EXPECT_TRUE(near(32 * pi / 3, sphere_imp_zone_volume_3d(2, -1, 5)));
  EXPECT_TRUE(near(sphere_cap_volume_3d(2, 3) - sphere_cap_volume_3d(2, 1), sphere_imp_zone_volume_3d(2, 3, 1)));
  EXPECT_EQ(0.0, sphere_imp_zone_volume_3d(2, 4, 6));
  EXPECT_EQ(0.0, sphere_imp_zone_volume_3d(2, -3, -1));
}
