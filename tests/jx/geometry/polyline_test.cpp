/*
 * Checks arc lengths along open polylines and closed loops, the point at a given arc length, and
 * evenly spaced points. Most cases use path, whose three sides of length 1 make the answers easy
 * to read; as a loop it gains a fourth side back to the origin. The last test joins the functions:
 * spaced points on a path in space must match points looked up by arc length. Returned arrays
 * belong to the caller.
 */
#include <gtest/gtest.h>

#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<double> V;

/* Three sides of the unit square, from the origin. */
const double path[] = {0, 0, 1, 0, 1, 1, 0, 1};

}  // namespace

TEST(Polylines, ArcLengths) {
  double* s = polyline_arclength_nd(2, 4, path);
  EXPECT_TRUE(near({0, 1, 2, 3}, s));
  delete[] s;
  s = polyloop_arclength_nd(2, 4, path);
  // A loop has one entry more than it has points; the last is the full length with the closing
  // side.
  EXPECT_TRUE(near({0, 1, 2, 3, 4}, s));
  delete[] s;
  EXPECT_EQ(3.0, polyline_length_nd(2, 4, path));
  EXPECT_EQ(0.0, polyline_length_nd(2, 1, path));
  EXPECT_EQ(0.0, polyline_length_nd(2, 0, path));

  const double space[] = {0, 0, 0, 1, 2, 2, 1, 2, 2};  // with a segment of no length
  s = polyline_arclength_nd(3, 3, space);
  // The step (1, 2, 2) has length 3, and the repeated point adds nothing.
  EXPECT_TRUE(near({0, 3, 3}, s));
  delete[] s;
  delete[] polyline_arclength_nd(2, 0, path);  // empty
  // Without points the loop form still returns its one closing entry, 0.
  for (int none : {0, -2}) {
    s = polyloop_arclength_nd(2, none, path);
    EXPECT_EQ(0.0, s[0]);
    delete[] s;
  }
}

TEST(Polylines, PointAtAnArcLength) {
  struct Case {
    double t;
    V p;
  };
  // Lengths outside 0 to 3 continue the first or last side straight on: -1 gives (-1, 0) and 4
  // gives (-1, 1).
  const Case cases[] = {
      {-1, {-1, 0}}, {0, {0, 0}}, {0.5, {0.5, 0}}, {1.5, {1, 0.5}}, {3, {0, 1}}, {4, {-1, 1}},
  };
  for (const Case& c : cases) {
    double* p = polyline_index_point_nd(2, 4, path, c.t);
    EXPECT_TRUE(near(c.p, p)) << c.t;
    delete[] p;
  }
  double* p = polyline_index_point_nd(2, 1, path, 7);
  EXPECT_TRUE(near({0, 0}, p));
  delete[] p;
  const double doubled[] = {0, 0, 0, 0, 2, 0};  // the first segment has no length
  p = polyline_index_point_nd(2, 3, doubled, -1);
  // Before the start there is no direction to extend along, so the first point is returned.
  EXPECT_TRUE(near({0, 0}, p));
  delete[] p;
  // The search must pass over the empty segment without dividing by its length, and stop halfway
  // along the second.
  p = polyline_index_point_nd(2, 3, doubled, 1);
  EXPECT_TRUE(near({1, 0}, p));
  delete[] p;
}

TEST(Polylines, EvenlySpacedPoints) {
  struct Case {
    bool loop;
    int nt;
    V points;
  };
  // Both ends are included, so nt points are length / (nt - 1) apart: 3 / 6 = 0.5 for the open
  // path with 7, and 4 / 8 = 0.5 for the loop with 9. A single point is the start.
  const Case cases[] = {
      {false, 4, {0, 0, 1, 0, 1, 1, 0, 1}},
      {false, 7, {0, 0, 0.5, 0, 1, 0, 1, 0.5, 1, 1, 0.5, 1, 0, 1}},
      {false, 1, {0, 0}},
      {true, 5, {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}},
      {true, 9, {0, 0, 0.5, 0, 1, 0, 1, 0.5, 1, 1, 0.5, 1, 0, 1, 0, 0.5, 0, 0}},
      {true, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    double* q = c.loop ? polyloop_points_nd(2, 4, path, c.nt) : polyline_points_nd(2, 4, path, c.nt);
    EXPECT_TRUE(near(c.points, q, 1e-15)) << c.loop << " " << c.nt;
    delete[] q;
  }
  // One point, or segments without length, give that point.
  const double one[] = {3, 4}, still[] = {3, 4, 3, 4, 3, 4};
  for (double* q : {polyline_points_nd(2, 1, one, 3), polyloop_points_nd(2, 1, one, 3),
                    polyline_points_nd(2, 3, still, 3), polyloop_points_nd(2, 3, still, 3)}) {
    EXPECT_TRUE(near({3, 4, 3, 4, 3, 4}, q));
    delete[] q;
  }
  const double stutter[] = {0, 0, 0, 0, 2, 0};
  double* q = polyline_points_nd(2, 3, stutter, 3);
  // The repeated start takes no share of the spacing, so the middle point is at length 1.
  EXPECT_TRUE(near({0, 0, 1, 0, 2, 0}, q));
  delete[] q;
  delete[] polyline_points_nd(2, 4, path, 0);
}

TEST(Polylines, PointsOfAPathInSpaceLieOnIt) {
  const double helix[] = {1, 0, 0, 0, 1, 0.5, -1, 0, 1, 0, -1, 1.5, 1, 0, 2};
  const double length = polyline_length_nd(3, 5, helix);
  double* q = polyline_points_nd(3, 5, helix, 11);
  for (int j = 0; j < 11; ++j) {
    // Eleven points leave ten equal gaps, so point j lies at j tenths of the length.
    double* r = polyline_index_point_nd(3, 5, helix, j * length / 10);
    EXPECT_TRUE(near(V(r, r + 3), q + 3 * j, 1e-12)) << j;
    delete[] r;
  }
  delete[] q;
}
