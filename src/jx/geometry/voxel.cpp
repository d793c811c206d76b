#include <cstdint>
#include <cstdlib>
#include <iostream>

#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

int voxels_dist_l1_3d(const int v1[3], const int v2[3]) { return voxels_dist_l1_nd(3, v1, v2); }

/* A coordinate difference, which need not fit an int, by its size. */
static std::int64_t span(int a, int b) { return std::llabs(static_cast<std::int64_t>(a) - b); }

int voxels_dist_l1_nd(int n, const int v1[], const int v2[]) {
  std::uint64_t d = 0;
  for (int i = 0; i < n; ++i) d += static_cast<std::uint64_t>(span(v1[i], v2[i]));
  return static_cast<int>(static_cast<std::uint32_t>(d));  // wraps as 32-bit sums do
}

void voxels_line_3d(const int p1[3], const int p2[3], int n, int v[]) {
  if (n <= 0) return;
  const std::int64_t dx = span(p2[0], p1[0]), dy = span(p2[1], p1[1]), dz = span(p2[2], p1[2]);
  const int sx = p2[0] < p1[0] ? -1 : 1, sy = p2[1] < p1[1] ? -1 : 1, sz = p2[2] < p1[2] ? -1 : 1;
  /* Bresenham's decisions between each pair of axes. */
  std::int64_t e_yz = dy - dz, e_yx = dy - dx, e_zx = dz - dx;
  i4vec_copy(3, p1, v);
  for (int k = 1; k < n; ++k) {
    int* q = v + 3 * k;
    i4vec_copy(3, q - 3, q);
    if (e_yx < 0 && e_zx < 0) {
      q[0] += sx;
      e_yx += 2 * dy;
      e_zx += 2 * dz;
    } else if (0 <= e_yx && 0 <= e_yz) {
      q[1] += sy;
      e_yz -= 2 * dz;
      e_yx -= 2 * dx;
    } else {
      q[2] += sz;
      e_yz += 2 * dy;
      e_zx -= 2 * dx;
    }
  }
}

void voxels_step_3d(const int v1[3], const int v2[3], int inc, int jnc, int knc, int v3[3]) {
  i4vec_copy(3, v2, v3);
  if (inc == 0 && jnc == 0 && knc == 0) return;
  /* Where the ray leaves v2 across each axis. */
  auto leave = [](int from, int at, int step) {
    if (step == 0) return r8_huge();
    return ((at - from) + (0 < step ? 0.5 : -0.5)) / step;
  };
  const double alpha = leave(v1[0], v2[0], inc), beta = leave(v1[1], v2[1], jnc), gamma = leave(v1[2], v2[2], knc);
  double t = 0.0 < alpha && alpha <= 1.7976931348623157e308 ? alpha : r8_huge();
  if (0.0 < beta && beta < t) t = beta;
  if (0.0 < gamma && gamma < t) t = gamma;
  if (t == r8_huge()) return;
  /* The crossed axis steps from v2, the others are measured from v1. */
  auto sign = [](int s) { return s < 0 ? -1 : 1; };
  if (t == alpha) {
    v3[0] = v2[0] + sign(inc);
    v3[1] = v1[1] + r8_nint(t * jnc);
    v3[2] = v1[2] + r8_nint(t * knc);
  } else if (t == beta) {
    v3[1] = v2[1] + sign(jnc);
    v3[0] = v1[0] + r8_nint(t * inc);
    v3[2] = v1[2] + r8_nint(t * knc);
  } else {
    v3[2] = v2[2] + sign(knc);
    v3[0] = v1[0] + r8_nint(t * inc);
    v3[1] = v1[1] + r8_nint(t * jnc);
  }
}

namespace {

/* A stack of ints that grows as it needs to. */
class Stack {
 public:
  ~Stack() { delete[] mData; }
  bool empty() const { return mSize == 0; }
  int size() const { return mSize; }
  int& operator[](int i) { return mData[i]; }
  int& top() { return mData[mSize - 1]; }
  void push(int x) {
    if (mSize == mCapacity) {
      mCapacity = mCapacity == 0 ? 128 : 2 * mCapacity;
      int* grown = new int[mCapacity];
      i4vec_copy(mSize, mData, grown);
      delete[] mData;
      mData = grown;
    }
    mData[mSize++] = x;
  }
  void pop(int count) { mSize -= count; }

 private:
  int* mData = nullptr;
  int mSize = 0, mCapacity = 0;
};

}  // namespace

void voxels_region_3d(int maxlist, int nx, int ny, int nz, int ishow[], int* list_num, int list[], int* nregion) {
  auto at = [&](int x, int y, int z) -> int& { return ishow[(x - 1) + nx * ((y - 1) + ny * (z - 1))]; };
  for (int z = 1; z <= nz; ++z)
    for (int y = 1; y <= ny; ++y)
      for (int x = 1; x <= nx; ++x)
        if (at(x, y, z) != 0) at(x, y, z) = -1;
  *list_num = 0;
  *nregion = 0;
  /* An entry counts in list_num whether or not maxlist leaves room for it. */
  auto add_voxel = [&](int x, int y, int z) {
    if (*list_num + 3 <= maxlist) {
      list[*list_num] = x;
      list[*list_num + 1] = y;
      list[*list_num + 2] = z;
    }
    *list_num += 3;
  };
  Stack stack;
  for (int z = 1; z <= nz; ++z)
    for (int y = 1; y <= ny; ++y)
      for (int x = 1; x <= nx; ++x) {
        if (at(x, y, z) != -1) continue;
        ++*nregion;
        at(x, y, z) = *nregion;
        add_voxel(x, y, z);
        int count = 1;
        /* Groups of voxels, each topped by its size; the top voxel's
           neighbours form the next group. */
        stack.push(x);
        stack.push(y);
        stack.push(z);
        stack.push(1);
        while (!stack.empty()) {
          const int top = stack.size() - 1;
          const int vx = stack[top - 3], vy = stack[top - 2], vz = stack[top - 1];
          int found = 0;
          for (int k = i4_max(1, vz - 1); k <= i4_min(nz, vz + 1); ++k)
            for (int j = i4_max(1, vy - 1); j <= i4_min(ny, vy + 1); ++j)
              for (int i = i4_max(1, vx - 1); i <= i4_min(nx, vx + 1); ++i) {
                if (at(i, j, k) != -1) continue;
                at(i, j, k) = *nregion;
                add_voxel(i, j, k);
                ++count;
                stack.push(i);
                stack.push(j);
                stack.push(k);
                ++found;
              }
          if (found > 0) {
            stack.push(found);
            continue;
          }
          /* A voxel with nothing left around it leaves its group. */
          const int left = stack.top() - 1;
          stack.pop(4);
          if (left > 0) stack.push(left);
        }
        if (*list_num < maxlist) list[*list_num] = count;
        ++*list_num;
      }
  if (maxlist < *list_num)
    report::warning(std::cout, "VOXELS_REGION",
                    "  LIST_MAX was too small to list the regions.\n  Do not try to use the LIST array!\n"
                    "  The ISHOW data is OK, however.\n");
}

}  // namespace geometry
}  // namespace jx
