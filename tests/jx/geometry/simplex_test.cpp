/*
 * Checks simplex volumes, lattice point counts and the steppers that visit lattice points one call
 * at a time. walk drives any stepper to its end and collects the points, while all and layer bind
 * a dimension so that different steppers fit one signature. The expected sets come from a separate
 * brute-force count in exact integers. The last entry of c is the bound N, and the entries before
 * it are the divisors of the coordinates.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::near;

namespace {

typedef std::vector<int> I;
typedef std::function<void(const int[], int[], bool*)> Step;

/* Every point a stepper visits, in order, from more = false until it comes
   back false. */
std::vector<I> walk(int n, const I& c, const Step& step) {
  std::vector<I> points;
  // The -7s show that the first call sets the starting point itself. After that v carries the walk
  // from call to call and must not be changed between them.
  I v(n, -7);
  bool more = false;
  for (;;) {
    step(c.data(), v.data(), &more);
    // Once more is false, v holds no further point, so the test comes before the push.
    if (!more) break;
    points.push_back(v);
    if (points.size() > 100000) break;  // a stepper that never ends
  }
  return points;
}

Step all(int n) {
  return [n](const int c[], int v[], bool* more) { simplex_lattice_point_next(n, c, v, more); };
}
Step layer(int n) {
  return [n](const int c[], int v[], bool* more) { simplex_lattice_layer_point_next(n, c, v, more); };
}

/* Σ v_i / c_i times the product of the c_i, exactly. */
std::int64_t scaled(const I& c, const I& v) {
  std::int64_t product = 1, sum = 0;
  for (size_t i = 0; i < v.size(); ++i) product *= c[i];
  // product / c[i] divides without remainder because c[i] is one of its factors. For c = {2, 3}
  // and v = {1, 1} the sum is 3 + 2 = 5, to be compared with N · 6.
  for (size_t i = 0; i < v.size(); ++i) sum += v[i] * (product / c[i]);
  return sum;
}

/* The points of the box [0, c_i·N] that satisfy the inequality. */
int counted(int n, const I& c) {
  std::int64_t product = 1;
  for (int i = 0; i < n; ++i) product *= c[i];
  int count = 0;
  I v(n, 0);
  for (;;) {
    if (scaled(c, v) <= c[n] * product) ++count;
    // Counts like an odometer: the first coordinate moves fastest, and one that passes c[k] · N
    // returns to 0 and carries into the next. A carry out of the last coordinate ends the count.
    // No coordinate can exceed c[k] · N, as the other terms are not negative.
    int k = 0;
    while (k < n && ++v[k] > c[k] * c[n]) v[k++] = 0;
    if (k == n) return count;
  }
}

}  // namespace

