/*
 * Checks the integer routines against hand-worked tables and against properties that must hold
 * over whole ranges, such as reciprocity, heap order and full enumeration. Most tests stand alone:
 * they build small local arrays, call a routine and compare both the returned counts and the
 * changed contents. Item, row, column and permutation indices passed to the routines count from 1,
 * while the test arrays count from 0, hence the repeated "- 1". The tuple and sorting routines are
 * driven in loops: the caller starts a state variable at 0, passes it back unchanged on each call,
 * and stops when it returns to 0. Random inputs come from fixed seeds, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;

TEST(IntegerScalars, Table) {
  struct Case {
    const char* what;
    int got, expected;
  };
  // The wrap rows map a value into an inclusive range whose bounds may come in either order. For
  // wrap(13, 5, 10) the width is 6, 13 - 5 = 8 leaves 2, and 5 + 2 gives 7. The wrapping lcm row
  // is 65536 * 65537 = 2^32 + 65536, of which 32 bits keep 65536.
  const Case cases[] = {
      {"gcd(0, 0)", i4_gcd(0, 0), 1},
      {"gcd(0, -6)", i4_gcd(0, -6), 6},
      {"gcd(-4, 6)", i4_gcd(-4, 6), 2},
      {"gcd(7, 0)", i4_gcd(7, 0), 7},
      {"gcd(18, 12)", i4_gcd(18, 12), 6},
      {"gcd(INT_MIN, 6)", i4_gcd(INT_MIN, 6), 2},
      // |INT_MIN| is no positive int: 1, as for any magnitude that is not.
      {"gcd(INT_MIN, 0)", i4_gcd(INT_MIN, 0), 1},
      {"gcd(0, INT_MIN)", i4_gcd(0, INT_MIN), 1},
      {"gcd(INT_MAX, 0)", i4_gcd(INT_MAX, 0), INT_MAX},
      {"lcm(INT_MIN, 0)", i4_lcm(INT_MIN, 0), 0},
      {"lcm(0, 5)", i4_lcm(0, 5), 0},
      {"lcm(-4, 6)", i4_lcm(-4, 6), 12},
      {"lcm(4, 6)", i4_lcm(4, 6), 12},
      {"lcm wraps like 32-bit arithmetic", i4_lcm(65536, 65537), 65536},
      {"modp(-7, 3)", i4_modp(-7, 3), 2},
      {"modp(-7, -3)", i4_modp(-7, -3), 2},
      {"modp(7, -3)", i4_modp(7, -3), 1},
      {"modp(INT_MIN, -1)", i4_modp(INT_MIN, -1), 0},
      {"modp(INT_MIN, 3)", i4_modp(INT_MIN, 3), 1},
      {"wrap(13, 5, 10)", i4_wrap(13, 5, 10), 7},
      {"wrap(4, 10, 5)", i4_wrap(4, 10, 5), 10},
      {"wrap(-100, 3, 3)", i4_wrap(-100, 3, 3), 3},
      {"wrap(INT_MAX, 0, 9)", i4_wrap(INT_MAX, 0, 9), 7},
      {"factorial2(0)", i4_factorial2(0), 1},
      {"factorial2(1)", i4_factorial2(1), 1},
      {"factorial2(-3)", i4_factorial2(-3), 1},
      {"factorial2(7)", i4_factorial2(7), 105},
      {"factorial2(8)", i4_factorial2(8), 384},
      {"sign(0)", i4_sign(0), 1},
      {"sign(-5)", i4_sign(-5), -1},
      {"max(-2, 3)", i4_max(-2, 3), 3},
      {"min(-2, 3)", i4_min(-2, 3), -2},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.got) << c.what;

  int a = 1, b = 2;
  i4_swap(&a, &b);
  EXPECT_EQ(2, a);
  EXPECT_EQ(1, b);
}

TEST(DedekindSums, ReciprocityAndClosedForm) {
  for (int p = 1; p <= 15; ++p)
    for (int q = 1; q <= 15; ++q) {
      // Reciprocity holds only for coprime p and q, so other pairs are skipped.
      if (i4_gcd(p, q) != 1) continue;
      const double lhs = i4_dedekind_sum(p, q) + i4_dedekind_sum(q, p);
      // For p = 1, q = 3 the right side is -1/4 + (1/3 + 3 + 1/3) / 12 = 1/18. On the left, the
      // sum for (1, 3) is 1/18 and the one for (3, 1) is 0.
      const double rhs = -0.25 + (double(p) / q + double(q) / p + 1.0 / (p * q)) / 12.0;
      EXPECT_NEAR(rhs, lhs, 1e-12) << p << "/" << q;
      // The sum is odd in p, which also exercises negative first arguments.
      EXPECT_NEAR(-i4_dedekind_sum(p, q), i4_dedekind_sum(-p, q), 1e-12) << p << "/" << q;
    }
  for (int q = 1; q <= 20; ++q) EXPECT_NEAR((q - 1.0) * (q - 2.0) / (12.0 * q), i4_dedekind_sum(1, q), 1e-12) << q;
  // 7/3 has fractional part 1/3, and 1/3 - 1/2 = -1/6. A whole quotient, as in 6/3, gives 0
  // instead of -1/2.
  EXPECT_TRUE(geomtest::near(-1.0 / 6.0, i4_dedekind_factor(7, 3), 1e-14));
  EXPECT_EQ(0.0, i4_dedekind_factor(6, 3));
  EXPECT_EQ(0.0, i4_dedekind_sum(5, 0));
  EXPECT_EQ(0.0, i4_dedekind_sum(5, -4));
}

TEST(DedekindSums, ZeroDivisorGivesZero) { EXPECT_EQ(0.0, i4_dedekind_factor(5, 0)); }

TEST(IntegerVectors, Table) {
  {
    // Starting nuniq at -1 shows that the routine really writes it. Only the first nuniq entries
    // are compared; what remains behind them is left open.
    int a[] = {1, 1, 2, 3, 3}, nuniq = -1;
    i4vec_sorted_unique(5, a, &nuniq);
    EXPECT_EQ(3, nuniq);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), std::vector<int>(a, a + 3));
    int b[] = {1, 2, 3};
    i4vec_sorted_unique(3, b, &nuniq);
    EXPECT_EQ(3, nuniq);
    i4vec_sorted_unique(0, b, &nuniq);
    EXPECT_EQ(0, nuniq);
  }
  {
    // An entry is a duplicate only if both halves match: (1,5) (1,5) (1,6) (2,6) keeps three
    // pairs, although 1 and 6 each repeat.
    int a1[] = {1, 1, 1, 2}, a2[] = {5, 5, 6, 6}, nuniq = -1;
    i4vec2_sorted_unique(4, a1, a2, &nuniq);
    EXPECT_EQ(3, nuniq);
    EXPECT_EQ((std::vector<int>{1, 1, 2}), std::vector<int>(a1, a1 + 3));
    EXPECT_EQ((std::vector<int>{5, 6, 6}), std::vector<int>(a2, a2 + 3));
  }
  const int lcm0[] = {4, 6, 0, 5}, lcm1[] = {4, 6}, lcm2[] = {-4, 6, 10};
  EXPECT_EQ(0, i4vec_lcm(4, lcm0));
  EXPECT_EQ(12, i4vec_lcm(2, lcm1));
  EXPECT_EQ(60, i4vec_lcm(3, lcm2));
  // An empty vector gives 1, the neutral value for lcm, and likewise for the product below.
  EXPECT_EQ(1, i4vec_lcm(0, lcm1));
  const int prod[] = {2, -3, 4}, big[] = {65536, 65536};
  EXPECT_EQ(-24, i4vec_product(3, prod));
  EXPECT_EQ(1, i4vec_product(0, prod));
  EXPECT_EQ(0, i4vec_product(2, big));  // wraps, as 32-bit arithmetic does

  // The vector is allocated by the routine and owned by the caller, who releases it with delete[]
  // below.
  int* ind = i4vec_indicator_new(4);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), std::vector<int>(ind, ind + 4));
  i4vec_reverse(4, ind);
  EXPECT_EQ((std::vector<int>{4, 3, 2, 1}), std::vector<int>(ind, ind + 4));
  // Reversing only the first three of 4, 3, 2, 1 must leave the last entry in place.
  i4vec_reverse(3, ind);
  EXPECT_EQ((std::vector<int>{2, 3, 4, 1}), std::vector<int>(ind, ind + 4));
  int copy[4];
  i4vec_copy(4, ind, copy);
  EXPECT_EQ(std::vector<int>(ind, ind + 4), std::vector<int>(copy, copy + 4));
  i4vec_zero(4, copy);
  EXPECT_EQ(std::vector<int>(4, 0), std::vector<int>(copy, copy + 4));
  delete[] ind;

  // The pairs are (1,5), (1,6), (2,0). The second half decides only on a tie in the first, so pair
  // 3 ranks above pair 2 despite 0 < 6.
  const int a1[] = {1, 1, 2}, a2[] = {5, 6, 0};
  EXPECT_EQ(-1, i4vec2_compare(3, a1, a2, 1, 2));
  EXPECT_EQ(1, i4vec2_compare(3, a1, a2, 3, 2));
  EXPECT_EQ(0, i4vec2_compare(3, a1, a2, 2, 2));
}

TEST(IntegerVectors, HeapHasEveryParentAtLeastItsChildren) {
  int seed = 4321;
  for (int n = 0; n <= 40; ++n) {
    std::vector<int> a(n);
    // Eleven possible values over up to 40 entries force many ties, which the heap must accept.
    for (int& v : a) v = i4_uniform(-5, 5, &seed);
    std::vector<int> before = a;
    i4vec_heap_d(n, a.data());
    for (int i = 0; i < n; ++i) {
      if (2 * i + 1 < n) {
        EXPECT_GE(a[i], a[2 * i + 1]) << n;
      }
      if (2 * i + 2 < n) {
        EXPECT_GE(a[i], a[2 * i + 2]) << n;
      }
    }
    // Sorting both copies compares them as multisets: the heap step may reorder values but not
    // lose or invent one.
    std::sort(a.begin(), a.end());
    std::sort(before.begin(), before.end());
    EXPECT_EQ(before, a) << n;
  }
}

TEST(IntegerColumnsAndRows, CompareSwapFind) {
  /* 3 by 2: columns (1, 2, 3) and (1, 2, 4); rows (1, 1), (2, 2), (3, 4). */
  int a[] = {1, 2, 3, 1, 2, 4};
  EXPECT_EQ(-1, i4col_compare(3, 2, a, 1, 2));
  EXPECT_EQ(1, i4col_compare(3, 2, a, 2, 1));
  EXPECT_EQ(0, i4col_compare(3, 2, a, 2, 2));
  EXPECT_EQ(-1, i4row_compare(3, 2, a, 1, 2));
  EXPECT_EQ(1, i4row_compare(3, 2, a, 3, 2));
  EXPECT_EQ(0, i4row_compare(3, 2, a, 2, 2));

  i4col_swap(3, 2, a, 1, 2);
  EXPECT_EQ((std::vector<int>{1, 2, 4, 1, 2, 3}), std::vector<int>(a, a + 6));
  i4col_swap(3, 2, a, 2, 2);
  EXPECT_EQ((std::vector<int>{1, 2, 4, 1, 2, 3}), std::vector<int>(a, a + 6));
  // Storage runs column by column, so swapping rows 1 and 3 exchanges entries 0 with 2 and 3 with
  // 5 of the array.
  i4row_swap(3, 2, a, 1, 3);
  EXPECT_EQ((std::vector<int>{4, 2, 1, 3, 2, 1}), std::vector<int>(a, a + 6));

  const int b[] = {1, 2, 3, 4, 5, 6};
  struct Find {
    int item1, item2, row, col;
  };
  // A missing item sets both row and col to -1. They start at 0, a value that no expected result
  // uses.
  for (const Find& f : {Find{5, 0, 2, 2}, Find{9, 0, -1, -1}}) {
    int row = 0, col = 0;
    i4col_find_item(3, 2, b, f.item1, &row, &col);
    EXPECT_EQ(f.row, row) << f.item1;
    EXPECT_EQ(f.col, col) << f.item1;
  }
  /* The row after the last is the first of the same column, never the next
     column's. */
  for (const Find& f : {Find{6, 4, 3, 2}, Find{2, 3, 2, 1}, Find{3, 4, -1, -1}, Find{4, 6, -1, -1}}) {
    int row = 0, col = 0;
    i4col_find_pair_wrap(3, 2, b, f.item1, f.item2, &row, &col);
    EXPECT_EQ(f.row, row) << f.item1 << "," << f.item2;
    EXPECT_EQ(f.col, col) << f.item1 << "," << f.item2;
  }

  const int sorted[] = {1, 1, 1, 1, 1, 2, 3, 0};  // columns (1,1) (1,1) (1,2) (3,0)
  EXPECT_EQ(3, i4col_sorted_unique_count(2, 4, sorted));
  EXPECT_EQ(1, i4col_sorted_unique_count(2, 2, sorted));
  EXPECT_EQ(0, i4col_sorted_unique_count(2, 0, sorted));
}

