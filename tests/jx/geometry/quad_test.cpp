#include <gtest/gtest.h>

#include "geomtest.h"

using namespace jx::geometry;

TEST(Quadrilaterals, SpaceAreas) {
  const double square[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const double slanted[] = {0, 0, 0, 2, 0, 0, 3, 1, 0, 1, 1, 0};
  const double upright[] = {0, 0, 0, 0, 2, 0, 0, 2, 3, 0, 0, 3};
  EXPECT_EQ(1.0, quad_area_3d(square));
  EXPECT_EQ(2.0, quad_area_3d(slanted));
  EXPECT_EQ(6.0, quad_area_3d(upright));
  EXPECT_EQ(2.0, parallelogram_area_3d(slanted));
  EXPECT_EQ(6.0, parallelogram_area_3d(upright));
}
