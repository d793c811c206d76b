#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<double> V;

const double pi = 3.141592653589793;
const double inf = HUGE_VAL;
const double origin[3] = {0, 0, 0};
/* On the unit sphere, in the order whose determinant is positive. */
const double e1[3] = {1, 0, 0}, e2[3] = {0, 1, 0}, e3[3] = {0, 0, 1}, e4[3] = {-1, 0, 0};

V p3(const double* p) { return V(p, p + 3); }

}  // namespace

TEST(Spheres, FormsAndTheirConversions) {
  double r, pc[3];
  const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0};
  sphere_dia2imp_3d(a, b, &r, pc);
  EXPECT_EQ(1.0, r);
  EXPECT_EQ(V({1, 0, 0}), p3(pc));
  sphere_exp2imp_3d(e1, e2, e3, e4, &r, pc);
  EXPECT_TRUE(near(1.0, r));
  EXPECT_TRUE(near({0, 0, 0}, pc));
  const double q[3] = {1, 1, 0};
  sphere_exp2imp_3d(e1, e2, e4, q, &r, pc);
  EXPECT_EQ(-1.0, r);
  EXPECT_EQ(V({0, 0, 0}), p3(pc));

  // Four points of the sphere, not in one plane, that give it back.
  const double c[3] = {1, -2, 3};
  double p1[3], p2[3], p3_[3], p4[3];
  sphere_imp2exp_3d(2.0, c, p1, p2, p3_, p4);
  EXPECT_EQ(V({1, -2, 5}), p3(p1));
  EXPECT_EQ(c[2] + 2.0 * -0.4999999999999998, p2[2]);
  for (const double* p : {p1, p2, p3_, p4}) EXPECT_TRUE(near(2.0, r8vec_distance(3, p, c)));
  sphere_exp2imp_3d(p1, p2, p3_, p4, &r, pc);
  EXPECT_TRUE(near(2.0, r));
  EXPECT_TRUE(near(p3(c), pc));

  // n dimensions: a circle through three points, the sphere as in space,
  // points on one line, and no dimension at all.
  const double tri[6] = {3, 1, 1, 3, -1, 1};
  double rc, cc[2];
  sphere_exp2imp_nd(2, tri, rc, cc);
  EXPECT_TRUE(near(2.0, rc));
  EXPECT_TRUE(near({1, 1}, cc));
  const double line[6] = {0, 0, 1, 1, 2, 2};
  sphere_exp2imp_nd(2, line, rc, cc);
  EXPECT_EQ(-1.0, rc);
  EXPECT_EQ(V({0, 0}), V(cc, cc + 2));
  rc = 5;
  sphere_exp2imp_nd(0, line, rc, cc);
  EXPECT_EQ(0.0, rc);
}

TEST(Spheres, ContainmentWhateverTheOrderOfTheFourPoints) {
  EXPECT_TRUE(sphere_imp_contains_point_3d(1, origin, e3));
  const double just_out[3] = {0, 0, 1.01};
  EXPECT_FALSE(sphere_imp_contains_point_3d(1, origin, just_out));

  const double in[3] = {0.3, -0.2, 0.5}, out[3] = {0.8, 0.7, 0.1}, on[3] = {0, 0, -1}, far[3] = {0, 5, 0};
  const double* four[4] = {e1, e2, e3, e4};
  int order[4] = {0, 1, 2, 3};
  do {
    const double *a = four[order[0]], *b = four[order[1]], *c = four[order[2]], *d = four[order[3]];
    EXPECT_TRUE(sphere_exp_contains_point_3d(a, b, c, d, in));
    EXPECT_TRUE(sphere_exp_contains_point_3d(a, b, c, d, on));
    EXPECT_TRUE(sphere_exp_contains_point_3d(a, b, c, d, origin));
    EXPECT_FALSE(sphere_exp_contains_point_3d(a, b, c, d, out));
    EXPECT_FALSE(sphere_exp_contains_point_3d(a, b, c, d, far));
  } while (std::next_permutation(order, order + 4));
  // Four points of one plane bound nothing.
  const double q[3] = {0, -1, 0};
  EXPECT_FALSE(sphere_exp_contains_point_3d(e1, e2, e4, q, origin));
  EXPECT_FALSE(sphere_exp_contains_point_3d(e1, e2, e4, q, e1));
}

TEST(Spheres, NearestAndProjectedPoints) {
  const double c[3] = {1, 1, 1};
  double pn[3];
  sphere_imp_point_near_3d(2, c, c, pn);
  EXPECT_EQ(V({3, 1, 1}), p3(pn));
  sphere_imp_point_project_3d(2, c, c, pn);
  EXPECT_EQ(V({1, 1, 3}), p3(pn));
  sphere_imp_point_project_3d(0, c, e1, pn);
  EXPECT_EQ(p3(c), p3(pn));
  const double p[3] = {1, 4, 5};  // 5 from c
  sphere_imp_point_near_3d(2, c, p, pn);
  EXPECT_TRUE(near({1, 2.2, 2.6}, pn));
  sphere_imp_point_project_3d(2, c, p, pn);
  EXPECT_TRUE(near({1, 2.2, 2.6}, pn));
  // Through four points of the unit sphere, then of no sphere at all.
  const double q[3] = {0, 0, 3};
  sphere_exp_point_near_3d(e1, e2, e3, e4, q, pn);
  EXPECT_TRUE(near({0, 0, 1}, pn));
  const double flat[3] = {0, -1, 0};
  sphere_exp_point_near_3d(e1, e2, e4, flat, q, pn);
  EXPECT_EQ(V({inf, inf, inf}), p3(pn));

  double local[3];
  sphere_imp_local2xyz_3d(2, c, pi / 2, pi / 2, local);
  EXPECT_TRUE(near({1, 3, 1}, local));
}

