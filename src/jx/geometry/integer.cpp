/*
 * Supplies integer arithmetic, in-place sorting and duplicate removal for int arrays, searches in
 * column-major tables, permutation inversion and tuple counting. Plain vectors are sorted by a
 * heap sort of their own, while pairs, columns and rows go through sort_external, which asks
 * sort_heap_external what to do next and answers with a compare or swap callback. That routine
 * keeps its progress in static variables, so one sort must end before another starts, and a
 * callback must not sort. Compare and swap callbacks number items from 1, though the arrays
 * beneath are indexed from 0.
 */
#include <climits>
#include <cstdint>

#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

/* 32-bit integers wrap on overflow as the machine's arithmetic does; the
   arithmetic runs in 64 bits (or unsigned) so no step is undefined. */
static int wrap(std::int64_t v) { return static_cast<int>(static_cast<std::uint32_t>(v)); }
// Callers widen to 64 bits before the negation, so INT_MIN gives 2147483648 instead of
// overflowing.
static std::int64_t abs64(std::int64_t v) { return v < 0 ? -v : v; }

int i4_max(int i1, int i2) { return i1 > i2 ? i1 : i2; }

int i4_min(int i1, int i2) { return i1 < i2 ? i1 : i2; }

// Zero counts as positive.
int i4_sign(int i) { return i < 0 ? -1 : 1; }

void i4_swap(int* i, int* j) {
  const int k = *i;
  *i = *j;
  *j = k;
}

// Multiplies n, n-2, n-4 and so on while the factor exceeds 1: 7 gives 7·5·3 = 105. For n of 1 or
// less the empty product 1 is returned.
int i4_factorial2(int n) {
  int value = 1;
  for (; n > 1; n -= 2) value = wrap(static_cast<std::int64_t>(value) * n);
  return value;
}

/* Against one zero the other's magnitude, 1 where that is not a positive
   int: |INT_MIN| does not fit. */
int i4_gcd(int i, int j) {
  const std::int64_t a = abs64(i), b = abs64(j);
  if (i == 0) return 0 < b && b <= INT_MAX ? wrap(b) : 1;
  if (j == 0) return a <= INT_MAX ? wrap(a) : 1;
  // Euclid's algorithm on the magnitudes. Both are nonzero by now, so the first remainder is
  // defined, and the loop returns before a zero r could become the divisor. For 12 and 18: 18 % 12
  // = 6, then 12 % 6 = 0, giving 6.
  std::int64_t p = a > b ? a : b, q = a > b ? b : a;
  for (;;) {
    const std::int64_t r = p % q;
    if (r == 0) return wrap(q);
    p = q;
    q = r;
  }
}

/* |l · (v / g)| with 32-bit wrapping of the product, then of the sign. */
static int lcm_step(int l, int v) {
  // Dividing v by the gcd before multiplying keeps the product small: for 4 and 6, g is 2 and 4·3
  // = 12. A zero argument makes the result 0.
  const int g = i4_gcd(l, v);
  const int product = wrap(static_cast<std::int64_t>(l) * (static_cast<std::int64_t>(v) / g));
  return wrap(abs64(product));
}

int i4_lcm(int i, int j) { return lcm_step(i, j); }

int i4_modp(int i, int j) {
  if (j == 0) report::fatal("I4_MODP", report::text("  I4_MODP ( I, J ) called with J = ", j, "\n"));
  // C++ remainders take the sign of the dividend, so a negative one is shifted up by |j| to land
  // in 0..|j|-1: for -7 and 3, -1 becomes 2. In 64 bits INT_MIN % -1 is also defined.
  std::int64_t r = static_cast<std::int64_t>(i) % j;
  if (r < 0) r += abs64(j);
  return static_cast<int>(r);
}

// Maps ival cyclically into the inclusive range between the two limits, which may come in either
// order. For 4..8 the width is 5: 9 has offset 5, modulo 0, and gives 4; 3 has offset -1, modulo
// 4, and gives 8.
int i4_wrap(int ival, int ilo, int ihi) {
  const int jlo = i4_min(ilo, ihi), jhi = i4_max(ilo, ihi);
  const int wide = wrap(static_cast<std::int64_t>(jhi) + 1 - jlo);
  if (wide == 1) return jlo;
  return wrap(jlo + static_cast<std::int64_t>(i4_modp(wrap(static_cast<std::int64_t>(ival) - jlo), wide)));
}

