/*
 * Feeds the geometry routines input they must refuse and compares what they write, character for
 * character. A row of the first table holds a label, a call, the expected stderr text and the
 * expected stdout text; expectFatal runs it and checks that the call ends. The second table holds
 * calls that warn and go on, whose result is compared as well. The calls share the namespace-scope
 * arrays below, so what one row writes there is visible to later rows. A last test sets odd format
 * flags on std::cerr and expects an unchanged report.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geomtest.h"

using namespace jx::geometry;
using geomtest::FatalCase;

namespace {

// Adds the frame around a message: report("PERM_INV", "  Input value of N = 0\n") gives an empty
// line, "PERM_INV - Fatal error!" and the detail line. The details bring their own indent and
// final newline. The name is a separate argument because many routines fail inside a helper and
// the report then carries the helper's name.
std::string report(const char* name, const std::string& details) {
  return "\n" + std::string(name) + " - Fatal error!\n" + details;
}

// As two rows by three columns, legal column numbers run from 1 to 3 and legal row numbers from 1
// to 2; the rows below step just outside at both ends. It is not const because the swap routines
// write to their array, but the refused calls are meant to end before they do.
int m23[6] = {1, 2, 3, 4, 5, 6};  // 2 by 3
// Scratch space for matrices, points and scalar results, where expressions such as t16 + 1 serve
// as separate outputs. It starts as zeros but keeps what earlier rows wrote, so a row that depends
// on the contents must set them first.
double t16[16], t3[3], q4[4];
// The fraction and the minus sign in p2b show up in expected texts as "1.5 -2", which pins the
// number format too.
const double p2a[2] = {0, 0}, p2b[2] = {1.5, -2};
// p3c is twice p3b and p3a is the origin, so the three lie on one line; with these small whole
// numbers their cross product is exactly 0, not merely small. p3z lies off that line. p3a also
// serves as a zero normal or direction.
const double p3a[3] = {0, 0, 0}, p3b[3] = {1, 2, 3}, p3c[3] = {2, 4, 6}, p3z[3] = {0, 0, 1};
// Also used by the simplex_volume_nd warning, where the same flatness shows up as a zero pivot.
const double flat2[6] = {0, 0, 1, 1, 2, 2};                  // a triangle on one line
// The repeated vertex makes two edges parallel or null, so the triangle's normal is zero as well.
// Rows use it for both faults.
const double twice3[9] = {0, 0, 0, 0, 0, 0, 1, 0, 0};       // two vertices equal

/* One step of a lattice stepper from the start. */
void lattice_step(void (*step)(const int[3], int[2], bool*), int c0, int c1, int c2) {
  // c0 and c1 are the coefficients, which must be positive, and c2 the bound, which may be 0. The
  // rows break one of these rules at a time.
  const int c[3] = {c0, c1, c2};
  int v[2];
  // False tells the stepper to begin a new walk. v has no value yet, so the check of c has to come
  // before any use of it.
  bool more = false;
  step(c, v, &more);
}

// The z values are all 0, so the three edge vectors from the first corner are dependent and the
// linear system for barycentric coordinates has no unique solution.
const double flat12[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};  // four corners in one plane

/* One step of an n-dimensional lattice stepper from the start. */
void simplex_step(void (*step)(int, const int[], int[], bool*), int n, const int c[]) {
  // Room for n up to 4; the rows use 2 and 3. c must hold n + 1 numbers, the n coefficients
  // followed by the bound.
  int v[4];
  bool more = false;
  step(n, c, v, &more);
}

// Same protocol as simplex_step, but the dimension is fixed by the type: three coefficients and a
// bound in c, three coordinates in v.
void tetrahedron_step(void (*step)(const int[4], int[3], bool*), const int c[4]) {
  int v[3];
  bool more = false;
  step(c, v, &more);
}

/* The dual of a shape, sizes and all. */
void dual_of(int points, int faces, int order_max, const int order[], const int face[]) {
  int p2, e2, f2, m2;
  // The first 24 values are the eight corners of the unit cube; the other six are zero. A call
  // with nine points therefore reads a defined ninth point, which no face refers to.
  double coord[30] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
  // The edge count is passed as 0. The sizes found here are handed to dual_shape_3d below, so the
  // two calls must see the same order and face tables.
  dual_size_3d(points, 0, faces, order_max, coord, order, face, &p2, &e2, &f2, &m2);
  // Fixed sizes far above what the rows need: a faulty shape should be stopped by the routine's
  // own checks and not by the end of an array.
  double coord2[300];
  int order2[100], face2[1000];
  dual_shape_3d(points, faces, order_max, coord, order, face, p2, f2, m2, coord2, order2, face2);
}

const int cube_order[6] = {4, 4, 4, 4, 4, 4};
// Six squares of 1-based corner numbers, 1 to 8, listed face after face. Asking for a dual with
// nine points leaves node 9 without an edge, which is the reported fault.
const int cube_faces[24] = {1, 4, 3, 2, 1, 2, 6, 5, 2, 3, 7, 6, 3, 4, 8, 7, 1, 5, 8, 4, 5, 6, 7, 8};
/* Node 1's faces (1 2 3), (1 3 4), (1 4 3): the walk from the first turns
   between the other two for ever. */
