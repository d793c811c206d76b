/*
 * Checks polygon areas, moments, centroids, normals, angles, containment, convexity, expansion and
 * regular-polygon data. Vertices are flat coordinate lists, and their direction matters:
 * counter-clockwise gives positive plane areas, clockwise negative ones. Small shapes with known
 * answers come first; seeded polygons from around then make independent formulas agree, also after
 * lifting into space, moving, turning and reversing. Functions that return a pointer hand over a
 * new array, which the tests release with delete[].
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<double> V;
const double pi = 3.141592653589793;

// Counter-clockwise; square_cw below has the same corners in clockwise order, so signed results
// flip.
const V square = {0, 0, 1, 0, 1, 1, 0, 1};
const V square_cw = {0, 0, 0, 1, 1, 1, 1, 0};

int count(const V& v) { return static_cast<int>(v.size() / 2); }

/* The polygon lifted into z = 0. */
V lifted(const V& v) {
  V s;
  for (int i = 0; i < count(v); ++i) s.insert(s.end(), {v[2 * i], v[2 * i + 1], 0});
  return s;
}

// Walking the pairs from the back flips the direction and keeps each x with its y.
V reversed(const V& v) {
  V r;
  for (int i = count(v) - 1; 0 <= i; --i) r.insert(r.end(), {v[2 * i], v[2 * i + 1]});
  return r;
}

/* n seeded vertices counter-clockwise around (cx, cy), one in each of n
   equal turns, so that the centre sees the whole boundary: convex when the
   radius is fixed, star-shaped when it varies. */