double i4_dedekind_factor(int p, int q) {
  if (q == 0) return 0.0;
  // Multiples of q count as 0 rather than -0.5. Otherwise the result is the quotient less its
  // truncated part, less one half: 1/3 gives -1/6.
  if (static_cast<std::int64_t>(p) % q == 0) return 0.0;
  return static_cast<double>(p) / static_cast<double>(q) -
         static_cast<double>(static_cast<std::int64_t>(p) / q) - 0.5;
}

double i4_dedekind_sum(int p, int q) {
  double s = 0.0;
  // The 64-bit counter lets the loop end when q is INT_MAX and keeps p * i from overflowing before
  // it is wrapped. For p = 1, q = 3 the terms are 1/36, 1/36 and 0, so the sum is 1/18.
  for (std::int64_t i = 1; i <= q; ++i)
    s += i4_dedekind_factor(static_cast<int>(i), q) * i4_dedekind_factor(wrap(p * i), q);
  return s;
}

void i4vec_copy(int n, const int a1[], int a2[]) {
  for (int i = 0; i < n; ++i) a2[i] = a1[i];
}

void i4vec_zero(int n, int a[]) {
  for (int i = 0; i < n; ++i) a[i] = 0;
}

// The caller owns the array and must release it with delete[].
int* i4vec_indicator_new(int n) {
  int* a = new int[n];
  for (int i = 0; i < n; ++i) a[i] = i + 1;
  return a;
}

int i4vec_product(int n, const int a[]) {
  int p = 1;
  for (int i = 0; i < n; ++i) p = wrap(static_cast<std::int64_t>(p) * a[i]);
  return p;
}

// Folds the entries into a running multiple starting from 1, which is also the answer for an empty
// vector: 4, 6, 10 go through 4, 12, 60. A zero entry settles the result at once.
int i4vec_lcm(int n, const int v[]) {
  int l = 1;
  for (int i = 0; i < n; ++i) {
    if (v[i] == 0) return 0;
    l = lcm_step(l, wrap(abs64(v[i])));
  }
  return l;
}

void i4vec_reverse(int n, int a[]) {
  // Stopping at n / 2 leaves the middle entry of an odd length in place; going further would undo
  // the swaps.
  for (int i = 0; i < n / 2; ++i) i4_swap(&a[i], &a[n - 1 - i]);
}

// Reorders a so that each parent i is at least as large as its children 2i+1 and 2i+2. It starts
// at the last node with a child and works back to the root, so both subtrees are already heaps
// when a node is sifted.
void i4vec_heap_d(int n, int a[]) {
  for (int i = n / 2 - 1; i >= 0; --i) {
    const int key = a[i];
    int pos = i;
    for (;;) {
      int child = 2 * pos + 1;
      if (child >= n) break;
      // The larger child must move up, or it would end below its smaller sibling.
      if (child + 1 < n && a[child] < a[child + 1]) ++child;
      if (key >= a[child]) break;
      a[pos] = a[child];
      pos = child;
    }
    a[pos] = key;
  }
}

void i4vec_sort_heap_a(int n, int a[]) {
  if (n <= 1) return;
  i4vec_heap_d(n, a);
  // The heap's root is the maximum, so the swap puts it in its final place at the end. The loop
  // then repeats this on a prefix one shorter: 3,1,2 becomes 2,1,3 and then 1,2,3.
  i4_swap(&a[0], &a[n - 1]);
  for (int len = n - 1; len >= 2; --len) {
    i4vec_heap_d(len, a);
    i4_swap(&a[0], &a[len - 1]);
  }
}

// Equal values must be adjacent. The distinct ones are packed at the front in order, and entries
// past *nuniq are leftovers: 1,1,2,3,3 starts with 1,2,3 and *nuniq is 3.
void i4vec_sorted_unique(int n, int a[], int* nuniq) {
  *nuniq = 0;
  if (n <= 0) return;
  *nuniq = 1;
  for (int i = 1; i < n; ++i)
    if (a[i] != a[*nuniq - 1]) a[(*nuniq)++] = a[i];
}