const int loop_order[3] = {3, 3, 3};
// Node 1 lies in three faces, more than or as many as the other nodes, so a face of the dual has
// room for 3 entries. That limit is the 3 in the expected report and is what stops the walk.
const int loop_faces[9] = {1, 2, 3, 1, 3, 4, 1, 4, 3};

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
       // The values stay within 1 to 3, so a range check would accept them; the fault is that 1
       // occurs twice and 2 is missing.
       int p[] = {1, 1, 3};
       perm_inv(3, p);
     },
     report("PERM_INV", "  The input array does not represent\n  a proper permutation.\n"), ""},
    {"tuple_next2 rank < 0",
     [] {
       const int lo[] = {1}, hi[] = {3};
       // The rank is passed by address, as it is both input and output of the stepper. One range
       // of 1 to 3 holds three tuples, but a negative rank is refused whatever the ranges are.
       int x[1], rank = -1;
       tuple_next2(1, lo, hi, x, &rank);
     },
     report("TUPLE_NEXT2", "  Illegal value of RANK = -1\n"), ""},
    {"tuple_next2 rank past the count",
     [] {
       // The second range runs downwards from 3 to 1 and still counts three values, so there are 2
       // * 3 = 6 tuples. Rank 7 is the first past the end.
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
       // In one dimension no nonzero vector is perpendicular to another, hence the lower limit of
       // 2. The delete[] shows that the result would belong to the caller.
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
       // Again an in-range array with a repeated 1. This row expects text on both streams: the
       // report on stderr, and on stdout the array as given, numbered from 0 although its values
       // count from 1.
       int p[] = {1, 1, 3};
       r82vec_permute(3, t16, p);
     },
     report("R82VEC_PERMUTE", "  The input array does not represent\n  a proper permutation.\n"),
     "\n  The faulty permutation:\n\n     0:        1\n     1:        1\n     2:        3\n"},

    /* Random numbers */
    {"i4_uniform seed 0",
     [] {
       // A multiplicative generator maps 0 to 0 and would repeat it for ever, so a zero seed is
       // refused. The seed is a local variable because the routines take its address to advance
       // it.
       int seed = 0;
       i4_uniform(1, 5, &seed);
     },
     report("I4_UNIFORM", "  Input value of SEED = 0.\n"), ""},
    {"i4vec_uniform_new seed 0",
     [] {
       // The routine is i4vec_uniform_new but the report names I4VEC_UNIFORM. r8mat_uniform_01_new
       // below drops its suffix in the same way.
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
       // Must come before the draw: normal values are produced in pairs, and a value kept from an
       // earlier call could be returned without a draw. The expected report is about the drawn 0,
       // not about the seed.
       geomtest::startNormalPair();
       int seed = 0;
       r8_normal_01(&seed);
     },
     report("R8_NORMAL_01", "  R8_UNIFORM_01 returned a value of 0.\n"), ""},

    /* Transforms, rotations and quaternions */
    {"tmat_rot_axis 'Q'",
     [] {
       // The matrix is both input and output of the next call, so it is first set to a known
       // state; other rows write to t16 too.
       tmat_init(t16);
       tmat_rot_axis(t16, t16, 30.0, 'Q');
     },
     report("TMAT_ROT_AXIS", "  Illegal rotation axis: Q\n  Legal choices are 'X', 'Y', or 'Z'.\n"), ""},
    {"tmat_shear of mixed case",
     [] {
       // The text "Xy" names a legal pair apart from its case. It is refused, and the report
       // repeats it as it was given.
       tmat_init(t16);
       tmat_shear(t16, t16, "Xy", 2.0);
     },
     report("TMAT_SHEAR", "  Illegal shear axis: Xy\n  Legal choices are XY, XZ, YX, YZ, ZX, or ZY.\n"), ""},
    {"rotation_axis2quat_3d of a zero axis",
     [] {
       // Set explicitly because earlier rows may have stored a result in t3.
       t3[0] = t3[1] = t3[2] = 0.0;
       rotation_axis2quat_3d(t3, 1.0, q4);
     },
     report("ROTATION_AXIS2QUAT_3D", "  The axis vector is null.\n"), ""},

    /* One-dimensional minimisation */
    {"minabs with equal x",
     [] {
       // The arguments are read as x, y pairs: (0, 1), (2, 0) and (2, 3). The second and third
       // points share x = 2, so no function of x can pass through both.
       double x, y;
       minabs(0.0, 1.0, 2.0, 0.0, 2.0, 3.0, &x, &y);
     },
     report("MINABS", "  X values are equal.\n"), ""},

    /* Point distances to lines */
    {"line_exp_point_near_2d of equal points", [] { line_exp_point_near_2d(p2a, p2a, p2b, t3, t16, t16 + 1); },
     report("LINE_EXP_POINT_NEAR_2D", "  The points P1 and P2 are identical.\n"), ""},
    {"line_exp_point_near_3d of equal points", [] { line_exp_point_near_3d(p3a, p3a, p3b, t3, t16, t16 + 1); },
     report("LINE_EXP_POINT_NEAR_3D", "  The points P1 and P2 are identical.\n"), ""},
    {"line_imp_point_dist_2d of a degenerate line", [] { line_imp_point_dist_2d(0, 0, 1, p2a); },
     report("LINE_IMP_POINT_DIST_2D", "  A * A + B * B = 0.\n"), ""},
    {"line_imp_point_dist_signed_2d of a degenerate line", [] { line_imp_point_dist_signed_2d(0, 0, 1, p2a); },
     report("LINE_IMP_POINT_DIST_SIGNED_2D", "  A * A + B * B = 0.\n"), ""},
    {"line_exp_point_dist_signed_2d reports as line_exp2imp_2d",
     [] { line_exp_point_dist_signed_2d(p2b, p2b, p2a); },
     report("LINE_EXP2IMP_2D", "  P1 = P2\n  P1 = 1.5 -2\n  P2 = 1.5 -2\n"), ""},

    /* Lines in the plane */
    {"line_exp2imp_2d of equal points",
     [] {
       double a, b, c;
       line_exp2imp_2d(p2a, p2a, &a, &b, &c);
     },
     report("LINE_EXP2IMP_2D", "  P1 = P2\n  P1 = 0 0\n  P2 = 0 0\n"), ""},
    {"line_imp2exp_2d of a degenerate line", [] { line_imp2exp_2d(0, 0, 3, t3, t16); },
     report("LINE_IMP2EXP_2D", "  The line is degenerate.\n"), ""},
    {"line_imp2par_2d of a degenerate line",
     [] { line_imp2par_2d(0, 0, 3, t16, t16 + 1, t16 + 2, t16 + 3); },
     report("LINE_IMP2PAR_2D", "  A * A + B * B = 0.\n"), ""},
    {"lines_imp_dist_2d, line 1 first", [] { lines_imp_dist_2d(0, 0, 1, 0, 0, 1); },
     report("LINES_IMP_DIST_2D", "  Line 1 is degenerate.\n"), ""},
    {"lines_imp_dist_2d, line 2", [] { lines_imp_dist_2d(1, 0, 1, 0, 0, 1); },
     report("LINES_IMP_DIST_2D", "  Line 2 is degenerate.\n"), ""},

    /* Lines in space */
    {"lines_exp_angle_nd of a degenerate line", [] { lines_exp_angle_nd(p3a, p3b, p3a, p3a, 3); },
     report("LINES_EXP_ANGLE_ND", "  One of the lines is degenerate!\n"), ""},
    {"lines_exp_angle_nd in no dimensions", [] { lines_exp_angle_nd(p3a, p3b, p3a, p3b, 0); },
     report("LINES_EXP_ANGLE_ND", "  One of the lines is degenerate!\n"), ""},

    /* Plane forms */
    {"plane_exp_normal_3d of collinear points", [] { plane_exp_normal_3d(p3a, p3b, p3c, t3); },
     report("PLANE_EXP_NORMAL_3D", "  The plane is poorly defined.\n"), ""},
    {"plane_exp2normal_3d of collinear points", [] { plane_exp2normal_3d(p3a, p3b, p3c, t3, t16); },
     report("PLANE_EXP2NORMAL_3D", "  The normal vector is null.\n  Two points coincide, or nearly so.\n"), ""},
    {"plane_imp_point_near_3d of a zero normal", [] { plane_imp_point_near_3d(0, 0, 0, 1, p3a, t3); },
     report("PLANE_IMP_POINT_NEAR_3D", "  A = B = C = 0.\n"), ""},
    {"plane_exp_pro3 of collinear points reports as plane_imp_point_near_3d",
     [] { plane_exp_pro3(p3a, p3b, p3c, 1, p3b, t3); }, report("PLANE_IMP_POINT_NEAR_3D", "  A = B = C = 0.\n"),
     ""},
    {"plane_imp2normal_3d of a zero normal", [] { plane_imp2normal_3d(0, 0, 0, 1, t3, t16); },
     report("PLANE_IMP2NORMAL_3D", "  The normal vector is null.\n  Two points coincide, or nearly so.\n"), ""},
    {"plane_imp2exp_3d reports as plane_imp2normal_3d", [] { plane_imp2exp_3d(0, 0, 0, 1, t3, t16, t16 + 3); },
     report("PLANE_IMP2NORMAL_3D", "  The normal vector is null.\n  Two points coincide, or nearly so.\n"), ""},
    {"plane_normal_basis_3d of a zero normal", [] { plane_normal_basis_3d(p3b, p3a, t3, t16); },
     report("PLANE_NORMAL_BASIS_3D", "  The normal vector is 0.\n"), ""},
    {"plane_normal2exp_3d reports as plane_normal_basis_3d",
     [] { plane_normal2exp_3d(p3b, p3a, t3, t16, t16 + 3); },
     report("PLANE_NORMAL_BASIS_3D", "  The normal vector is 0.\n"), ""},

    /* Plane intersections */
    {"plane_imp_line_par_int_3d of a zero normal, tested first",
     [] { plane_imp_line_par_int_3d(0, 0, 0, 1, 0, 0, 0, 0, 0, 0, t3); },
     report("PLANE_IMP_LINE_PAR_INT_3D", "  The plane normal vector is null.\n"), ""},
    {"plane_imp_line_par_int_3d of a zero direction",
     [] { plane_imp_line_par_int_3d(0, 0, 1, 1, 0, 0, 0, 0, 0, 0, t3); },
     report("PLANE_IMP_LINE_PAR_INT_3D", "  The line direction vector is null.\n"), ""},
    {"plane_normal_line_exp_int_3d of a degenerate line, tested first",
     [] {
       // Both faults are present, a zero normal and a line through one point given twice. The
       // expected text names the line, which fixes the order of the two checks.
       double n[3] = {0, 0, 0};
       plane_normal_line_exp_int_3d(p3a, n, p3b, p3b, t3);
     },
     report("PLANE_NORMAL_LINE_EXP_INT_3D", "  The line is degenerate.\n"), ""},
    {"plane_normal_line_exp_int_3d of a zero normal",
     [] {
       // Now the line is proper, so the check of the normal is reached.
       double n[3] = {0, 0, 0};
       plane_normal_line_exp_int_3d(p3a, n, p3a, p3b, t3);
     },
     report("PLANE_NORMAL_LINE_EXP_INT_3D", "  The normal vector of the plane is degenerate.\n"), ""},
    {"plane_imp_segment_near_3d of a zero normal",
     [] { plane_imp_segment_near_3d(p3a, p3b, 0, 0, 0, 1, t16, t3, t16 + 1); },
     report("PLANE_IMP_SEGMENT_NEAR_3D", "  Plane normal vector is null.\n"), ""},
    {"plane_imp_triangle_near_3d reports as plane_imp_segment_near_3d",
     [] {
       // The triangle is sound, so the zero plane normal is the one fault. It is noticed when the
       // first side is treated as a segment, hence the segment routine's name in the report.
       const double t[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
       double pn[18];
       plane_imp_triangle_near_3d(t, 0, 0, 0, 1, t16, pn);
     },
     report("PLANE_IMP_SEGMENT_NEAR_3D", "  Plane normal vector is null.\n"), ""},

    /* Point sets */
    {"points_hull_2d of four points a rounding step off one line",
     [] {
       // Rounding turns the walk back at the far end and it circles on.
       const double xy[] = {-4.4583639945306484, -0.23802067567307891, 8.2763488386779365, -0.22001137813427729,
                            0.59494787333252575, -0.23087433494465781, -0.71108350146748833, -0.23272131083895897};
       // list has room for the four input points, as many as a hull of them can have. Running past
       // that count without returning to the start is how the failure shows.
       int count, list[4];
       points_hull_2d(4, xy, &count, list);
     },
     report("POINTS_HULL_2D", "  The algorithm failed.\n"), ""},

    /* Point set plot */
    {"points_plot into a missing folder",
     [] { points_plot(::testing::TempDir() + "no/such/folder/p.eps", 1, p2a, true); },
     report("POINTS_PLOT", "  Could not open the output EPS file.\n"), ""},
    {"points_plot onto a full device", [] { points_plot("/dev/full", 1, p2a, true); },
     report("POINTS_PLOT", "  Could not write the output EPS file.\n"), ""},

    /* Boxes */
    {"box_ray_int_2d of a ray without direction",
     [] {
       // The start point lies inside the box, so a ray with any direction would leave it through a
       // side. Passing the same point twice takes the direction away.
       const double lo[] = {0, 0}, hi[] = {2, 1}, pa[] = {1, 0.5};
       box_ray_int_2d(lo, hi, pa, pa, t3);
     },
     report("BOX_RAY_INT_2D", "  No intersection could be found.\n"), ""},

    /* Directions and frames */
    {"conv3d with an illegal axis", [] { conv3d('q', 30.0, 1, p3b, t16); },
     report("CONV3D", "  Illegal coordinate index = q\n"), ""},

    /* Angles */
    {"angle_box_2d of three equal points prints P1 on stdout",
     [] { angle_box_2d(1.0, p2b, p2b, p2b, t3, t16); },
     report("ANGLE_BOX_2D", "  Input points P3 = P2 = P3.\n"), "\n  P1:\n\n     0:        1.5\n     1:         -2\n"},

    /* Triangles */
    {"triangle_barycentric_2d of a flat triangle",
     [] { delete[] triangle_barycentric_2d(flat2, p2b); },
     report("TRIANGLE_BARYCENTRIC_2D", "  The linear system is singular.\n  The input data does not form a proper triangle.\n"),
     ""},
    {"triangle_contains_point_2d_1 reports as triangle_barycentric_2d",
     [] { triangle_contains_point_2d_1(flat2, p2b); },
     report("TRIANGLE_BARYCENTRIC_2D", "  The linear system is singular.\n  The input data does not form a proper triangle.\n"),
     ""},
    {"triangle_contains_line_exp_3d of a degenerate line, tested first",
     [] {
       // Line and triangle are both degenerate; the expected text names the line, so that check
       // must stay ahead of the triangle's.
       bool in;
       triangle_contains_line_exp_3d(twice3, p3b, p3b, &in, t3);
     },
     report("TRIANGLE_CONTAINS_LINE_EXP_3D", "  The explicit line is degenerate.\n"), ""},
    {"triangle_contains_line_exp_3d of two equal vertices",
     [] {
       bool in;
       triangle_contains_line_exp_3d(twice3, p3a, p3b, &in, t3);
     },
     report("TRIANGLE_CONTAINS_LINE_EXP_3D", "  The triangle is degenerate.\n"), ""},
    {"triangle_contains_line_exp_3d of collinear vertices reports as the plane intersection",
     [] {
       // The vertices are three different points on one line. They pass the test for equal
       // vertices, and the fault appears later as the zero normal handed to the plane
       // intersection.
       const double t[] = {0, 0, 0, 1, 2, 3, 2, 4, 6};
       bool in;
       triangle_contains_line_exp_3d(t, p3a, p3b, &in, t3);
     },
     report("PLANE_NORMAL_LINE_EXP_INT_3D", "  The normal vector of the plane is degenerate.\n"), ""},
    {"triangle_contains_line_par_3d of a null normal, tested first, under its old name",
     [] {
       // The equal vertices give a null normal, and p3a as the direction is null too. The report
       // about the normal shows which is tested first.
       bool in;
       triangle_contains_line_par_3d(twice3, p3b, p3a, &in, t3);
     },
     report("TRIANGLE_LINE_PAR_INT_3D", "  The plane normal vector is null.\n"), ""},
    {"triangle_contains_line_par_3d of a null direction",
     [] {
       // A proper triangle in the plane z = 0 removes the first fault of the row above and leaves
       // the null direction p3a.
       const double t[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
       bool in;
       triangle_contains_line_par_3d(t, p3b, p3a, &in, t3);
     },
     report("TRIANGLE_LINE_PAR_INT_3D", "  The line direction vector is null.\n"), ""},
    {"triangle_point_dist_signed_2d of two equal vertices reports as line_exp2imp_2d",
     [] {
       // The first two vertices coincide at the origin, so the failing side is the first one, and
       // the report prints 0 0 for both ends.
       const double t[] = {0, 0, 0, 0, 1, 1};
       triangle_point_dist_signed_2d(t, p2b);
     },
     report("LINE_EXP2IMP_2D", "  P1 = P2\n  P1 = 0 0\n  P2 = 0 0\n"), ""},
    {"triangle_line_imp_int_2d of two equal vertices reports as line_exp2imp_2d",
     [] {
       // Here the second and third vertices coincide at (1, 1). The first side is proper and is
       // passed, and the coordinates in the report identify the second as the one that failed.
       const double t[] = {0, 0, 1, 1, 1, 1};
       int n;
       triangle_line_imp_int_2d(t, 1, 1, 0, &n, t16);
     },
     report("LINE_EXP2IMP_2D", "  P1 = P2\n  P1 = 1 1\n  P2 = 1 1\n"), ""},
    {"triangle_lattice_point_next with c0 = 0",
     [] { lattice_step(triangle_lattice_point_next, 0, 3, 1); },
     report("TRIANGLE_LATTICE_POINT_NEXT", "  C[0] and C[1] must be positive, C[2] nonnegative.\n  C = 0 3 1\n"), ""},
    {"triangle_lattice_point_next with c1 < 0",
     [] { lattice_step(triangle_lattice_point_next, 2, -3, 1); },
     report("TRIANGLE_LATTICE_POINT_NEXT", "  C[0] and C[1] must be positive, C[2] nonnegative.\n  C = 2 -3 1\n"), ""},
    {"triangle_lattice_point_next with c2 < 0",
     [] { lattice_step(triangle_lattice_point_next, 2, 3, -1); },
     report("TRIANGLE_LATTICE_POINT_NEXT", "  C[0] and C[1] must be positive, C[2] nonnegative.\n  C = 2 3 -1\n"), ""},
    {"triangle_lattice_layer_point_next with c1 = 0",
     [] { lattice_step(triangle_lattice_layer_point_next, 2, 0, 1); },
     report("TRIANGLE_LATTICE_LAYER_POINT_NEXT", "  C[0] and C[1] must be positive, C[2] nonnegative.\n  C = 2 0 1\n"),
     ""},
    {"triangle_lattice_layer_point_next with c0 < 0",
     [] { lattice_step(triangle_lattice_layer_point_next, -1, 1, 0); },
     report("TRIANGLE_LATTICE_LAYER_POINT_NEXT", "  C[0] and C[1] must be positive, C[2] nonnegative.\n  C = -1 1 0\n"),
     ""},
    {"triangle_lattice_layer_point_next with c2 < 0",
     [] { lattice_step(triangle_lattice_layer_point_next, 1, 1, -2); },
     report("TRIANGLE_LATTICE_LAYER_POINT_NEXT", "  C[0] and C[1] must be positive, C[2] nonnegative.\n  C = 1 1 -2\n"),
     ""},

    /* Circles */
    {"circle_pppr2imp_3d of collinear points reports as plane_exp_normal_3d",
     [] { circle_pppr2imp_3d(p3a, p3b, p3c, 5.0, t16, t3); },
     report("PLANE_EXP_NORMAL_3D", "  The plane is poorly defined.\n"), ""},
    {"circle_imp_points_3d of a zero normal reports as plane_normal_basis_3d",
     [] { delete[] circle_imp_points_3d(1.0, p3b, p3a, 4); },
     report("PLANE_NORMAL_BASIS_3D", "  The normal vector is 0.\n"), ""},

    /* Polygons */
    {"polygon_inrad_data_2d below three sides",
     [] { polygon_inrad_data_2d(2, 1.0, t3, t3 + 1, t3 + 2); },
     report("POLYGON_INRAD_DATA_2D", "  Input value of N must be at least 3,\n  but your input value was N = 2\n"), ""},
    {"polygon_outrad_data_2d below three sides",
     [] { polygon_outrad_data_2d(2, 1.0, t3, t3 + 1, t3 + 2); },
     report("POLYGON_OUTRAD_DATA_2D", "  Input value of N must be at least 3,\n  but your input value was N = 2\n"), ""},
    {"polygon_side_data_2d below three sides",
     [] { polygon_side_data_2d(-1, 1.0, t3, t3 + 1, t3 + 2); },
     report("POLYGON_SIDE_DATA_2D", "  Input value of N must be at least 3,\n  but your input value was N = -1\n"), ""},

    /* Polylines */
    {"polyline_index_point_nd of no points",
     [] { delete[] polyline_index_point_nd(2, 0, t16, 1.0); },
     report("POLYLINE_INDEX_POINT_ND", "  The input quantity N is nonpositive.\n  N = 0\n"), ""},
    {"polyline_points_nd of no points",
     [] { delete[] polyline_points_nd(2, -3, t16, 4); },
     report("POLYLINE_POINTS_ND", "  The input quantity N is nonpositive.\n  N = -3\n"), ""},
    {"polyloop_points_nd of no points",
     [] { delete[] polyloop_points_nd(2, 0, t16, 4); },
     report("POLYLOOP_POINTS_ND", "  The input quantity N is nonpositive.\n  N = 0\n"), ""},

    /* Quadrilaterals and parallelograms */
    {"quad_convex_random seed 0 reports as r8mat_uniform_01",
     [] {
       // The random matrix routine underneath checks the seed, so the report carries its name.
       int seed = 0;
       quad_convex_random(&seed, t16);
     },
     report("R8MAT_UNIFORM_01", "  Input value of SEED = 0.\n"), ""},
    {"quad_point_dist_signed_2d of an edge without length reports as line_exp2imp_2d",
     [] {
       // The second and third corners are both (1, 0). The edge between them has no line through
       // it, and the report prints that corner twice.
       const double q[] = {0, 0, 1, 0, 1, 0, 0, 1};
       quad_point_dist_signed_2d(q, p2b);
     },
     report("LINE_EXP2IMP_2D", "  P1 = P2\n  P1 = 1 0\n  P2 = 1 0\n"), ""},
    {"parallelogram_contains_point_2d of a flat parallelogram",
     [] {
       // The three corners lie on the x axis, so the two edge vectors from a are parallel and
       // cannot serve as a basis. The message speaks of a triangle although the caller passed a
       // parallelogram.
       const double a[] = {0, 0}, b[] = {1, 0}, c[] = {2, 0};
       parallelogram_contains_point_2d(a, b, c, p2b);
     },
     report("PARALLELOGRAM_CONTAINS_POINT_2D",
            "  The linear system is singular.\n  The input data does not form a proper triangle.\n"),
     ""},
    {"parallelogram_point_dist_3d of a flat parallelogram",
     [] { parallelogram_point_dist_3d(p3a, p3b, p3c, p3b); },
     report("PARALLELOGRAM_POINT_DIST_3D", "  The normal vector is zero.\n"), ""},
    /* Random points on spheres and in solids */
    {"sphere_unit_sample_nd_3 seed 0",
     [] {
       int seed = 0;
       delete[] sphere_unit_sample_nd_3(3, &seed);
     },
     report("SPHERE_UNIT_SAMPLE_ND_3", "  Input value of SEED = 0.\n"), ""},
    {"sphere_unit_sample_nd_3 with a seed that steps into 0",
     [] {
       // The start value is 2^31 - 1, which is not zero and would pass a single check at entry.
       // The generator's step turns it into 0, so the seed has to be checked again before a later
       // draw.
       int seed = 2147483647;
       delete[] sphere_unit_sample_nd_3(2, &seed);
     },
     report("SPHERE_UNIT_SAMPLE_ND_3", "  Input value of SEED = 0.\n"), ""},

    /* Tetrahedra */
    {"tetrahedron_barycentric_3d of a flat tetrahedron", [] { delete[] tetrahedron_barycentric_3d(flat12, p3b); },
     report("TETRAHEDRON_BARYCENTRIC_3D",
            "  The linear system is singular.\n  The input data does not form a proper tetrahedron.\n"),
     ""},
    {"tetrahedron_contains_point_3d of a flat tetrahedron", [] { tetrahedron_contains_point_3d(flat12, p3b); },
     report("TETRAHEDRON_BARYCENTRIC_3D",
            "  The linear system is singular.\n  The input data does not form a proper tetrahedron.\n"),
     ""},

    /* Dual shapes */
    {"dual_shape_3d of a corner in no face", [] { dual_of(9, 6, 4, cube_order, cube_faces); },
     report("DUAL_SHAPE_3D", "  Could not find an edge using node 9\n"), ""},
    {"dual_shape_3d of an open surface",
     [] {
       // One square by itself. On a closed surface an edge belongs to two faces, and the walk
       // around a node crosses from one to the other; here there is no second face to cross to.
       const int order[1] = {4}, face[4] = {1, 2, 3, 4};
       dual_of(4, 1, 4, order, face);
     },
     report("DUAL_SHAPE_3D", "  No edge from node 4\n  to node 1\n"), ""},
    {"dual_shape_3d of a ring that never closes", [] { dual_of(4, 3, 3, loop_order, loop_faces); },
     report("DUAL_SHAPE_3D", "  The faces around node 1 do not close within 3 entries.\n"), ""},

    /* Cylinders, cones, tori, pyramids, parallelepipeds and helices */
    {"parallelepiped_point_dist_3d of a flat face reports as parallelogram_point_dist_3d",
     [] { parallelepiped_point_dist_3d(p3a, p3b, p3c, p3z, p3b); },
     report("PARALLELOGRAM_POINT_DIST_3D", "  The normal vector is zero.\n"), ""},

    /* Simplices and lattice points */
    {"simplex_lattice_point_next with c1 = 0",
     [] {
       // Two coefficients and a bound for n = 2. The zero is the last coefficient, which shows
       // that the check covers them up to C[n - 1].
       const int c[3] = {2, 0, 1};
       simplex_step(simplex_lattice_point_next, 2, c);
     },
     report("SIMPLEX_LATTICE_POINT_NEXT", "  C[0] to C[1] must be positive, C[2] nonnegative.\n  C = 2 0 1\n"), ""},
    {"simplex_lattice_layer_point_next with N < 0",
     [] {
       // The coefficients are fine and the bound is negative. The indices in the message follow n:
       // C[0] to C[2] and C[3] for n = 3.
       const int c[4] = {1, 2, 3, -1};
       simplex_step(simplex_lattice_layer_point_next, 3, c);
     },
     report("SIMPLEX_LATTICE_LAYER_POINT_NEXT", "  C[0] to C[2] must be positive, C[3] nonnegative.\n  C = 1 2 3 -1\n"),
     ""},
    {"tetrahedron_lattice_point_next with c2 < 0",
     [] {
       // The negative number stands third, where it is still a coefficient; the bound 2 after it
       // is legal.
       const int c[4] = {1, 1, -1, 2};
       tetrahedron_step(tetrahedron_lattice_point_next, c);
     },
     report("TETRAHEDRON_LATTICE_POINT_NEXT", "  C[0] to C[2] must be positive, C[3] nonnegative.\n  C = 1 1 -1 2\n"),
     ""},
    {"tetrahedron_lattice_layer_point_next with c0 = 0",
     [] {
       const int c[4] = {0, 1, 1, 1};
       tetrahedron_step(tetrahedron_lattice_layer_point_next, c);
     },
     report("TETRAHEDRON_LATTICE_LAYER_POINT_NEXT",
            "  C[0] to C[2] must be positive, C[3] nonnegative.\n  C = 0 1 1 1\n"),
     ""},

    /* Regular polygon shapes and tubes */
    {"shape_ray_int_2d of no radius", [] { shape_ray_int_2d(p2a, p2a, 4, p2a, p2b, t3); },
     report("SHAPE_RAY_INT_2D", "  The shape has radius zero.\n"), ""},
    {"shape_ray_int_2d of a ray without length", [] { shape_ray_int_2d(p2a, p2b, 4, p2a, p2a, t3); },
     report("SHAPE_RAY_INT_2D", "  Cannot find intersection of ray and shape.\n"), ""},
    {"tube_2d of two points",
     [] {
       // Two points fill four numbers, so the second output starts at t16 + 4 and the two do not
       // overlap. The same rule gives t16 + 6 for the three points of the next row.
       const double p[4] = {0, 0, 1, 0};
       tube_2d(0.1, 2, p, t16, t16 + 4);
     },
     report("TUBE_2D", "  N must be at least 3\n  but your input value was N = 2\n"), ""},
    {"tube_2d of a repeated point",
     [] {
       // The first two points differ and the last two are equal. Counting from 0 the repeated pair
       // starts at J = 1, the index and coordinates the report prints.
       const double p[6] = {0, 0, 1.5, 0, 1.5, 0};
       tube_2d(0.1, 3, p, t16, t16 + 6);
     },
     report("TUBE_2D", "  P[1:2,J] = P[1:2,J+1] for J = 1\n  P[0,J] = 1.5\n  P[1,J] = 0\n"), ""},
};

}  // namespace

