/*
 * Builds tables of routine names and addresses and checks at run time that each row is filled,
 * that no name occurs twice and that the rows add up to a fixed total. No routine is called; the
 * casts in the rows do their work while the program is compiled and linked. ROUTINE makes a row,
 * the tables in namespace routines group the rows, FAMILY reduces a table to name, pointer and
 * count, and the test walks the resulting list. Adding a routine means changing its table, that
 * table's bound and the total together.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <iterator>
#include <set>
#include <string>

#include "jx/geometry/geometry.h"

/* Every routine's address, taken through a cast to its exact signature: a
   missing definition fails the link, a changed signature the build. One
   table per family, each sized to the family's count, so a forgotten row
   shows as an empty entry; a new family adds its table and a row in
   `families`. */

namespace {

// One common type lets routines of different signatures share an array. A function pointer may be
// cast to another function pointer type and compared with null, but calling it through the wrong
// type is undefined. An address stored here must be cast back to its own signature before any
// call.
typedef void (*Address)();

// Kept as a plain aggregate without constructors or default values. Rows that an initialiser
// leaves out are then filled with null pointers, and the test finds a short table by its null
// name. A default value for name would hide such rows.
struct Routine {
  // Points to the string literal that ROUTINE makes from the routine's name. Literals last as long
  // as the program, so nothing here owns or frees it.
  const char* name;
  Address address;
};

// The static_cast accepts only a function of this type and, for an overloaded name, selects that
// overload; the reinterpret_cast alone would take any signature. Return type, const behind a
// pointer, and the number and order of differing parameter types all count. Array bounds do not:
// in a parameter double[16] and double[9] both mean double*, so the bounds are there for the
// reader. Commas inside the signature's parentheses do not split the macro argument, but a bare
// one, as in a returned std::pair<int, int>, would.
#define ROUTINE(name, signature) \
  { #name, reinterpret_cast<Address>(static_cast<signature>(&jx::geometry::name)) }

// Stands for a string passed by value. That is part of the type being checked: a routine changed
// to take const std::string& no longer matches S, although its callers would still compile.
typedef std::string S;

namespace routines {

// Empty parentheses mean no parameters at all. Default arguments are not part of a function's
// type, so a routine that gained a defaulted parameter would fail its row here while plain calls
// went on compiling. These three rows belong to the 575 of the closing check; the three of the
// next table are added to it separately.
const Routine conventions[3] = {
    ROUTINE(r8_pi, double (*)()),
    ROUTINE(r8_epsilon, double (*)()),
    ROUTINE(r8_huge, double (*)()),
};

/* Jexa's own additions around the collection. */
const Routine support[3] = {
    ROUTINE(set_fatal_exit_hook, jx::geometry::fatal_exit_hook (*)(jx::geometry::fatal_exit_hook)),
    ROUTINE(seed_from_time, int (*)(const std::tm&)),
    ROUTINE(timestamp_text, std::string (*)(const std::tm&)),
};

// Rows have indices 0 to 35. A 37th row under the bound 36 is a compile error; with only 35 rows,
// row 35 stays null and the test stops with "integer has an empty row 35". One more routine
// therefore means 37 here and 576 in the closing check.
const Routine integer[36] = {
    ROUTINE(i4_max, int (*)(int, int)),
    ROUTINE(i4_min, int (*)(int, int)),
    ROUTINE(i4_sign, int (*)(int)),
    ROUTINE(i4_swap, void (*)(int*, int*)),
    ROUTINE(i4_factorial2, int (*)(int)),
    ROUTINE(i4_gcd, int (*)(int, int)),
    ROUTINE(i4_lcm, int (*)(int, int)),
    ROUTINE(i4_modp, int (*)(int, int)),
    ROUTINE(i4_wrap, int (*)(int, int, int)),
    ROUTINE(i4_dedekind_factor, double (*)(int, int)),
    ROUTINE(i4_dedekind_sum, double (*)(int, int)),
    ROUTINE(i4vec_copy, void (*)(int, const int[], int[])),
    ROUTINE(i4vec_zero, void (*)(int, int[])),
    ROUTINE(i4vec_indicator_new, int* (*)(int)),
    ROUTINE(i4vec_product, int (*)(int, const int[])),
    ROUTINE(i4vec_lcm, int (*)(int, const int[])),
    ROUTINE(i4vec_reverse, void (*)(int, int[])),
    ROUTINE(i4vec_heap_d, void (*)(int, int[])),
    ROUTINE(i4vec_sort_heap_a, void (*)(int, int[])),
    ROUTINE(i4vec_sorted_unique, void (*)(int, int[], int*)),
    ROUTINE(i4vec2_compare, int (*)(int, const int[], const int[], int, int)),
    ROUTINE(i4vec2_sort_a, void (*)(int, int[], int[])),
    ROUTINE(i4vec2_sorted_unique, void (*)(int, int[], int[], int*)),
    ROUTINE(i4col_compare, int (*)(int, int, const int[], int, int)),
    ROUTINE(i4col_swap, void (*)(int, int, int[], int, int)),
    ROUTINE(i4col_sort_a, void (*)(int, int, int[])),
    ROUTINE(i4col_sorted_unique_count, int (*)(int, int, const int[])),
    ROUTINE(i4col_find_item, void (*)(int, int, const int[], int, int*, int*)),
    ROUTINE(i4col_find_pair_wrap, void (*)(int, int, const int[], int, int, int*, int*)),
    ROUTINE(i4row_compare, int (*)(int, int, const int[], int, int)),
    ROUTINE(i4row_swap, void (*)(int, int, int[], int, int)),
    ROUTINE(i4row_sort_a, void (*)(int, int, int[])),
    ROUTINE(perm_check, bool (*)(int, const int[])),
    ROUTINE(perm_inv, void (*)(int, int[])),
    ROUTINE(tuple_next2, void (*)(int, const int[], const int[], int[], int*)),
    ROUTINE(sort_heap_external, void (*)(int, int*, int*, int*, int)),
};

// The r4_ rows show why the cast asks for the exact type. A call to r4_abs with a double would
// convert the value silently, but a pointer to a function on float does not convert to one on
// double. Results also come back in two styles: rtp_to_xyz fills a double[3] given by the caller,
// while tp_to_xyz and radec_to_xyz return a double*, and a row must state the right one.
const Routine scalar[34] = {
    ROUTINE(r8_abs, double (*)(double)),
    ROUTINE(r4_abs, float (*)(float)),
    ROUTINE(r8_max, double (*)(double, double)),
    ROUTINE(r8_min, double (*)(double, double)),
    ROUTINE(r8_sign, double (*)(double)),
    ROUTINE(r8_sign_opposite_strict, bool (*)(double, double)),
    ROUTINE(r8_swap, void (*)(double*, double*)),
    ROUTINE(r8_nint, int (*)(double)),
    ROUTINE(r4_nint, int (*)(float)),
    ROUTINE(r8_modp, double (*)(double, double)),
    ROUTINE(atan4, double (*)(double, double)),
    ROUTINE(sin_deg, double (*)(double)),
    ROUTINE(cos_deg, double (*)(double)),
    ROUTINE(tan_deg, double (*)(double)),
    ROUTINE(cot_deg, double (*)(double)),
    ROUTINE(cot_rad, double (*)(double)),
    ROUTINE(csc_deg, double (*)(double)),
    ROUTINE(sec_deg, double (*)(double)),
    ROUTINE(degrees_to_radians, double (*)(double)),
    ROUTINE(radians_to_degrees, double (*)(double)),
    ROUTINE(dms_to_radians, double (*)(int, int, int)),
    ROUTINE(radians_to_dms, void (*)(double, int*, int*, int*)),
    ROUTINE(haversine, double (*)(double)),
    ROUTINE(sin_power_int, double (*)(double, double, int)),
    ROUTINE(arc_cosine, double (*)(double)),
    ROUTINE(polar_to_xy, void (*)(double, double, double[2])),
    ROUTINE(xy_to_polar, void (*)(const double[2], double*, double*)),
    ROUTINE(rtp_to_xyz, void (*)(double, double, double, double[3])),
    ROUTINE(xyz_to_rtp, void (*)(const double[3], double*, double*, double*)),
    ROUTINE(tp_to_xyz, double* (*)(double, double)),
    ROUTINE(xyz_to_tp, void (*)(const double[3], double*, double*)),
    ROUTINE(radec_to_xyz, double* (*)(double, double)),
    ROUTINE(xyz_to_radec, void (*)(const double[3], double*, double*)),
    ROUTINE(radec_distance_3d, double (*)(double, double, double, double)),
};

// Where a row has a plain int length it stands first; the fixed 2D and 3D rows have none. The two
// kinds of cross product differ in their result, a double in 2D and a double* in 3D. In
// r82vec_permute the int[] is not const, so the routine may write to it, and a caller must not
// pass an array it has declared const.
const Routine vector[32] = {
    ROUTINE(r8vec_copy, void (*)(int, const double[], double[])),
    ROUTINE(r8vec_zero, void (*)(int, double[])),
    ROUTINE(r8vec_swap, void (*)(int, double[], double[])),
    ROUTINE(r8vec_norm, double (*)(int, const double[])),
    ROUTINE(r8vec_normsq, double (*)(int, const double[])),
    ROUTINE(r8vec_norm_affine, double (*)(int, const double[], const double[])),
    ROUTINE(r8vec_normsq_affine, double (*)(int, const double[], const double[])),
    ROUTINE(r8vec_distance, double (*)(int, const double[], const double[])),
    ROUTINE(enorm0_nd, double (*)(int, const double[], const double[])),
    ROUTINE(r8vec_dot_product, double (*)(int, const double[], const double[])),
    ROUTINE(r8vec_dot_product_affine, double (*)(int, const double[], const double[], const double[])),
    ROUTINE(r8vec_eq, bool (*)(int, const double[], const double[])),
    ROUTINE(r8vec_gt, bool (*)(int, const double[], const double[])),
    ROUTINE(r8vec_lt, bool (*)(int, const double[], const double[])),
    ROUTINE(r8vec_positive_strict, bool (*)(int, const double[])),
    ROUTINE(r8vec_negative_strict, bool (*)(int, const double[])),
    ROUTINE(r8vec_max, double (*)(int, const double[])),
    ROUTINE(r8vec_min, double (*)(int, const double[])),
    ROUTINE(r8vec_mean, double (*)(int, const double[])),
    ROUTINE(r8vec_variance, double (*)(int, const double[])),
    ROUTINE(r8vec_bracket, void (*)(int, const double[], double, int*, int*)),
    ROUTINE(r8vec_cross_product_2d, double (*)(const double[2], const double[2])),
    ROUTINE(r8vec_cross_product_affine_2d, double (*)(const double[2], const double[2], const double[2])),
    ROUTINE(r8vec_cross_product_3d, double* (*)(const double[3], const double[3])),
    ROUTINE(r8vec_cross_product_affine_3d, double* (*)(const double[3], const double[3], const double[3])),
    ROUTINE(r8vec_scalar_triple_product, double (*)(const double[3], const double[3], const double[3])),
    ROUTINE(r8vec_angle_3d, double (*)(const double[3], const double[3])),
    ROUTINE(r8vec_any_normal, double* (*)(int, const double[])),
    ROUTINE(r82vec_part_quick_a, void (*)(int, double[], int*, int*)),
    ROUTINE(r82vec_sort_quick_a, void (*)(int, double[])),
    ROUTINE(r82vec_sort_heap_index_a, int* (*)(int, const double[])),
    ROUTINE(r82vec_permute, void (*)(int, double[], int[])),
};

// The four r8mat_det rows have one and the same type once the bounds 4, 9, 16 and 25 have decayed
// to const double*. Those numbers are the entries of square matrices of order 2, 3, 4 and 5, so
// they tell a caller how much memory must stand behind the pointer. r8mat_solve returns an int and
// has a writable array, while r8mat_solve_2d returns a double* and leaves its arrays const.
const Routine matrix[13] = {
    ROUTINE(r8mat_copy, void (*)(int, int, const double[], double[])),
    ROUTINE(r8mat_det_2d, double (*)(const double[4])),
    ROUTINE(r8mat_det_3d, double (*)(const double[9])),
    ROUTINE(r8mat_det_4d, double (*)(const double[16])),
    ROUTINE(r8mat_det_5d, double (*)(const double[25])),
    ROUTINE(r8mat_inverse_2d, double* (*)(const double[4])),
    ROUTINE(r8mat_inverse_3d, double* (*)(const double[9])),
    ROUTINE(r8mat_mv, double* (*)(int, int, const double[], const double[])),
    ROUTINE(r8mat_solve, int (*)(int, int, double[])),
    ROUTINE(r8mat_solve_2d, double* (*)(const double[4], const double[2], double*)),
    ROUTINE(dge_fa, int (*)(int, double[], int[])),
    ROUTINE(dge_sl, void (*)(int, const double[], const int[], double[], int)),
    ROUTINE(dge_det, double (*)(int, const double[], const int[])),
};

// Eleven rows take an int*, which lets the routine change the caller's integer; get_seed,
// random_initialize and timestamp have none. In r8mat_uniform_01 the int* stands before the output
// array and not at the end. unsigned long is spelled out because it is a type of its own: its
// width differs between platforms, and std::uint64_t in its place would match on some of them
// only.
const Routine random[14] = {
    ROUTINE(r8_uniform_01, double (*)(int*)),
    ROUTINE(r8_uniform, double (*)(double, double, int*)),
    ROUTINE(i4_uniform, int (*)(int, int, int*)),
    ROUTINE(r8_normal_01, double (*)(int*)),
    ROUTINE(r8vec_uniform_01_new, double* (*)(int, int*)),
    ROUTINE(r8vec_uniform_new, double* (*)(int, double, double, int*)),
    ROUTINE(r8vec_normal_01_new, double* (*)(int, int*)),
    ROUTINE(i4vec_uniform_new, int* (*)(int, int, int, int*)),
    ROUTINE(r8mat_uniform_01, void (*)(int, int, int*, double[])),
    ROUTINE(r8mat_uniform_01_new, double* (*)(int, int, int*)),
    ROUTINE(r8mat_uniform_new, double* (*)(int, int, double, double, int*)),
    ROUTINE(get_seed, int (*)()),
    ROUTINE(random_initialize, unsigned long (*)(unsigned long)),
    ROUTINE(timestamp, void (*)()),
};

// tmat_mxp and tmat_mxv have identical types, and so do several of the quaternion rows, so there
// the name alone tells which routine a row holds. const marks the inputs: tmat_mxm reads two
// arrays of 16 and writes the third. tmat_rot_axis wants a char and tmat_shear a string by value,
// and neither would accept the other in the cast.
const Routine transform[23] = {
    ROUTINE(tmat_init, void (*)(double[16])),
    ROUTINE(tmat_mxm, void (*)(const double[16], const double[16], double[16])),
    ROUTINE(tmat_mxp, void (*)(const double[16], const double[3], double[3])),
    ROUTINE(tmat_mxv, void (*)(const double[16], const double[3], double[3])),
    ROUTINE(tmat_mxp2, void (*)(const double[16], const double[], double[], int)),
    ROUTINE(tmat_rot_axis, void (*)(const double[16], double[16], double, char)),
    ROUTINE(tmat_rot_vector, void (*)(const double[16], double[16], double, const double[3])),
    ROUTINE(tmat_scale, void (*)(const double[16], double[16], const double[3])),
    ROUTINE(tmat_shear, void (*)(const double[16], double[16], S, double)),
    ROUTINE(tmat_trans, void (*)(const double[16], double[16], const double[3])),
    ROUTINE(rotation_axis_vector_3d, void (*)(const double[3], double, const double[3], double[3])),
    ROUTINE(rotation_axis2mat_3d, void (*)(const double[3], double, double[9])),
    ROUTINE(rotation_axis2quat_3d, void (*)(const double[3], double, double[4])),
    ROUTINE(rotation_mat_vector_3d, void (*)(const double[9], const double[3], double[3])),
    ROUTINE(rotation_mat2axis_3d, void (*)(const double[9], double[3], double*)),
    ROUTINE(rotation_mat2quat_3d, void (*)(const double[9], double[4])),
    ROUTINE(rotation_quat_vector_3d, void (*)(const double[4], const double[3], double[3])),
    ROUTINE(rotation_quat2axis_3d, void (*)(const double[4], double[3], double*)),
    ROUTINE(rotation_quat2mat_3d, void (*)(const double[4], double[9])),
    ROUTINE(quat_conj, double* (*)(const double[4])),
    ROUTINE(quat_inv, double* (*)(const double[4])),
    ROUTINE(quat_mul, double* (*)(const double[4], const double[4])),
    ROUTINE(quat_norm, double (*)(const double[4])),
};

// Three rows share the list of six doubles and two double* and differ only in what they return:
// int for parabola_ex, bool for minquad, void for minabs. The cast keeps them apart, since
// pointers to functions with different return types do not convert. parabola_ex2 has the same six
// inputs but five outputs, eleven parameters against eight.
const Routine minimise[4] = {
    ROUTINE(parabola_ex, int (*)(double, double, double, double, double, double, double*, double*)),
    ROUTINE(parabola_ex2, int (*)(double, double, double, double, double, double, double*, double*, double*,
                                  double*, double*)),
    ROUTINE(minquad, bool (*)(double, double, double, double, double, double, double*, double*)),
    ROUTINE(minabs, void (*)(double, double, double, double, double, double, double*, double*)),
};

// In the printing rows the text comes last and by value. Each _some row puts four more ints in
// front of it, so i4mat_print has four parameters and i4mat_print_some eight. lvec_print needs a
// real array of bool; a std::vector<bool> has none to offer, as it packs its elements.
const Routine print[15] = {
    ROUTINE(i4vec_print, void (*)(int, const int[], S)),
    ROUTINE(lvec_print, void (*)(int, const bool[], S)),
    ROUTINE(r8vec_print, void (*)(int, const double[], S)),
    ROUTINE(r82vec_print, void (*)(int, const double[], S)),
    ROUTINE(r8vec_print_2d, void (*)(double, double, S)),
    ROUTINE(r8vec_print_3d, void (*)(double, double, double, S)),
    ROUTINE(i4mat_print, void (*)(int, int, const int[], S)),
    ROUTINE(i4mat_print_some, void (*)(int, int, const int[], int, int, int, int, S)),
    ROUTINE(i4mat_transpose_print, void (*)(int, int, const int[], S)),
    ROUTINE(i4mat_transpose_print_some, void (*)(int, int, const int[], int, int, int, int, S)),
    ROUTINE(r8mat_print, void (*)(int, int, const double[], S)),
    ROUTINE(r8mat_print_some, void (*)(int, int, const double[], int, int, int, int, S)),
    ROUTINE(r8mat_transpose_print, void (*)(int, int, const double[], S)),
    ROUTINE(r8mat_transpose_print_some, void (*)(int, int, const double[], int, int, int, int, S)),
    ROUTINE(s_len_trim, int (*)(S)),
};

// Rows ending in _2d and _3d often have one type, because const double[2] and const double[3]
// decay alike; the suffix has to tell a caller how many coordinates are read. The coefficient
// forms do differ: line_imp rows take three doubles before the point, line_par rows four in 2D and
// six in 3D, for a direction and a base point of two or three components each.
const Routine pointline[16] = {
    ROUTINE(line_exp_point_dist_2d, double (*)(const double[2], const double[2], const double[2])),
    ROUTINE(line_exp_point_dist_3d, double (*)(const double[3], const double[3], const double[3])),
    ROUTINE(line_exp_point_dist_signed_2d, double (*)(const double[2], const double[2], const double[2])),
    ROUTINE(line_exp_point_near_2d,
            void (*)(const double[2], const double[2], const double[2], double[2], double*, double*)),
    ROUTINE(line_exp_point_near_3d,
            void (*)(const double[3], const double[3], const double[3], double[3], double*, double*)),
    ROUTINE(line_exp_perp_2d, double* (*)(const double[2], const double[2], const double[2], bool*)),
    ROUTINE(line_imp_point_dist_2d, double (*)(double, double, double, const double[2])),
    ROUTINE(line_imp_point_dist_signed_2d, double (*)(double, double, double, const double[2])),
    ROUTINE(line_par_point_dist_2d, double (*)(double, double, double, double, const double[2])),
    ROUTINE(line_par_point_dist_3d, double (*)(double, double, double, double, double, double, const double[3])),
    ROUTINE(segment_point_dist_2d, double (*)(const double[2], const double[2], const double[2])),
    ROUTINE(segment_point_dist_3d, double (*)(const double[3], const double[3], const double[3])),
    ROUTINE(segment_point_near_2d,
            void (*)(const double[2], const double[2], const double[2], double[2], double*, double*)),
    ROUTINE(segment_point_near_3d,
            void (*)(const double[3], const double[3], const double[3], double[3], double*, double*)),
    ROUTINE(segment_point_coords_2d, void (*)(const double[2], const double[2], const double[2], double*, double*)),
    ROUTINE(segment_point_coords_3d, void (*)(const double[3], const double[3], const double[3], double*, double*)),
};

// These are the sixteen routines called in lines2d_test.cpp, and the two files complement each
// other. lines_par_angle_2d takes eight doubles, so this row fixes their number but not their
// order. The order shows in the calls there, where lines_par_int_2d(1, 0, 0, 0, 0, 2, 3, -4) gives
// direction before point for each line.
const Routine lines2d[16] = {
    ROUTINE(line_exp2imp_2d, void (*)(const double[2], const double[2], double*, double*, double*)),
    ROUTINE(line_exp2par_2d, void (*)(const double[2], const double[2], double*, double*, double*, double*)),
    ROUTINE(line_imp2exp_2d, void (*)(double, double, double, double[2], double[2])),
    ROUTINE(line_imp2par_2d, void (*)(double, double, double, double*, double*, double*, double*)),
    ROUTINE(line_par2exp_2d, void (*)(double, double, double, double, double[2], double[2])),
    ROUTINE(line_par2imp_2d, void (*)(double, double, double, double, double*, double*, double*)),
    ROUTINE(line_imp_is_degenerate_2d, bool (*)(double, double, double)),
    ROUTINE(line_exp_normal_2d, double* (*)(const double[2], const double[2])),
    ROUTINE(lines_exp_equal_2d, bool (*)(const double[2], const double[2], const double[2], const double[2])),
    ROUTINE(lines_exp_parallel_2d, bool (*)(const double[2], const double[2], const double[2], const double[2])),
    ROUTINE(lines_imp_angle_2d, double (*)(double, double, double, double, double, double)),
    ROUTINE(lines_par_angle_2d, double (*)(double, double, double, double, double, double, double, double)),
    ROUTINE(lines_imp_dist_2d, double (*)(double, double, double, double, double, double)),
    ROUTINE(lines_imp_int_2d, void (*)(double, double, double, double, double, double, int*, double[2])),
    ROUTINE(lines_exp_int_2d,
            void (*)(const double[2], const double[2], const double[2], const double[2], int*, double[2])),
    ROUTINE(lines_par_int_2d,
            void (*)(double, double, double, double, double, double, double, double, double*, double*, double[2])),
};

// The dimension has no fixed place among the nd rows: line_exp_is_degenerate_nd takes it first and
// lines_exp_angle_nd last. Since an int does not match a const double[], a row with the wrong
// order fails to compile. The two lines_par rows take twelve doubles, three for a direction and
// three for a point, for each of two lines.
const Routine lines3d[10] = {
    ROUTINE(line_exp_is_degenerate_nd, bool (*)(int, const double[], const double[])),
    ROUTINE(line_exp2par_3d,
            void (*)(const double[3], const double[3], double*, double*, double*, double*, double*, double*)),
    ROUTINE(lines_exp_parallel_3d, bool (*)(const double[3], const double[3], const double[3], const double[3])),
    ROUTINE(lines_exp_angle_3d, double (*)(const double[3], const double[3], const double[3], const double[3])),
    ROUTINE(lines_exp_angle_nd, double (*)(const double[], const double[], const double[], const double[], int)),
    ROUTINE(lines_par_angle_3d,
            double (*)(double, double, double, double, double, double, double, double, double, double, double, double)),
    ROUTINE(lines_exp_dist_3d, double (*)(const double[3], const double[3], const double[3], const double[3])),
    ROUTINE(lines_exp_dist_3d_2, double (*)(const double[3], const double[3], const double[3], const double[3])),
    ROUTINE(lines_exp_near_3d,
            void (*)(const double[3], const double[3], const double[3], const double[3], double[3], double[3])),
    ROUTINE(lines_par_dist_3d,
            double (*)(double, double, double, double, double, double, double, double, double, double, double, double)),
};

// The imp rows take a plane as four doubles, so planes_imp_angle_3d has eight;
// plane_imp_is_degenerate_3d is the exception with three. The uniform rows differ by more than the
// suffix: the nd one has an int in front of the int*, and the 3d one starts with the int*.
// plane_normal_qr_to_xyz and plane_normal_xyz_to_qr share one type and are told apart by name.
const Routine plane[18] = {
    ROUTINE(plane_exp_normal_3d, void (*)(const double[3], const double[3], const double[3], double[3])),
    ROUTINE(plane_exp2imp_3d,
            void (*)(const double[3], const double[3], const double[3], double*, double*, double*, double*)),
    ROUTINE(plane_exp2normal_3d, void (*)(const double[3], const double[3], const double[3], double[3], double[3])),
    ROUTINE(plane_exp_point_dist_3d, double (*)(const double[3], const double[3], const double[3], const double[3])),
    ROUTINE(plane_imp_is_degenerate_3d, bool (*)(double, double, double)),
    ROUTINE(plane_imp_point_dist_3d, double (*)(double, double, double, double, const double[3])),
    ROUTINE(plane_imp_point_dist_signed_3d, double (*)(double, double, double, double, const double[3])),
    ROUTINE(plane_imp_point_near_3d, void (*)(double, double, double, double, const double[3], double[3])),
    ROUTINE(plane_imp2normal_3d, void (*)(double, double, double, double, double[3], double[3])),
    ROUTINE(plane_imp2exp_3d, void (*)(double, double, double, double, double[3], double[3], double[3])),
    ROUTINE(plane_normal2imp_3d, void (*)(const double[3], const double[3], double*, double*, double*, double*)),
    ROUTINE(plane_normal2exp_3d, void (*)(const double[3], const double[3], double[3], double[3], double[3])),
    ROUTINE(plane_normal_basis_3d, void (*)(const double[3], const double[3], double[3], double[3])),
    ROUTINE(plane_normal_qr_to_xyz,
            double* (*)(const double[3], const double[3], const double[3], const double[3], int, const double[])),
    ROUTINE(plane_normal_xyz_to_qr,
            double* (*)(const double[3], const double[3], const double[3], const double[3], int, const double[])),
    ROUTINE(planes_imp_angle_3d, double (*)(double, double, double, double, double, double, double, double)),
    ROUTINE(plane_normal_uniform_3d, void (*)(int*, double[3], double[3])),
    ROUTINE(plane_normal_uniform_nd, void (*)(int, int*, double[], double[])),
};

// The bounds read best as multiples of three coordinates: 9 is three points, 12 four and 18 six.
// Most inputs are const, but the second array of plane_normal_line_exp_int_3d is not, so the
// routine may change it and a caller has to pass writable memory. Turning it into a const
// parameter would change the type and stop this row from compiling.
const Routine planecut[12] = {
    ROUTINE(plane_imp_line_par_int_3d,
            bool (*)(double, double, double, double, double, double, double, double, double, double, double[3])),
    ROUTINE(plane_normal_line_exp_int_3d,
            int (*)(const double[3], double[3], const double[3], const double[3], double[3])),
    ROUTINE(plane_imp_segment_near_3d,
            void (*)(const double[3], const double[3], double, double, double, double, double*, double[3], double[3])),
    ROUTINE(plane_imp_triangle_near_3d,
            int (*)(const double[9], double, double, double, double, double*, double[18])),
    ROUTINE(plane_imp_triangle_int_add_3d,
            void (*)(const double[3], const double[3], double, double, int*, double[])),
    ROUTINE(plane_imp_triangle_int_3d, void (*)(double, double, double, double, const double[9], int*, double[9])),
    ROUTINE(plane_normal_triangle_int_3d, int (*)(const double[3], const double[3], const double[9], double[9])),
    ROUTINE(plane_normal_tetrahedron_intersect,
            void (*)(const double[3], const double[3], const double[12], int*, double[12])),
    ROUTINE(plane_exp_pro2,
            void (*)(const double[3], const double[3], const double[3], int, const double[], double[], double[])),
    ROUTINE(plane_exp_pro3,
            void (*)(const double[3], const double[3], const double[3], int, const double[], double[])),
    ROUTINE(plane_exp_project_3d,
            void (*)(const double[3], const double[3], const double[3], const double[3], int, const double[],
                     double[], int[])),
    ROUTINE(plane_exp_grid_3d,
            void (*)(const double[3], const double[3], const double[3], int*, int*, double[], int[], int, int, int*)),
};

// The 1D and 2D members of a pair are built differently. segments_int_1d returns a double and has
// two double* outputs, while segments_int_2d returns nothing and reports through an int* and an
// array. segments_dist_3d and segments_dist_3d_old have the same type, so both rows are needed:
// neither would notice that the other had gone.
const Routine segment[8] = {
    ROUTINE(segment_contains_point_1d, void (*)(double, double, double, double*)),
    ROUTINE(segment_contains_point_2d, void (*)(const double[2], const double[2], const double[2], double[2])),
    ROUTINE(segments_int_1d, double (*)(double, double, double, double, double*, double*)),
    ROUTINE(segments_int_2d,
            void (*)(const double[2], const double[2], const double[2], const double[2], int*, double[2])),
    ROUTINE(segments_dist_2d, double (*)(const double[2], const double[2], const double[2], const double[2])),
    ROUTINE(segments_dist_3d, double (*)(const double[3], const double[3], const double[3], const double[3])),
    ROUTINE(segments_dist_3d_old, double (*)(const double[3], const double[3], const double[3], const double[3])),
    ROUTINE(segments_curvature_2d, double (*)(const double[2], const double[2], const double[2])),
};

// The bisector rows follow the line forms: three double* for the coefficients a, b, c and four for
// f, g, x0, y0. In points_hull_2d the int* and the int[] that follows are the same type to the
// compiler; the brackets only tell the reader that the second is an array. The near rows for a
// single point return an int and fill a double*, those for many points return an int*.
const Routine pointset[15] = {
    ROUTINE(points_dist_2d, double (*)(const double[2], const double[2])),
    ROUTINE(points_dist_3d, double (*)(const double[3], const double[3])),
    ROUTINE(points_dist_nd, double (*)(int, const double[], const double[])),
    ROUTINE(points_bisect_line_imp_2d, void (*)(const double[2], const double[2], double*, double*, double*)),
    ROUTINE(points_bisect_line_par_2d,
            void (*)(const double[2], const double[2], double*, double*, double*, double*)),
    ROUTINE(points_colin_2d, double (*)(const double[2], const double[2], const double[2])),
    ROUTINE(points_colin_3d, double (*)(const double[3], const double[3], const double[3])),
    ROUTINE(points_centroid_2d, int (*)(int, const double[])),
    ROUTINE(points_avoid_point_naive_2d, bool (*)(int, const double[], const double[2])),
    ROUTINE(points_point_near_naive_2d, int (*)(int, const double[], const double[2], double*)),
    ROUTINE(points_point_near_naive_3d, int (*)(int, const double[], const double[3], double*)),
    ROUTINE(points_point_near_naive_nd, int (*)(int, int, const double[], const double[], double*)),
    ROUTINE(points_points_near_naive_2d, int* (*)(int, const double[], int, const double[])),
    ROUTINE(points_points_near_naive_3d, int* (*)(int, const double[], int, const double[])),
    ROUTINE(points_hull_2d, void (*)(int, const double[], int*, int[])),
};

// One routine still gets an array, with bound 1, because FAMILY takes the size of an array and the
// loop walks rows. The string stands first here, unlike in the r8vec_print and r8mat_print rows,
// where it comes last.
const Routine plot[1] = {
    ROUTINE(points_plot, void (*)(S, int, const double[], bool)),
};

// The halfspace rows write to a double[12], room for four points of three coordinates. That is
// enough, since cutting a triangle with one plane leaves at most a quadrilateral. Their first
// arguments differ by form: three doubles, four doubles, or two const double[3], so these three
// rows cannot be exchanged without a compile error.
const Routine box[10] = {
    ROUTINE(box_01_contains_point_2d, bool (*)(const double[2])),
    ROUTINE(box_01_contains_point_nd, bool (*)(int, const double[])),
    ROUTINE(box_contains_point_2d, bool (*)(const double[2], const double[2], const double[2])),
    ROUTINE(box_contains_point_nd, bool (*)(int, const double[], const double[], const double[])),
    ROUTINE(box_segment_clip_2d, int (*)(const double[2], const double[2], double[2], double[2])),
    ROUTINE(box_ray_int_2d, void (*)(const double[2], const double[2], const double[2], const double[2], double[2])),
    ROUTINE(halfplane_contains_point_2d, bool (*)(const double[2], const double[2], const double[2])),
    ROUTINE(halfspace_triangle_int_3d, int (*)(double, double, double, const double[9], double[12])),
    ROUTINE(halfspace_imp_triangle_int_3d, int (*)(double, double, double, double, const double[9], double[12])),
    ROUTINE(halfspace_norm_triangle_int_3d, int (*)(const double[3], const double[3], const double[9], double[12])),
};

// glob2loc_3d and loc2glob_3d agree in all nine parameters, so only the name fixes the direction
// of the mapping. vector_unit_nd has a single array and it is writable, so a caller who still
// needs the old values has to copy them first. conv3d begins with a char; a routine taking a
// string there would need a different row.
const Routine direction[17] = {
    ROUTINE(direction_uniform_2d, double* (*)(int*)),
    ROUTINE(direction_uniform_3d, double* (*)(int*)),
    ROUTINE(direction_uniform_nd, double* (*)(int, int*)),
    ROUTINE(direction_pert_3d, double* (*)(double, const double[3], int*)),
    ROUTINE(vector_directions_nd, void (*)(int, const double[], double[])),
    ROUTINE(vector_rotate_2d, void (*)(const double[2], double, double[2])),
    ROUTINE(vector_rotate_base_2d, void (*)(const double[2], const double[2], double, double[2])),
    ROUTINE(vector_rotate_3d, void (*)(const double[3], const double[3], double, double[3])),
    ROUTINE(vector_separation_2d, double (*)(const double[2], const double[2])),
    ROUTINE(vector_separation_3d, double (*)(const double[3], const double[3])),
    ROUTINE(vector_separation_nd, double (*)(int, const double[], const double[])),
    ROUTINE(vector_unit_nd, void (*)(int, double[])),
    ROUTINE(basis_map_3d, double* (*)(const double[9], const double[9])),
    ROUTINE(glob2loc_3d,
            void (*)(double, double, double, double, double, double, const double[3], const double[3], double[3])),
    ROUTINE(loc2glob_3d,
            void (*)(double, double, double, double, double, double, const double[3], const double[3], double[3])),
    ROUTINE(provec, void (*)(int, int, double[], const double[], double[], double[])),
    ROUTINE(conv3d, void (*)(char, double, int, const double[], double[])),
};

/* arc_cosine is listed with the scalars, where it was built. */
const Routine angle[11] = {
    ROUTINE(arc_sine, double (*)(double)),
    ROUTINE(angle_deg_2d, double (*)(const double[2], const double[2], const double[2])),
    ROUTINE(angle_rad_2d, double (*)(const double[2], const double[2], const double[2])),
    ROUTINE(anglei_deg_2d, double (*)(const double[2], const double[2], const double[2])),
    ROUTINE(anglei_rad_2d, double (*)(const double[2], const double[2], const double[2])),
    ROUTINE(angle_turn_2d, double (*)(const double[2], const double[2], const double[2])),
    ROUTINE(angle_contains_ray_2d, bool (*)(const double[2], const double[2], const double[2], const double[2])),
    ROUTINE(angle_rad_3d, double (*)(const double[3], const double[3], const double[3])),
    ROUTINE(angle_rad_nd, double (*)(int, const double[], const double[])),
    ROUTINE(angle_half_2d, double* (*)(const double[2], const double[2], const double[2])),
    ROUTINE(angle_box_2d, void (*)(double, const double[2], const double[2], const double[2], double[2], double[2])),
};

// A const double[6] holds three vertices with two coordinates and a const double[9] three with
// three, while the double[3] of triangle_area_heron is one number per side. Variants of one
// quantity are separate routines: triangle_area_3d, _2 and _3 share a type and each has its row. A
// _new name returns a double* where its partner, such as triangle_angles_2d, fills the caller's
// array.
const Routine triangle[27] = {
    ROUTINE(triangle_area_2d, double (*)(const double[6])),
    ROUTINE(triangle_area_3d, double (*)(const double[9])),
    ROUTINE(triangle_area_3d_2, double (*)(const double[9])),
    ROUTINE(triangle_area_3d_3, double (*)(const double[9])),
    ROUTINE(triangle_area_heron, double (*)(const double[3])),
    ROUTINE(triangle_area_vector_3d, double* (*)(const double[9])),
    ROUTINE(triangle_angles_2d, void (*)(const double[6], double[3])),
    ROUTINE(triangle_angles_2d_new, double* (*)(const double[6])),
    ROUTINE(triangle_angles_3d, void (*)(const double[9], double[3])),
    ROUTINE(triangle_angles_3d_new, double* (*)(const double[9])),
    ROUTINE(triangle_edge_length_2d, double* (*)(const double[6])),
    ROUTINE(triangle_diameter_2d, double (*)(const double[6])),
    ROUTINE(triangle_quality_2d, double (*)(const double[6])),
    ROUTINE(triangle_orientation_2d, int (*)(const double[6])),
    ROUTINE(triangle_is_degenerate_nd, bool (*)(int, const double[])),
    ROUTINE(triangle_centroid_2d, double* (*)(const double[6])),
    ROUTINE(triangle_centroid_3d, double* (*)(const double[9])),
    ROUTINE(triangle_circumcenter_2d, double* (*)(const double[6])),
    ROUTINE(triangle_circumcenter_2d_2, double* (*)(const double[6])),
    ROUTINE(triangle_circumcenter, double* (*)(int, const double[])),
    ROUTINE(triangle_circumcircle_2d, void (*)(const double[6], double*, double[2])),
    ROUTINE(triangle_circumcircle_2d_2, void (*)(const double[6], double*, double[2])),
    ROUTINE(triangle_circumradius_2d, double (*)(const double[6])),
    ROUTINE(triangle_incenter_2d, void (*)(const double[6], double[2])),
    ROUTINE(triangle_incircle_2d, void (*)(const double[6], double[2], double*)),
    ROUTINE(triangle_inradius_2d, double (*)(const double[6])),
    ROUTINE(triangle_orthocenter_2d, void (*)(const double[6], double[2], bool*)),
};

// The three triangle_contains_point_2d rows have one type, so a caller can move from one to
// another without changing the arguments. The two contains_line rows report through a bool* and
// return nothing, unlike those three, which return the bool. In the lattice rows the int[2] and
// the bool* are both writable, while the int[3] is const.
const Routine trianglepoint[19] = {
    ROUTINE(triangle_barycentric_2d, double* (*)(const double[6], const double[2])),
    ROUTINE(triangle_xy_to_xsi_2d, void (*)(const double[6], const double[2], double[3])),
    ROUTINE(triangle_xsi_to_xy_2d, void (*)(const double[6], const double[3], double[2])),
    ROUTINE(triangle_contains_point_2d_1, bool (*)(const double[6], const double[2])),
    ROUTINE(triangle_contains_point_2d_2, bool (*)(const double[6], const double[2])),
    ROUTINE(triangle_contains_point_2d_3, bool (*)(const double[6], const double[2])),
    ROUTINE(triangle_contains_line_exp_3d,
            void (*)(const double[9], const double[3], const double[3], bool*, double[3])),
    ROUTINE(triangle_contains_line_par_3d,
            void (*)(const double[9], const double[3], const double[3], bool*, double[3])),
    ROUTINE(triangle_line_imp_int_2d, void (*)(const double[6], double, double, double, int*, double[6])),
    ROUTINE(triangle_point_dist_2d, double (*)(const double[6], const double[2])),
    ROUTINE(triangle_point_dist_3d, double (*)(const double[9], const double[3])),
    ROUTINE(triangle_point_dist_signed_2d, double (*)(const double[6], const double[2])),
    ROUTINE(triangle_point_near_2d, void (*)(const double[6], const double[2], double[2], double*)),
    ROUTINE(triangle_gridpoints_2d, void (*)(const double[6], int, int, int*, double[])),
    ROUTINE(triangle_sample, void (*)(const double[6], int, int*, double[])),
    ROUTINE(triangle_lattice_point_next, void (*)(const int[3], int[2], bool*)),
    ROUTINE(triangle_lattice_layer_point_next, void (*)(const int[3], int[2], bool*)),
    ROUTINE(triangle_unit_lattice_point_num_2d, int (*)(int)),
    ROUTINE(triangle_right_lattice_point_num_2d, int (*)(int, int)),
};

// A double[4] in the intersection rows is room for two points in the plane, the most that a circle
// shares with a line or with a different circle. circle_imp_point_near_2d returns a double besides
// filling its point, whereas circle_arc_point_near_2d returns nothing and delivers its second
// result through a double*. Swapping the two styles changes the type and fails here.
const Routine circle[28] = {
    ROUTINE(circle_area_2d, double (*)(double)),
    ROUTINE(circle_dia2imp_2d, void (*)(const double[2], const double[2], double*, double[2])),
    ROUTINE(circle_exp2imp_2d, void (*)(const double[2], const double[2], const double[2], double*, double[2])),
    ROUTINE(circle_imp2exp_2d, void (*)(double, const double[2], double[2], double[2], double[2])),
    ROUTINE(circle_ppr2imp_2d, double* (*)(const double[2], const double[2], double)),
    ROUTINE(circle_pppr2imp_3d,
            void (*)(const double[3], const double[3], const double[3], double, double[6], double[3])),
    ROUTINE(circle_llr2imp_2d,
            double* (*)(const double[2], const double[2], const double[2], const double[2], double)),
    ROUTINE(circle_imp_contains_point_2d, bool (*)(double, const double[2], const double[2])),
    ROUTINE(circle_exp_contains_point_2d,
            int (*)(const double[2], const double[2], const double[2], const double[2])),
    ROUTINE(circle_sector_contains_point_2d, bool (*)(double, const double[2], double, double, const double[2])),
    ROUTINE(circle_imp_point_dist_2d, double (*)(double, const double[2], const double[2])),
    ROUTINE(circle_imp_point_dist_signed_2d, double (*)(double, const double[2], const double[2])),
    ROUTINE(circle_imp_point_near_2d, double (*)(double, const double[2], const double[2], double[2])),
    ROUTINE(circle_arc_point_near_2d,
            void (*)(double, const double[2], double, double, const double[2], double[2], double*)),
    ROUTINE(circle_imp_points_2d, double* (*)(double, const double[2], int)),
    ROUTINE(circle_imp_points_3d, double* (*)(double, const double[3], const double[3], int)),
    ROUTINE(circle_imp_points_arc_2d, void (*)(double, const double[2], double, double, int, double[])),
    ROUTINE(circle_imp_line_par_int_2d,
            void (*)(double, const double[2], double, double, double, double, int*, double[4])),
    ROUTINE(circles_imp_int_2d, void (*)(double, const double[2], double, const double[2], int*, double[4])),
    ROUTINE(circle_sector_area_2d, double (*)(double, const double[2], double, double)),
    ROUTINE(circle_sector_centroid_2d, double* (*)(double, const double[2], double, double)),
    ROUTINE(circle_lune_area_2d, double (*)(double, const double[2], double, double)),
    ROUTINE(circle_lune_centroid_2d, double* (*)(double, const double[2], double, double)),
    ROUTINE(circle_triangle_area_2d, double (*)(double, const double[2], double, double)),
    ROUTINE(circle_triple_angles_2d, void (*)(double, double, double, double*, double*, double*)),
    ROUTINE(circle_imp_print_2d, void (*)(double, const double[2], S)),
    ROUTINE(circle_imp_print_3d, void (*)(double, const double[3], const double[3], S)),
    ROUTINE(circle_sector_print_2d, void (*)(double, const double[2], double, double)),
};

// The point generators differ mainly in how many doubles follow the first array: three in
// ellipse_points_2d, four in super_ellipse_points_2d, five in ellipse_points_arc_2d, and then an
// int and the output. A double added or dropped stops the build. A change in the order of these
// doubles does not, so it needs a look at every call.
const Routine ellipse[10] = {
    ROUTINE(ellipse_area_2d, double (*)(double, double)),
    ROUTINE(ellipse_point_near_2d, double* (*)(double, double, const double[2])),
    ROUTINE(ellipse_point_dist_2d, double (*)(double, double, const double[2])),
    ROUTINE(ellipse_points_2d, void (*)(const double[2], double, double, double, int, double[])),
    ROUTINE(ellipse_points_arc_2d,
            void (*)(const double[2], double, double, double, double, double, int, double[])),
    ROUTINE(super_ellipse_points_2d, void (*)(const double[2], double, double, double, double, int, double[])),
    ROUTINE(annulus_area_2d, double (*)(double, double)),
    ROUTINE(annulus_sector_area_2d, double (*)(double, double, double, double)),
    ROUTINE(annulus_sector_centroid_2d, double* (*)(const double[2], double, double, double, double)),
    ROUTINE(disk_point_dist_3d, double (*)(const double[3], double, const double[3], const double[3])),
};

// The six rows from polygon_1_2d to polygon_yy_2d share the type of polygon_area_2d, an int and a
// const array in and a double out. polygon_is_convex returns an int, unlike the containment rows
// with their bool, so a row written with bool is rejected. polygon_area_3d has a writable
// double[3] at the end that polygon_area_3d_2 lacks.
const Routine polygon[25] = {
    ROUTINE(polygon_area_2d, double (*)(int, const double[])),
    ROUTINE(polygon_area_2d_2, double (*)(int, const double[])),
    ROUTINE(polygon_1_2d, double (*)(int, const double[])),
    ROUTINE(polygon_x_2d, double (*)(int, const double[])),
    ROUTINE(polygon_y_2d, double (*)(int, const double[])),
    ROUTINE(polygon_xx_2d, double (*)(int, const double[])),
    ROUTINE(polygon_xy_2d, double (*)(int, const double[])),
    ROUTINE(polygon_yy_2d, double (*)(int, const double[])),
    ROUTINE(polygon_area_3d, double (*)(int, const double[], double[3])),
    ROUTINE(polygon_area_3d_2, double (*)(int, const double[])),
    ROUTINE(polygon_centroid_2d, double* (*)(int, const double[])),
    ROUTINE(polygon_centroid_2d_2, double* (*)(int, const double[])),
    ROUTINE(polygon_centroid_3d, double* (*)(int, const double[])),
    ROUTINE(polygon_normal_3d, double* (*)(int, const double[])),
    ROUTINE(polygon_solid_angle_3d, double (*)(int, const double[], const double[3])),
    ROUTINE(polygon_angles_2d, double* (*)(int, const double[])),
    ROUTINE(polygon_diameter_2d, double (*)(int, const double[])),
    ROUTINE(polygon_contains_point_2d, bool (*)(int, const double[], const double[2])),
    ROUTINE(polygon_contains_point_2d_2, bool (*)(int, const double[], const double[2])),
    ROUTINE(polygon_is_convex, int (*)(int, const double[])),
    ROUTINE(polygon_expand_2d, double* (*)(int, const double[], double)),
    ROUTINE(polygon_lattice_area_2d, double (*)(int, int)),
    ROUTINE(polygon_inrad_data_2d, void (*)(int, double, double*, double*, double*)),
    ROUTINE(polygon_outrad_data_2d, void (*)(int, double, double*, double*, double*)),
    ROUTINE(polygon_side_data_2d, void (*)(int, double, double*, double*, double*)),
};

// The rows begin with two ints and a const array. polyline_length_nd alone returns a plain double;
// the other five return a double*. The extra argument of polyline_index_point_nd is a double and
// that of polyline_points_nd an int: a call would convert one into the other silently, the cast
// does not.
const Routine polyline[6] = {
    ROUTINE(polyline_arclength_nd, double* (*)(int, int, const double[])),
    ROUTINE(polyline_length_nd, double (*)(int, int, const double[])),
    ROUTINE(polyline_index_point_nd, double* (*)(int, int, const double[], double)),
    ROUTINE(polyline_points_nd, double* (*)(int, int, const double[], int)),
    ROUTINE(polyloop_arclength_nd, double* (*)(int, int, const double[])),
    ROUTINE(polyloop_points_nd, double* (*)(int, int, const double[], int)),
};

// The same bound can mean different shapes: const double[12] is four points in space in
// quad_area_3d, but six points in the plane in hexagon_contains_point_2d. The quad rows take their
// four corners in one array, while the parallelogram contains and dist rows take separate arrays
// for each point. hexagon_unit_area_2d has no parameter and hexagon_area_2d has one double.
const Routine quad[18] = {
    ROUTINE(quad_area_2d, double (*)(const double[8])),
    ROUTINE(quad_area2_2d, double (*)(const double[8])),
    ROUTINE(quad_area_3d, double (*)(const double[12])),
    ROUTINE(quad_contains_point_2d, bool (*)(const double[8], const double[2])),
    ROUTINE(quad_point_dist_2d, double (*)(const double[8], const double[2])),
    ROUTINE(quad_point_dist_signed_2d, double (*)(const double[8], const double[2])),
    ROUTINE(quad_point_near_2d, void (*)(const double[8], const double[2], double[2], double*)),
    ROUTINE(quad_convex_random, void (*)(int*, double[8])),
    ROUTINE(parallelogram_area_2d, double (*)(const double[8])),
    ROUTINE(parallelogram_area_3d, double (*)(const double[12])),
    ROUTINE(parallelogram_contains_point_2d,
            bool (*)(const double[2], const double[2], const double[2], const double[2])),
    ROUTINE(parallelogram_contains_point_3d,
            bool (*)(const double[3], const double[3], const double[3], const double[3])),
    ROUTINE(parallelogram_point_dist_3d,
            double (*)(const double[3], const double[3], const double[3], const double[3])),
    ROUTINE(hexagon_vertices_2d, void (*)(double[12])),
    ROUTINE(hexagon_unit_area_2d, double (*)()),
    ROUTINE(hexagon_area_2d, double (*)(double)),
    ROUTINE(hexagon_contains_point_2d, bool (*)(const double[12], const double[2])),
    ROUTINE(hexagon_shape_2d, void (*)(double, double[2])),
};

// Both double arrays and both int arrays are writable, so the caller must expect its data to be
// changed or reordered and keep a copy if the old state matters. Putting a const in front of any
// of them would be a different type and would need this row edited as well.
const Routine strings[1] = {
    ROUTINE(string_2d, void (*)(int, double[], double[], int*, int[], int[])),
};

// The nine ball and sphere rows return a double*. tetrahedron_sample_3d returns nothing and fills
// its last array, so there the caller provides the memory; cylinder_sample_3d has the same int and
// int* but returns a double*. A caller therefore cannot treat the two solids alike, and the rows
// keep that difference fixed.
const Routine sample[11] = {
    ROUTINE(ball_unit_sample_2d, double* (*)(int*)),
    ROUTINE(ball_unit_sample_3d, double* (*)(int*)),
    ROUTINE(ball_unit_sample_nd, double* (*)(int, int*)),
    ROUTINE(sphere_unit_sample_2d, double* (*)(int*)),
    ROUTINE(sphere_unit_sample_3d, double* (*)(int*)),
    ROUTINE(sphere_unit_sample_3d_2, double* (*)(int*)),
    ROUTINE(sphere_unit_sample_nd, double* (*)(int, int*)),
    ROUTINE(sphere_unit_sample_nd_2, double* (*)(int, int*)),
    ROUTINE(sphere_unit_sample_nd_3, double* (*)(int, int*)),
    ROUTINE(tetrahedron_sample_3d, void (*)(const double[12], int, int*, double[])),
    ROUTINE(cylinder_sample_3d, double* (*)(const double[3], const double[3], double, int, int*)),
};

// The nd rows take the dimension as an int in front of the doubles, as in sphere_cap_area_nd(int,
// double, double) beside sphere_cap_area_3d(double, double). Fifteen rows return their result as a
// double. The two _values rows return nothing and have three pointers, so a caller needs two int
// variables and a double to use them.
const Routine spheremeasure[17] = {
    ROUTINE(sphere_unit_area_nd, double (*)(int)),
    ROUTINE(sphere_unit_volume_nd, double (*)(int)),
    ROUTINE(sphere_k, double (*)(int)),
    ROUTINE(sphere_imp_area_nd, double (*)(int, double)),
    ROUTINE(sphere_imp_volume_nd, double (*)(int, double)),
    ROUTINE(sphere_imp_area_3d, double (*)(double)),
    ROUTINE(sphere_imp_volume_3d, double (*)(double)),
    ROUTINE(sphere_cap_area_2d, double (*)(double, double)),
    ROUTINE(sphere_cap_volume_2d, double (*)(double, double)),
    ROUTINE(sphere_cap_area_3d, double (*)(double, double)),
    ROUTINE(sphere_cap_volume_3d, double (*)(double, double)),
    ROUTINE(sphere_cap_area_nd, double (*)(int, double, double)),
    ROUTINE(sphere_cap_volume_nd, double (*)(int, double, double)),
    ROUTINE(sphere_imp_zone_area_3d, double (*)(double, double, double)),
    ROUTINE(sphere_imp_zone_volume_3d, double (*)(double, double, double)),
    ROUTINE(sphere_unit_area_values, void (*)(int*, int*, double*)),
    ROUTINE(sphere_unit_volume_values, void (*)(int*, int*, double*)),
};

// Each row starts with a const double[12], four vertices of three coordinates. The output bounds
// follow the solid: double[4] has one entry for each face, double[12] in the face angles has three
// for each of the four faces. Rows that return a double* show no length at all, so the number of
// values cannot be read from this table.
const Routine tetrahedron[15] = {
    ROUTINE(tetrahedron_barycentric_3d, double* (*)(const double[12], const double[3])),
    ROUTINE(tetrahedron_contains_point_3d, bool (*)(const double[12], const double[3])),
    ROUTINE(tetrahedron_centroid_3d, double* (*)(const double[12])),
    ROUTINE(tetrahedron_circumsphere_3d, void (*)(const double[12], double*, double[3])),
    ROUTINE(tetrahedron_insphere_3d, void (*)(const double[12], double*, double[3])),
    ROUTINE(tetrahedron_edge_length_3d, double* (*)(const double[12])),
    ROUTINE(tetrahedron_face_areas_3d, void (*)(const double[12], double[4])),
    ROUTINE(tetrahedron_face_angles_3d, void (*)(const double[12], double[12])),
    ROUTINE(tetrahedron_dihedral_angles_3d, double* (*)(const double[12])),
    ROUTINE(tetrahedron_solid_angles_3d, double* (*)(const double[12])),
    ROUTINE(tetrahedron_volume_3d, double (*)(const double[12])),
    ROUTINE(tetrahedron_quality1_3d, double (*)(const double[12])),
    ROUTINE(tetrahedron_quality2_3d, double (*)(const double[12])),
    ROUTINE(tetrahedron_quality3_3d, double (*)(const double[12])),
    ROUTINE(tetrahedron_quality4_3d, double (*)(const double[12])),
};

// sphere_exp2imp_nd hands one result back through a double&, where sphere_exp2imp_3d uses a
// double*. The two are different types even though a compiler passes them alike, so the row must
// spell out the reference, and callers write the variable itself and not its address. The three
// numbered sphere_distance rows share one type of five doubles.
const Routine sphere[16] = {
    ROUTINE(sphere_dia2imp_3d, void (*)(const double[3], const double[3], double*, double[3])),
    ROUTINE(sphere_exp2imp_3d,
            void (*)(const double[3], const double[3], const double[3], const double[3], double*, double[3])),
    ROUTINE(sphere_exp2imp_nd, void (*)(int, const double[], double&, double[])),
    ROUTINE(sphere_imp2exp_3d, void (*)(double, const double[3], double[3], double[3], double[3], double[3])),
    ROUTINE(sphere_exp_contains_point_3d,
            bool (*)(const double[3], const double[3], const double[3], const double[3], const double[3])),
    ROUTINE(sphere_imp_contains_point_3d, bool (*)(double, const double[3], const double[3])),
    ROUTINE(sphere_exp_point_near_3d,
            void (*)(const double[3], const double[3], const double[3], const double[3], const double[3], double[3])),
    ROUTINE(sphere_imp_point_near_3d, void (*)(double, const double[3], const double[3], double[3])),
    ROUTINE(sphere_imp_point_project_3d, void (*)(double, const double[3], const double[3], double[3])),
    ROUTINE(sphere_imp_line_project_3d,
            int (*)(double, const double[3], int, const double[], int, double[], double, double)),
    ROUTINE(sphere_imp_local2xyz_3d, void (*)(double, const double[3], double, double, double[3])),
    ROUTINE(sphere_distance1, double (*)(double, double, double, double, double)),
    ROUTINE(sphere_distance2, double (*)(double, double, double, double, double)),
    ROUTINE(sphere_distance3, double (*)(double, double, double, double, double)),
    ROUTINE(sphere_distance_xyz, double (*)(const double[3], const double[3])),
    ROUTINE(sphere01_distance_xyz, double (*)(const double[3], const double[3])),
};

// Where a routine exists with both prefixes, the sphere_ version takes a double in front that the
// sphere01_ version lacks, for example four doubles against three in sides_to_angles. The centroid
// pair also differs in its result: one fills a double[3], the other returns a double*.
// sphere_triangle_contains_point returns a double, not a bool, so a row with bool would not
// compile.
const Routine spheretriangle[17] = {
    ROUTINE(sphere_triangle_vertices_to_sides,
            void (*)(double, const double[3], const double[3], const double[3], double*, double*, double*)),
    ROUTINE(sphere01_triangle_vertices_to_sides,
            void (*)(const double[3], const double[3], const double[3], double*, double*, double*)),
    ROUTINE(sphere_triangle_sides_to_angles, void (*)(double, double, double, double, double*, double*, double*)),
    ROUTINE(sphere01_triangle_sides_to_angles, void (*)(double, double, double, double*, double*, double*)),
    ROUTINE(sphere_triangle_vertices_to_angles,
            void (*)(double, const double[3], const double[3], const double[3], double*, double*, double*)),
    ROUTINE(sphere01_triangle_vertices_to_angles,
            void (*)(const double[3], const double[3], const double[3], double*, double*, double*)),
    ROUTINE(sphere_triangle_angles_to_area, double (*)(double, double, double, double)),
    ROUTINE(sphere01_triangle_angles_to_area, double (*)(double, double, double)),
    ROUTINE(sphere_triangle_vertices_to_area, double (*)(double, const double[3], const double[3], const double[3])),
    ROUTINE(sphere01_triangle_vertices_to_area, double (*)(const double[3], const double[3], const double[3])),
    ROUTINE(sphere_triangle_vertices_to_centroid,
            void (*)(double, const double[3], const double[3], const double[3], double[3])),
    ROUTINE(sphere01_triangle_vertices_to_centroid, double* (*)(const double[3], const double[3], const double[3])),
    ROUTINE(sphere01_triangle_vertices_to_midpoints,
            void (*)(const double[3], const double[3], const double[3], double[3], double[3], double[3])),
    ROUTINE(sphere_triangle_vertices_to_orientation, int (*)(const double[3], const double[3], const double[3])),
    ROUTINE(sphere_triangle_contains_point,
            double (*)(const double[3], const double[3], const double[3], const double[3])),
    ROUTINE(sphere01_polygon_area, double (*)(int, const double[], const double[])),
    ROUTINE(sphere01_polygon_area_karney, double (*)(int, const double[], const double[])),
};

// The rows come mostly in pairs. A size routine writes counts through int pointers, and the
// matching shape routine takes ints and fills arrays, so the size call has to come first when the
// caller allocates from its results. icos_shape breaks the pattern: four ints and three int
// arrays, where the other solids have three ints and two int arrays.
const Routine shape[18] = {
    ROUTINE(cube_size_3d, void (*)(int*, int*, int*, int*)),
    ROUTINE(cube_shape_3d, void (*)(int, int, int, double[], int[], int[])),
    ROUTINE(dodec_size_3d, void (*)(int*, int*, int*, int*)),
    ROUTINE(dodec_shape_3d, void (*)(int, int, int, double[], int[], int[])),
    ROUTINE(icos_size, void (*)(int*, int*, int*, int*)),
    ROUTINE(icos_shape, void (*)(int, int, int, int, double[], int[], int[], int[])),
    ROUTINE(octahedron_size_3d, void (*)(int*, int*, int*, int*)),
    ROUTINE(octahedron_shape_3d, void (*)(int, int, int, double[], int[], int[])),
    ROUTINE(soccer_size_3d, void (*)(int*, int*, int*, int*)),
    ROUTINE(soccer_shape_3d, void (*)(int, int, int, double[], int[], int[])),
    ROUTINE(tetrahedron_size_3d, void (*)(int*, int*, int*, int*)),
    ROUTINE(tetrahedron_shape_3d, void (*)(int, int, int, double[], int[], int[])),
    ROUTINE(tetrahedron_rhombic_size_3d, void (*)(int*, int*, int*, int*)),
    ROUTINE(tetrahedron_rhombic_shape_3d, void (*)(int, int, int, double[], int[], int[])),
    ROUTINE(truncated_octahedron_size_3d, void (*)(int*, int*, int*, int*)),
    ROUTINE(truncated_octahedron_shape_3d, void (*)(int, int, int, double[], int[], int[])),
    ROUTINE(sphere_imp_grid_icos_size, void (*)(int, int*, int*, int*)),
    ROUTINE(sphere_imp_gridfaces_3d, void (*)(int, int, int, int*, int[])),
};

// dual_shape_3d lists the same group twice, three ints, a double array and two int arrays, first
// const and then writable: twelve parameters in all. The const is what separates the solid that is
// read from the one that is filled. dual_size_3d has four int* at its end in place of the second
// group.
const Routine dual[3] = {
    ROUTINE(dual_size_3d,
            void (*)(int, int, int, int, const double[], const int[], const int[], int*, int*, int*, int*)),
    ROUTINE(dual_shape_3d,
            void (*)(int, int, int, const double[], const int[], const int[], int, int, int, double[], int[], int[])),
    ROUTINE(shape_print_3d, void (*)(int, int, int, const double[], const int[], const int[])),
};

// Four rows share one parameter list that opens with the coordinate array and mixes ints and int
// arrays after it. polyhedron_contains_point_3d puts its three ints first and adds a point at the
// end. The argument order of one kind of call therefore cannot be carried over to the other, and
// the cast rejects a row that tries.
const Routine polyhedron[5] = {
    ROUTINE(polyhedron_volume_3d, double (*)(const double[], int, int, const int[], int, const int[])),
    ROUTINE(polyhedron_volume_3d_2, double (*)(const double[], int, int, const int[], int, const int[])),
    ROUTINE(polyhedron_area_3d, double (*)(const double[], int, int, const int[], int, const int[])),
    ROUTINE(polyhedron_centroid_3d, double* (*)(const double[], int, int, const int[], int, const int[])),
    ROUTINE(polyhedron_contains_point_3d,
            bool (*)(int, int, int, const double[], const int[], const int[], const double[3])),
};

// The cylinder rows take two const double[3] and a double, then the point; cylinder_volume_3d
// stops before the point. cone_centroid_3d has its double in front of the two arrays, so the order
// differs between the two solids. The parallelepiped rows have five const double[3], one more than
// the parallelogram rows of the quad table.
const Routine solid[14] = {
    ROUTINE(cylinder_point_inside_3d, bool (*)(const double[3], const double[3], double, const double[3])),
    ROUTINE(cylinder_point_near_3d, double* (*)(const double[3], const double[3], double, const double[3])),
    ROUTINE(cylinder_point_dist_3d, double (*)(const double[3], const double[3], double, const double[3])),
    ROUTINE(cylinder_point_dist_signed_3d, double (*)(const double[3], const double[3], double, const double[3])),
    ROUTINE(cylinder_volume_3d, double (*)(const double[3], const double[3], double)),
    ROUTINE(cone_area_3d, double (*)(double, double)),
    ROUTINE(cone_volume_3d, double (*)(double, double)),
    ROUTINE(cone_centroid_3d, double* (*)(double, const double[3], const double[3])),
    ROUTINE(torus_area_3d, double (*)(double, double)),
    ROUTINE(torus_volume_3d, double (*)(double, double)),
    ROUTINE(pyramid_volume_3d, double (*)(double, double)),
    ROUTINE(parallelepiped_contains_point_3d,
            bool (*)(const double[3], const double[3], const double[3], const double[3], const double[3])),
    ROUTINE(parallelepiped_point_dist_3d,
            double (*)(const double[3], const double[3], const double[3], const double[3], const double[3])),
    ROUTINE(helix_shape_3d, void (*)(double, int, double, double, double, double[])),
};

// The tetrahedron lattice rows are the simplex ones without the leading int, since the dimension
// is fixed at 3. Their bounds show the relation between the two arrays: const int[4] against
// int[3], one entry more than there are coordinates, just as the triangle lattice rows have const
// int[3] against int[2].
const Routine simplex[8] = {
    ROUTINE(simplex_unit_volume_nd, double (*)(int)),
    ROUTINE(simplex_unit_lattice_point_nd, int (*)(int, int)),
    ROUTINE(tetrahedron_unit_lattice_point_num_3d, int (*)(int)),
    ROUTINE(simplex_volume_nd, double (*)(int, const double[])),
    ROUTINE(simplex_lattice_point_next, void (*)(int, const int[], int[], bool*)),
    ROUTINE(simplex_lattice_layer_point_next, void (*)(int, const int[], int[], bool*)),
    ROUTINE(tetrahedron_lattice_point_next, void (*)(const int[4], int[3], bool*)),
    ROUTINE(tetrahedron_lattice_layer_point_next, void (*)(const int[4], int[3], bool*)),
};

// No floating-point type occurs in this table; coordinates, counts and distances are all ints.
// voxels_dist_l1_nd is the 3d row with a dimension in front. In voxels_region_3d the arrays and
// the single ints written by the routine have the same type after decay, so the brackets are what
// tells a caller which ones need more than one element.
const Routine voxel[5] = {
    ROUTINE(voxels_dist_l1_3d, int (*)(const int[3], const int[3])),
    ROUTINE(voxels_dist_l1_nd, int (*)(int, const int[], const int[])),
    ROUTINE(voxels_line_3d, void (*)(const int[3], const int[3], int, int[])),
    ROUTINE(voxels_step_3d, void (*)(const int[3], const int[3], int, int, int, int[3])),
    ROUTINE(voxels_region_3d, void (*)(int, int, int, int, int[], int*, int[], int*)),
};

// The prefix of a name does not decide its table: shape_point_dist_2d stands here, shape_print_3d
// under dual and cube_shape_3d under shape. Search all tables before adding a row, because the
// same name in two of them fails the test. In the three shape rows the int sits between the arrays
// and not at the front.
const Routine tube[4] = {
    ROUTINE(shape_point_dist_2d, double (*)(const double[2], const double[2], int, const double[2])),
    ROUTINE(shape_point_near_2d, void (*)(const double[2], const double[2], int, const double[2], double[2], double*)),
    ROUTINE(shape_ray_int_2d,
            void (*)(const double[2], const double[2], int, const double[2], const double[2], double[2])),
    ROUTINE(tube_2d, void (*)(double, int, const double[], double[], double[])),
};

}  // namespace routines

#undef ROUTINE

// A table without its bound in the type, so that tables of different lengths fit in one list. A
// pointer to the first row no longer knows how many rows follow, hence the count beside it. The
// tables are static and outlive this view, which owns nothing.
struct Family {
  const char* name;
  const Routine* routines;
  // Counts the declared rows, filled or not: 36 for the integer table even if a row is missing.
  // That is how the loop gets as far as the empty one.
  size_t count;
};

// std::size takes the bound from the array's type, so the count follows the declaration by itself.
// It would not compile for a plain pointer, so a family has to stay an array. The stringised table
// name is what failure messages print.
#define FAMILY(table) \
  { #table, routines::table, std::size(routines::table) }

// This list has no declared size, so a family left out leaves no empty entry behind. The total
// reveals it instead: without the four rows of tube the sum is 574 and not 578. The order of the
// 41 entries affects only which failure is reported first.
const Family families[] = {
    FAMILY(conventions), FAMILY(support),        FAMILY(integer),       FAMILY(scalar),
    FAMILY(vector),      FAMILY(matrix),         FAMILY(random),        FAMILY(transform),
    FAMILY(minimise),    FAMILY(print),          FAMILY(pointline),     FAMILY(lines2d),
    FAMILY(lines3d),     FAMILY(plane),          FAMILY(planecut),      FAMILY(segment),
    FAMILY(pointset),    FAMILY(plot),           FAMILY(box),           FAMILY(direction),
    FAMILY(angle),       FAMILY(triangle),       FAMILY(trianglepoint), FAMILY(circle),
    FAMILY(ellipse),     FAMILY(polygon),        FAMILY(polyline),      FAMILY(quad),
    FAMILY(strings),     FAMILY(sample),         FAMILY(spheremeasure), FAMILY(tetrahedron),
    FAMILY(sphere),      FAMILY(spheretriangle), FAMILY(shape),         FAMILY(dual),
    FAMILY(polyhedron),  FAMILY(solid),          FAMILY(simplex),       FAMILY(voxel),
    FAMILY(tube),
};

#undef FAMILY

}  // namespace

// The loop has one pass over all rows, and each row is checked for a name before anything uses
// that name. The closing comparisons depend on the whole pass, so they are reached only if no row
// was empty.
TEST(LinkCompleteness, EveryRoutineOnceWithItsSignature) {
  // Keys are std::string, so two rows with the same text collide wherever their literals are
  // stored. A set of const char* would compare addresses instead.
  std::set<std::string> names;
  size_t total = 0;
  for (const Family& f : families)
    for (size_t i = 0; i < f.count; ++i) {
      const Routine& r = f.routines[i];
      // ASSERT and not EXPECT, because the lines below print the name and build a std::string from
      // it, and doing that with a null pointer is undefined. The first empty row ends the test, so
      // later families are not looked at until it is filled.
      ASSERT_NE(nullptr, r.name) << f.name << " has an empty row " << i;
      EXPECT_NE(nullptr, r.address) << r.name;
      // insert returns a pair whose second member is false when the text was there already. The
      // duplicate is reported by name and the loop goes on, so one run lists them all.
      EXPECT_TRUE(names.insert(r.name).second) << r.name << " listed twice";
      // Counts duplicates too: with one name listed twice the total is one higher than the size of
      // the set.
      ++total;
    }
  EXPECT_EQ(total, names.size());
  /* The whole collection and Jexa's three additions. */
  EXPECT_EQ(575u + std::size(routines::support), total);
}