// Orders pairs by a1, with a2 breaking ties; i and j count from 1.
int i4vec2_compare(int, const int a1[], const int a2[], int i, int j) {
  if (a1[i - 1] < a1[j - 1]) return -1;
  if (a1[i - 1] > a1[j - 1]) return 1;
  if (a2[i - 1] < a2[j - 1]) return -1;
  if (a2[i - 1] > a2[j - 1]) return 1;
  return 0;
}

/* Drives sort_heap_external to its end: compare(i, j) answers each
   comparison, swap(i, j) does each exchange (items from 1). */
template <class Compare, class Swap>
static void sort_external(int n, Compare compare, Swap swap) {
  // A zero indx opens a new sort, and a zero coming back means it has ended. In between indx
  // belongs to sort_heap_external, and isgn carries each comparison's answer into the next call.
  int indx = 0, i = 0, j = 0, isgn = 0;
  for (;;) {
    sort_heap_external(n, &indx, &i, &j, isgn);
    if (indx > 0)
      swap(i, j);
    else if (indx < 0)
      isgn = compare(i, j);
    else
      return;
  }
}

void i4vec2_sort_a(int n, int a1[], int a2[]) {
  sort_external(
      n, [&](int i, int j) { return i4vec2_compare(n, a1, a2, i, j); },
      [&](int i, int j) {
        // Both arrays must be exchanged together, or the pairs would come apart.
        i4_swap(&a1[i - 1], &a1[j - 1]);
        i4_swap(&a2[i - 1], &a2[j - 1]);
      });
}

void i4vec2_sorted_unique(int n, int a1[], int a2[], int* nuniq) {
  *nuniq = 0;
  if (n <= 0) return;
  *nuniq = 1;
  for (int i = 1; i < n; ++i) {
    // Compares with the last pair kept, so equal pairs must already be adjacent.
    const int last = *nuniq - 1;
    if (a1[i] != a1[last] || a2[i] != a2[last]) {
      a1[*nuniq] = a1[i];
      a2[*nuniq] = a2[i];
      ++*nuniq;
    }
  }
}

/* A column of a matrix by columns is a run of stride 1, a row one of stride
   m. */
static int compare_runs(const int* u, const int* v, int count, int stride) {
  for (int k = 0; k < count; ++k) {
    if (u[k * stride] < v[k * stride]) return -1;
    if (u[k * stride] > v[k * stride]) return 1;
  }
  return 0;
}

static void swap_runs(int* u, int* v, int count, int stride) {
  for (int k = 0; k < count; ++k) i4_swap(&u[k * stride], &v[k * stride]);
}

int i4col_compare(int m, int n, const int a[], int i, int j) {
  if (i < 1 || n < i) report::fatal("I4COL_COMPARE", "  Column index I is out of bounds.\n");
  if (j < 1 || n < j) report::fatal("I4COL_COMPARE", "  Column index J is out of bounds.\n");
  if (i == j) return 0;
  // Column i starts at (i - 1) * m, and the first differing entry from the top decides.
  return compare_runs(a + (i - 1) * m, a + (j - 1) * m, m, 1);
}

void i4col_swap(int m, int n, int a[], int icol1, int icol2) {
  if (icol1 < 1 || n < icol1) report::fatal("I4COL_SWAP", "  ICOL1 is out of range.\n");
  if (icol2 < 1 || n < icol2) report::fatal("I4COL_SWAP", "  ICOL2 is out of range.\n");
  if (icol1 == icol2) return;
  swap_runs(a + (icol1 - 1) * m, a + (icol2 - 1) * m, m, 1);
}

void i4col_sort_a(int m, int n, int a[]) {
  sort_external(
      n, [&](int i, int j) { return i4col_compare(m, n, a, i, j); },
      [&](int i, int j) { i4col_swap(m, n, a, i, j); });
}

