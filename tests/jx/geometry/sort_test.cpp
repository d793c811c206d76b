/*
 * Checks the geometry library's sorting routines against std::sort, treating each as a function
 * from a list of integer rows to the sorted list. The table sorters hides their differences in
 * layout, number type and form of result, so the first two tests can put the same kinds of input
 * through each entry. Those inputs are seeded rows full of duplicates, then strictly descending
 * rows. The last test calls the point quick sort directly, under geomtest::run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;

namespace {

/* An item is a short row of small integers; every sort must order them as
   std::sort orders the rows lexicographically. */
typedef std::vector<int> Item;
typedef std::vector<Item> Items;

struct Sorter {
  const char* name;
  int width;  // numbers per item
  std::function<Items(const Items&)> sort;
};

// The casts lose nothing, since the coordinates began as small integers and sorting only moves
// them.
Items fromPoints(const std::vector<double>& a, int n) {
  Items out(n, Item(2));
  for (int k = 0; k < n; ++k) out[k] = {static_cast<int>(a[2 * k]), static_cast<int>(a[2 * k + 1])};
  return out;
}

std::vector<double> toPoints(const Items& items) {
  std::vector<double> a;
  for (const Item& it : items) a.insert(a.end(), it.begin(), it.end());
  return a;
}

const Sorter sorters[] = {
    {"i4vec_sort_heap_a", 1,
     [](const Items& in) {
       std::vector<int> a;
       for (const Item& it : in) a.push_back(it[0]);
       i4vec_sort_heap_a(static_cast<int>(a.size()), a.data());
       Items out;
       for (int v : a) out.push_back({v});
       return out;
     }},
    {"i4vec2_sort_a", 2,
     [](const Items& in) {
       std::vector<int> a1, a2;
       for (const Item& it : in) {
         a1.push_back(it[0]);
         a2.push_back(it[1]);
       }
       i4vec2_sort_a(static_cast<int>(in.size()), a1.data(), a2.data());
       Items out;
       for (size_t k = 0; k < a1.size(); ++k) out.push_back({a1[k], a2[k]});
       return out;
     }},
    {"i4col_sort_a", 3,
     [](const Items& in) {
       std::vector<int> a;  // each item a column of 3 rows
       for (const Item& it : in) a.insert(a.end(), it.begin(), it.end());
       i4col_sort_a(3, static_cast<int>(in.size()), a.data());
       Items out;
       for (size_t k = 0; k < in.size(); ++k) out.push_back({a[3 * k], a[3 * k + 1], a[3 * k + 2]});
       return out;
     }},
    {"i4row_sort_a", 3,
     [](const Items& in) {
       const int m = static_cast<int>(in.size());
       // Columns lie one after another, so number c of item i sits at i + c * m: with 4 items, the
       // last number of item 1 is a[1 + 2 * 4] = a[9].
       std::vector<int> a(3 * m);  // each item a row of 3 columns
       for (int i = 0; i < m; ++i)
         for (int c = 0; c < 3; ++c) a[i + c * m] = in[i][c];
       i4row_sort_a(m, 3, a.data());
       Items out;
       for (int i = 0; i < m; ++i) out.push_back({a[i], a[i + m], a[i + 2 * m]});
       return out;
     }},
    {"r82vec_sort_quick_a", 2,
     [](const Items& in) {
       std::vector<double> a = toPoints(in);
       const int n = static_cast<int>(in.size());
       // An empty list skips the call and comes back empty.
       if (n > 0) r82vec_sort_quick_a(n, a.data());
       return fromPoints(a, n);
     }},
    {"r82vec_sort_heap_index_a", 2,
     [](const Items& in) {
       const std::vector<double> a = toPoints(in);
       const int n = static_cast<int>(in.size());
       // The points stay unmoved; the result holds their positions counted from 1, hence indx[k] -
       // 1 below, in an array the caller must delete[].
       int* indx = r82vec_sort_heap_index_a(n, a.data());
       Items out;
       for (int k = 0; k < n; ++k) out.push_back(in[indx[k] - 1]);
       delete[] indx;
       return out;
     }},
};

Items randomItems(int n, int width, int& seed) {
  Items items(n, Item(width));
  for (Item& it : items)
    for (int& v : it) v = i4_uniform(0, 2, &seed);  // few values: many equal items
  return items;
}

// Row k repeats n - k, so n = 3 and width 2 give {3, 3}, {2, 2}, {1, 1}. No two rows are equal,
// and reversing them gives the sorted order.
Items descendingItems(int n, int width) {
  Items items(n, Item(width));
  for (int k = 0; k < n; ++k)
    for (int c = 0; c < width; ++c) items[k][c] = n - k;
  return items;
}

}  // namespace

TEST(Sorts, AgreeWithStdSortOnManyDuplicates) {
  for (const Sorter& s : sorters) {
    // Restarting the seed here gives sorters of equal width the same inputs.
    int seed = 2024;
    for (int n = 0; n <= 60; ++n) {
      const Items in = randomItems(n, s.width, seed);
      Items expected = in;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(expected, s.sort(in)) << s.name << ", n = " << n;
    }
  }
}

TEST(Sorts, SortHundredDescendingItems) {
  for (const Sorter& s : sorters) {
    const Items in = descendingItems(100, s.width);
    Items expected = in;
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(expected, s.sort(in)) << s.name;
  }
}

TEST(Sorts, QuickSortOfPointsNeverRunsOutOfStack) {
  /* Every partition of descending points leaves all the rest on one side:
     28 and more of them once exceeded a fixed stack. */
  for (int n : {27, 28, 29, 200, 1000}) {
    std::vector<double> a(2 * n);
    for (int k = 0; k < n; ++k) {
      a[2 * k] = n - k;
      a[2 * k + 1] = -k;
    }
    // The lambda sorts a through a reference, and the loop below reads it: x ran from n down to 1,
    // so place k must now hold k + 1.
    const geomtest::Outcome o = geomtest::run([&] { r82vec_sort_quick_a(n, a.data()); });
    ASSERT_FALSE(o.ended) << n << o.err;
    for (int k = 0; k < n; ++k) ASSERT_EQ(k + 1, a[2 * k]) << n;
  }
}