V around(int n, double cx, double cy, double rmin, double rmax, int& seed) {
  V v;
  for (int k = 0; k < n; ++k) {
    // The factor 0.8 leaves the last fifth of each turn empty, so neighbouring vertices never
    // share an angle. With n = 4 they are at least 18 degrees apart.
    const double a = 2 * pi * (k + 0.8 * r8_uniform_01(&seed)) / n, r = r8_uniform(rmin, rmax, &seed);
    v.insert(v.end(), {cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return v;
}

}  // namespace

TEST(Polygons, UnitSquareMeasures) {
  const double* s = square.data();
  EXPECT_EQ(1.0, polygon_area_2d(4, s));
  EXPECT_EQ(1.0, polygon_area_2d_2(4, s));
  // The name's suffix is the integrand: 1 gives the area, x and y the first moments, xx, xy and yy
  // the second. Over the unit square x * x integrates to 1/3 and x * y to 1/4.
  EXPECT_EQ(1.0, polygon_1_2d(4, s));
  EXPECT_TRUE(near(0.5, polygon_x_2d(4, s)));
  EXPECT_TRUE(near(0.5, polygon_y_2d(4, s)));
  EXPECT_TRUE(near(1.0 / 3, polygon_xx_2d(4, s)));
  EXPECT_TRUE(near(1.0 / 3, polygon_yy_2d(4, s)));
  EXPECT_TRUE(near(0.25, polygon_xy_2d(4, s)));
  // Both arrays are created before the first pass, and each pass frees its own.
  for (double* c : {polygon_centroid_2d(4, s), polygon_centroid_2d_2(4, s)}) {
    EXPECT_TRUE(near({0.5, 0.5}, c));
    delete[] c;
  }
  EXPECT_TRUE(near(std::sqrt(2.0), polygon_diameter_2d(4, s)));
  double* a = polygon_angles_2d(4, s);
  EXPECT_TRUE(near({pi / 2, pi / 2, pi / 2, pi / 2}, a));
  delete[] a;
  a = polygon_angles_2d(4, square_cw.data());
  // Angles are measured on the left of the direction of travel, so a clockwise square shows the
  // outer 2π - π/2 at each corner.
  EXPECT_TRUE(near({3 * pi / 2, 3 * pi / 2, 3 * pi / 2, 3 * pi / 2}, a));
  delete[] a;
  EXPECT_EQ(-1.0, polygon_area_2d(4, square_cw.data()));
}

TEST(Polygons, TriangleMoments) {
  // The area is 1 and the centroid (2/3, 1/3), so the first moments equal the centroid itself.
  const double t[] = {0, 0, 2, 0, 0, 1};
  EXPECT_TRUE(near(1.0, polygon_1_2d(3, t)));
  EXPECT_TRUE(near(2.0 / 3, polygon_x_2d(3, t)));
  EXPECT_TRUE(near(1.0 / 3, polygon_y_2d(3, t)));
  EXPECT_TRUE(near(2.0 / 3, polygon_xx_2d(3, t)));
  EXPECT_TRUE(near(1.0 / 6, polygon_xy_2d(3, t)));
  EXPECT_TRUE(near(1.0 / 6, polygon_yy_2d(3, t)));
}

TEST(Polygons, SeededPolygonsAgreeAcrossForms) {
  int seed = 777;
  for (int i = 0; i < 100; ++i) {
    // The vertex count cycles through 3 to 11.
    const int n = 3 + i % 9;
    // Even trials fix the radius at 2, odd ones let it vary from 0.5 to 2.
    const V v = around(n, r8_uniform(-3, 3, &seed), r8_uniform(-3, 3, &seed), i % 2 ? 0.5 : 2, 2, seed);
    const double area = polygon_area_2d(n, v.data());
    SCOPED_TRACE(testing::Message() << "polygon " << i);
    EXPECT_TRUE(near(area, polygon_area_2d_2(n, v.data()), 1e-12));
    EXPECT_TRUE(near(area, polygon_1_2d(n, v.data()), 1e-12));
    double* c1 = polygon_centroid_2d(n, v.data());
    double* c2 = polygon_centroid_2d_2(n, v.data());
    EXPECT_TRUE(near(c1[0], c2[0], 1e-10));
    EXPECT_TRUE(near(c1[1], c2[1], 1e-10));
    // The first moments over the area are the centroid.
    EXPECT_TRUE(near(c1[0], polygon_x_2d(n, v.data()) / area, 1e-10));
    EXPECT_TRUE(near(c1[1], polygon_y_2d(n, v.data()) / area, 1e-10));

    const V s = lifted(v);
    double normal[3];
    // The space form also fills normal, which for a counter-clockwise polygon in z = 0 points up.
    EXPECT_TRUE(near(area, polygon_area_3d(n, s.data(), normal), 1e-12));
    EXPECT_TRUE(near({0, 0, 1}, normal));
    EXPECT_TRUE(near(area, polygon_area_3d_2(n, s.data()), 1e-12));
    double* c3 = polygon_centroid_3d(n, s.data());
    EXPECT_TRUE(near({c1[0], c1[1], 0}, c3, 1e-10));
    double* m = polygon_normal_3d(n, s.data());
    EXPECT_TRUE(near({0, 0, 1}, m));
    delete[] m;
    delete[] c1;
    delete[] c2;
    delete[] c3;

    // Moved and turned the areas stay; reversed the signed ones change sign.
    V w(v.size());
    for (int k = 0; k < n; ++k) {
      // A turn by 1.1 radians followed by a shift of (10, -4). The larger coordinates lose a
      // little more to rounding, hence the wider tolerance of 1e-11.
      w[2 * k] = std::cos(1.1) * v[2 * k] - std::sin(1.1) * v[2 * k + 1] + 10;
      w[2 * k + 1] = std::sin(1.1) * v[2 * k] + std::cos(1.1) * v[2 * k + 1] - 4;
    }
    EXPECT_TRUE(near(area, polygon_area_2d(n, w.data()), 1e-11));
    EXPECT_TRUE(near(area, polygon_1_2d(n, w.data()), 1e-11));
    const V r = reversed(v);
    EXPECT_TRUE(near(-area, polygon_area_2d(n, r.data()), 1e-12));
    EXPECT_TRUE(near(-area, polygon_area_2d_2(n, r.data()), 1e-12));
    // In space the area stays positive and the normal carries the direction instead, so reversing
    // turns it to -z.
    EXPECT_TRUE(near(area, polygon_area_3d(n, lifted(r).data(), normal), 1e-12));
    EXPECT_TRUE(near({0, 0, -1}, normal));
  }
}

TEST(Polygons, HitFractionMatchesTheArea) {
  int seed = 4321;
  const V v = around(7, 0, 0, 1, 1, seed);  // convex
  // The bounds start inside out, so the first vertex replaces both of them.
  double lo[2] = {r8_huge(), r8_huge()}, hi[2] = {-r8_huge(), -r8_huge()};
  for (int k = 0; k < 7; ++k)
    for (int c = 0; c < 2; ++c) {
      lo[c] = r8_min(lo[c], v[2 * k + c]);
      hi[c] = r8_max(hi[c], v[2 * k + c]);
    }
  const int draws = 20000;
  int hits = 0, hits2 = 0;
  for (int i = 0; i < draws; ++i) {
    // Points are spread evenly over the bounding box. A braced list is evaluated from left to
    // right, so x takes its number from the seed before y.
    const double p[] = {r8_uniform(lo[0], hi[0], &seed), r8_uniform(lo[1], hi[1], &seed)};
    const bool in = polygon_contains_point_2d(7, v.data(), p);
    hits += in;
    hits2 += polygon_contains_point_2d_2(7, v.data(), p);
  }
  // The share of hits should approach the polygon's share of the box. With 20000 draws the
  // standard deviation is at most 0.5 / sqrt(20000), about 0.0035, so 0.02 leaves ample room.
  const double expected = polygon_area_2d(7, v.data()) / ((hi[0] - lo[0]) * (hi[1] - lo[1]));
  EXPECT_NEAR(expected, static_cast<double>(hits) / draws, 0.02);
  EXPECT_NEAR(expected, static_cast<double>(hits2) / draws, 0.02);
}

TEST(Polygons, SpaceAreaNormalAndCentroid) {
  const double sq[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  double normal[3];
  EXPECT_EQ(4.0, polygon_area_3d(4, sq, normal));
  EXPECT_TRUE(near({0, 0, 1}, normal));
  EXPECT_EQ(4.0, polygon_area_3d_2(4, sq));
  double* c = polygon_centroid_3d(4, sq);
  EXPECT_TRUE(near({0, 0, 0}, c));
  delete[] c;

  // A dart: its fan from the last vertex has a triangle turned the other way.
  const double dart[] = {2, 1, 0, 4, 0, 0, 2, 3, 0, 0, 0, 0};
  // The fan from (0, 0) has signed areas -2 and 6 with centroid heights 1/3 and 1. The signed mean
  // is (-2/3 + 6) / 4 = 4/3; adding the areas without their signs would miss it.
  c = polygon_centroid_3d(4, dart);
  EXPECT_TRUE(near({2, 4.0 / 3, 0}, c));
  delete[] c;
  // Tilted out of the coordinate planes it stays the same point of the dart.
  const double tilted[] = {2, 1, 1, 4, 0, 0, 2, 3, 3, 0, 0, 0};
  c = polygon_centroid_3d(4, tilted);
  EXPECT_TRUE(near({2, 4.0 / 3, 4.0 / 3}, c));
  delete[] c;

  const double line[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
  // Vertices on one line have no normal. This function then reports (1, 0, 0), while
  // polygon_normal_3d reports the zero vector.
  EXPECT_EQ(0.0, polygon_area_3d(3, line, normal));
  EXPECT_TRUE(near({1, 0, 0}, normal));
  double* n = polygon_normal_3d(3, line);
  EXPECT_TRUE(near({0, 0, 0}, n));
  delete[] n;
  EXPECT_EQ(0.0, polygon_area_3d_2(2, line));
}

TEST(Polygons, SolidAngle) {
  const double sq[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
  const double up[] = {0, 0, 1}, down[] = {0, 0, -1};
  // From height 1 the 2 by 2 square looks like one face of a cube seen from its centre, a sixth of
  // 4π. The sign is positive when the normal points to the viewer's side.
  EXPECT_TRUE(near(2 * pi / 3, polygon_solid_angle_3d(4, sq, up)));
  EXPECT_TRUE(near(-2 * pi / 3, polygon_solid_angle_3d(4, sq, down)));
  // Two vertices enclose nothing, so the angle is 0.
  EXPECT_EQ(0.0, polygon_solid_angle_3d(2, sq, up));

  // The six faces of the unit cube, normals outward, close round any inner
  // point: -4π together.
  const double faces[6][12] = {
      {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, {0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1},
      {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1}, {0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0},
      {0, 0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0}, {1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1},
  };
  int seed = 606;
  for (int i = 0; i < 20; ++i) {
    // The margin of 0.05 keeps the point off the faces, where the angle would jump.
    const V p = geomtest::uniform(3, 0.05, 0.95, seed);
    double total = 0;
    for (const auto& f : faces) total += polygon_solid_angle_3d(4, f, p.data());
    EXPECT_TRUE(near(-4 * pi, total, 1e-10)) << p[0] << " " << p[1] << " " << p[2];
    // Two units along x lies outside the cube, where near and far faces cancel and the total is 0.
    const double outside[] = {p[0] + 2, p[1], p[2]};
    total = 0;
    for (const auto& f : faces) total += polygon_solid_angle_3d(4, f, outside);
    EXPECT_TRUE(near(0.0, total, 1e-10));
  }
}

TEST(Polygons, Containment) {
  struct Case {
    V p;
    bool crossing, fan;
  };
  // The two tests differ only on the boundary. The crossing test takes the left and top edges but
  // not the right and bottom ones, nor the two corners tried; the fan test takes the whole
  // boundary that is tried here.
  const Case cases[] = {
      {{0.5, 0.5}, true, true}, {{0, 0.5}, true, true},   {{0.5, 1}, true, true},  {{0.5, 0}, false, true},
      {{1, 0.5}, false, true},  {{0, 0}, false, true},    {{1, 1}, false, true},   {{1.5, 0.5}, false, false},
      {{-0.1, 0.5}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.crossing, polygon_contains_point_2d(4, square.data(), c.p.data())) << c.p[0] << " " << c.p[1];
    EXPECT_EQ(c.fan, polygon_contains_point_2d_2(4, square.data(), c.p.data())) << c.p[0] << " " << c.p[1];
  }
  const double p[] = {0.5, 0.5};
  EXPECT_FALSE(polygon_contains_point_2d(0, square.data(), p));
  // Three collinear vertices open the fan with a flat triangle: it is skipped.
  const double flat_start[] = {0, 0, 1, 0, 2, 0, 2, 2, 0, 2};
  const double in[] = {1, 1}, out[] = {3, 3}, on_flat[] = {1, 0};
  EXPECT_TRUE(polygon_contains_point_2d_2(5, flat_start, in));
  EXPECT_FALSE(polygon_contains_point_2d_2(5, flat_start, out));
  // The point lies on the skipped flat triangle, but the next one, (0, 0) (2, 0) (2, 2), has it on
  // an edge.
  EXPECT_TRUE(polygon_contains_point_2d_2(5, flat_start, on_flat));
  const double all_flat[] = {0, 0, 1, 1, 2, 2};
  // The point (1, 1) is even a vertex here, yet with no triangle left in the fan nothing can
  // contain it.
  EXPECT_FALSE(polygon_contains_point_2d_2(3, all_flat, in));
}

TEST(Polygons, Convexity) {
  V star;
  // Steps of 4π/5, or 144 degrees, visit every second corner of a pentagon and draw a five-pointed
  // star. It turns the same way at each corner, so turn signs alone would not reveal it.
  for (int k = 0; k < 5; ++k) star.insert(star.end(), {std::cos(4 * pi * k / 5), std::sin(4 * pi * k / 5)});
  struct Case {
    V v;
    int code;
  };
  // Codes: -1 not convex, 0 degenerate, 1 convex and counter-clockwise, 2 convex and clockwise.
  const Case cases[] = {
      {square, 1},
      {square_cw, 2},
      {{0, 0, 2, 0, 1, 0.5, 2, 2, 0, 2}, -1},  // a notch
      {star, -1},                              // winds twice
      {{0, 0, 1, 0, 2, 0}, 1},                 // collinear: counter-clockwise by default
      {{0, 0, 1, 1, 2, 2, 2, 0}, 2},           // clockwise through a straight vertex
      {{0, 0, 1, 0, 2, 0, 2, 1, 0, 1}, 1},
      {{0, 1, 2, 1, 2, 0, 1, 0, 0, 0}, 2},
      {{0, 0, 1, 0}, 0},
      {{1, 1, 1, 1, 1, 1}, 0},
      {{0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, 1},  // the first vertex repeated at the end
      {{0, 0, 0, 1, 1, 1, 1, 0, 1, 0}, 2},
  };
  // The second vertex labels a failure, so each case needs at least two vertices.
  for (const Case& c : cases) EXPECT_EQ(c.code, polygon_is_convex(count(c.v), c.v.data())) << c.v[2] << " " << c.v[3];
}

TEST(Polygons, ExpandMovesEachVertexOutward) {
  double* e = polygon_expand_2d(4, square.data(), 0.1);
  // The distance applies to the sides: each moves by 0.1, and the corner (0, 0) goes to (-0.1,
  // -0.1), which is 0.1 * sqrt(2) away.
  EXPECT_TRUE(near({-0.1, -0.1, 1.1, -0.1, 1.1, 1.1, -0.1, 1.1}, e));
  delete[] e;
  e = polygon_expand_2d(4, square_cw.data(), 0.1);
  // Outward is judged by the direction of travel, so a clockwise polygon shrinks.
  EXPECT_TRUE(near({0.1, 0.1, 0.1, 0.9, 0.9, 0.9, 0.9, 0.1}, e));
  delete[] e;
  // A straight vertex moves straight out, like the edges beside it.
  const double straight[] = {0, 0, 1, 0, 2, 0, 2, 1, 0, 1};
  e = polygon_expand_2d(5, straight, 0.1);
  EXPECT_TRUE(near({-0.1, -0.1, 1, -0.1, 2.1, -0.1, 2.1, 1.1, -0.1, 1.1}, e));
  delete[] e;
  const double one[] = {3, 4};
  e = polygon_expand_2d(1, one, 0.1);
  // A single vertex has no sides to give a direction, so the result is not finite; the array still
  // has to be freed.
  EXPECT_FALSE(std::isfinite(e[0]));
  delete[] e;
}

TEST(Polygons, DegenerateCounts) {
  // No vertices give a null pointer, but two vertices give a real array of zeros that must be
  // freed.
  EXPECT_EQ(nullptr, polygon_angles_2d(0, square.data()));
  double* a = polygon_angles_2d(2, square.data());
  EXPECT_TRUE(near({0, 0}, a));
  delete[] a;
  EXPECT_EQ(0.0, polygon_diameter_2d(1, square.data()));
  EXPECT_EQ(0.0, polygon_area_2d_2(2, square.data()));
  EXPECT_EQ(0.0, polygon_area_2d(0, square.data()));
}

TEST(Polygons, RegularPolygonsAndPick) {
  double area, r1, r2;
  // The outputs are the area, then the other radius, then the side. Around a circle of radius 1
  // the square has side 2, area 4 and outer radius sqrt(2).
  polygon_inrad_data_2d(4, 1, &area, &r1, &r2);
  EXPECT_TRUE(near({4, std::sqrt(2.0), 2}, V{area, r1, r2}.data()));
  polygon_outrad_data_2d(4, 1, &area, &r1, &r2);
  EXPECT_TRUE(near({2, 1 / std::sqrt(2.0), std::sqrt(2.0)}, V{area, r1, r2}.data()));
  polygon_side_data_2d(4, 1, &area, &r1, &r2);
  EXPECT_TRUE(near({1, 0.5, 1 / std::sqrt(2.0)}, V{area, r1, r2}.data()));
  // The three agree about one hexagon.
  double a2, in2, out2, side;
  polygon_inrad_data_2d(6, 2, &area, &out2, &side);
  // The side found from the inner radius 2 is fed back in, and must return the same area and both
  // radii.
  polygon_side_data_2d(6, side, &a2, &in2, &r2);
  EXPECT_TRUE(near(area, a2));
  EXPECT_TRUE(near(2.0, in2));
  EXPECT_TRUE(near(out2, r2));
  // Two inner and eight boundary lattice points give 2 + 8 / 2 - 1 = 5.
  EXPECT_EQ(5.0, polygon_lattice_area_2d(2, 8));
  EXPECT_EQ(0.5, polygon_lattice_area_2d(0, 3));
}