int i4col_sorted_unique_count(int m, int n, const int a[]) {
  if (n <= 0) return 0;
  // Counts without moving anything: last is the most recent distinct column, and the break keeps a
  // column differing in several rows from being counted twice.
  int count = 1, last = 0;
  for (int j = 1; j < n; ++j) {
    for (int k = 0; k < m; ++k) {
      if (a[k + j * m] != a[k + last * m]) {
        ++count;
        last = j;
        break;
      }
    }
  }
  return count;
}

// Scans column by column and reports the first match, with row and column from 1, or -1 for both
// when the item is absent.
void i4col_find_item(int m, int n, const int a[], int item, int* row, int* col) {
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i)
      if (a[i + j * m] == item) {
        *row = i + 1;
        *col = j + 1;
        return;
      }
  *row = -1;
  *col = -1;
}

// Looks for item1 directly followed by item2 down a column, the last row being followed by the
// first. With m = 3, a match at rows 3 and 1 reports row 3.
void i4col_find_pair_wrap(int m, int n, const int a[], int item1, int item2, int* row, int* col) {
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i)
      if (a[i + j * m] == item1 && a[(i + 1 < m ? i + 1 : 0) + j * m] == item2) {
        *row = i + 1;
        *col = j + 1;
        return;
      }
  *row = -1;
  *col = -1;
}

static void check_row(const char* index, int i, int m) {
  if (i < 1)
    report::fatal("I4ROW_COMPARE", report::text("  Row index ", index, " is less than 1.\n", "  ", index,
                                                " = ", i, "\n"));
  if (m < i)
    report::fatal("I4ROW_COMPARE", report::text("  Row index ", index, " is out of bounds.\n", "  ", index,
                                                " = ", i, "\n", "  Maximum legal value is M = ", m, "\n"));
}

int i4row_compare(int m, int n, const int a[], int i, int j) {
  check_row("I", i, m);
  check_row("J", j, m);
  if (i == j) return 0;
  // Row i starts at offset i - 1, and its n entries lie m apart.
  return compare_runs(a + (i - 1), a + (j - 1), n, m);
}

void i4row_swap(int m, int n, int a[], int irow1, int irow2) {
  if (irow1 < 1 || m < irow1) report::fatal("I4ROW_SWAP", "  IROW1 is out of range.\n");
  if (irow2 < 1 || m < irow2) report::fatal("I4ROW_SWAP", "  IROW2 is out of range.\n");
  if (irow1 == irow2) return;
  swap_runs(a + (irow1 - 1), a + (irow2 - 1), n, m);
}

void i4row_sort_a(int m, int n, int a[]) {
  sort_external(
      m, [&](int i, int j) { return i4row_compare(m, n, a, i, j); },
      [&](int i, int j) { i4row_swap(m, n, a, i, j); });
}

// With n slots and n values to find, success means each of 1..n occurs exactly once.
bool perm_check(int n, const int p[]) {
  for (int v = 1; v <= n; ++v) {
    bool found = false;
    for (int i = 0; i < n && !found; ++i) found = p[i] == v;
    if (!found) return false;
  }
  return true;
}

void perm_inv(int n, int p[]) {
  if (n < 1) report::fatal("PERM_INV", report::text("  Input value of N = ", n, "\n"));
  if (!perm_check(n, p))
    report::fatal("PERM_INV", "  The input array does not represent\n  a proper permutation.\n");
  auto q = [p](int i) -> int& { return p[i - 1]; };  // p(i), from 1
  // Marks cycles by sign: afterwards the entry at each cycle's smallest index is negative and the
  // others are positive. For 2,3,1 the pass at i = 1 negates all three, then i = 2 and 3 flip
  // their own back, leaving -2,3,1.
  for (int i = 1; i <= n; ++i) {
    int i1 = q(i);
    while (i1 > i) {
      const int i2 = q(i1);
      q(i1) = -i2;
      i1 = i2;
    }
    q(i) = -q(i);
  }
  // Each cycle is walked once, from its negative entry, storing in every slot the index that
  // pointed to it. The negative entry read again ends the walk, so -2,3,1 becomes 3,1,2; slots
  // already rewritten are positive and skipped.
  for (int i = 1; i <= n; ++i) {
    int i1 = -q(i);
    if (i1 < 0) continue;
    int i0 = i;
    for (;;) {
      const int i2 = q(i1);
      q(i1) = i0;
      if (i2 < 0) break;
      i0 = i1;
      i1 = i2;
    }
  }
}