TEST(Spheres, PolylineProjectionDropsFillsAndStopsWhenFull) {
  const double r = 1.0;
  const double s = std::sqrt(0.2);
  V pp(3 * 20, 7.0);
  const double two[6] = {2, 0, 0, 0, 3, 0};
  EXPECT_EQ(4, sphere_imp_line_project_3d(r, origin, 2, two, 20, pp.data(), 0.01, 0.5));
  EXPECT_TRUE(near({1, 0, 0, 2 * s, s, 0, s, 2 * s, 0, 0, 1, 0}, pp.data()));
  EXPECT_EQ(3, sphere_imp_line_project_3d(r, origin, 2, two, 20, pp.data(), 0.01, pi / 4));
  EXPECT_EQ(2, sphere_imp_line_project_3d(r, origin, 2, two, 20, pp.data(), 0.01, pi / 2));
  // No gaps to fill without a positive thetamax.
  EXPECT_EQ(2, sphere_imp_line_project_3d(r, origin, 2, two, 20, pp.data(), 0.01, 0.0));
  EXPECT_EQ(2, sphere_imp_line_project_3d(r, origin, 2, two, 20, pp.data(), 0.01, -1.0));
  // A point near the last one is dropped, the centre skipped; filling goes
  // on from the dropped point.
  const double four[12] = {2, 0, 0, 5, 0.01, 0, 0, 0, 0, 0, 3, 0};
  EXPECT_EQ(2, sphere_imp_line_project_3d(r, origin, 4, four, 20, pp.data(), 0.05, 10.0));
  EXPECT_TRUE(near({1, 0, 0, 0, 1, 0}, pp.data()));
  EXPECT_EQ(4, sphere_imp_line_project_3d(r, origin, 4, four, 20, pp.data(), 0.05, 0.5));
  const double lx = 5 / std::hypot(5, 0.01), ly = 0.01 / std::hypot(5, 0.01);
  EXPECT_TRUE(near(std::atan2(2 * ly + 1, 2 * lx), std::atan2(pp[4], pp[3])));  // two parts dropped point, one last
  // A full pp ends the projection, however many points the steps ask for.
  pp.assign(3 * 20, 7.0);
  EXPECT_EQ(3, sphere_imp_line_project_3d(r, origin, 2, two, 3, pp.data(), 0.01, 0.5));
  EXPECT_EQ(7.0, pp[9]);
  EXPECT_EQ(5, sphere_imp_line_project_3d(r, origin, 2, two, 5, pp.data(), 0.0, 1e-300));
  EXPECT_EQ(7.0, pp[15]);
  EXPECT_EQ(0, sphere_imp_line_project_3d(r, origin, 2, two, 0, pp.data(), 0.01, 0.5));
  EXPECT_EQ(0, sphere_imp_line_project_3d(0.0, origin, 2, two, 20, pp.data(), 0.01, 0.5));
  EXPECT_EQ(0, sphere_imp_line_project_3d(r, origin, 0, two, 20, pp.data(), 0.01, 0.5));
}

TEST(Spheres, GreatCircleDistancesAgreeAndClampEqualAndOppositePoints) {
  EXPECT_TRUE(near(pi, sphere_distance1(0, 0, 0, pi / 2, 2)));
  EXPECT_TRUE(near(pi, sphere_distance2(0, 0, 0, pi / 2, 2)));
  EXPECT_TRUE(near(pi, sphere_distance3(0, 0, 0, pi / 2, 2)));
  int seed = 2024;
  for (int i = 0; i < 1000; ++i) {
    const double lat1 = r8_uniform(-1.5, 1.5, &seed), lon1 = r8_uniform(-3, 3, &seed);
    const double lat2 = r8_uniform(-1.5, 1.5, &seed), lon2 = r8_uniform(-3, 3, &seed);
    const double d3 = sphere_distance3(lat1, lon1, lat2, lon2, 3.0);
    EXPECT_TRUE(near(d3, sphere_distance1(lat1, lon1, lat2, lon2, 3.0), 1e-7));
    EXPECT_TRUE(near(d3, sphere_distance2(lat1, lon1, lat2, lon2, 3.0), 1e-9));
    // Equal and opposite points: the cosine rounds past ±1 for some of them.
    EXPECT_TRUE(near(0.0, sphere_distance1(lat1, lon1, lat1, lon1, 3.0), 1e-7));
    EXPECT_EQ(0.0, sphere_distance2(lat1, lon1, lat1, lon1, 3.0));
    EXPECT_TRUE(near(3 * pi, sphere_distance1(lat1, lon1, -lat1, lon1 + pi, 3.0), 1e-7));
    EXPECT_TRUE(near(3 * pi, sphere_distance2(lat1, lon1, -lat1, lon1 + pi, 3.0), 1e-7));
  }
  const double x[3] = {2, 0, 0}, y[3] = {0, 2, 0}, a[3] = {std::sqrt(2.0), 0, std::sqrt(2.0)}, z[3] = {0, 0, 2};
  EXPECT_TRUE(near(pi / 2, sphere01_distance_xyz(e1, e2)));
  EXPECT_TRUE(near(pi, sphere_distance_xyz(x, y)));
  EXPECT_TRUE(near(pi / 2, sphere_distance_xyz(a, z)));
  // Beyond the pole the latitude is held at π/2.
  const double over[3] = {0, 0, 1.5};
  EXPECT_TRUE(near(pi / 2, sphere01_distance_xyz(e1, over)));
}
