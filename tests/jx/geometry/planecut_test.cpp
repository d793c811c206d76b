/*
 * Checks what happens where planes meet lines, segments, triangles and tetrahedra, and how points
 * are projected onto a plane or a grid is laid in it. Cut points are returned as consecutive
 * triples with a count, and the tests compare their order as well as their values, because callers
 * that draw an outline depend on it. Tables hold the degenerate positions, such as touching
 * vertices, edges in the plane and ties. The grid test also covers how results are appended to
 * arrays of limited room.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<double> V;

// Copies count triples into a vector, so that whole results compare with ==. A count of 0 gives an
// empty vector and reads nothing.
V points(const double* p, int count) { return V(p, p + 3 * count); }

}  // namespace

TEST(PlaneCuts, LineMeetsPlane) {
  double p[3] = {9, 9, 9};
  // The arguments are the four plane coefficients, a point of the line, its direction and the
  // output. Without a meeting point the output is set to zero, so the 9s must disappear.
  EXPECT_FALSE(plane_imp_line_par_int_3d(0, 0, 1, 0, 0, 0, 1, 1, 0, 0, p));  // parallel, off the plane
  EXPECT_EQ((V{0, 0, 0}), points(p, 1));
  EXPECT_TRUE(plane_imp_line_par_int_3d(0, 0, 1, 0, 3, 4, 0, 1, 0, 0, p));  // in the plane
  // A line inside the plane meets it everywhere, and its own given point is the one returned.
  EXPECT_EQ((V{3, 4, 0}), points(p, 1));
  EXPECT_TRUE(plane_imp_line_par_int_3d(0, 0, 1, 0, 0, 0, 1, 0, 0, 1, p));
  EXPECT_EQ((V{0, 0, 0}), points(p, 1));
  EXPECT_FALSE(plane_imp_line_par_int_3d(0, 0, 1, 0, 0, 0, 1, 1, 0, 1e-6, p));  // within the tolerance
  // A slope of 1e-4 is steep enough to count. The line climbs from 0 to the plane z = 1, so t = 1
  // / 1e-4 = 1e4.
  EXPECT_TRUE(plane_imp_line_par_int_3d(0, 0, 2, -2, 0, 0, 0, 1, 0, 1e-4, p));
  EXPECT_TRUE(near({1e4, 0, 1}, p));

  const double p0[] = {0, 0, 1}, a[] = {0, 0, 0}, b[] = {1, 0, 0}, c[] = {0, 0, 3}, d[] = {1, 1, 1};
  // Not const, because the routine scales the normal in place. The calls that follow reuse the
  // scaled one.
  double normal[3] = {0, 0, 5};
  // The result is 0 for no meeting point, 1 for a single one and 2 for a line inside the plane,
  // where the first given point is returned. For 0 the output holds r8_huge().
  EXPECT_EQ(0, plane_normal_line_exp_int_3d(p0, normal, a, b, p));
  EXPECT_EQ((V{0, 0, 1}), points(normal, 1));  // rewritten to unit length
  EXPECT_EQ((V{r8_huge(), r8_huge(), r8_huge()}), points(p, 1));
  EXPECT_EQ(1, plane_normal_line_exp_int_3d(p0, normal, a, c, p));
  EXPECT_EQ((V{0, 0, 1}), points(p, 1));
  EXPECT_EQ(1, plane_normal_line_exp_int_3d(p0, normal, a, d, p));
  EXPECT_TRUE(near({1, 1, 1}, p));
  const double e[] = {2, 3, 1};
  EXPECT_EQ(2, plane_normal_line_exp_int_3d(p0, normal, e, d, p));
  EXPECT_EQ(V(e, e + 3), points(p, 1));
}

TEST(PlaneCuts, SegmentAndTriangleNearestPoints) {
  double dist, pp[3], ps[3];
  const double s1[] = {0, 0, -3}, s2[] = {0, 0, -1}, s3[] = {0, 0, 5}, o[] = {0, 0, 0};
  // pp receives the nearest point of the plane and ps the nearest point of the segment. Both ends
  // lie below the plane here, so the nearer end, at z = -1, is chosen.
  plane_imp_segment_near_3d(s1, s2, 0, 0, 1, 0, &dist, pp, ps);
  EXPECT_EQ(1.0, dist);
  EXPECT_EQ((V{0, 0, -1}), points(ps, 1));
  EXPECT_EQ((V{0, 0, 0}), points(pp, 1));
  plane_imp_segment_near_3d(o, s3, 0, 0, 1, 0, &dist, pp, ps);
  EXPECT_EQ((V{0, 0, 0, 0, 0, 0, 0}), (V{dist, pp[0], pp[1], pp[2], ps[0], ps[1], ps[2]}));
  plane_imp_segment_near_3d(s1, s3, 0, 0, 2, 0, &dist, pp, ps);  // crosses between the ends
  EXPECT_EQ(0.0, dist);
  EXPECT_EQ((V{0, 0, 0}), points(ps, 1));
  EXPECT_EQ(points(ps, 1), points(pp, 1));
  const double t1[] = {1, 2, 4}, t2[] = {5, 2, 4};  // equally far: the second end
  plane_imp_segment_near_3d(t1, t2, 0, 0, 1, -1, &dist, pp, ps);
  EXPECT_EQ((V{3, 5, 2, 4, 5, 2, 1}), (V{dist, ps[0], ps[1], ps[2], pp[0], pp[1], pp[2]}));
  // A segment of length zero is accepted, and the reversed normal does not make the distance
  // negative.
  plane_imp_segment_near_3d(t1, t1, 0, 0, -1, 1, &dist, pp, ps);
  EXPECT_EQ((V{3, 1, 2, 4, 1, 2, 1}), (V{dist, ps[0], ps[1], ps[2], pp[0], pp[1], pp[2]}));

  struct Case {
    const char* what;
    V t;
    double dist;
    V near;
  };
  // Off the plane the results come in pairs, a triangle point and then its foot, for each edge
  // that reaches the smallest distance. Where an edge crosses the plane both coincide and one
  // point is given. Edges run 1-2, 2-3, 3-1, so the parallel triangle starts with vertex 2 as the
  // second end of its first edge.
  const Case cases[] = {
      // Ends equally far: the edge's second end and its foot.
      {"parallel: every edge ties", {0, 0, 1, 1, 0, 1, 0, 1, 1}, 1,
       {1, 0, 1, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0}},
      {"crossing: the two crossings", {0, 0, -1, 2, 0, 1, 0, 2, 1}, 0, {1, 0, 0, 0, 1, 0}},
      {"one low vertex: its two edges tie", {0, 0, 1, 1, 0, 2, 0, 1, 3}, 1, {0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0}},
      {"a level lowest edge: its end twice", {0, 0, 2, 1, 0, 2, 0, 1, 3}, 2,
       {1, 0, 2, 1, 0, 0, 1, 0, 2, 1, 0, 0, 0, 0, 2, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Room for three edges with two points each. The name hides geomtest::near inside this loop.
    double near[18];
    const int count = plane_imp_triangle_near_3d(c.t.data(), 0, 0, 1, 0, &dist, near);
    EXPECT_EQ(c.dist, dist) << c.what;
    EXPECT_EQ(c.near, points(near, count)) << c.what;
  }
}

TEST(PlaneCuts, TrianglesCutByAPlane) {
  struct Case {
    const char* what;
    V t;
    V cut;
  };
  // The plane z = 0.
  const Case cases[] = {
      {"a vertex and the opposite edge", {0, 0, 0, 1, 0, 1, 0, 1, -1}, {0, 0, 0, 0.5, 0.5, 0}},
      {"a vertex touching only", {0, 0, 0, 1, 0, 1, 0, 1, 1}, {0, 0, 0}},
      {"wholly above", {0, 0, 1, 1, 0, 1, 0, 1, 2}, {}},
      {"wholly below", {0, 0, -1, 1, 0, -1, 0, 1, -2}, {}},
      {"an edge in the plane", {0, 0, 0, 1, 0, 0, 0, 1, 1}, {0, 0, 0, 1, 0, 0}},
      {"lying in the plane", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 0, 1, 0, 0, 0, 1, 0}},
      {"first vertex alone", {0, 0, -1, 2, 0, 1, 0, 2, 1}, {1, 0, 0, 0, 1, 0}},
      {"second vertex alone", {2, 0, 1, 0, 0, -1, 0, 2, 1}, {1, 0, 0, 0, 1, 0}},
      {"third vertex alone", {2, 0, 1, 0, 2, 1, 0, 0, -1}, {1, 0, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    // Three points are the largest result, when the triangle lies in the plane and its vertices
    // are returned.
    double p[9];
    int count = -1;
    plane_imp_triangle_int_3d(0, 0, 1, 0, c.t.data(), &count, p);
    EXPECT_EQ(c.cut, points(p, count)) << c.what;
    // The same plane in normal form, its point off the origin.
    const double p0[] = {3, -2, 0}, normal[] = {0, 0, 4};
    // The normal has length 4 and the point is not the origin, yet the cut must be the same in
    // number and order.
    EXPECT_EQ(count, plane_normal_triangle_int_3d(p0, normal, c.t.data(), p)) << c.what;
    EXPECT_EQ(c.cut, points(p, count)) << c.what;
  }

  // The step that appends one crossing.
  double p[6];
  int count = 0;
  const double a[] = {0, 0, 0}, b[] = {4, 0, 0};
  // The two numbers are signed distances of the ends from the plane. With equal signs there is no
  // crossing and the count stays put.
  plane_imp_triangle_int_add_3d(a, b, 1, 1, &count, p);
  EXPECT_EQ(0, count);
  // Distances -1 and 3 put the crossing a quarter of the way along, at x = 1. In the next call the
  // 0 puts it at the end b itself.
  plane_imp_triangle_int_add_3d(a, b, -1, 3, &count, p);
  plane_imp_triangle_int_add_3d(a, b, 2, 0, &count, p);
  EXPECT_EQ((V{1, 0, 0, 4, 0, 0}), points(p, count));
}

TEST(PlaneCuts, TetrahedronCutFollowsTheOutline) {
  const double t[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 1};
  struct Case {
    const char* what;
    V p0, normal;
    V cut;
  };
  // The crossings lie on the edges 1-2, 1-4, 3-4 and 2-3. Neighbours in the list share a vertex
  // and hence a face, so joining them in order gives a quadrilateral that does not cross itself.
  const V quad = {0.5, 0, 0, 0.5, 0.5, 0.5, 0.5, 1, 0.5, 0.5, 0.5, 0};
  const Case cases[] = {
      {"four crossings in outline order", {0.5, 0, 0}, {1, 0, 0}, quad},
      {"a normal of any length", {0.5, 7, 7}, {3, 0, 0}, quad},
      {"the normal reversed", {0.5, 0, 0}, {-0.5, 0, 0}, quad},
      {"three crossings", {0, 0, 0.5}, {0, 0, 1}, {0.5, 0.5, 0.5, 1, 0.5, 0.5, 0.5, 1, 0.5}},
      {"two vertices and a crossing", {0, 0, 0}, {1, -1, 0}, {0, 0, 0, 0.5, 0.5, 0, 1, 1, 1}},
      {"beside the tetrahedron", {2, 0, 0}, {1, 0, 0}, {}},
      {"beside on the other side", {-2, 0, 0}, {3, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    double p[12];
    int count = -1;
    plane_normal_tetrahedron_intersect(c.p0.data(), c.normal.data(), t, &count, p);
    // ASSERT, because the comparison below reads as many values as expected, and with a smaller
    // count some of p would be uninitialised.
    ASSERT_EQ(c.cut.size() / 3, static_cast<size_t>(count)) << c.what;
    EXPECT_TRUE(near(c.cut, p, 1e-15)) << c.what;
  }
}

TEST(PlaneCuts, CoordinatesAndProjections) {
  const double p1[] = {1, 1, 1}, p2[] = {3, 1, 1}, p3[] = {5, 4, 1};
  const double pts[] = {1, 1, 1, 4, 6, 9};
  double alpha[2], beta[2], proj[6];
  plane_exp_pro2(p1, p2, p3, 2, pts, alpha, beta);
  // Coordinates are lengths along unit axes from p1, the first towards p2. The offset (3, 5, 8)
  // gives 3 and 5, and its height 8 above the plane drops out.
  EXPECT_EQ((V{0, 3, 0, 5}), (V{alpha[0], alpha[1], beta[0], beta[1]}));
  plane_exp_pro3(p1, p2, p3, 2, pts, proj);
  EXPECT_EQ((V{1, 1, 1, 4, 6, 1}), points(proj, 2));

  // Rays from (0, 0, 2) onto z = 0.
  const double o[] = {0, 0, 0}, x[] = {1, 0, 0}, y[] = {0, 1, 0}, focus[] = {0, 0, 2};
  // In turn: between focus and plane, on the plane, beyond it, behind the focus, and the focus
  // itself. These positions give the codes 1, 2, 3, -1 and 0.
  const double po[] = {1, 1, 1, 0, 0, 0, 0, 0, -1, 0, 0, 3, 0, 0, 2};
  double pp[15];
  int code[5];
  plane_exp_project_3d(o, x, y, focus, 5, po, pp, code);
  EXPECT_EQ((std::vector<int>{1, 2, 3, -1, 0}), std::vector<int>(code, code + 5));
  // The ray from (0, 0, 2) through (1, 1, 1) falls by 1 per step, so it reaches z = 0 after two,
  // at (2, 2, 0).
  EXPECT_TRUE(near({2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, pp, 1e-15));

  const double inside[] = {5, 5, 0};  // a focus in the plane projects nothing
  plane_exp_project_3d(o, x, y, inside, 2, po, pp, code);
  EXPECT_EQ((std::vector<int>{0, 0}), std::vector<int>(code, code + 2));
  EXPECT_EQ((V{5, 5, 0, 5, 5, 0}), points(pp, 2));
}

TEST(PlaneCuts, GridFillsItsRoomOrReportsWhy) {
  // Arrays with room for 40 points and 80 line entries, filled with -7 so that untouched entries
  // can be told from written ones.
  struct Grid {
    std::vector<double> pts = std::vector<double>(3 * 40, -7);
    std::vector<int> lines = std::vector<int>(80, -7);
    int npts = 0, nlines = 0, err = -1;
  };
  const double o[] = {0, 0, 0}, x[] = {1, 0, 0}, y[] = {0, 1, 0};

  Grid g;
  plane_exp_grid_3d(o, x, y, &g.npts, &g.nlines, g.pts.data(), g.lines.data(), 40, 80, &g.err);
  EXPECT_EQ(0, g.err);
  EXPECT_EQ(25, g.npts);
  // Ten grid lines of five point numbers, each closed by -1: 10 * 6 = 60.
  EXPECT_EQ(60, g.nlines);
  for (int k = 0; k < 5; ++k)
    for (int j = 0; j < 5; ++j) {
      // The first coordinate runs fastest, so point (j, k) has index j + 5 * k. The line list uses
      // these indices plus one.
      const double* p = &g.pts[3 * (j + 5 * k)];
      EXPECT_EQ((V{j / 4.0, k / 4.0, 0}), V(p, p + 3));
    }
  // The first 30 entries are the lines on which k varies, hence the steps of 5. Those on which j
  // varies start at entry 30.
  EXPECT_EQ((std::vector<int>{1, 6, 11, 16, 21, -1, 2, 7}), std::vector<int>(&g.lines[0], &g.lines[8]));
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, -1}), std::vector<int>(&g.lines[30], &g.lines[36]));
  EXPECT_EQ((std::vector<int>{21, 22, 23, 24, 25, -1, -7}), std::vector<int>(&g.lines[54], &g.lines[61]));

  // Appended after points already held, over their extent, numbered on.
  Grid h;
  h.npts = 2;
  const double held[] = {1, 2, 0, 3, 6, 0};
  std::copy(held, held + 6, h.pts.begin());
  plane_exp_grid_3d(o, x, y, &h.npts, &h.nlines, h.pts.data(), h.lines.data(), 40, 80, &h.err);
  EXPECT_EQ(27, h.npts);
  EXPECT_EQ((V{1, 2, 0}), V(&h.pts[6], &h.pts[9]));
  EXPECT_EQ((V{3, 6, 0}), V(&h.pts[3 * 26], &h.pts[3 * 27]));
  // Two points were held, so the first new one is number 3.
  EXPECT_EQ(3, h.lines[0]);

  // No room for 25 more points: nothing at all is added.
  Grid full;
  plane_exp_grid_3d(o, x, y, &full.npts, &full.nlines, full.pts.data(), full.lines.data(), 24, 80, &full.err);
  // Room is checked before writing: error 1 leaves both counts at 0 and the marker in place.
  EXPECT_EQ((std::vector<int>{1, 0, 0}), (std::vector<int>{full.err, full.npts, full.nlines}));
  EXPECT_EQ(-7, full.pts[0]);
  Grid exact;
  plane_exp_grid_3d(o, x, y, &exact.npts, &exact.nlines, exact.pts.data(), exact.lines.data(), 25, 60, &exact.err);
  // Exactly enough room is still enough, so the limits are inclusive.
  EXPECT_EQ((std::vector<int>{0, 25, 60}), (std::vector<int>{exact.err, exact.npts, exact.nlines}));

  // The line list runs out midway: the points and the entries so far stay.
  Grid shortList;
  shortList.nlines = -3;  // taken as 0
  plane_exp_grid_3d(o, x, y, &shortList.npts, &shortList.nlines, shortList.pts.data(), shortList.lines.data(), 40,
                    7, &shortList.err);
  // Error 2 is raised at the eighth entry, after the points are complete. A caller must therefore
  // go by the counts, not assume that an error added nothing.
  EXPECT_EQ((std::vector<int>{2, 25, 7}), (std::vector<int>{shortList.err, shortList.npts, shortList.nlines}));
  EXPECT_EQ((std::vector<int>{1, 6, 11, 16, 21, -1, 2, -7}),
            std::vector<int>(&shortList.lines[0], &shortList.lines[8]));

  // The grid lies in the given plane, not in its copy through the origin.
  const double a[] = {0, 0, 2}, b[] = {1, 0, 2}, c[] = {0, 1, 3};
  Grid tilted;
  plane_exp_grid_3d(a, b, c, &tilted.npts, &tilted.nlines, tilted.pts.data(), tilted.lines.data(), 40, 80,
                    &tilted.err);
  for (int i = 0; i < 25; ++i)
    EXPECT_TRUE(near(0, plane_exp_point_dist_3d(a, b, c, &tilted.pts[3 * i]), 1e-12)) << i;
}
