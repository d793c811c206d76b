#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "jx/geometry/geometry.h"

using namespace jx::geometry;

/* The real end of the process: status 1 through std::exit, report on
   stderr, and what was written to stdout before it still arrives. */

TEST(GeometryFatalDeathTest, EndsWithStatusOneAndTheReportOnStderr) {
  EXPECT_EXIT(i4_modp(5, 0), ::testing::ExitedWithCode(1),
              "^\nI4_MODP - Fatal error!\n  I4_MODP \\( I, J \\) called with J = 0\n$");
}

namespace {

/* In the child: stdout goes to fd, something waits in its buffer, then the
   faulty permutation is reported. */
void permuteBadlyInto(int fd) {
  std::cout.flush();
  std::fflush(stdout);
  dup2(fd, 1);
  std::cout << "pending";
  double a[6] = {0, 0, 1, 1, 2, 2};
  int p[] = {3, 3, 1};
  r82vec_permute(3, a, p);
}

}  // namespace

TEST(GeometryFatalDeathTest, PendingStdoutAndTheFaultyPermutationReachTheFile) {
  std::string name = ::testing::TempDir() + "jx_geometry_death_XXXXXX";
  char* path = &name[0];
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  EXPECT_EXIT(permuteBadlyInto(fd), ::testing::ExitedWithCode(1), "^\nR82VEC_PERMUTE - Fatal error!\n");
  close(fd);
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::remove(path);
  EXPECT_EQ("pending\n  The faulty permutation:\n\n     0:        3\n     1:        3\n     2:        1\n", text.str());
}

namespace {
void returningHook(int status) { std::cerr << "hook " << status << "\n"; }

void endThroughReturningHook() {
  set_fatal_exit_hook(returningHook);
  int seed = 0;
  i4_uniform(1, 2, &seed);
}
}  // namespace

TEST(GeometryFatalDeathTest, AHookThatReturnsStillEndsTheProcess) {
  EXPECT_EXIT(endThroughReturningHook(), ::testing::ExitedWithCode(1),
              "I4_UNIFORM - Fatal error!\n  Input value of SEED = 0.\nhook 1\n$");
}

namespace {

/* A caller's loop over a lattice whose coefficient 0 once divided by zero or
   never ended. */
void walkZeroLattice() {
  const int c[3] = {2, 0, 1};
  int v[2];
  bool more = false;
  do triangle_lattice_layer_point_next(c, v, &more);
  while (more);
}

}  // namespace

TEST(GeometryFatalDeathTest, ALatticeWithAZeroCoefficientEnds) {
  EXPECT_EXIT(walkZeroLattice(), ::testing::ExitedWithCode(1),
              "^\nTRIANGLE_LATTICE_LAYER_POINT_NEXT - Fatal error!\n  C\\[0\\] and C\\[1\\] must be positive, C\\[2\\] "
              "nonnegative.\n  C = 2 0 1\n$");
}

namespace {

/* Walks that once never ended: a sampler whose seed draws 0 for ever, and
   the faces around a corner that never close. */
void sampleWithSeedZero() {
  int seed = 0;
  delete[] sphere_unit_sample_nd_3(4, &seed);
}

void dualOfAnOpenRing() {
  const double coord[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int order[3] = {3, 3, 3}, face[9] = {1, 2, 3, 1, 3, 4, 1, 4, 3};
  int p2, e2, f2, m2;
  dual_size_3d(4, 6, 3, 3, coord, order, face, &p2, &e2, &f2, &m2);
  double coord2[9];
  int order2[4], face2[12];
  dual_shape_3d(4, 3, 3, coord, order, face, p2, f2, m2, coord2, order2, face2);
}

}  // namespace

TEST(GeometryFatalDeathTest, WalksWithoutAnEndNowEnd) {
  EXPECT_EXIT(sampleWithSeedZero(), ::testing::ExitedWithCode(1),
              "^\nSPHERE_UNIT_SAMPLE_ND_3 - Fatal error!\n  Input value of SEED = 0.\n$");
  EXPECT_EXIT(dualOfAnOpenRing(), ::testing::ExitedWithCode(1),
              "^\nDUAL_SHAPE_3D - Fatal error!\n  The faces around node 1 do not close within 3 entries.\n$");
}
