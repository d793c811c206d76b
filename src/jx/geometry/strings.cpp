/*
 * Groups loose 2D segments into connected strings. From the first segment without a string it
 * grows a chain at both ends, turning segments round where needed so that each p2 meets the next
 * p1, and then sorts endpoints, string numbers and orders together in place.
 */
#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

namespace {

void copy_point(const double from[], double to[2]) {
  to[0] = from[0];
  to[1] = from[1];
}

}  // namespace

void string_2d(int n, double p1[], double p2[], int* string_num, int order[], int string[]) {
  *string_num = 0;
  if (n < 1) return;
  /* Labels above n mark segments no string holds yet. */
  for (int i = 0; i < n; ++i) {
    string[i] = n + 1 + i;
    order[i] = 0;
  }
  // String numbers never exceed n and the starting labels begin at n + 1, so one comparison tells
  // them apart.
  auto unassigned = [n, string](int i) { return n < string[i]; };
  for (int seed = 0; seed < n; ++seed) {
    if (!unassigned(seed)) continue;
    string[seed] = ++*string_num;
    double head[2], tail[2];
    copy_point(p1 + 2 * seed, head);
    copy_point(p2 + 2 * seed, tail);
    int h = 0, t = 0;
    bool joined;
    // A segment passed over early may fit an end that moved later, so passes repeat until one
    // joins nothing or the chain closes.
    do {
      joined = false;
      for (int j = 0; j < n; ++j) {
        if (!unassigned(j)) continue;
        double* a = p1 + 2 * j;
        double* b = p2 + 2 * j;
        if (r8vec_eq(2, a, head)) {
          order[j] = --h;
          // The far end has to be saved before the swap overwrites b.
          copy_point(b, head);
          r8vec_swap(2, a, b);
        } else if (r8vec_eq(2, b, head)) {
          order[j] = --h;
          copy_point(a, head);
        } else if (r8vec_eq(2, a, tail)) {
          order[j] = ++t;
          copy_point(b, tail);
        } else if (r8vec_eq(2, b, tail)) {
          order[j] = ++t;
          copy_point(a, tail);
          r8vec_swap(2, a, b);
        } else {
          continue;
        }
        string[j] = *string_num;
        joined = true;
      }
    } while (joined && !r8vec_eq(2, head, tail));
  }
  /* By string, then by place in it, moving every entry of a segment
     together. */
  int indx = 0, i = 0, j = 0, isgn = 0;
  for (;;) {
    // A positive indx asks for a swap of the 1-based items i and j, a negative one for a
    // comparison answered through isgn.
    sort_heap_external(n, &indx, &i, &j, isgn);
    if (indx == 0) break;
    const int a = i - 1, b = j - 1;
    if (0 < indx) {
      i4_swap(&order[a], &order[b]);
      i4_swap(&string[a], &string[b]);
      r8vec_swap(2, p1 + 2 * a, p1 + 2 * b);
      r8vec_swap(2, p2 + 2 * a, p2 + 2 * b);
    } else if (string[a] != string[b]) {
      isgn = string[a] < string[b] ? -1 : 1;
    } else {
      isgn = order[b] <= order[a] ? 1 : -1;
    }
  }
}

}  // namespace geometry
}  // namespace jx
