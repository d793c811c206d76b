#ifndef JX_GEOMETRY_GEOMETRY_H
#define JX_GEOMETRY_GEOMETRY_H

/* Computational geometry routines on plain arrays of numbers.

   Conventions shared by every routine:
   - Matrices and point sets are stored by columns: entry (i, j) of an m by n
     matrix, from 0, is a[i + j*m]; point j of a d-dimensional set is
     p[d*j .. d*j + d-1]. Row, column, item and permutation numbers passed as
     arguments count from 1.
   - Inputs are read through const pointers; outputs are written through
     plain ones. A pointer result is a new[] array the caller delete[]s
     (r8vec_cross_product_affine_3d alone uses malloc/free).
   - Angles are radians unless the name says deg; exact comparisons unless a
     routine names a tolerance.
   - Bad input is a fatal error: "\n", "NAME - Fatal error!\n" and detail
     lines on std::cerr, then the process ends with status 1 through the exit
     hook below. Warnings (same layout, " - Warning!") go to std::cout, a
     few named ones to std::cerr, and the routine carries on. Routines report
     through jx/geometry/report.h.
   - Printers write to std::cout with the stream's own format, setting only
     the field width of each item.
   - Random routines advance a caller-owned seed (the 16807 generator); only
     random_initialize touches the runtime's rand.

   The header is laid out in family sections; a new family appends its own. */

#include <ctime>
#include <string>

