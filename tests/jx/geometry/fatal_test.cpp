#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::FatalCase;

namespace {

std::string report(const char* name, const std::string& details) {
  return "\n" + std::string(name) + " - Fatal error!\n" + details;
}

int m23[6] = {1, 2, 3, 4, 5, 6};  // 2 by 3
double t16[16], t3[3], q4[4];

/* Every fatal error of the collection, with the exact text on each stream.
   The rows are grouped by family; a new family appends its group. */
const FatalCase cases[] = {
    /* Integer utilities */
    {"i4_modp by 0", [] { i4_modp(5, 0); }, report("I4_MODP", "  I4_MODP ( I, J ) called with J = 0\n"), ""},
    {"i4_wrap of zero width reports as i4_modp", [] { i4_wrap(0, INT_MIN, INT_MAX); },
     report("I4_MODP", "  I4_MODP ( I, J ) called with J = 0\n"), ""},
    {"i4col_compare I < 1", [] { i4col_compare(2, 3, m23, 0, 1); },
     report("I4COL_COMPARE", "  Column index I is out of bounds.\n"), ""},
    {"i4col_compare I > n", [] { i4col_compare(2, 3, m23, 4, 1); },
     report("I4COL_COMPARE", "  Column index I is out of bounds.\n"), ""},
    {"i4col_compare J < 1", [] { i4col_compare(2, 3, m23, 1, 0); },
     report("I4COL_COMPARE", "  Column index J is out of bounds.\n"), ""},
    {"i4col_compare J > n", [] { i4col_compare(2, 3, m23, 1, 4); },
     report("I4COL_COMPARE", "  Column index J is out of bounds.\n"), ""},
    {"i4col_swap ICOL1 first", [] { i4col_swap(2, 3, m23, 0, 9); }, report("I4COL_SWAP", "  ICOL1 is out of range.\n"),
     ""},
    {"i4col_swap ICOL2", [] { i4col_swap(2, 3, m23, 1, 4); }, report("I4COL_SWAP", "  ICOL2 is out of range.\n"), ""},
    {"i4row_compare I < 1", [] { i4row_compare(2, 3, m23, 0, 1); },
     report("I4ROW_COMPARE", "  Row index I is less than 1.\n  I = 0\n"), ""},
    {"i4row_compare I > m", [] { i4row_compare(2, 3, m23, 3, 1); },
     report("I4ROW_COMPARE", "  Row index I is out of bounds.\n  I = 3\n  Maximum legal value is M = 2\n"), ""},
    {"i4row_compare J < 1", [] { i4row_compare(2, 3, m23, 1, -1); },
     report("I4ROW_COMPARE", "  Row index J is less than 1.\n  J = -1\n"), ""},
    {"i4row_compare J > m", [] { i4row_compare(2, 3, m23, 1, 5); },
     report("I4ROW_COMPARE", "  Row index J is out of bounds.\n  J = 5\n  Maximum legal value is M = 2\n"), ""},
    {"i4row_swap IROW1 first", [] { i4row_swap(2, 3, m23, 3, 0); }, report("I4ROW_SWAP", "  IROW1 is out of range.\n"),
     ""},
    {"i4row_swap IROW2", [] { i4row_swap(2, 3, m23, 1, 0); }, report("I4ROW_SWAP", "  IROW2 is out of range.\n"), ""},
    {"perm_inv n < 1", [] { perm_inv(0, m23); }, report("PERM_INV", "  Input value of N = 0\n"), ""},
    {"perm_inv not a permutation",
     [] {
       int p[] = {1, 1, 3};
       perm_inv(3, p);
     },
     report("PERM_INV", "  The input array does not represent\n  a proper permutation.\n"), ""},
    {"tuple_next2 rank < 0",
     [] {
       const int lo[] = {1}, hi[] = {3};
       int x[1], rank = -1;
       tuple_next2(1, lo, hi, x, &rank);
     },
     report("TUPLE_NEXT2", "  Illegal value of RANK = -1\n"), ""},
    {"tuple_next2 rank past the count",
     [] {
       const int lo[] = {1, 3}, hi[] = {2, 1};
       int x[2] = {2, 1}, rank = 7;
       tuple_next2(2, lo, hi, x, &rank);
     },
     report("TUPLE_NEXT2", "  Illegal value of RANK = 7\n"), ""},

    /* Real scalars, angles and coordinates */
    {"r8_modp by 0", [] { r8_modp(1.5, 0.0); }, report("R8_MODP", "  R8_MODP ( X, Y ) called with Y = 0\n"), ""},
    {"sin_power_int n < 0", [] { sin_power_int(0.0, 1.0, -1); }, report("SIN_POWER_INT", "  Power N < 0.\n"), ""},

    /* Real vectors and point pairs */
    {"r8vec_any_normal below two dimensions",
     [] {
       const double v[] = {1.0};
       delete[] r8vec_any_normal(1, v);
     },
     report("R8VEC_ANY_NORMAL", "  Called with DIM_NUM < 2.\n"), ""},
    {"r82vec_part_quick_a n < 1",
     [] {
       int l, r;
       r82vec_part_quick_a(0, t16, &l, &r);
     },
     report("R82VEC_PART_QUICK_A", "  N < 1.\n"), ""},
    {"r82vec_sort_quick_a n < 1", [] { r82vec_sort_quick_a(0, t16); }, report("R82VEC_SORT_QUICK_A", "  N < 1.\n"), ""},
    {"r82vec_permute prints the faulty permutation on stdout",
     [] {
       int p[] = {1, 1, 3};
       r82vec_permute(3, t16, p);
     },
     report("R82VEC_PERMUTE", "  The input array does not represent\n  a proper permutation.\n"),
     "\n  The faulty permutation:\n\n     0:        1\n     1:        1\n     2:        3\n"},

    /* Random numbers */
    {"i4_uniform seed 0",
     [] {
       int seed = 0;
       i4_uniform(1, 5, &seed);
     },
     report("I4_UNIFORM", "  Input value of SEED = 0.\n"), ""},
    {"i4vec_uniform_new seed 0",
     [] {
       int seed = 0;
       delete[] i4vec_uniform_new(3, 1, 5, &seed);
     },
     report("I4VEC_UNIFORM", "  Input value of SEED = 0.\n"), ""},
    {"r8mat_uniform_01 seed 0",
     [] {
       int seed = 0;
       r8mat_uniform_01(2, 2, &seed, t16);
     },
     report("R8MAT_UNIFORM_01", "  Input value of SEED = 0.\n"), ""},
    {"r8mat_uniform_01_new seed 0",
     [] {
       int seed = 0;
       delete[] r8mat_uniform_01_new(2, 2, &seed);
     },
     report("R8MAT_UNIFORM_01", "  Input value of SEED = 0.\n"), ""},
    {"r8_normal_01 drawing 0",
     [] {
       geomtest::startNormalPair();
       int seed = 0;
       r8_normal_01(&seed);
     },
     report("R8_NORMAL_01", "  R8_UNIFORM_01 returned a value of 0.\n"), ""},

    /* Transforms, rotations and quaternions */
    {"tmat_rot_axis 'Q'",
     [] {
       tmat_init(t16);
       tmat_rot_axis(t16, t16, 30.0, 'Q');
     },
     report("TMAT_ROT_AXIS", "  Illegal rotation axis: Q\n  Legal choices are 'X', 'Y', or 'Z'.\n"), ""},
    {"tmat_shear of mixed case",
     [] {
       tmat_init(t16);
       tmat_shear(t16, t16, "Xy", 2.0);
     },
     report("TMAT_SHEAR", "  Illegal shear axis: Xy\n  Legal choices are XY, XZ, YX, YZ, ZX, or ZY.\n"), ""},
    {"rotation_axis2quat_3d of a zero axis",
     [] {
       t3[0] = t3[1] = t3[2] = 0.0;
       rotation_axis2quat_3d(t3, 1.0, q4);
     },
     report("ROTATION_AXIS2QUAT_3D", "  The axis vector is null.\n"), ""},

    /* One-dimensional minimisation */
    {"minabs with equal x",
     [] {
       double x, y;
       minabs(0.0, 1.0, 2.0, 0.0, 2.0, 3.0, &x, &y);
     },
     report("MINABS", "  X values are equal.\n"), ""},
};

}  // namespace

TEST(FatalErrors, EveryFatalRowWritesItsExactReportAndEnds) {
  for (const FatalCase& c : cases) geomtest::expectFatal(c);
}

TEST(FatalErrors, ReportUsesDefaultFormatWhateverTheStreamState) {
  const geomtest::Outcome o = geomtest::run([] {
    std::cerr.precision(2);
    std::cerr.setf(std::ios::showpos | std::ios::fixed);
    r8_modp(1.0, 0.0);
  });
  std::cerr.precision(6);
  std::cerr.unsetf(std::ios::showpos | std::ios::fixed);
  EXPECT_EQ(report("R8_MODP", "  R8_MODP ( X, Y ) called with Y = 0\n"), o.err);
}