// The label in a row is its identification when a comparison fails, so it should stay distinct
// when rows are added.
TEST(FatalErrors, EveryFatalRowWritesItsExactReportAndEnds) {
  for (const FatalCase& c : cases) geomtest::expectFatal(c);
}

namespace {

// Counterpart of report for messages after which the routine returns.
std::string warned(const char* name, const std::string& details) {
  return "\n" + std::string(name) + " - Warning!\n" + details;
}

// The stdout text comes before the stderr text here, the reverse of the rows in the fatal table.
// Both are strings, so a swapped pair would compile and fail only when the test runs.
struct WarningCase {
  const char* what;
  // Results are compared as double; a row whose call yields an integer converts it first.
  std::function<double()> call;
  double result;
  std::string out, err;
};

// Has to stand above the table: objects of one source file are initialised from top to bottom, and
// the rows copy this text while the table is built. The 2 matches the vertex count passed in the
// rows.
const std::string three = "  The number of vertices must be at least 3.\n  The input value of N = 2\n";

/* Warnings and the results they carry on with. The polygon moments give 0
   (not -0): polygon_1_2d warns on std::cout, the others on std::cerr. */
const WarningCase warnings[] = {
    {"polygon_1_2d", [] { return polygon_1_2d(2, t16); }, 0.0, warned("POLYGON_1_2D", three), ""},
    {"polygon_x_2d", [] { return polygon_x_2d(2, t16); }, 0.0, "", warned("POLYGON_X_2D", three)},
    {"polygon_y_2d", [] { return polygon_y_2d(2, t16); }, 0.0, "", warned("POLYGON_Y_2D", three)},
    {"polygon_xx_2d", [] { return polygon_xx_2d(2, t16); }, 0.0, "", warned("POLYGON_XX_2D", three)},
    {"polygon_xy_2d", [] { return polygon_xy_2d(2, t16); }, 0.0, "", warned("POLYGON_XY_2D", three)},
    {"polygon_yy_2d", [] { return polygon_yy_2d(2, t16); }, 0.0, "", warned("POLYGON_YY_2D", three)},
    /* The degenerate simplex: dge_fa's zero pivot, then -1. */
    {"simplex_volume_nd", [] { return simplex_volume_nd(2, flat2); }, -1.0,
     warned("DGE_FA", "  Zero pivot on step 2\n"), ""},
    /* A list too short for the regions: the count it would take. */
    {"voxels_region_3d",
     [] {
       // Two lit voxels with a dark one between them form two regions. Listing them takes 8
       // entries, four for each, but the list has room for 4. The routine returns normally and
       // reports the needed size in list_num, which is the value this row checks.
       int ishow[3] = {1, 0, 1}, list[4], list_num, nregion;
       voxels_region_3d(4, 3, 1, 1, ishow, &list_num, list, &nregion);
       return static_cast<double>(list_num);
     },
     8.0,
     warned("VOXELS_REGION",
            "  LIST_MAX was too small to list the regions.\n  Do not try to use the LIST array!\n"
            "  The ISHOW data is OK, however.\n"),
     ""},
};

}  // namespace

