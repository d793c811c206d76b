/*
 * Checks distances, digital lines, ray steps and region labelling on integer voxel grids. Lines
 * and steps are compared with known voxel sequences, and random lines by their ends and step
 * lengths. The region tests go through label, which runs voxels_region_3d on a copy of the block,
 * captures what it prints and guards the end of the list. Blocks are stored with x running
 * fastest, and listed coordinates start at 1.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;

namespace {

typedef std::vector<int> I;

// What one labelling run leaves behind. The counts start at -1, so a count that was never set
// stands out.
struct Regions {
  I ishow, list;
  int list_num = -1, nregion = -1;
  std::string out;
};

// ishow is both input and output, so the caller's block is copied first. Four extra entries of -9
// follow the list to reveal writes past maxlist.
Regions label(int nx, int ny, int nz, const I& block, int maxlist) {
  Regions r;
  r.ishow = block;
  r.list.assign(maxlist + 4, -9);
  const geomtest::Outcome o = geomtest::run(
      [&] { voxels_region_3d(maxlist, nx, ny, nz, r.ishow.data(), &r.list_num, r.list.data(), &r.nregion); });
  r.out = o.out;
  for (int i = maxlist; i < maxlist + 4; ++i) EXPECT_EQ(-9, r.list[i]) << "written past maxlist";
  // Drops the guard entries, so callers can compare the whole list.
  r.list.resize(maxlist);
  return r;
}

}  // namespace

TEST(Voxels, TaxicabDistances) {
  const int a[3] = {1, 2, 3}, b[3] = {4, 0, 3};
  EXPECT_EQ(5, voxels_dist_l1_3d(a, b));
  const int c[5] = {1, -2, 3, 0, 5}, d[5] = {0, 2, 3, -1, 5};
  EXPECT_EQ(6, voxels_dist_l1_nd(5, c, d));
  EXPECT_EQ(0, voxels_dist_l1_nd(0, c, d));
  // Differences beyond the int range: measured in full, the sum then wraps
  // as 32-bit sums do (2^32 - 1 to -1).
  const int lo[3] = {INT_MIN, 0, 0}, hi[3] = {INT_MAX, 0, 0}, below[3] = {-1, 0, 0};
  EXPECT_EQ(INT_MAX, voxels_dist_l1_3d(lo, below));
  EXPECT_EQ(-1, voxels_dist_l1_3d(lo, hi));
}

TEST(Voxels, DigitalLinesEndAtTheirEndByFaceSteps) {
  // The distance is 3 + 2 + 1 = 6 face steps, so 7 voxels, 21 numbers, take in both ends.
  const int p1[3] = {0, 0, 0}, p2[3] = {3, 2, 1};
  I v(21);
  voxels_line_3d(p1, p2, 7, v.data());
  EXPECT_EQ(I({0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 2, 1, 1, 2, 2, 1, 3, 2, 1}), v);
  v.assign(6, -1);
  voxels_line_3d(p2, p1, 1, v.data());
  EXPECT_EQ(I({3, 2, 1, -1, -1, -1}), v);
  voxels_line_3d(p2, p1, 0, v.data());
  EXPECT_EQ(-1, v[3]);
  // Across the whole int range in x and one step in y: x first.
  const int left[3] = {INT_MIN, 0, 0}, right[3] = {INT_MAX, 1, 0};
  voxels_line_3d(left, right, 3, v.data());
  EXPECT_EQ(I({INT_MIN, 0, 0, INT_MIN + 1, 0, 0, INT_MIN + 2, 0, 0}), I(v.begin(), v.begin() + 9));
  int seed = 42;
  for (int i = 0; i < 300; ++i) {
    int a[3], b[3];
    for (int c = 0; c < 3; ++c) {
      a[c] = i4_uniform(-6, 6, &seed);
      b[c] = i4_uniform(-6, 6, &seed);
    }
    // One voxel more than the distance, so the line just reaches b. If a equals b, that single
    // voxel is both first and last.
    const int n = voxels_dist_l1_3d(a, b) + 1;
    I line(3 * n);
    voxels_line_3d(a, b, n, line.data());
    EXPECT_EQ(I(a, a + 3), I(line.begin(), line.begin() + 3));
    EXPECT_EQ(I(b, b + 3), I(line.end() - 3, line.end())) << i;
    // A distance of 1 means that neighbours in the line share a face.
    for (int k = 1; k < n; ++k) EXPECT_EQ(1, voxels_dist_l1_3d(&line[3 * k - 3], &line[3 * k])) << i;
  }
}

TEST(Voxels, StepsAlongARayMeasureFromItsStart) {
  const int v1[3] = {0, 0, 0};
  int v2[3] = {0, 0, 0}, v3[3];
  I visited;
  // v1 stays fixed while v2 moves on. With faces half a unit from voxel centres, direction (3, 2,
  // 1) crosses an x face at 1.5 / 3 and a z face at 0.5 / 1, both 0.5, so the third step changes x
  // and z together.
  for (int k = 0; k < 6; ++k) {
    voxels_step_3d(v1, v2, 3, 2, 1, v3);
    visited.insert(visited.end(), v3, v3 + 3);
    i4vec_copy(3, v3, v2);
  }
  EXPECT_EQ(I({1, 0, 0, 1, 1, 0, 2, 1, 1, 2, 2, 1, 3, 2, 1, 4, 2, 1}), visited);
  int w2[3] = {0, 0, 0};
  voxels_step_3d(v1, w2, 2, 1, 0, v3);
  EXPECT_EQ(I({1, 0, 0}), I(v3, v3 + 3));
  i4vec_copy(3, v3, w2);
  voxels_step_3d(v1, w2, 2, 1, 0, v3);
  EXPECT_EQ(I({1, 1, 0}), I(v3, v3 + 3));
  // No direction, or a voxel behind the start: the voxel itself.
  const int behind[3] = {-3, 0, 0};
  voxels_step_3d(v1, behind, 0, 0, 0, v3);
  EXPECT_EQ(I({-3, 0, 0}), I(v3, v3 + 3));
  voxels_step_3d(v1, behind, 1, 0, 0, v3);
  EXPECT_EQ(I({-3, 0, 0}), I(v3, v3 + 3));
  // Backwards along x.
  voxels_step_3d(v1, v1, -1, 0, 0, v3);
  EXPECT_EQ(I({-1, 0, 0}), I(v3, v3 + 3));
}

TEST(Voxels, RegionsTheirListAndAShortList) {
  const I block = {1, 1, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0};
  // Each region's voxels are followed by their number, so the list is read from its end backwards.
  // Five voxels and three regions take 3 * 5 + 3 = 18 entries.
  const Regions r = label(4, 3, 1, block, 40);
  EXPECT_EQ(3, r.nregion);
  EXPECT_EQ(I({1, 1, 0, 2, 0, 0, 0, 2, 3, 0, 0, 0}), r.ishow);
  EXPECT_EQ(18, r.list_num);
  EXPECT_EQ(I({1, 1, 1, 2, 1, 1, 2, 4, 1, 1, 4, 2, 1, 2, 1, 3, 1, 1}), I(r.list.begin(), r.list.begin() + 18));
  EXPECT_EQ("", r.out);

  const I corners = {1, 0, 1, 0, 0, 0, 0, 0, 7};
  // list_num is the length needed, 3 * 3 + 3 = 12, even though just 5 entries fit. The first
  // region fills four of them, and the fifth stays -9. The 7 shows that any nonzero value counts
  // as occupied.
  const Regions s = label(3, 3, 1, corners, 5);
  EXPECT_EQ(3, s.nregion);
  EXPECT_EQ(12, s.list_num);
  EXPECT_EQ(I({1, 1, 1, 1, -9}), s.list);
  EXPECT_EQ(
      "\nVOXELS_REGION - Warning!\n  LIST_MAX was too small to list the regions.\n"
      "  Do not try to use the LIST array!\n  The ISHOW data is OK, however.\n",
      s.out);
  EXPECT_EQ(I({1, 0, 2, 0, 0, 0, 0, 0, 3}), s.ishow);

  // Diagonal neighbours join.
  I two(8, 0);
  // Opposite corners of the block, which touch at a single point.
  two[0] = two[7] = 1;
  EXPECT_EQ(1, label(2, 2, 2, two, 10).nregion);
}

TEST(Voxels, LongRowsAndFullBlocksNeedNoFixedStack) {
  const Regions row = label(26, 1, 1, I(26, 1), 200);
  EXPECT_EQ(1, row.nregion);
  EXPECT_EQ(I(26, 1), row.ishow);
  // 26 voxels of three numbers plus one count, and that count comes last.
  EXPECT_EQ(79, row.list_num);
  EXPECT_EQ(26, row.list[78]);
  for (int x = 1; x <= 26; ++x) EXPECT_EQ(I({x, 1, 1}), I(row.list.begin() + 3 * x - 3, row.list.begin() + 3 * x));

  const Regions full = label(4, 4, 4, I(64, 1), 300);
  EXPECT_EQ(1, full.nregion);
  EXPECT_EQ(I(64, 1), full.ishow);
  EXPECT_EQ(193, full.list_num);
  EXPECT_EQ(64, full.list[192]);
  EXPECT_EQ("", full.out);

  // Many voxels and many regions: a seeded block of 20 × 20 × 20.
  int seed = 5;
  I block(8000);
  for (int& b : block) b = r8_uniform_01(&seed) < 0.3 ? 1 : 0;
  // At worst all 8000 voxels are occupied and each is its own region, which takes 32000 entries,
  // so this list is long enough.
  const Regions big = label(20, 20, 20, block, 40000);
  int occupied = 0;
  for (int b : block) occupied += b;
  // Three numbers per occupied voxel and one count per region, whatever the random block looks
  // like.
  EXPECT_EQ(3 * occupied + big.nregion, big.list_num);
  for (size_t i = 0; i < block.size(); ++i) EXPECT_EQ(block[i] != 0, big.ishow[i] > 0) << i;
}
