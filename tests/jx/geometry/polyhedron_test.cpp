/*
 * Checks volume, area, centroid and containment for solids given by nodes and faces. Solid bundles
 * the arrays and wraps the library calls, so a test can turn faces round or append one without
 * repeating argument lists. The cube and the L-shaped prism have known measures; the prism adds
 * non-convex faces and is also sampled with seeded points, which ties containment to volume and
 * centroid.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<double> V;
typedef std::vector<int> I;

/* Faces of up to order_max corners, listed from 0, counter-clockwise from
   outside. */
struct Solid {
  // Three coordinates per node.
  V coord;
  // Also the stride of face: corner k of face f is at k + f * order_max.
  int order_max;
  // order holds the corner count of each face; entries of face beyond that count are padding.
  I order, face;

  int faces() const { return static_cast<int>(order.size()); }
  int nodes() const { return static_cast<int>(coord.size() / 3); }
  /* The same faces counted from 1 (padding kept). */
  I fromOne() const {
    I f = face;
    for (int& x : f) x += 1;
    return f;
  }
  /* Every face turned round. */
  Solid reversed() const {
    // The copy is written while the original is read, so no corner is overwritten before it is
    // used. Padding stays where it is.
    Solid r = *this;
    for (int f = 0; f < faces(); ++f)
      for (int k = 0; k < order[f]; ++k) r.face[k + f * order_max] = face[order[f] - 1 - k + f * order_max];
    return r;
  }
  // Signed: faces that run counter-clockwise from outside give a positive volume. Volume and area
  // take node numbers from 0.
  double volume() const {
    return polyhedron_volume_3d(coord.data(), order_max, faces(), face.data(), nodes(), order.data());
  }
  double volume2() const {
    return polyhedron_volume_3d_2(coord.data(), order_max, faces(), face.data(), nodes(), order.data());
  }
  double area() const {
    return polyhedron_area_3d(coord.data(), order_max, faces(), face.data(), nodes(), order.data());
  }
  V centroid() const {
    // Unlike the volume and area calls, this one and the containment call expect nodes counted
    // from 1.
    const I f = fromOne();
    std::unique_ptr<double[]> c(
        polyhedron_centroid_3d(coord.data(), order_max, faces(), f.data(), nodes(), order.data()));
    return V(c.get(), c.get() + 3);
  }
  bool contains(const double p[3]) const {
    const I f = fromOne();
    return polyhedron_contains_point_3d(nodes(), faces(), order_max, coord.data(), order.data(), f.data(), p);
  }
};

const Solid cube = {{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1},
                    4,
                    {4, 4, 4, 4, 4, 4},
                    {0, 3, 2, 1, 0, 1, 5, 4, 1, 2, 6, 5, 2, 3, 7, 6, 0, 4, 7, 3, 4, 5, 6, 7}};

/* An L-shaped prism: the hexagon (0,0) (2,0) (2,1) (1,1) (1,2) (0,2) from
   z = 0 to z = 1. Volume 3, centroid (5/6, 5/6, 1/2); its hexagons are not
   convex, so their fans overlap. */
Solid lShape() {
  const double xy[12] = {0, 0, 2, 0, 2, 1, 1, 1, 1, 2, 0, 2};
  Solid s;
  s.order_max = 6;
  // Nodes 0 to 5 form the bottom and 6 to 11 the top, so i + 6 lies directly above i.
  for (double z : {0.0, 1.0})
    for (int i = 0; i < 6; ++i) s.coord.insert(s.coord.end(), {xy[2 * i], xy[2 * i + 1], z});
  s.order = {6, 6};
  // The bottom lists its corners backwards so that it faces down; the top keeps the order and
  // faces up.
  s.face = {0, 5, 4, 3, 2, 1, 6, 7, 8, 9, 10, 11};
  for (int i = 0; i < 6; ++i) {
    const int j = (i + 1) % 6;
    s.order.push_back(4);
    // Each wall has four corners and two fillers to reach the stride of 6. The last, with i = 5
    // and j = 0, is 5, 0, 6, 11 and closes the ring.
    s.face.insert(s.face.end(), {i, j, j + 6, i + 6, -1, -1});
  }
  return s;
}

}  // namespace

TEST(Polyhedra, TheUnitCubeEitherWayRound) {
  EXPECT_TRUE(near(1.0, cube.volume()));
  EXPECT_TRUE(near(1.0, cube.volume2()));
  EXPECT_TRUE(near(6.0, cube.area()));
  const Solid inside_out = cube.reversed();
  EXPECT_TRUE(near(-1.0, inside_out.volume()));
  EXPECT_TRUE(near(-1.0, inside_out.volume2()));
  EXPECT_TRUE(near(6.0, inside_out.area()));
  EXPECT_TRUE(near({0.5, 0.5, 0.5}, cube.centroid().data()));
  // Turning the faces flips the sign of the volume, but the centroid must not move.
  EXPECT_TRUE(near({0.5, 0.5, 0.5}, inside_out.centroid().data()));
  const double mid[3] = {0.5, 0.5, 0.5}, off[3] = {0.9, 0.1, 0.5}, out[3] = {2, 0.5, 0.5};
  EXPECT_TRUE(cube.contains(mid));
  EXPECT_TRUE(cube.contains(off));
  EXPECT_FALSE(cube.contains(out));
}

TEST(Polyhedra, AFaceOfTwoCornersCountsForNothing) {
  Solid s = cube;
  s.order.push_back(2);
  // Even a face of two corners takes a full stride of four entries.
  s.face.insert(s.face.end(), {0, 6, -1, -1});
  EXPECT_TRUE(near(1.0, s.volume()));
  EXPECT_TRUE(near(1.0, s.volume2()));
  EXPECT_TRUE(near(6.0, s.area()));
  EXPECT_TRUE(near({0.5, 0.5, 0.5}, s.centroid().data()));
  // No faces at all.
  Solid none = cube;
  // The face count comes from order, so clearing it is enough; face keeps its old entries.
  none.order.clear();
  EXPECT_EQ(0.0, none.volume());
  EXPECT_EQ(0.0, none.area());
}

TEST(Polyhedra, TheLShapesMeasuresAndItsHitFraction) {
  const Solid l = lShape();
  EXPECT_TRUE(near(3.0, l.volume()));
  EXPECT_TRUE(near(3.0, l.volume2()));
  // Two hexagons of area 3 and walls of height 1 along a perimeter of 8 make 14.
  EXPECT_TRUE(near(14.0, l.area()));
  EXPECT_TRUE(near({5.0 / 6, 5.0 / 6, 0.5}, l.centroid().data()));
  EXPECT_TRUE(near({5.0 / 6, 5.0 / 6, 0.5}, l.reversed().centroid().data()));
  EXPECT_TRUE(near(-3.0, l.reversed().volume()));
  // Hits in the box [0, 2]² × [0, 1] of volume 4, and their mean.
  int seed = 271828;
  const int n = 20000;
  int hits = 0;
  double mean[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    const double p[3] = {r8_uniform(0, 2, &seed), r8_uniform(0, 2, &seed), r8_uniform_01(&seed)};
    if (!l.contains(p)) continue;
    ++hits;
    for (int c = 0; c < 3; ++c) mean[c] += p[c];
  }
  // The hit share times the box volume of 4 estimates the volume of 3.
  EXPECT_TRUE(near(3.0, 4.0 * hits / n, 0.02));
  for (double& m : mean) m /= hits;
  EXPECT_TRUE(near({5.0 / 6, 5.0 / 6, 0.5}, mean, 0.02));
}