TEST(FatalErrors, WarningsCarryOnWithTheirResults) {
  for (const WarningCase& c : warnings) {
    double result = -1.0;
    // Captures by reference, so the value assigned inside the call is still there once run has
    // returned with the captured texts.
    const geomtest::Outcome o = geomtest::run([&] { result = c.call(); });
    EXPECT_FALSE(o.ended) << c.what;
    EXPECT_EQ(c.result, result) << c.what;
    // 0.0 == -0.0 is true, so the comparison above cannot tell them apart; the sign bit can.
    EXPECT_EQ(std::signbit(c.result), std::signbit(result)) << c.what;
    // Both streams are compared in each row, so a warning that moved from one stream to the other
    // would fail on both.
    EXPECT_EQ(c.out, o.out) << c.what;
    EXPECT_EQ(c.err, o.err) << c.what;
  }
}

TEST(FatalErrors, ReportUsesDefaultFormatWhateverTheStreamState) {
  const geomtest::Outcome o = geomtest::run([] {
    // If these settings reached the report, its 0 would come out as +0.00. The expected text has a
    // plain 0.
    std::cerr.precision(2);
    std::cerr.setf(std::ios::showpos | std::ios::fixed);
    r8_modp(1.0, 0.0);
  });
  // The settings are undone out here because r8_modp does not come back, so statements after it
  // inside the lambda would not run. std::cerr is global, and the flags would otherwise leak into
  // later tests.
  std::cerr.precision(6);
  std::cerr.unsetf(std::ios::showpos | std::ios::fixed);
  EXPECT_EQ(report("R8_MODP", "  R8_MODP ( X, Y ) called with Y = 0\n"), o.err);
}