TEST(Permutations, InverseOfEveryPermutationUpToSix) {
  for (int n = 1; n <= 6; ++n) {
    std::vector<int> p(n);
    // The ascending start matters: next_permutation returns false after the last arrangement, so
    // starting anywhere else would skip some.
    for (int i = 0; i < n; ++i) p[i] = i + 1;
    do {
      ASSERT_TRUE(perm_check(n, p.data()));
      // perm_inv overwrites its argument, so it works on a copy and p stays intact for the check
      // and for the next step.
      std::vector<int> q = p;
      perm_inv(n, q.data());
      for (int i = 0; i < n; ++i) ASSERT_EQ(i + 1, q[p[i] - 1]) << "n = " << n;
    } while (std::next_permutation(p.begin(), p.end()));
  }
  int p[] = {2, 3, 1};
  perm_inv(3, p);
  EXPECT_EQ((std::vector<int>{3, 1, 2}), std::vector<int>(p, p + 3));
}

TEST(Permutations, Check) {
  const int good[] = {3, 1, 2}, repeated[] = {1, 1, 3}, outside[] = {0, 1, 2};
  EXPECT_TRUE(perm_check(3, good));
  EXPECT_FALSE(perm_check(3, repeated));
  EXPECT_FALSE(perm_check(3, outside));
  EXPECT_TRUE(perm_check(0, good));
}