namespace jx {
namespace geometry {

/* ---- Conventions: fatal exit hook, constants ---- */

/* Called with status 1 after a fatal report; nullptr (the default) means
   std::exit. The process still exits if the hook returns; a hook that
   throws unwinds out of the routine instead. Returns the previous hook. */
typedef void (*fatal_exit_hook)(int status);
fatal_exit_hook set_fatal_exit_hook(fatal_exit_hook hook);

double r8_pi();       // 3.141592653589793
double r8_epsilon();  // 2^-52
double r8_huge();     // +infinity

/* ---- Integer utilities ---- */

int i4_max(int i1, int i2);
int i4_min(int i1, int i2);
int i4_sign(int i);  // -1 for i < 0, else +1
void i4_swap(int* i, int* j);
int i4_factorial2(int n);  // n·(n-2)·...; 1 for n <= 1
int i4_gcd(int i, int j);  // always positive; gcd(0, 0) = 1
int i4_lcm(int i, int j);  // 0 when either is 0
int i4_modp(int i, int j);  // in 0 .. |j|-1; fatal for j = 0
int i4_wrap(int ival, int ilo, int ihi);  // into [min(ilo,ihi), max(ilo,ihi)]
double i4_dedekind_factor(int p, int q);  // 0 when q divides p, and for q = 0
double i4_dedekind_sum(int p, int q);     // 0 for q <= 0

void i4vec_copy(int n, const int a1[], int a2[]);
void i4vec_zero(int n, int a[]);
int* i4vec_indicator_new(int n);  // 1, 2, ..., n
int i4vec_product(int n, const int a[]);
int i4vec_lcm(int n, const int v[]);
void i4vec_reverse(int n, int a[]);
void i4vec_heap_d(int n, int a[]);       // a[i] >= a[2i+1], a[2i+2]
void i4vec_sort_heap_a(int n, int a[]);  // ascending
void i4vec_sorted_unique(int n, int a[], int* nuniq);
/* Pairs (a1[k], a2[k]), numbered from 1, ordered by a1 then a2. */
int i4vec2_compare(int n, const int a1[], const int a2[], int i, int j);
void i4vec2_sort_a(int n, int a1[], int a2[]);
void i4vec2_sorted_unique(int n, int a1[], int a2[], int* nuniq);

/* Columns and rows of an m by n integer matrix, numbered from 1. */
int i4col_compare(int m, int n, const int a[], int i, int j);
void i4col_swap(int m, int n, int a[], int icol1, int icol2);
void i4col_sort_a(int m, int n, int a[]);
int i4col_sorted_unique_count(int m, int n, const int a[]);
/* row and col from 1, or both -1 when absent. */
void i4col_find_item(int m, int n, const int a[], int item, int* row, int* col);
/* item1 at (row, col) with item2 in the next row, the row after m being 1. */
void i4col_find_pair_wrap(int m, int n, const int a[], int item1, int item2, int* row, int* col);
int i4row_compare(int m, int n, const int a[], int i, int j);
void i4row_swap(int m, int n, int a[], int irow1, int irow2);
void i4row_sort_a(int m, int n, int a[]);

bool perm_check(int n, const int p[]);  // each of 1 .. n occurs
void perm_inv(int n, int p[]);          // in place
/* Odometer over xmin .. xmax (last coordinate fastest): start with rank 0,
   call until rank comes back 0. */
void tuple_next2(int n, const int xmin[], const int xmax[], int x[], int* rank);
/* Reverse-communication heap sort of n items held by the caller: start with
   indx = 0; indx > 0 asks to exchange items i and j, indx < 0 to compare them
   (isgn < 0 when item i comes first), indx = 0 means sorted. One sort at a
   time. */
void sort_heap_external(int n, int* indx, int* i, int* j, int isgn);

/* ---- Real scalars, angles and coordinates ---- */

double r8_abs(double x);
float r4_abs(float x);
double r8_max(double x, double y);
double r8_min(double x, double y);
double r8_sign(double x);  // -1 for x < 0, else +1
bool r8_sign_opposite_strict(double r1, double r2);
void r8_swap(double* x, double* y);
int r8_nint(double x);  // halves away from zero, clamped to the int range
int r4_nint(float x);
double r8_modp(double x, double y);  // in [0, |y|); fatal for y = 0

double atan4(double y, double x);  // angle of (x, y) in [0, 2π)
double sin_deg(double angle);
double cos_deg(double angle);
double tan_deg(double angle);
double cot_deg(double angle);
double cot_rad(double angle);
double csc_deg(double angle);
double sec_deg(double angle);
double degrees_to_radians(double angle);
double radians_to_degrees(double angle);
double dms_to_radians(int degrees, int minutes, int seconds);
/* Each part truncated, all carrying the sign of the angle. */
void radians_to_dms(double radians, int* degrees, int* minutes, int* seconds);
double haversine(double a);
double sin_power_int(double a, double b, int n);  // ∫ sin^n from a to b; fatal for n < 0
/* acos clamped: π at or below -1, 0 at or above 1. */
double arc_cosine(double c);

/* Polar (r, t); spherical (r, theta azimuth from x, phi from +z); right
   ascension in hours and declination in degrees. */
void polar_to_xy(double r, double t, double xy[2]);
void xy_to_polar(const double xy[2], double* r, double* t);
void rtp_to_xyz(double r, double theta, double phi, double xyz[3]);
void xyz_to_rtp(const double xyz[3], double* r, double* theta, double* phi);
double* tp_to_xyz(double theta, double phi);  // new double[3]
void xyz_to_tp(const double xyz[3], double* theta, double* phi);
double* radec_to_xyz(double ra, double dec);  // new double[3]
void xyz_to_radec(const double p[3], double* ra, double* dec);
double radec_distance_3d(double ra1, double dec1, double ra2, double dec2);

/* ---- Real vectors and point pairs ---- */

void r8vec_copy(int n, const double a1[], double a2[]);
void r8vec_zero(int n, double a[]);
void r8vec_swap(int n, double a1[], double a2[]);
double r8vec_norm(int n, const double a[]);
double r8vec_normsq(int n, const double a[]);
double r8vec_norm_affine(int n, const double v0[], const double v1[]);    // |v1 - v0|
double r8vec_normsq_affine(int n, const double v0[], const double v1[]);  // |v1 - v0|²
double r8vec_distance(int dim_num, const double v1[], const double v2[]);
double enorm0_nd(int n, const double x[], const double y[]);  // = r8vec_distance
double r8vec_dot_product(int n, const double a1[], const double a2[]);
double r8vec_dot_product_affine(int n, const double v0[], const double v1[], const double v2[]);
bool r8vec_eq(int n, const double a1[], const double a2[]);
bool r8vec_gt(int n, const double a1[], const double a2[]);  // lexicographic
bool r8vec_lt(int n, const double a1[], const double a2[]);
bool r8vec_positive_strict(int n, const double a[]);
bool r8vec_negative_strict(int n, const double a[]);
double r8vec_max(int n, const double a[]);  // 0 for n <= 0
double r8vec_min(int n, const double a[]);
double r8vec_mean(int n, const double a[]);
double r8vec_variance(int n, const double a[]);  // divides by n - 1; 0 for n <= 1
/* x sorted ascending, n >= 2: x(left) .. x(right) holds xval, from 1. */
void r8vec_bracket(int n, const double x[], double xval, int* left, int* right);

double r8vec_cross_product_2d(const double v1[2], const double v2[2]);
double r8vec_cross_product_affine_2d(const double v0[2], const double v1[2], const double v2[2]);
double* r8vec_cross_product_3d(const double v1[3], const double v2[3]);  // new double[3]
/* (v1 - v0) × (v2 - v0) in a malloc'd array: release with free. */
double* r8vec_cross_product_affine_3d(const double v0[3], const double v1[3], const double v2[3]);
double r8vec_scalar_triple_product(const double v1[3], const double v2[3], const double v3[3]);
double r8vec_angle_3d(const double u[3], const double v[3]);  // in [0, π]
double* r8vec_any_normal(int dim_num, const double v1[]);   // unit, new double[dim_num]

/* n points of the plane, point k at (a[2k], a[2k+1]), compared
   lexicographically. */
/* Around the first point: 1 .. l smaller, l+1 .. r-1 equal, r .. n greater. */
void r82vec_part_quick_a(int n, double a[], int* l, int* r);
void r82vec_sort_quick_a(int n, double a[]);
int* r82vec_sort_heap_index_a(int n, const double a[]);  // new int[n] from 1; null for n < 1
/* Point i receives the old point p(i); p comes back unchanged. */
void r82vec_permute(int n, double a[], int p[]);

/* ---- Real matrices and linear solvers ---- */

void r8mat_copy(int m, int n, const double a1[], double a2[]);
double r8mat_det_2d(const double a[4]);
double r8mat_det_3d(const double a[9]);
double r8mat_det_4d(const double a[16]);
double r8mat_det_5d(const double a[25]);
double* r8mat_inverse_2d(const double a[4]);  // new double[4]; null when singular
double* r8mat_inverse_3d(const double a[9]);  // new double[9]; null when singular
double* r8mat_mv(int m, int n, const double a[], const double x[]);  // new double[m]
/* Gauss-Jordan on the n by n+rhs_num augmented matrix; the right-hand
   columns end as the solutions. 0, or the column (from 1) whose pivot
   vanished. */
int r8mat_solve(int n, int rhs_num, double a[]);
double* r8mat_solve_2d(const double a[4], const double b[2], double* det);  // Cramer; null when det = 0
/* LU with partial pivoting in place; 0, or the step whose pivot is 0 (with a
   warning on std::cout). */
int dge_fa(int n, double a[], int pivot[]);
/* With dge_fa's factors: A·x = b for job 0, Aᵀ·x = b otherwise; x over b. */
void dge_sl(int n, const double a[], const int pivot[], double b[], int job);
double dge_det(int n, const double a[], const int pivot[]);

/* ---- Random numbers, seeds and time stamps ---- */

double r8_uniform_01(int* seed);
double r8_uniform(double a, double b, int* seed);
int i4_uniform(int a, int b, int* seed);  // between a and b inclusive; fatal for seed 0
/* Box-Muller in pairs: every second call hands out the partner of the one
   before and puts back the seed that goes with it. */
double r8_normal_01(int* seed);
double* r8vec_uniform_01_new(int n, int* seed);
double* r8vec_uniform_new(int n, double a, double b, int* seed);
/* A value left over from an odd count starts the next call; n < 0 drops it
   (and returns null, as n = 0 does). */
double* r8vec_normal_01_new(int n, int* seed);
int* i4vec_uniform_new(int n, int a, int b, int* seed);
void r8mat_uniform_01(int m, int n, int* seed, double r[]);
double* r8mat_uniform_01_new(int m, int n, int* seed);
double* r8mat_uniform_new(int m, int n, double a, double b, int* seed);
/* A seed in 1 .. 2147483646 from the time of day, the same on every call of
   a run. */
int get_seed();
/* srand(seed), seed 0 meaning get_seed(); reports the seed on std::cout. */
unsigned long random_initialize(unsigned long seed);
void timestamp();  // "05 June 2026 03:04:09 PM" and a newline on std::cout
/* What get_seed and timestamp make of a local time. */
int seed_from_time(const std::tm& lt);
std::string timestamp_text(const std::tm& lt);

/* ---- Transforms, rotations and quaternions ---- */

/* tmat: 4 by 4, by columns, acting on (x, y, z, 1); angles in degrees. The
   routines that derive b from a apply their map after a (b = M·a) and read a
   before writing, so b may be a. */
void tmat_init(double a[16]);
void tmat_mxm(const double a[16], const double b[16], double c[16]);  // c = a·b; c may alias
void tmat_mxp(const double a[16], const double x[3], double y[3]);
void tmat_mxv(const double a[16], const double x[3], double y[3]);  // translation added too
void tmat_mxp2(const double a[16], const double p[], double q[], int n);  // q apart from p
void tmat_rot_axis(const double a[16], double b[16], double angle, char axis);  // 'X', 'y', ...
/* About the direction v (normalised here); nothing written for v = 0. */
void tmat_rot_vector(const double a[16], double b[16], double angle, const double v[3]);
void tmat_scale(const double a[16], double b[16], const double s[3]);
/* "XY": x' = x + s·y; also XZ, YX, YZ, ZX, ZY, all upper or all lower case. */
void tmat_shear(const double a[16], double b[16], std::string axis, double s);
void tmat_trans(const double a[16], double b[16], const double v[3]);

/* Rotation matrices are 3 by 3 by columns; quaternions (q0 scalar, q1..q3
   vector); angles in radians. */
void rotation_axis_vector_3d(const double axis[3], double angle, const double v[3], double w[3]);
void rotation_axis2mat_3d(const double axis[3], double angle, double a[9]);  // nothing for axis 0
void rotation_axis2quat_3d(const double axis[3], double angle, double q[4]);
void rotation_mat_vector_3d(const double a[9], const double v[3], double w[3]);  // w apart from v
void rotation_mat2axis_3d(const double a[9], double axis[3], double* angle);
void rotation_mat2quat_3d(const double a[9], double q[4]);
void rotation_quat_vector_3d(const double q[4], const double v[3], double w[3]);
void rotation_quat2axis_3d(const double q[4], double axis[3], double* angle);
void rotation_quat2mat_3d(const double q[4], double a[9]);
double* quat_conj(const double q[4]);  // new double[4]
double* quat_inv(const double q[4]);
double* quat_mul(const double q1[4], const double q2[4]);
double quat_norm(const double q[4]);

/* ---- One-dimensional minimisation and parabolas ---- */

/* Status: 0 vertex found; 1 two x equal; 2 collinear; 3 all y equal (vertex
   reported as (x1, y1)). */
int parabola_ex(double x1, double y1, double x2, double y2, double x3, double y3, double* x,
                double* y);
int parabola_ex2(double x1, double y1, double x2, double y2, double x3, double y3, double* x,
                 double* y, double* a, double* b, double* c);
/* The lowest sample, or the parabola's vertex when lower and strictly inside;
   false only for equal x. */
bool minquad(double x1, double y1, double x2, double y2, double x3, double y3, double* xmin,
             double* ymin);
/* Minimum of a V-shaped function through the samples; fatal for equal x. */
void minabs(double x1, double y1, double x2, double y2, double x3, double y3, double* xmin,
            double* ymin);

/* ---- Array printers (std::cout) ---- */

void i4vec_print(int n, const int a[], std::string title);
void lvec_print(int n, const bool a[], std::string title);
void r8vec_print(int n, const double a[], std::string title);
void r82vec_print(int n, const double a[], std::string title);
void r8vec_print_2d(double x, double y, std::string title);  // one line
void r8vec_print_3d(double x, double y, double z, std::string title);
void i4mat_print(int m, int n, const int a[], std::string title);
void i4mat_print_some(int m, int n, const int a[], int ilo, int jlo, int ihi, int jhi,
                      std::string title);
void i4mat_transpose_print(int m, int n, const int a[], std::string title);
void i4mat_transpose_print_some(int m, int n, const int a[], int ilo, int jlo, int ihi, int jhi,
                                std::string title);
void r8mat_print(int m, int n, const double a[], std::string title);
void r8mat_print_some(int m, int n, const double a[], int ilo, int jlo, int ihi, int jhi,
                      std::string title);
void r8mat_transpose_print(int m, int n, const double a[], std::string title);
void r8mat_transpose_print_some(int m, int n, const double a[], int ilo, int jlo, int ihi, int jhi,
                                std::string title);
int s_len_trim(std::string s);  // length without trailing blanks (' ' only)

}  // namespace geometry
}  // namespace jx

#endif
