/*
 * Checks that string_2d joins loose plane segments into strings wherever they share an endpoint.
 * joined hands it copies of the segment ends and returns the rewritten ends along with the
 * numbering. The tests hold these against results worked out by hand, or against the points of a
 * chain that was shuffled first. Coordinates are compared exactly, because joining may move or
 * swap endpoints but must not alter them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;

namespace {

typedef std::vector<double> V;
typedef std::vector<int> I;

struct Strings {
  int num = -1;
  V p1, p2;
  I order, string;
};

Strings joined(V p1, V p2) {
  Strings s;
  const int n = static_cast<int>(p1.size() / 2);
  // The 99s fit no order or string number of these small inputs, so an entry left unwritten shows
  // up.
  s.order.assign(n, 99);
  s.string.assign(n, 99);
  string_2d(n, p1.data(), p2.data(), &s.num, s.order.data(), s.string.data());
  // Taken after the call, since string_2d reorders and turns the segments in place.
  s.p1 = p1;
  s.p2 = p2;
  return s;
}

}  // namespace

TEST(SegmentStrings, TwoOpenStrings) {
  const Strings s = joined({0, 0, 2, 0, -1, 0, 5, 5, -1, 0, 6, 6}, {1, 0, 1, 0, 0, 0, 6, 6, -2, 0, 7, 5});
  EXPECT_EQ(2, s.num);
  // The first input segment, (0,0)-(1,0), has order 0; segments before it count down to -2, those
  // after it count up. Inputs (2,0)-(1,0) and (-1,0)-(-2,0) come back turned.
  EXPECT_EQ((I{-2, -1, 0, 1, 0, 1}), s.order);
  EXPECT_EQ((I{1, 1, 1, 1, 2, 2}), s.string);
  EXPECT_EQ((V{-2, 0, -1, 0, 0, 0, 1, 0, 5, 5, 6, 6}), s.p1);
  EXPECT_EQ((V{-1, 0, 0, 0, 1, 0, 2, 0, 6, 6, 7, 5}), s.p2);
}

TEST(SegmentStrings, ClosedLoopAndSingles) {
  const Strings loop = joined({0, 0, 1, 0, 0, 1, 0, 0}, {1, 0, 1, 1, 1, 1, 0, 1});
  EXPECT_EQ(1, loop.num);
  // A ring has no natural start: the last input, turned to (0,1)-(0,0), gets -1 and its start
  // meets the end of order 2.
  EXPECT_EQ((I{-1, 0, 1, 2}), loop.order);
  EXPECT_EQ((I{1, 1, 1, 1}), loop.string);
  EXPECT_EQ((V{0, 1, 0, 0, 1, 0, 1, 1}), loop.p1);
  EXPECT_EQ((V{0, 0, 1, 0, 1, 1, 0, 1}), loop.p2);

  const Strings one = joined({1, 2}, {3, 4});
  EXPECT_EQ(1, one.num);
  EXPECT_EQ((I{0}), one.order);
  EXPECT_EQ((I{1}), one.string);
  EXPECT_EQ((V{1, 2}), one.p1);
  EXPECT_EQ((V{3, 4}), one.p2);

  const Strings apart = joined({0, 0, 5, 5, 9, 9}, {1, 1, 6, 6, 8, 8});
  EXPECT_EQ(3, apart.num);
  EXPECT_EQ((I{1, 2, 3}), apart.string);

  int num = 7, order[1] = {5}, string[1] = {5};
  double p1[2] = {0, 0}, p2[2] = {1, 1};
  // With n = 0 the count is still written, but the arrays keep their 5s.
  string_2d(0, p1, p2, &num, order, string);
  EXPECT_EQ(0, num);
  EXPECT_EQ(5, order[0]);
  EXPECT_EQ(5, string[0]);
}

TEST(SegmentStrings, ShuffledReversedChainComesBackInOrder) {
  int seed = 97;
  for (int trial = 0; trial < 20; ++trial) {
    const int n = 5 + trial;
    // A chain through seeded points, its segments shuffled and some turned.
    V points = geomtest::uniform(2 * (n + 1), -10, 10, seed);
    I perm(n);
    for (int i = 0; i < n; ++i) perm[i] = i;
    for (int i = n - 1; 0 < i; --i) std::swap(perm[i], perm[i4_uniform(0, i, &seed)]);
    V p1(2 * n), p2(2 * n);
    for (int i = 0; i < n; ++i) {
      const int k = perm[i];
      const bool turn = r8_uniform_01(&seed) < 0.5;
      const double* a = &points[2 * (turn ? k + 1 : k)];
      const double* b = &points[2 * (turn ? k : k + 1)];
      p1[2 * i] = a[0], p1[2 * i + 1] = a[1];
      p2[2 * i] = b[0], p2[2 * i + 1] = b[1];
    }
    const Strings s = joined(p1, p2);
    EXPECT_EQ(1, s.num) << trial;
    for (int i = 0; i + 1 < n; ++i) {
      EXPECT_EQ(s.p2[2 * i], s.p1[2 * (i + 1)]) << trial << " " << i;
      EXPECT_EQ(s.p2[2 * i + 1], s.p1[2 * (i + 1) + 1]) << trial << " " << i;
      EXPECT_EQ(s.order[i] + 1, s.order[i + 1]);
    }
    // The two ends of the chain are its two ends.
    const bool forward = s.p1[0] == points[0] && s.p1[1] == points[1];
    const double* first = forward ? &points[0] : &points[2 * n];
    const double* last = forward ? &points[2 * n] : &points[0];
    EXPECT_EQ(first[0], s.p1[0]);
    EXPECT_EQ(last[1], s.p2[2 * n - 1]);
  }
}
