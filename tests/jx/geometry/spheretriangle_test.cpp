/*
 * Tests the conversions between vertices, sides, angles and areas of spherical triangles, and two
 * ways of computing a spherical polygon's area. The octant between the positive axes comes first,
 * as its values are known in closed form. The polygon tests rest on the link between the two
 * areas: one is unsigned, the other signed, and wrapped() carries the second onto the first.
 * Seeded triangles and fixed polygons round a pole check that link, the former also against the
 * triangle's excess, the latter against precomputed areas.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<double> V;

const double pi = 3.141592653589793;
const double ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0}, ez[3] = {0, 0, 1};
const double ex2[3] = {2, 0, 0}, ey2[3] = {0, 2, 0}, ez2[3] = {0, 0, 2};

/* The signed polygon area with the unsigned one's sense: [0, 4π). */
double wrapped(double a) { return a < 0 ? a + 4 * pi : a; }

}  // namespace

// Each side and angle of the octant is a quarter turn, so its area is the angle excess 3·π/2 - π =
// π/2. On radius 2 the sides double to π, the area grows fourfold to 2π and the angles stay the
// same.
TEST(SphericalTriangles, TheOctantOnTheUnitSphereAndOnRadiusTwo) {
  double a, b, c, al, be, ga;
  sphere01_triangle_vertices_to_sides(ex, ey, ez, &a, &b, &c);
  EXPECT_TRUE(near(V{pi / 2, pi / 2, pi / 2}, V{a, b, c}.data()));
  sphere01_triangle_sides_to_angles(a, b, c, &al, &be, &ga);
  EXPECT_TRUE(near(V{pi / 2, pi / 2, pi / 2}, V{al, be, ga}.data()));
  sphere01_triangle_vertices_to_angles(ex, ey, ez, &al, &be, &ga);
  EXPECT_TRUE(near(V{pi / 2, pi / 2, pi / 2}, V{al, be, ga}.data()));
  EXPECT_TRUE(near(pi / 2, sphere01_triangle_angles_to_area(al, be, ga)));
  EXPECT_TRUE(near(pi / 2, sphere01_triangle_vertices_to_area(ex, ey, ez)));
  const double g = 0.5773502691896257, h = std::sqrt(0.5);
  // The centroid comes back in an array the caller must free; the radius version below fills vs
  // instead.
  std::unique_ptr<double[]> m(sphere01_triangle_vertices_to_centroid(ex, ey, ez));
  EXPECT_TRUE(near({g, g, g}, m.get()));
  double m1[3], m2[3], m3[3];
  sphere01_triangle_vertices_to_midpoints(ex, ey, ez, m1, m2, m3);
  EXPECT_TRUE(near({h, h, 0}, m1));
  EXPECT_TRUE(near({0, h, h}, m2));
  EXPECT_TRUE(near({h, 0, h}, m3));
  EXPECT_EQ(1, sphere_triangle_vertices_to_orientation(ex, ey, ez));
  EXPECT_EQ(-1, sphere_triangle_vertices_to_orientation(ex, ez, ey));

  sphere_triangle_vertices_to_sides(2, ex2, ey2, ez2, &a, &b, &c);
  EXPECT_TRUE(near(V{pi, pi, pi}, V{a, b, c}.data()));
  sphere_triangle_sides_to_angles(2, a, b, c, &al, &be, &ga);
  EXPECT_TRUE(near(V{pi / 2, pi / 2, pi / 2}, V{al, be, ga}.data()));
  sphere_triangle_vertices_to_angles(2, ex2, ey2, ez2, &al, &be, &ga);
  EXPECT_TRUE(near(V{pi / 2, pi / 2, pi / 2}, V{al, be, ga}.data()));
  EXPECT_TRUE(near(2 * pi, sphere_triangle_angles_to_area(2, al, be, ga)));
  EXPECT_TRUE(near(2 * pi, sphere_triangle_vertices_to_area(2, ex2, ey2, ez2)));
  double vs[3];
  sphere_triangle_vertices_to_centroid(2, ex2, ey2, ez2, vs);
  EXPECT_TRUE(near({1.1547005383792515, 1.1547005383792515, 1.1547005383792515}, vs));
}

// The cosine is between the point's direction and the normal of the plane through the corners,
// here (1, 1, 1) / √3: p lies along it, q against it, and side at right angles, as 1 - 1 + 0 = 0.
// Collinear corners give no normal and the zero point no direction, and both yield -HUGE_VAL.
TEST(SphericalTriangles, PositionAgainstTheTrianglesPlaneIsACosine) {
  const double p[3] = {0.5, 0.5, 0.5}, q[3] = {-1, -1, -1}, side[3] = {1, -1, 0}, zero[3] = {0, 0, 0};
  EXPECT_TRUE(near(1.0, sphere_triangle_contains_point(ex, ey, ez, p)));
  EXPECT_TRUE(near(-1.0, sphere_triangle_contains_point(ex, ey, ez, q)));
  EXPECT_EQ(0.0, sphere_triangle_contains_point(ex, ey, ez, side));
  const double mid[3] = {0.5, 0.5, 0};
  EXPECT_EQ(-HUGE_VAL, sphere_triangle_contains_point(ex, ey, mid, p));  // collinear corners
  EXPECT_EQ(-HUGE_VAL, sphere_triangle_contains_point(ex, ey, ez, zero));
}

