/*
 * Checks the tables of polyhedra and the triangle lists of sphere grids. A size routine is called
 * first, its counts set the buffer lengths, and the shape routine then fills coordinates, face
 * orders and faces; table does this for most solids. closedSolid judges the filled Shape as a
 * whole, and separate tests fix exact coordinates, numbering and how much is copied when the
 * counts do not match the table. Points are numbered from 1 in these tables, except for the
 * icosahedron, which counts from 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geomtest.h"
#include "solidcheck.h"

using namespace jx::geometry;
using geomtest::closedSolid;
using geomtest::near;
using geomtest::Shape;
using geomtest::table;

namespace {

typedef std::vector<double> V;
typedef std::vector<int> I;

// Pairs a size routine with the shape routine that must receive its counts. tol goes to
// closedSolid.
struct Solid {
  const char* what;
  geomtest::SizeRoutine size;
  geomtest::ShapeRoutine shape;
  double tol;  // the six-digit tables are flat to their digits only
};

// The order matters: the first test matches this array by index with its own table of sizes, and
// the unit sphere test takes entries 0 to 2.
const Solid solids[] = {
    {"cube", cube_size_3d, cube_shape_3d, 1e-12},
    {"dodecahedron", dodec_size_3d, dodec_shape_3d, 1e-12},
    {"octahedron", octahedron_size_3d, octahedron_shape_3d, 1e-12},
    {"soccer ball", soccer_size_3d, soccer_shape_3d, 1e-5},
    {"tetrahedron", tetrahedron_size_3d, tetrahedron_shape_3d, 1e-12},
    {"rhombic tetrahedron", tetrahedron_rhombic_size_3d, tetrahedron_rhombic_shape_3d, 1e-12},
    {"truncated octahedron", truncated_octahedron_size_3d, truncated_octahedron_shape_3d, 1e-7},
};

// icos_shape also fills an edge list and so has a different signature from the shape routines in
// solids. This does by hand what table does for them.
Shape icosahedron() {
  Shape s;
  // Tells the checks that the faces name points from 0.
  s.base = 0;
  icos_size(&s.points, &s.edges, &s.faces, &s.order_max);
  s.coord.resize(3 * s.points);
  s.order.resize(s.faces);
  s.face.resize(s.faces * s.order_max);
  // icos_shape needs room for two ends per edge; the list is dropped here, and a later test
  // examines it.
  I edges(2 * s.edges);
  icos_shape(s.points, s.edges, s.faces, s.order_max, s.coord.data(), edges.data(), s.order.data(), s.face.data());
  return s;
}

}  // namespace

TEST(ShapeTables, EverySolidIsClosedFlatAndOutward) {
  // Points, edges, faces and the largest number of points on a face, in the order of solids. Each
  // row satisfies points - edges + faces = 2, as 60 - 90 + 32 for the soccer ball.
  const int sizes[][4] = {{8, 12, 6, 4}, {20, 30, 12, 5}, {6, 12, 8, 3},  {60, 90, 32, 6},
                          {4, 6, 4, 3},  {10, 12, 4, 6},  {24, 36, 14, 6}};
  for (size_t i = 0; i < std::size(solids); ++i) {
    const Shape s = table(solids[i].size, solids[i].shape);
    EXPECT_EQ(I(sizes[i], sizes[i] + 4), I({s.points, s.edges, s.faces, s.order_max})) << solids[i].what;
    EXPECT_TRUE(closedSolid(s, solids[i].tol)) << solids[i].what;
    // Short faces are padded with -1.
    for (int f = 0; f < s.faces; ++f)
      for (int k = s.order[f]; k < s.order_max; ++k) EXPECT_EQ(-1, s.face[k + f * s.order_max]) << solids[i].what;
  }
  const Shape icos = icosahedron();
  EXPECT_EQ(I({12, 30, 20, 3}), I({icos.points, icos.edges, icos.faces, icos.order_max}));
  EXPECT_TRUE(closedSolid(icos));
}

TEST(ShapeTables, RegularSolidsOnTheUnitSphereFromTheirFormulas) {
  for (const Solid* s : {&solids[0], &solids[1], &solids[2]}) {
    const Shape t = table(s->size, s->shape);
    for (int i = 0; i < t.points; ++i) EXPECT_TRUE(near(1.0, r8vec_norm(3, &t.coord[3 * i]))) << s->what << i;
  }
  const Shape icos = icosahedron();
  for (int i = 0; i < icos.points; ++i) EXPECT_TRUE(near(1.0, r8vec_norm(3, &icos.coord[3 * i])));
  // The formulas' own doubles.
  const Shape cube = table(cube_size_3d, cube_shape_3d);
  EXPECT_EQ(V({-0.5773502691896257, -0.5773502691896257, -0.5773502691896257}),
            V(cube.coord.begin(), cube.coord.begin() + 3));
  const Shape dodec = table(dodec_size_3d, dodec_shape_3d);
  // This 1/√3 ends in 8 where the cube's ends in 7: they are neighbouring doubles, and the exact
  // comparison holds each table to its own.
  EXPECT_EQ(0.5773502691896258, dodec.coord[0]);
  EXPECT_EQ(V({0.35682208977309, 0.9341723589627158, 0}), V(dodec.coord.begin() + 24, dodec.coord.begin() + 27));
  EXPECT_EQ(V({0.85065080835204, 0.5257311121191336, 0}), V(icos.coord.begin(), icos.coord.begin() + 3));
  // Tables as written: six digits, and the two decimals of the truncation.
  const Shape tet = table(tetrahedron_size_3d, tetrahedron_shape_3d);
  EXPECT_EQ(V({0.942809, 0, -0.333333, -0.471405, 0.816497, -0.333333}), V(tet.coord.begin(), tet.coord.begin() + 6));
  const Shape trunc = table(truncated_octahedron_size_3d, truncated_octahedron_shape_3d);
  // Three coordinates per point, so offset 6 is the third point and offset 21 the eighth.
  EXPECT_EQ(V({-1, -1, -0.70710677}), V(trunc.coord.begin() + 6, trunc.coord.begin() + 9));
  EXPECT_EQ(V({-0.5, -0.5, -1.4142135}), V(trunc.coord.begin() + 21, trunc.coord.begin() + 24));
  const Shape rhombic = table(tetrahedron_rhombic_size_3d, tetrahedron_rhombic_shape_3d);
  EXPECT_EQ(-0.8164965809277261, rhombic.coord[0]);
  EXPECT_EQ(V({-0.4082482904638631, -0.28867513459481287, 0}),
            V(rhombic.coord.begin() + 12, rhombic.coord.begin() + 15));
  // The rhombic tetrahedron: points 5 to 10 halve the edges in their order.
  const int ends[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  for (int e = 0; e < 6; ++e)
    for (int c = 0; c < 3; ++c)
      EXPECT_TRUE(near(0.5 * (rhombic.coord[3 * ends[e][0] + c] + rhombic.coord[3 * ends[e][1] + c]),
                       rhombic.coord[3 * (4 + e) + c]))
          << e;
}

TEST(ShapeTables, IcosahedronCountsFromZeroWithItsEdgesInOrder) {
  int points, edges, faces, order_max;
  icos_size(&points, &edges, &faces, &order_max);
  V coord(3 * points);
  I edge(2 * edges), order(faces), face(faces * order_max);
  icos_shape(points, edges, faces, order_max, coord.data(), edge.data(), order.data(), face.data());
  EXPECT_EQ(I({0, 1}), I(edge.begin(), edge.begin() + 2));
  EXPECT_EQ(I({0, 1, 3}), I(face.begin(), face.begin() + 3));
  // The edges are every pair at the edge length, in increasing order.
  I pairs;
  // With i < j the pairs come out sorted by first, then second end, so one comparison checks that
  // the edge list is complete, free of duplicates and in order. The next distance between points
  // of this solid is about 1.70, so the tolerance cannot admit a wrong pair.
  for (int i = 0; i < points; ++i)
    for (int j = i + 1; j < points; ++j)
      if (near(1.0514622242382672, r8vec_distance(3, &coord[3 * i], &coord[3 * j]), 1e-9))
        pairs.insert(pairs.end(), {i, j});
  EXPECT_EQ(pairs, edge);
}

TEST(ShapeTables, LargerCountsCopyNoMoreThanTheTablesHold) {
  // The 7s mark slots that were not written.
  V coord(400, 7.0);
  I order(100, 7), face(1000, 7), edge(200, 7);
  cube_shape_3d(100, 100, 10, coord.data(), order.data(), face.data());
  // The cube fills 8 · 3 = 24 coordinates, 6 orders and 6 · 4 = 24 face entries, so these are the
  // first slots past each table. The last face entry, 8, shows that the copy did reach the end.
  EXPECT_EQ(7.0, coord[24]);
  EXPECT_EQ(7, order[6]);
  EXPECT_EQ(7, face[24]);
  EXPECT_EQ(8, face[23]);
  soccer_shape_3d(1000, 1000, 1000, coord.data(), order.data(), face.data());
  // 60 points fill 180 coordinates, and index 177 is the x of the last point; 32 faces of 6
  // entries fill 192. The buffers still hold the cube, but the longer tables here overwrite it.
  EXPECT_EQ(1.00714, coord[177]);
  EXPECT_EQ(7.0, coord[180]);
  EXPECT_EQ(7, order[32]);
  EXPECT_EQ(7, face[192]);
  // The soccer ball wrote 192 entries, which would hide where the icosahedron's 60 stop.
  face.assign(1000, 7);
  icos_shape(100, 100, 100, 100, coord.data(), edge.data(), order.data(), face.data());
  EXPECT_EQ(I({10, 11}), I(edge.begin() + 58, edge.begin() + 60));
  EXPECT_EQ(7, edge[60]);
  EXPECT_EQ(10, face[59]);
  EXPECT_EQ(7, face[60]);
  // Negative counts copy nothing.
  coord.assign(400, 7.0);
  order.assign(100, 7);
  tetrahedron_rhombic_shape_3d(-1, -1, -1, coord.data(), order.data(), face.data());
  EXPECT_EQ(7.0, coord[0]);
  EXPECT_EQ(7, order[0]);
  // Smaller counts copy exactly that much, flat.
  face.assign(1000, 7);
  // Two points and two faces of three give six values in each list, and the seventh must still be
  // 7. coord was last refilled before the call with negative counts, so this also relies on that
  // call writing nothing.
  octahedron_shape_3d(2, 2, 3, coord.data(), order.data(), face.data());
  EXPECT_EQ(I({1, 3, 2, 1, 4, 3, 7}), I(face.begin(), face.begin() + 7));
  EXPECT_EQ(V({0, 0, -1, 0, -1, 0, 7}), V(coord.begin(), coord.begin() + 7));
}

TEST(SphereGrids, LatitudeLongitudeFacesAndIcosahedralSizes) {
  I tri(3 * 40, 0);
  int ntri = -1;
  sphere_imp_gridfaces_3d(40, 1, 3, &ntri, tri.data());
  // 2 · nlong · (nlat + 1) = 2 · 3 · 2 = 12 triangles on 8 points. Point 1 is one pole, 2 to 4 and
  // 5 to 7 are the rings, and 8 is the other pole. The list runs cap, band, cap: 3 + 6 + 3.
  EXPECT_EQ(12, ntri);
  EXPECT_EQ(
      I({2, 3, 1, 3, 4, 1, 4, 2, 1, 5, 6, 2, 3, 2, 6, 6, 7, 3, 4, 3, 7, 7, 5, 4, 2, 4, 5, 6, 5, 8, 7, 6, 8, 5, 7, 8}),
      I(tri.begin(), tri.begin() + 36));
  // A limit keeps the first triangles of the full list.
  I full(3 * 40), few(3 * 40, -5);
  int all, some;
  sphere_imp_gridfaces_3d(40, 2, 4, &all, full.data());
  sphere_imp_gridfaces_3d(5, 2, 4, &some, few.data());
  EXPECT_EQ(24, all);
  EXPECT_EQ(5, some);
  EXPECT_EQ(I(full.begin(), full.begin() + 15), I(few.begin(), few.begin() + 15));
  EXPECT_EQ(-5, few[15]);
  // No bands between the caps.
  sphere_imp_gridfaces_3d(40, 0, 5, &ntri, tri.data());
  EXPECT_EQ(10, ntri);
  // The triangles close the sphere: numbers only.
  for (int nlat : {0, 1, 3})
    for (int nlong : {3, 4, 7}) {
      Shape s;
      // There are nlat + 1 rings of nlong points between the two poles.
      s.points = (nlat + 1) * nlong + 2;
      s.faces = 2 * nlong * (nlat + 1);
      // Each triangle has three edges and each edge belongs to two triangles.
      s.edges = 3 * s.faces / 2;
      s.order_max = 3;
      s.order.assign(s.faces, 3);
      s.face.resize(3 * s.faces);
      sphere_imp_gridfaces_3d(s.faces, nlat, nlong, &ntri, s.face.data());
      EXPECT_EQ(s.faces, ntri);
      EXPECT_TRUE(closedSolid(s)) << nlat << " " << nlong;
    }
  int points, edges, triangles;
  sphere_imp_grid_icos_size(1, &points, &edges, &triangles);
  EXPECT_EQ(I({12, 30, 20}), I({points, edges, triangles}));
  sphere_imp_grid_icos_size(2, &points, &edges, &triangles);
  // Factor f gives 10f² + 2 points, 30f² edges and 20f² triangles: 42, 120 and 80 for f = 2.
  EXPECT_EQ(I({42, 120, 80}), I({points, edges, triangles}));
}