TEST(Tuples, OdometerOrderWithDescendingCoordinate) {
  // The second coordinate runs from 3 down to 1 and changes fastest. Rank 0 asks for the first
  // tuple, so the initial x does not matter.
  const int xmin[] = {1, 3}, xmax[] = {2, 1};
  const int expected[][2] = {{1, 3}, {1, 2}, {1, 1}, {2, 3}, {2, 2}, {2, 1}};
  int x[2] = {0, 0}, rank = 0;
  for (int k = 0; k < 6; ++k) {
    tuple_next2(2, xmin, xmax, x, &rank);
    EXPECT_EQ(k + 1, rank);
    EXPECT_EQ(expected[k][0], x[0]) << k;
    EXPECT_EQ(expected[k][1], x[1]) << k;
  }
  tuple_next2(2, xmin, xmax, x, &rank);
  EXPECT_EQ(0, rank);
  EXPECT_EQ(1, x[0]);
  EXPECT_EQ(3, x[1]);
}

TEST(Tuples, VisitEveryTupleOnceAndEndAtTheStart) {
  int seed = 99;
  for (int n = 1; n <= 4; ++n) {
    std::vector<int> xmin(n), xmax(n), x(n, 0);
    int count = 1;
    for (int i = 0; i < n; ++i) {
      xmin[i] = i4_uniform(-2, 2, &seed);
      xmax[i] = i4_uniform(-2, 2, &seed);
      // Each coordinate contributes its inclusive span in either direction: from 2 to -1 gives 4
      // values.
      count *= std::abs(xmax[i] - xmin[i]) + 1;
    }
    std::set<std::vector<int>> seen;
    int rank = 0;
    for (;;) {
      tuple_next2(n, xmin.data(), xmax.data(), x.data(), &rank);
      if (rank == 0) break;
      // This also ends the loop if rank keeps growing past the number of tuples.
      ASSERT_LE(rank, count);
      for (int i = 0; i < n; ++i) {
        EXPECT_GE(x[i], std::min(xmin[i], xmax[i]));
        EXPECT_LE(x[i], std::max(xmin[i], xmax[i]));
      }
      // The set drops repeats, so its size equals count only if the tuples visited cover the whole
      // range.
      seen.insert(x);
    }
    EXPECT_EQ(static_cast<size_t>(count), seen.size()) << n;
    EXPECT_EQ(xmin, x);
  }
}

