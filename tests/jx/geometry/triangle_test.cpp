#include <gtest/gtest.h>

#include "geomtest.h"

using namespace jx::geometry;

TEST(TriangleMeasures, SpaceArea) {
  const double flat[] = {0, 0, 0, 4, 0, 0, 0, 3, 0}, tilted[] = {0, 0, 0, 0, 4, 0, 0, 0, 3},
               line[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  EXPECT_EQ(6.0, triangle_area_3d(flat));
  EXPECT_EQ(6.0, triangle_area_3d(tilted));
  EXPECT_EQ(0.0, triangle_area_3d(line));
}