// Steps x through all tuples, the last component fastest, each running from xmin to xmax,
// downwards if xmin is larger. Rank 0 asks for the first tuple and comes back as 0 after the last.
// With xmin 1,5 and xmax 2,4 the order is 1,5; 1,4; 2,5; 2,4.
void tuple_next2(int n, const int xmin[], const int xmax[], int x[], int* rank) {
  if (*rank < 0) report::fatal("TUPLE_NEXT2", report::text("  Illegal value of RANK = ", *rank, "\n"));
  /* Capped once past INT_MAX: no int rank can exceed it then. */
  std::int64_t count = 1;
  for (int i = 0; i < n && count <= INT_MAX; ++i)
    count *= abs64(static_cast<std::int64_t>(xmax[i]) - xmin[i]) + 1;
  if (*rank > count) report::fatal("TUPLE_NEXT2", report::text("  Illegal value of RANK = ", *rank, "\n"));
  if (*rank == 0) {
    for (int i = 0; i < n; ++i) x[i] = xmin[i];
    *rank = 1;
    return;
  }
  *rank = wrap(static_cast<std::int64_t>(*rank) + 1);
  for (int i = n - 1; i >= 0; --i) {
    if (x[i] != xmax[i]) {
      x[i] += xmin[i] < xmax[i] ? 1 : -1;
      return;
    }
    // A component at its limit restarts and carries into the one to its left.
    x[i] = xmin[i];
  }
  /* Wrapped (the empty tuple, n < 1, wraps at once). */
  *rank = 0;
}

// Heap sort that never sees the data. On return, a positive *indx asks the caller to swap items *i
// and *j, a negative one to compare them and pass the sign in isgn at the next call, and 0 says
// the sort is done.
void sort_heap_external(int n, int* indx, int* i, int* j, int isgn) {
  static int i_save = 0, j_save = 0, k = 0, k1 = 0, n1 = 0;

  enum { sift, finish } next = sift;
  if (*indx == 0) {
    if (n < 2) {  // nothing to order: end before naming any item
      i_save = j_save = 0;
      *i = *j = 0;
      return;
    }
    k = n / 2;
    k1 = k;
    n1 = n;
  } else if (*indx < 0) {
    // The two children were just compared; step to the right one if the left is smaller, then ask
    // for the larger child against its parent k1. k1 moves to that child, where sifting resumes
    // after a swap.
    if (*indx == -2) {
      if (isgn < 0) ++i_save;
      j_save = k1;
      k1 = i_save;
      *indx = -1;
      *i = i_save;
      *j = j_save;
      return;
    }
    if (0 < isgn) {
      *indx = 2;
      *i = i_save;
      *j = j_save;
      return;
    }
    // The parent already holds its place, so this sift is over: take the next lower node while
    // building, or go on to extraction once k is 1.
    if (k <= 1) {
      next = finish;
    } else {
      --k;
      k1 = k;
    }
  } else if (*indx == 1) {
    k1 = k;
  }

  while (next == sift) {
    // i_save is the left child of k1. Equal to n1 it is an only child, below n1 it has a sibling
    // to be compared first, and above n1 the node is a leaf.
    i_save = 2 * k1;
    if (i_save == n1) {
      j_save = k1;
      k1 = i_save;
      *indx = -1;
      *i = i_save;
      *j = j_save;
      return;
    }
    if (i_save < n1) {
      j_save = i_save + 1;
      *indx = -2;
      *i = i_save;
      *j = j_save;
      return;
    }
    if (k <= 1) break;
    --k;
    k1 = k;
  }

  if (n1 == 1) {
    i_save = j_save = 0;
    *indx = 0;
    *i = *j = 0;
    return;
  }
  // Sends the root, the largest item left, to the end of the heap and shrinks it by one; the next
  // call sifts the new root down from k, which is 1 by now.
  i_save = n1;
  j_save = 1;
  --n1;
  *indx = 1;
  *i = i_save;
  *j = j_save;
}

}  // namespace geometry
}  // namespace jx