TEST(Tuples, EmptyTupleHasOneMember) {
  int rank = 0, x = 7;
  // An empty product has one member, so the first call gives rank 1 and the second ends the walk.
  // x keeps its 7 because there is no coordinate to write.
  tuple_next2(0, nullptr, nullptr, &x, &rank);
  EXPECT_EQ(1, rank);
  tuple_next2(0, nullptr, nullptr, &x, &rank);
  EXPECT_EQ(0, rank);
  EXPECT_EQ(7, x);
}

TEST(ExternalHeapSort, TwoItemsInWrongOrderTakeOneComparisonAndOneExchange) {
  int items[] = {2, 1};
  int indx = 0, i = 0, j = 0, isgn = 0, compares = 0, exchanges = 0;
  for (;;) {
    // The routine does not see the items. Negative indx asks for a comparison of items i and j,
    // whose sign goes back through isgn on the next call; positive indx asks for their exchange.
    sort_heap_external(2, &indx, &i, &j, isgn);
    if (indx == 0) break;
    ASSERT_TRUE(1 <= i && i <= 2 && 1 <= j && j <= 2);
    if (indx < 0) {
      ++compares;
      isgn = items[i - 1] < items[j - 1] ? -1 : (items[i - 1] > items[j - 1] ? 1 : 0);
    } else {
      ++exchanges;
      std::swap(items[i - 1], items[j - 1]);
    }
  }
  EXPECT_EQ(1, compares);
  EXPECT_EQ(1, exchanges);
  EXPECT_EQ(1, items[0]);
  EXPECT_EQ(2, items[1]);
}

TEST(ExternalHeapSort, FewerThanTwoItemsEndAtOnce) {
  for (int n : {1, 0, -3}) {
    // The -9 values show that i and j are set to 0 even when there is nothing to sort.
    int indx = 0, i = -9, j = -9;
    sort_heap_external(n, &indx, &i, &j, 0);
    EXPECT_EQ(0, indx) << n;
    EXPECT_EQ(0, i) << n;
    EXPECT_EQ(0, j) << n;
  }
}
