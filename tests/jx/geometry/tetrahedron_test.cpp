/*
 * Checks the tetrahedron routines, which take four corners as 12 doubles, x, y and z of one corner
 * after the other. Fixed shapes with known measures come first: a cube corner, a 2-3-4 corner, a
 * regular tetrahedron and several without volume. Seeded random shapes then compare independent
 * routines with each other and test that the four quality measures ignore corner order, scale and
 * position. Arrays returned by the routines pass through taken, which frees them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<double> V;
typedef double (*Quality)(const double[12]);

const double pi = 3.141592653589793;
const double corner[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
// Four alternate corners of the cube from -1 to 1, so all six edges are 2√2 long.
const double regular[12] = {1, 1, 1, 1, -1, -1, -1, 1, -1, -1, -1, 1};
// All four corners lie in z = 0, on the unit square: there are faces with area, but no volume.
const double flat[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
const Quality qualities[4] = {tetrahedron_quality1_3d, tetrahedron_quality2_3d, tetrahedron_quality3_3d,
                              tetrahedron_quality4_3d};

// Takes ownership of p, which must come from new[]. The returned temporary lives to the end of the
// full expression, so its data() can be passed straight to near.
V taken(double* p, int n) {
  V v(p, p + n);
  delete[] p;
  return v;
}

// Advances the caller's seed, so successive calls give different shapes while a run stays
// repeatable.
V seeded(int& seed) {
  V t(12);
  for (double& x : t) x = r8_uniform(-2, 2, &seed);
  return t;
}

}  // namespace

TEST(Tetrahedra, TheRightCornerTetrahedron) {
  // t is the inradius, 3V / surface = 0.5 / (1.5 + √3/2); d is the angle between the slanted face
  // and a coordinate plane.
  const double t = 0.21132486540518713, d = std::acos(1 / std::sqrt(3.0));
  EXPECT_TRUE(near(1.0 / 6, tetrahedron_volume_3d(corner)));
  double r, pc[3];
  tetrahedron_circumsphere_3d(corner, &r, pc);
  EXPECT_TRUE(near(std::sqrt(3.0) / 2, r));
  EXPECT_TRUE(near({0.5, 0.5, 0.5}, pc));
  tetrahedron_insphere_3d(corner, &r, pc);
  EXPECT_TRUE(near(t, r));
  EXPECT_TRUE(near({t, t, t}, pc));
  EXPECT_TRUE(near({pi / 2, pi / 2, pi / 2, d, d, d}, taken(tetrahedron_dihedral_angles_3d(corner), 6).data()));
  // The corner at the origin sees one octant, 4π / 8 = π/2.
  EXPECT_TRUE(near(pi / 2, taken(tetrahedron_solid_angles_3d(corner), 4)[0]));
  const double p[3] = {0.1, 0.2, 0.3};
  // The weights sum to 1, so t1 gets 1 - 0.1 - 0.2 - 0.3 = 0.4.
  EXPECT_TRUE(near({0.4, 0.1, 0.2, 0.3}, taken(tetrahedron_barycentric_3d(corner, p), 4).data()));
  EXPECT_TRUE(near({0.25, 0.25, 0.25}, taken(tetrahedron_centroid_3d(corner), 3).data()));
  const double s = std::sqrt(2.0);
  EXPECT_TRUE(near({1, 1, 1, s, s, s}, taken(tetrahedron_edge_length_3d(corner), 6).data()));
  // √3 - 1 = 0.732 is three times the inradius over the circumradius, 3 * 0.2113 / 0.8660.
  EXPECT_TRUE(near(std::sqrt(3.0) - 1, tetrahedron_quality1_3d(corner)));
  EXPECT_TRUE(near(std::sqrt(3.0) - 1, tetrahedron_quality2_3d(corner)));
  EXPECT_TRUE(near(0.8399473665965821, tetrahedron_quality3_3d(corner)));
  EXPECT_TRUE(near(0.6213203435596425, tetrahedron_quality4_3d(corner)));
}

TEST(Tetrahedra, FacesOfTheTwoThreeFourTetrahedron) {
  const double t[12] = {0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4};
  double areas[4], angles[12];
  tetrahedron_face_areas_3d(t, areas);
  // The slanted face has half the length of the cross product (12, 8, 6), which is √244 / 2 = √61.
  EXPECT_TRUE(near({3, 4, 6, std::sqrt(61.0)}, areas));
  tetrahedron_face_angles_3d(t, angles);
  // Face (t1, t2, t3): the right angle at t1, then atan(3/2) at t2.
  EXPECT_TRUE(near({pi / 2, std::atan(1.5), std::atan(2.0 / 3)}, angles));
  EXPECT_TRUE(near({pi / 2, std::atan(2.0), std::atan(0.5)}, angles + 3));  // (t1, t2, t4)
  double sum = 0;
  for (int f = 0; f < 4; ++f) sum += angles[3 * f] + angles[3 * f + 1] + angles[3 * f + 2];
  // Each of the four triangular faces contributes π.
  EXPECT_TRUE(near(4 * pi, sum));
}

TEST(Tetrahedra, RegularAndFlatTetrahedra) {
  for (Quality q : qualities) EXPECT_TRUE(near(1.0, q(regular)));
  const V d = taken(tetrahedron_dihedral_angles_3d(regular), 6);
  for (double a : d) EXPECT_TRUE(near(std::acos(1.0 / 3), a));

  double r, pc[3] = {9, 9, 9};
  tetrahedron_circumsphere_3d(flat, &r, pc);
  // A radius of -1 reports that there is no circumsphere, and the centre is set to 0 over the 9s.
  EXPECT_EQ(-1.0, r);
  EXPECT_EQ(V({0, 0, 0}), V(pc, pc + 3));
  EXPECT_EQ(0.0, tetrahedron_volume_3d(flat));
  tetrahedron_insphere_3d(flat, &r, pc);
  EXPECT_EQ(0.0, r);
  // Every quality 0, and not -0: a flat tetrahedron has no circumsphere.
  for (Quality q : qualities) {
    const double v = q(flat);
    EXPECT_EQ(0.0, v);
    // Needed because -0.0 == 0.0, so the equality above would accept a negative zero.
    EXPECT_FALSE(std::signbit(v));
  }
  // No face with an area: the insphere shrinks to t1.
  const double line[12] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 5, 5, 5}, point[12] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
  for (const double* t : {line, point}) {
    tetrahedron_insphere_3d(t, &r, pc);
    EXPECT_EQ(0.0, r);
    EXPECT_EQ(V(t, t + 3), V(pc, pc + 3));
    for (Quality q : qualities) EXPECT_EQ(0.0, q(t));
  }
}

TEST(Tetrahedra, ContainmentCountsTheFacesInside) {
  // on_face lies on the edge from t2 to t3, and outside has coordinates summing to 1.1, just past
  // the slanted face. below checks that a miss of 1e-9 is not forgiven.
  const double inside[3] = {0.2, 0.2, 0.2}, on_face[3] = {0.5, 0.5, 0}, corner4[3] = {0, 0, 1},
               outside[3] = {0.5, 0.5, 0.1}, below[3] = {0.2, 0.2, -1e-9};
  EXPECT_TRUE(tetrahedron_contains_point_3d(corner, inside));
  EXPECT_TRUE(tetrahedron_contains_point_3d(corner, on_face));
  EXPECT_TRUE(tetrahedron_contains_point_3d(corner, corner4));
  EXPECT_FALSE(tetrahedron_contains_point_3d(corner, outside));
  EXPECT_FALSE(tetrahedron_contains_point_3d(corner, below));
}

TEST(Tetrahedra, VolumeAndSpheresAgreeWithTheSimplexPolyhedronAndSphereRoutines) {
  // Corner indices from 0, three per face, wound so that neighbouring faces run along their common
  // edge in opposite directions. A random tetrahedron may have either handedness, hence the fabs
  // on the volumes below.
  const int faces[12] = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
  const int order[4] = {3, 3, 3, 3};
  int seed = 8675309;
  for (int i = 0; i < 50; ++i) {
    const V t = seeded(seed);
    const double v = tetrahedron_volume_3d(t.data());
    EXPECT_TRUE(near(v, std::fabs(simplex_volume_nd(3, t.data()))));
    EXPECT_TRUE(near(v, std::fabs(polyhedron_volume_3d(t.data(), 3, 4, faces, 4, order))));
    EXPECT_TRUE(near(v, std::fabs(polyhedron_volume_3d_2(t.data(), 3, 4, faces, 4, order))));
    double r, pc[3], rn, pcn[3];
    tetrahedron_circumsphere_3d(t.data(), &r, pc);
    sphere_exp2imp_nd(3, t.data(), rn, pcn);
    EXPECT_TRUE(near(r, rn, 1e-9));
    EXPECT_TRUE(near(V(pc, pc + 3), pcn, 1e-9));
    // The centre is checked without a second routine: it must be at distance r from all four
    // corners.
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(near(r, r8vec_distance(3, pc, &t[3 * k]), 1e-9));
    // The insphere touches every face plane: r = 3V / surface.
    double ri, pci[3], areas[4];
    tetrahedron_insphere_3d(t.data(), &ri, pci);
    tetrahedron_face_areas_3d(t.data(), areas);
    EXPECT_TRUE(near(3 * v / (areas[0] + areas[1] + areas[2] + areas[3]), ri, 1e-9));
  }
}

TEST(Tetrahedra, QualitiesIgnoreCornerOrderAndScale) {
  int seed = 97531;
  for (int i = 0; i < 20; ++i) {
    V t = seeded(seed);
    double before[4];
    for (int q = 0; q < 4; ++q) before[q] = qualities[q](t.data());
    int order[4] = {0, 1, 2, 3};
    // Stepping before the first use skips the identity, leaving the 23 other orders. Odd ones
    // mirror the handedness, so the qualities may not depend on the sign of the volume either.
    while (std::next_permutation(order, order + 4)) {
      V s(12);
      for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 3; ++c) s[3 * k + c] = 2.5 * t[3 * order[k] + c] + c - 1.0;
      for (int q = 0; q < 4; ++q) EXPECT_TRUE(near(before[q], qualities[q](s.data()), 1e-9)) << q;
    }
    for (int q = 0; q < 4; ++q) {
      EXPECT_GT(before[q], 0.0) << q;
      EXPECT_LE(before[q], 1.0 + 1e-12) << q;
    }
  }
}