TEST(Simplices, VolumesAndLatticeCounts) {
  // Points follow one another, three coordinates each: the three unit points and the origin, of
  // volume 1/3! = 1/6.
  const double corner[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_TRUE(near(1.0 / 6, simplex_volume_nd(3, corner)));
  const double tri[6] = {0, 0, 2, 0, 0, 3};
  EXPECT_TRUE(near(3.0, simplex_volume_nd(2, tri)));
  // In dimension 0 the volume is 1, whatever the array holds.
  EXPECT_EQ(1.0, simplex_volume_nd(0, tri));
  const double expected[5] = {1, 1, 0.5, 1.0 / 6, 1.0 / 24};
  for (int n = 0; n <= 4; ++n) EXPECT_TRUE(near(expected[n], simplex_unit_volume_nd(n))) << n;
  // The count is the binomial C(n + s, n): C(5, 3) = 10, C(6, 1) = 6 and C(9, 0) = 1.
  EXPECT_EQ(10, simplex_unit_lattice_point_nd(3, 2));
  EXPECT_EQ(6, simplex_unit_lattice_point_nd(1, 5));
  EXPECT_EQ(1, simplex_unit_lattice_point_nd(0, 9));
  // Its last product, 30 · C(29, 14), passes 2^31.
  EXPECT_EQ(155117520, simplex_unit_lattice_point_nd(15, 15));
  const int tetra[4] = {1, 4, 10, 20};
  for (int s = 0; s <= 3; ++s) EXPECT_EQ(tetra[s], tetrahedron_unit_lattice_point_num_3d(s)) << s;
}

TEST(Simplices, DegenerateSimplexWarnsAndGivesMinusOne) {
  // Three points on the line y = x enclose no area, so elimination meets a zero pivot. The routine
  // prints a warning, returns -1 and lets the program go on.
  const double line[6] = {0, 0, 1, 1, 2, 2};
  double v = 0;
  const geomtest::Outcome o = geomtest::run([&] { v = simplex_volume_nd(2, line); });
  EXPECT_FALSE(o.ended);
  EXPECT_EQ(-1.0, v);
  EXPECT_EQ("\nDGE_FA - Warning!\n  Zero pivot on step 2\n", o.out);
}

TEST(LatticePoints, CountsOrderAndTheInequality) {
  struct Case {
    int n;
    I c;
  };
  // Each c has n + 1 entries. The last row has N = 0, where only the origin remains.
  const Case cases[] = {{1, {3, 2}},       {2, {2, 3, 1}},    {2, {2, 4, 1}},       {2, {3, 5, 3}},
                        {3, {1, 1, 1, 2}}, {3, {2, 3, 6, 2}}, {4, {1, 2, 2, 3, 2}}, {2, {1, 1, 0}}};
  for (const Case& k : cases) {
    const std::vector<I> points = walk(k.n, k.c, all(k.n));
    std::set<I> unique(points.begin(), points.end());
    // A smaller set than list would mean that a point was visited twice.
    EXPECT_EQ(points.size(), unique.size()) << k.n << " " << k.c[0];
    EXPECT_EQ(counted(k.n, k.c), static_cast<int>(points.size())) << k.n << " " << k.c[0];
    std::int64_t product = 1;
    for (int i = 0; i < k.n; ++i) product *= k.c[i];
    for (const I& v : points) {
      for (int x : v) EXPECT_GE(x, 0);
      EXPECT_LE(scaled(k.c, v), k.c[k.n] * product);
    }
    // Layers 0 .. N part the points between them.
    std::set<I> layered;
    size_t visits = 0;
    // Layer N holds the points with N - 1 < Σ v_i / c_i ≤ N, and layer 0 just the origin. Equal
    // visits and set size show that no point falls in two layers.
    for (int N = 0; N <= k.c[k.n]; ++N) {
      I c = k.c;
      c[k.n] = N;
      for (const I& v : walk(k.n, c, layer(k.n))) {
        ++visits;
        layered.insert(v);
        if (N == 0) continue;
        EXPECT_GT(scaled(c, v), (N - 1) * product);
        EXPECT_LE(scaled(c, v), N * product);
      }
    }
    EXPECT_EQ(visits, layered.size()) << k.n << " " << k.c[0];
    EXPECT_EQ(unique, layered) << k.n << " " << k.c[0];
  }
  // For x/2 + y/3 ≤ 1 the rows y = 0 to 3 hold 3, 2, 1 and 1 points, 7 in all.
  EXPECT_EQ(7u, walk(2, {2, 3, 1}, all(2)).size());
  EXPECT_EQ(16u, walk(2, {2, 4, 2}, layer(2)).size());
  // The first coordinate moves fastest. The layer for N = 1 in the next check is the same list
  // without the origin.
  EXPECT_EQ(std::vector<I>({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {0, 4}}),
            walk(2, {2, 4, 1}, all(2)));
  EXPECT_EQ(std::vector<I>({{1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {0, 4}}),
            walk(2, {2, 4, 1}, layer(2)));
  EXPECT_EQ(std::vector<I>({{0, 0}}), walk(2, {2, 4, 0}, layer(2)));
}

TEST(LatticePoints, TheTetrahedronSteppersAreTheSimplexOnesInThreeDimensions) {
  const Step tetra = [](const int c[], int v[], bool* more) { tetrahedron_lattice_point_next(c, v, more); };
  const Step tetra_layer = [](const int c[], int v[], bool* more) { tetrahedron_lattice_layer_point_next(c, v, more); };
  EXPECT_EQ(static_cast<size_t>(tetrahedron_unit_lattice_point_num_3d(2)), walk(3, {1, 1, 1, 2}, tetra).size());
  // With unit divisors layer 2 is the points whose coordinates sum to 2: 6 of the 10 counted
  // above.
  EXPECT_EQ(std::vector<I>({{2, 0, 0}, {1, 1, 0}, {0, 2, 0}, {1, 0, 1}, {0, 1, 1}, {0, 0, 2}}),
            walk(3, {1, 1, 1, 2}, tetra_layer));
  for (const I& c : {I{2, 3, 1, 2}, I{1, 1, 1, 3}}) {
    EXPECT_EQ(walk(3, c, all(3)), walk(3, c, tetra));
    EXPECT_EQ(walk(3, c, layer(3)), walk(3, c, tetra_layer));
  }
}