TEST(SphericalPolygons, TheTwoAreasDifferInSenseAndRangeButAgree) {
  const double lat[3] = {0, 0, pi / 2}, lon[3] = {0, pi / 2, 0};
  const double rlat[3] = {pi / 2, 0, 0}, rlon[3] = {0, pi / 2, 0};
  EXPECT_TRUE(near(pi / 2, sphere01_polygon_area(3, lat, lon)));
  EXPECT_TRUE(near(pi / 2, sphere01_polygon_area_karney(3, lat, lon)));
  // Reversed, the octant becomes the rest of the sphere for the unsigned area, 4π - π/2 = 7π/2,
  // while the signed one only changes sign.
  EXPECT_TRUE(near(7 * pi / 2, sphere01_polygon_area(3, rlat, rlon)));
  EXPECT_TRUE(near(-pi / 2, sphere01_polygon_area_karney(3, rlat, rlon)));
  // The upper edge is a great circle that bulges above latitude π/4, so the area exceeds the plain
  // latitude band's π/2·sin(π/4) ≈ 1.1107.
  const double qlat[4] = {0, 0, pi / 4, pi / 4}, qlon[4] = {0, pi / 2, pi / 2, 0};
  EXPECT_TRUE(near(1.2309594173407747, sphere01_polygon_area(4, qlat, qlon)));
  EXPECT_TRUE(near(1.2309594173407747, sphere01_polygon_area_karney(4, qlat, qlon)));
  EXPECT_EQ(0.0, sphere01_polygon_area(-1, qlat, qlon));
  EXPECT_EQ(0.0, sphere01_polygon_area_karney(0, qlat, qlon));

  // Seeded triangles: both polygon areas and the triangle's own excess. The
  // longitudes span the whole turn, so that about one triangle in four goes
  // round a pole.
  int seed = 1234567, round_pole = 0;
  for (int i = 0; i < 200; ++i) {
    double lat3[3], lon3[3], v[3][3];
    for (int k = 0; k < 3; ++k) {
      lat3[k] = r8_uniform(-1.4, 1.4, &seed);
      lon3[k] = r8_uniform(-pi, pi, &seed);
      v[k][0] = std::cos(lat3[k]) * std::cos(lon3[k]);
      v[k][1] = std::cos(lat3[k]) * std::sin(lon3[k]);
      v[k][2] = std::sin(lat3[k]);
    }
    const double area = sphere01_polygon_area(3, lat3, lon3);
    EXPECT_TRUE(near(area, wrapped(sphere01_polygon_area_karney(3, lat3, lon3)), 1e-9)) << i;
    const double excess = sphere01_triangle_vertices_to_area(v[0], v[1], v[2]);
    const int sense = sphere_triangle_vertices_to_orientation(v[0], v[1], v[2]);
    // The excess is the same for either vertex order, so a clockwise triangle is compared through
    // its complement.
    EXPECT_TRUE(near(sense > 0 ? excess : 4 * pi - excess, area, 1e-8)) << i;
    double gap[3];
    // Each step is brought into [-π, π], so the three add up to 0, or to ±2π round a pole.
    // Longitudes 0, 2, -2 give steps 2, 2.28 and 2, about 6.28 in all.
    for (int k = 0; k < 3; ++k) gap[k] = std::remainder(lon3[(k + 1) % 3] - lon3[k], 2 * pi);
    if (std::fabs(gap[0] + gap[1] + gap[2]) > pi) ++round_pole;
  }
  // Keeps the seeded run from passing without enough triangles round a pole.
  EXPECT_GT(round_pole, 20);
}

TEST(SphericalPolygons, RoundAPoleTheTangentSumGivesTheSmallerSideSigned) {
  /* Degrees. The expected areas are fans of triangles from the enclosed
     pole, each 2·atan2(a·(b × c), 1 + a·b + b·c + c·a) on the unit vectors,
     summed with 40 digits in Python (mpmath): positive where the vertices
     run counter-clockwise about the smaller side seen from outside. */
  struct Case {
    const char* what;
    V lat, lon;
    double area;
  };
  const Case cases[] = {
      {"north, eastward", {60, 60, 60, 60}, {0, 90, 180, 270}, 0.57339027562146143},
      {"north, westward", {60, 60, 60, 60}, {270, 180, 90, 0}, -0.57339027562146143},
      {"south, eastward", {-60, -60, -60, -60}, {0, 90, 180, 270}, -0.57339027562146143},
      {"south, westward", {-60, -60, -60, -60}, {270, 180, 90, 0}, 0.57339027562146143},
      {"north, across 180", {70, 50, 80}, {170, -100, 20}, 0.19984678549790973},
      {"south, five corners", {-40, -75, -55, -30, -65}, {-170, -100, -20, 60, 130}, -0.93743186415695984},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.lat.size());
    V lat(n), lon(n);
    for (int k = 0; k < n; ++k) {
      lat[k] = c.lat[k] * pi / 180;
      lon[k] = c.lon[k] * pi / 180;
    }
    const double got = sphere01_polygon_area_karney(n, lat.data(), lon.data());
    EXPECT_TRUE(near(c.area, got, 1e-12)) << c.what;
    // A negative result wraps to the larger side: -0.5734 becomes about 11.993, which the unsigned
    // area must give.
    EXPECT_TRUE(near(sphere01_polygon_area(n, lat.data(), lon.data()), wrapped(got), 1e-12)) << c.what;
  }
}
