/*
 * Builds duals of regular solids and checks their sizes, corner order and closedness, then pins
 * the printed report of a shape. A solid's tables go through dual, which asks for the sizes,
 * allocates, and lets the shape routine fill the arrays. Exact face lists fix the order in which
 * the faces around a corner are walked, while closedSolid judges the result as a whole.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

#include "geomtest.h"
#include "solidcheck.h"

using namespace jx::geometry;
using geomtest::closedSolid;
using geomtest::near;
using geomtest::Shape;
using geomtest::table;

namespace {

typedef std::vector<int> I;

// The size call must come first: its four results set the lengths of the arrays that dual_shape_3d
// writes into. Faces are stored with a stride of order_max, hence faces * order_max entries.
Shape dual(const Shape& s) {
  Shape d;
  dual_size_3d(s.points, s.edges, s.faces, s.order_max, s.coord.data(), s.order.data(), s.face.data(), &d.points,
               &d.edges, &d.faces, &d.order_max);
  d.coord.resize(3 * d.points);
  d.order.resize(d.faces);
  d.face.resize(d.faces * d.order_max);
  dual_shape_3d(s.points, s.faces, s.order_max, s.coord.data(), s.order.data(), s.face.data(), d.points, d.faces,
                d.order_max, d.coord.data(), d.order.data(), d.face.data());
  return d;
}

}  // namespace

TEST(DualShapes, SizesOfTheDuals) {
  const Shape cube = dual(table(cube_size_3d, cube_shape_3d));
  // Points and faces change places and the edge count stays: the cube's 8, 12, 6 become 6, 12, 8.
  // The last number is the count of faces meeting at a cube corner, 3.
  EXPECT_EQ(I({6, 12, 8, 3}), I({cube.points, cube.edges, cube.faces, cube.order_max}));
  const Shape octahedron = dual(table(octahedron_size_3d, octahedron_shape_3d));
  EXPECT_EQ(I({8, 12, 6, 4}), I({octahedron.points, octahedron.edges, octahedron.faces, octahedron.order_max}));
  const Shape dodec = dual(table(dodec_size_3d, dodec_shape_3d));
  EXPECT_EQ(I({12, 30, 20, 3}), I({dodec.points, dodec.edges, dodec.faces, dodec.order_max}));
}

TEST(DualShapes, TheCubesDualIsTheOctahedronCornerForCorner) {
  const Shape d = dual(table(cube_size_3d, cube_shape_3d));
  const Shape octahedron = table(octahedron_size_3d, octahedron_shape_3d);
  EXPECT_TRUE(near(octahedron.coord, d.coord.data()));
  // Eight triangles of 1-based point numbers, one per cube corner. A different starting face or
  // direction of the walk would change this list though the solid stayed the same.
  EXPECT_EQ(I({1, 2, 5, 1, 3, 2, 1, 4, 3, 1, 5, 4, 2, 6, 5, 2, 3, 6, 3, 4, 6, 4, 5, 6}), d.face);
  EXPECT_EQ(I(8, 3), d.order);
  EXPECT_TRUE(closedSolid(d));
}

TEST(DualShapes, TheOctahedronsDualIsACube) {
  const Shape d = dual(table(octahedron_size_3d, octahedron_shape_3d));
  // Three coordinates of size 1 / sqrt(3) give a corner at distance 1 from the origin.
  const double a = 1 / std::sqrt(3.0);
  EXPECT_TRUE(
      near({a, -a, -a, a, a, -a, -a, a, -a, -a, -a, -a, a, -a, a, a, a, a, -a, a, a, -a, -a, a}, d.coord.data()));
  EXPECT_EQ(I({1, 4, 3, 2, 1, 5, 8, 4, 1, 2, 6, 5, 2, 3, 7, 6, 3, 4, 8, 7, 5, 6, 7, 8}), d.face);
  EXPECT_TRUE(closedSolid(d));
}

TEST(DualShapes, TheDualsOfTheRegularSolidsAreClosedSolids) {
  const geomtest::SizeRoutine sizes[] = {cube_size_3d, dodec_size_3d, octahedron_size_3d, tetrahedron_size_3d};
  const geomtest::ShapeRoutine shapes[] = {cube_shape_3d, dodec_shape_3d, octahedron_shape_3d, tetrahedron_shape_3d};
  // The two arrays are paired by index, so a solid added to one needs its partner at the same
  // place in the other.
  for (int i = 0; i < 4; ++i) {
    const Shape d = dual(table(sizes[i], shapes[i]));
    EXPECT_TRUE(closedSolid(d, 1e-12)) << i;
    // Closedness says nothing about scale; this pins the dual's corners to the unit sphere.
    for (int j = 0; j < d.points; ++j) EXPECT_TRUE(near(1.0, r8vec_norm(3, &d.coord[3 * j]))) << i;
  }
}

TEST(ShapePrint, TheTetrahedronReportLeavesPrecisionEight) {
  const Shape t = table(tetrahedron_size_3d, tetrahedron_shape_3d);
  const geomtest::Outcome o = geomtest::run(
      [&] { shape_print_3d(t.points, t.faces, t.order_max, t.coord.data(), t.order.data(), t.face.data()); });
  EXPECT_EQ(
      "\n"
      "SHAPE_PRINT_3D\n"
      "  Information about a polytope.\n"
      "\n"
      "  The number of vertices is 4\n"
      "\n"
      "  Vertices:\n"
      "\n"
      "     Index          X               Y               Z\n"
      "\n"
      "         1          0.942809               0       -0.333333\n"
      "         2         -0.471405        0.816497       -0.333333\n"
      "         3         -0.471405       -0.816497       -0.333333\n"
      "         4                 0               0               1\n"
      "\n"
      "  The number of faces is 4\n"
      "  The maximum order of any face is 3\n"
      "\n"
      "     Index     Order         Indices of Nodes in Face\n"
      "       1       2       3\n"
      "                      \n"
      "         1         3         1       3       2\n"
      "         2         3         1       2       4\n"
      "         3         3         1       4       3\n"
      "         4         3         2       3       4\n",
      o.out);
  EXPECT_EQ("", o.err);
  // The coordinates above show six digits, yet the stream is left at eight afterwards; the test
  // fixes both.
  EXPECT_EQ(8, std::cout.precision());
  // std::cout is shared by the tests of this process, so its default precision is put back by
  // hand.
  std::cout.precision(6);
}
