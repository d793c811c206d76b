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

   The header is laid out in family sections; a new family appends its own.
   A section marked "so far" holds the members that an earlier family calls;
   its own family completes it in place (and in its .cpp). */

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

/* ---- Point distances to lines and segments ---- */

/* Lines: exp through p1 and p2; imp A·x + B·y + C = 0; par (x0, y0) + t·(f, g).
   t is the parameter of the nearest point on p1 + t·(p2 - p1). A line or
   segment through two equal points measures from p1, except where fatal. */
double line_exp_point_dist_2d(const double p1[2], const double p2[2], const double p[2]);
double line_exp_point_dist_3d(const double p1[3], const double p2[3], const double p[3]);
/* Positive to the right of p1 -> p2; fatal (as LINE_EXP2IMP_2D) for p1 = p2. */
double line_exp_point_dist_signed_2d(const double p1[2], const double p2[2], const double p[2]);
/* t not limited; fatal for p1 = p2. */
void line_exp_point_near_2d(const double p1[2], const double p2[2], const double p[2], double pn[2],
                            double* dist, double* t);
void line_exp_point_near_3d(const double p1[3], const double p2[3], const double p[3], double pn[3],
                            double* dist, double* t);
/* Foot of the perpendicular from p3, new double[2]; flag true and (+inf,
   +inf) for p1 = p2. */
double* line_exp_perp_2d(const double p1[2], const double p2[2], const double p3[2], bool* flag);
double line_imp_point_dist_2d(double a, double b, double c, const double p[2]);  // fatal for a = b = 0
/* Negative on the origin's side. */
double line_imp_point_dist_signed_2d(double a, double b, double c, const double p[2]);
double line_par_point_dist_2d(double f, double g, double x0, double y0, const double p[2]);
double line_par_point_dist_3d(double f, double g, double h, double x0, double y0, double z0,
                              const double p[3]);
double segment_point_dist_2d(const double p1[2], const double p2[2], const double p[2]);
double segment_point_dist_3d(const double p1[3], const double p2[3], const double p[3]);
/* t limited to [0, 1]. */
void segment_point_near_2d(const double p1[2], const double p2[2], const double p[2], double pn[2],
                           double* dist, double* t);
void segment_point_near_3d(const double p1[3], const double p2[3], const double p[3], double pn[3],
                           double* dist, double* t);
/* s the distance to the carrier line, t not limited (0 for p1 = p2). */
void segment_point_coords_2d(const double p1[2], const double p2[2], const double p[2], double* s,
                             double* t);
void segment_point_coords_3d(const double p1[3], const double p2[3], const double p[3], double* s,
                             double* t);

/* ---- Lines in the plane ---- */

/* Conversions between the three forms; the par forms made here have a unit
   direction with f >= 0. */
void line_exp2imp_2d(const double p1[2], const double p2[2], double* a, double* b, double* c);
void line_exp2par_2d(const double p1[2], const double p2[2], double* f, double* g, double* x0, double* y0);
/* A line through the origin gets p1 = 0 and p2 = p1 + (b, -a)/|(a, b)|. */
void line_imp2exp_2d(double a, double b, double c, double p1[2], double p2[2]);
void line_imp2par_2d(double a, double b, double c, double* f, double* g, double* x0, double* y0);
void line_par2exp_2d(double f, double g, double x0, double y0, double p1[2], double p2[2]);
void line_par2imp_2d(double f, double g, double x0, double y0, double* a, double* b, double* c);
bool line_imp_is_degenerate_2d(double a, double b, double c);
/* The direction turned a quarter counter-clockwise, unit, new double[2];
   both components sqrt(2) for p1 = p2. */
double* line_exp_normal_2d(const double p1[2], const double p2[2]);
bool lines_exp_equal_2d(const double p1[2], const double p2[2], const double q1[2], const double q2[2]);
bool lines_exp_parallel_2d(const double p1[2], const double p2[2], const double q1[2], const double q2[2]);
double lines_imp_angle_2d(double a1, double b1, double c1, double a2, double b2, double c2);
double lines_par_angle_2d(double f1, double g1, double x01, double y01, double f2, double g2, double x02,
                          double y02);
/* 0 for lines that meet; line 2 is turned to face line 1 first. */
double lines_imp_dist_2d(double a1, double b1, double c1, double a2, double b2, double c2);
/* ival: -1 line 1 degenerate, -2 line 2, 0 parallel, 1 one point, 2 the
   same line; p is (0, 0) unless ival is 1. */
void lines_imp_int_2d(double a1, double b1, double c1, double a2, double b2, double c2, int* ival,
                      double p[2]);
void lines_exp_int_2d(const double p1[2], const double p2[2], const double q1[2], const double q2[2],
                      int* ival, double p[2]);
/* t1, t2 and p all 0 for parallel directions. */
void lines_par_int_2d(double f1, double g1, double x1, double y1, double f2, double g2, double x2,
                      double y2, double* t1, double* t2, double p[2]);

/* ---- Lines in space and in n dimensions ---- */

bool line_exp_is_degenerate_nd(int n, const double p1[], const double p2[]);  // true for n <= 0
void line_exp2par_3d(const double p1[3], const double p2[3], double* f, double* g, double* h, double* x0,
                     double* y0, double* z0);
bool lines_exp_parallel_3d(const double p1[3], const double p2[3], const double q1[3], const double q2[3]);
/* A degenerate line: warning on std::cout and +inf. */
double lines_exp_angle_3d(const double p1[3], const double p2[3], const double q1[3], const double q2[3]);
/* A degenerate line or n <= 0 is fatal. */
double lines_exp_angle_nd(const double p1[], const double p2[], const double q1[], const double q2[], int n);
double lines_par_angle_3d(double f1, double g1, double h1, double x01, double y01, double z01, double f2,
                          double g2, double h2, double x02, double y02, double z02);
double lines_exp_dist_3d(const double p1[3], const double p2[3], const double q1[3], const double q2[3]);
double lines_exp_dist_3d_2(const double p1[3], const double p2[3], const double q1[3], const double q2[3]);
/* The nearest point of each line to the other; parallel lines measure from
   p1, a degenerate second line gives q1. */
void lines_exp_near_3d(const double p1[3], const double p2[3], const double q1[3], const double q2[3],
                       double pn1[3], double pn2[3]);
/* Parallel directions: the distance of (x2, y2, z2) from line 1. */
double lines_par_dist_3d(double f1, double g1, double h1, double x1, double y1, double z1, double f2,
                         double g2, double h2, double x2, double y2, double z2);

/* ---- Plane forms, conversions and distances ---- */

/* exp: three points; imp: A·x + B·y + C·z + D = 0; normal: a point pp and a
   normal. Plane axes pq, pr: unit, perpendicular, pr along normal × pq. */
void plane_exp_normal_3d(const double p1[3], const double p2[3], const double p3[3], double normal[3]);
void plane_exp2imp_3d(const double p1[3], const double p2[3], const double p3[3], double* a, double* b,
                      double* c, double* d);
void plane_exp2normal_3d(const double p1[3], const double p2[3], const double p3[3], double pp[3],
                         double normal[3]);
double plane_exp_point_dist_3d(const double p1[3], const double p2[3], const double p3[3], const double p[3]);
bool plane_imp_is_degenerate_3d(double a, double b, double c);
double plane_imp_point_dist_3d(double a, double b, double c, double d, const double p[3]);
/* Negative on the origin's side. */
double plane_imp_point_dist_signed_3d(double a, double b, double c, double d, const double p[3]);
void plane_imp_point_near_3d(double a, double b, double c, double d, const double p[3], double pn[3]);
void plane_imp2normal_3d(double a, double b, double c, double d, double pp[3], double normal[3]);
void plane_imp2exp_3d(double a, double b, double c, double d, double p1[3], double p2[3], double p3[3]);
void plane_normal2imp_3d(const double pp[3], const double normal[3], double* a, double* b, double* c,
                         double* d);
void plane_normal2exp_3d(const double pp[3], const double normal[3], double p1[3], double p2[3],
                         double p3[3]);
void plane_normal_basis_3d(const double pp[3], const double normal[3], double pq[3], double pr[3]);
/* n points pp + q·pq + r·pr from (q, r) pairs, new double[3n]. */
double* plane_normal_qr_to_xyz(const double pp[3], const double normal[3], const double pq[3],
                               const double pr[3], int n, const double qr[]);
/* The (q, r) pairs of n points, new double[2n]. */
double* plane_normal_xyz_to_qr(const double pp[3], const double normal[3], const double pq[3],
                               const double pr[3], int n, const double xyz[]);
/* +inf for a zero normal. */
double planes_imp_angle_3d(double a1, double b1, double c1, double d1, double a2, double b2, double c2,
                           double d2);
/* A point of the unit ball and a unit normal, in that order from the seed. */
void plane_normal_uniform_3d(int* seed, double pp[3], double normal[3]);
void plane_normal_uniform_nd(int n, int* seed, double pp[], double normal[]);

/* ---- Plane intersections, projections and grids ---- */

/* A line within 1e-5 of parallel counts as parallel: true with (x0, y0, z0)
   when it lies in the plane, else false with 0. */
bool plane_imp_line_par_int_3d(double a, double b, double c, double d, double x0, double y0, double z0,
                               double f, double g, double h, double p[3]);
/* Rewrites normal to unit length. 1 one point; 0 parallel off the plane (p
   +inf); 2 the line lies in the plane (p = p1). */
int plane_normal_line_exp_int_3d(const double pp[3], double normal[3], const double p1[3],
                                 const double p2[3], double pint[3]);
void plane_imp_segment_near_3d(const double p1[3], const double p2[3], double a, double b, double c,
                               double d, double* dist, double pnp[3], double pnl[3]);
/* Triangle t: three points. The nearest points of every edge that ties for
   the least distance, the segment's then (above 0) the plane's: up to six
   points in pn[18]; returns their count. */
int plane_imp_triangle_near_3d(const double t[9], double a, double b, double c, double d, double* dist,
                               double pn[18]);
/* Appends to p (count int_num) where p1 p2 meets the plane, from the ends'
   plane values. */
void plane_imp_triangle_int_add_3d(const double p1[3], const double p2[3], double dist1, double dist2,
                                   int* int_num, double p[]);
void plane_imp_triangle_int_3d(double a, double b, double c, double d, const double t[9], int* int_num,
                               double p[9]);
int plane_normal_triangle_int_3d(const double pp[3], const double normal[3], const double t[9], double p[9]);
/* Tetrahedron t: four points. Up to four points, four in outline order. */
void plane_normal_tetrahedron_intersect(const double pp[3], const double normal[3], const double t[12],
                                        int* int_num, double pint[12]);
/* Coordinates of n points along the plane's axes from p1. */
void plane_exp_pro2(const double p1[3], const double p2[3], const double p3[3], int n, const double pp[],
                    double alpha[], double beta[]);
void plane_exp_pro3(const double p1[3], const double p2[3], const double p3[3], int n, const double po[],
                    double pp[]);
/* Along the rays from pf. ivis: 1 the point lies between pf and the plane,
   2 on it, 3 beyond it, -1 the ray leaves the plane, 0 no projection (the
   foot of pf, or pf itself when it lies in the plane). */
void plane_exp_project_3d(const double p1[3], const double p2[3], const double p3[3], const double pf[3],
                          int n, const double po[], double pp[], int ivis[]);
/* Appends a 5 by 5 grid in the plane over the extent of the points held so
   far, and its ten lines (1-based point numbers, each line closed by -1).
   ierror 1: no room for the points, nothing added; 2: the line list ran out
   midway. */
void plane_exp_grid_3d(const double p1[3], const double p2[3], const double p3[3], int* ncor3, int* line_num,
                       double cor3[], int lines[], int maxcor3, int line_max, int* ierror);

/* ---- Segments ---- */

/* t of p along p1 -> p2: 0.5, -inf or +inf for p1 = p2. */
void segment_contains_point_1d(double p1, double p2, double p, double* t);
/* u[0]: t of the foot; u[1]: distance to the carrier over the length. */
void segment_contains_point_2d(const double p1[2], const double p2[2], const double p[2], double u[2]);
/* Overlap of two intervals as [r1, r2]; returns r1 - r2 (< 0 overlapping). */
double segments_int_1d(double p1, double p2, double q1, double q2, double* r1, double* r2);
/* flag 1 and a common point, else 0 and (0, 0). Segments on one line: the
   origin if it lies on both, else the first of p1, p2, q1, q2 that does. */
void segments_int_2d(const double p1[2], const double p2[2], const double q1[2], const double q2[2],
                     int* flag, double p[2]);
double segments_dist_2d(const double p1[2], const double p2[2], const double q1[2], const double q2[2]);
double segments_dist_3d(const double p1[3], const double p2[3], const double q1[3], const double q2[3]);
/* Approximate: a parabola through three samples of the second segment. */
double segments_dist_3d_old(const double p1[3], const double p2[3], const double q1[3], const double q2[3]);
/* 1/r of the circle through the points; 0 when there is none. */
double segments_curvature_2d(const double p1[2], const double p2[2], const double p3[2]);

/* ---- Point sets ---- */

double points_dist_2d(const double p1[2], const double p2[2]);
double points_dist_3d(const double p1[3], const double p2[3]);
double points_dist_nd(int n, const double p1[], const double p2[]);
void points_bisect_line_imp_2d(const double p1[2], const double p2[2], double* a, double* b, double* c);
void points_bisect_line_par_2d(const double p1[2], const double p2[2], double* f, double* g, double* x,
                               double* y);
/* Area over that of the equilateral triangle of the mean side: 1
   equilateral, 0 collinear. */
double points_colin_2d(const double p1[2], const double p2[2], const double p3[2]);
double points_colin_3d(const double p1[3], const double p2[3], const double p3[3]);
/* Indices from 0; the first point wins ties. */
int points_centroid_2d(int n, const double p[]);  // -1 for n <= 0
bool points_avoid_point_naive_2d(int n, const double pset[], const double ptest[2]);  // clear by 100·eps
int points_point_near_naive_2d(int nset, const double pset[], const double ptest[2], double* d_min);
int points_point_near_naive_3d(int nset, const double pset[], const double ptest[3], double* d_min);
int points_point_near_naive_nd(int dim_num, int nset, const double pset[], const double ptest[],
                               double* d_min);
/* new int[ntest]; -1 entries for nset <= 0. */
int* points_points_near_naive_2d(int nset, const double pset[], int ntest, const double ptest[]);
int* points_points_near_naive_3d(int nset, const double pset[], int ntest, const double ptest[]);
/* Gift wrapping from the lowest of the leftmost points, counter-clockwise,
   points on hull edges included; hull holds numbers from 1. */
void points_hull_2d(int node_num, const double node_xy[], int* hull_num, int hull[]);

/* ---- Point set plot ---- */

/* A one-page EPS picture of n points, each dotted and numbered (the label
   flag is not read). Fatal when the file cannot be opened or written. */
void points_plot(std::string file_name, int node_num, const double node_xy[], bool node_label);

/* ---- Boxes, half-planes and half-spaces ---- */

bool box_01_contains_point_2d(const double p[2]);
bool box_01_contains_point_nd(int dim_num, const double p[]);  // true for dim_num < 1
bool box_contains_point_2d(const double p1[2], const double p2[2], const double p[2]);
bool box_contains_point_nd(int dim_num, const double p1[], const double p2[], const double p[]);
/* Boxes from corner p1 (low) to p2 (high), boundary inside. Clips the
   segment pa pb in place: -1 no part inside, else 1 if pa moved plus 2 if pb
   moved. */
int box_segment_clip_2d(const double p1[2], const double p2[2], double pa[2], double pb[2]);
/* Where the ray from pa (inside) through pb leaves the box; fatal when there
   is no such point (pa = pb). */
void box_ray_int_2d(const double p1[2], const double p2[2], const double pa[2], const double pb[2],
                    double pint[2]);
bool halfplane_contains_point_2d(const double pa[2], const double pb[2], const double p[2]);  // left or on
/* The part of triangle t where the value is <= 0, up to four points in
   outline order; returns the count. */
int halfspace_triangle_int_3d(double dist1, double dist2, double dist3, const double t[9], double p[12]);
int halfspace_imp_triangle_int_3d(double a, double b, double c, double d, const double t[9], double p[12]);
/* Keeps the side the normal points away from. */
int halfspace_norm_triangle_int_3d(const double pp[3], const double normal[3], const double t[9], double p[12]);

/* ---- Directions, vectors and local frames ---- */

double* direction_uniform_2d(int* seed);  // new double[2]
double* direction_uniform_3d(int* seed);  // new double[3]
double* direction_uniform_nd(int dim_num, int* seed);
/* Around the unit vector vbase: sigma >= 1 gives vbase, sigma <= 0 any
   direction; new double[3]. */
double* direction_pert_3d(double sigma, const double vbase[3], int* seed);
void vector_directions_nd(int dim_num, const double v[], double angle[]);
void vector_rotate_2d(const double v1[2], double angle, double v2[2]);
void vector_rotate_base_2d(const double p1[2], const double pb[2], double angle, double p2[2]);
/* Counter-clockwise about pa seen from its tip; v for pa = 0. */
void vector_rotate_3d(const double p1[3], const double pa[3], double angle, double p2[3]);
double vector_separation_2d(const double v1[2], const double v2[2]);
double vector_separation_3d(const double v1[3], const double v2[3]);
double vector_separation_nd(int dim_num, const double v1[], const double v2[]);
void vector_unit_nd(int dim_num, double p[]);  // unchanged when 0
/* A with A·u_k = v_k for the columns of u and v, new double[9]; null when u
   is singular. */
double* basis_map_3d(const double u[9], const double v[9]);
/* Pitch, roll and yaw as cosines then sines: local = C·(global - base). */
void glob2loc_3d(double cospitch, double cosroll, double cosyaw, double sinpitch, double sinroll,
                 double sinyaw, const double globas[3], const double glopts[3], double locpts[3]);
void loc2glob_3d(double cospitch, double cosroll, double cosyaw, double sinpitch, double sinroll,
                 double sinyaw, const double locpts[3], const double globas[3], double glopts[3]);
/* Orthonormalises the columns of base (m by n) in place; vecn gets x's
   coordinates on them and vecnm the projection itself. */
void provec(int m, int n, double base[], const double vecm[], double vecn[], double vecnm[]);
/* Oblique view along 'X', 'Y' or 'Z' (either case) at theta degrees. */
void conv3d(char axis, double theta, int n, const double cor3[], double cor2[]);

/* ---- Angles ---- */

/* arc_cosine, its clamped partner, sits with the scalars above. */
double arc_sine(double s);  // asin clamped: ±π/2 at or beyond ±1

/* Rays p2 -> p1 and p2 -> p3. angle_deg_2d sweeps counter-clockwise from the
   first to the second, angle_rad_2d clockwise: callers rely on both. A ray of
   zero length gives 0. */
double angle_deg_2d(const double p1[2], const double p2[2], const double p3[2]);  // [0, 360)
double angle_rad_2d(const double p1[2], const double p2[2], const double p3[2]);  // [0, 2π)
double anglei_deg_2d(const double p1[2], const double p2[2], const double p3[2]);  // interior, [0, 180]
double anglei_rad_2d(const double p1[2], const double p2[2], const double p3[2]);  // [0, π]
/* The turn of the path p1 -> p2 -> p3, in (-π, π], positive to the left. */
double angle_turn_2d(const double p1[2], const double p2[2], const double p3[2]);
/* p2 -> p in the angle swept counter-clockwise from p2 -> p1 to p2 -> p3. */
bool angle_contains_ray_2d(const double p1[2], const double p2[2], const double p3[2], const double p[2]);
double angle_rad_3d(const double p1[3], const double p2[3], const double p3[3]);  // [0, π]
/* Between the vectors a and b, clamped; 0 for n <= 0 or a zero vector. */
double angle_rad_nd(int n, const double a[], const double b[]);
/* p2 plus the unit bisector, new double[2]. Opposite rays take p2 -> p1
   turned a quarter clockwise; a zero ray gives NaN. */
double* angle_half_2d(const double p1[2], const double p2[2], const double p3[2]);
/* The two points at dist from both lines p1p2 and p2p3 along the interior
   bisector at p2 and opposite it (p4 to the left of a path straight through
   p2); a path that turns back by more than about 172 degrees gets the
   corners of a square end beyond p2 instead. Fatal when all three points
   coincide (dist not 0). */
void angle_box_2d(double dist, const double p1[2], const double p2[2], const double p3[2], double p4[2],
                  double p5[2]);

/* ---- Triangles: measures and centres ---- */

/* t: three points in order, 6 doubles in the plane, 9 in space, 3n in n
   dimensions (vertex j at t[n*j]). Edges s12, s23, s31; angles listed at P1,
   P2, P3. The _new routines, the centroids, the circumcentres, the edge
   lengths and the area vector return new arrays. */
double triangle_area_2d(const double t[6]);  // signed, positive counter-clockwise
double triangle_area_3d(const double t[9]);
double triangle_area_3d_2(const double t[9]);  // base times height
double triangle_area_3d_3(const double t[9]);  // Heron; 0 where rounding makes the product negative
double triangle_area_heron(const double s[3]);  // -1 for lengths that make no triangle
double* triangle_area_vector_3d(const double t[9]);  // (P2 - P1) × (P3 - P1)
/* Law of cosines, clamped; π at each of two equal vertices, 2π/3 each for
   three. */
void triangle_angles_2d(const double t[6], double angle[3]);
double* triangle_angles_2d_new(const double t[6]);
void triangle_angles_3d(const double t[9], double angle[3]);
double* triangle_angles_3d_new(const double t[9]);
double* triangle_edge_length_2d(const double t[6]);  // s12, s23, s31
/* Of the smallest enclosing circle: the circumcircle's, or the longest edge
   for an obtuse triangle. */
double triangle_diameter_2d(const double t[6]);
double triangle_quality_2d(const double t[6]);  // 1 equilateral, 0 degenerate
/* 0 counter-clockwise, 1 clockwise, 2 collinear, 3 two vertices equal. */
int triangle_orientation_2d(const double t[6]);
bool triangle_is_degenerate_nd(int n, const double t[]);  // two vertices equal; true for n < 1
double* triangle_centroid_2d(const double t[6]);
double* triangle_centroid_3d(const double t[9]);
double* triangle_circumcenter_2d(const double t[6]);    // not finite for collinear vertices
double* triangle_circumcenter_2d_2(const double t[6]);  // (0, 0) when the solve fails
double* triangle_circumcenter(int n, const double t[]);
/* Radius before centre; r = -1 and pc = 0 for a degenerate triangle. */
void triangle_circumcircle_2d(const double t[6], double* r, double pc[2]);
void triangle_circumcircle_2d_2(const double t[6], double* r, double pc[2]);
double triangle_circumradius_2d(const double t[6]);
/* Centre before radius; P1 and 0 for a triangle of zero perimeter. */
void triangle_incenter_2d(const double t[6], double pc[2]);
void triangle_incircle_2d(const double t[6], double pc[2], double* r);
double triangle_inradius_2d(const double t[6]);
/* flag and (+inf, +inf) when two altitudes do not meet. */
void triangle_orthocenter_2d(const double t[6], double pc[2], bool* flag);

/* ---- Triangles: containment, distances, coordinates, lattices, samples ---- */

/* Barycentric weights of P2, P3, P1 in that order (new double[3]); fatal
   for a degenerate triangle. xsi: the weights of P1, P2, P3. */
double* triangle_barycentric_2d(const double t[6], const double p[2]);
void triangle_xy_to_xsi_2d(const double t[6], const double p[2], double xsi[3]);
void triangle_xsi_to_xy_2d(const double t[6], const double xsi[3], double p[2]);
/* Boundary inside. _1 and _3 take either orientation, _2 counter-clockwise
   triangles only. */
bool triangle_contains_point_2d_1(const double t[6], const double p[2]);
bool triangle_contains_point_2d_2(const double t[6], const double p[2]);
bool triangle_contains_point_2d_3(const double t[6], const double p[2]);
/* Where the line pierces the triangle's plane, and whether inside it:
   parallel gives (+inf, +inf, +inf), a line in the plane p1, both outside.
   Fatal for p1 = p2 or two equal vertices, and (as the plane intersection)
   for collinear ones. */
void triangle_contains_line_exp_3d(const double t[9], const double p1[3], const double p2[3], bool* inside,
                                   double pint[3]);
/* The same for p0 + s·pd; within 1e-5 of parallel counts as parallel (pint
   p0 when p0 lies in the plane, else 0). Fatal, reported as
   TRIANGLE_LINE_PAR_INT_3D, for a null normal or direction. */
void triangle_contains_line_par_3d(const double t[9], const double p0[3], const double pd[3], bool* inside,
                                   double pint[3]);
/* Where a·x + b·y + c = 0 crosses the edges, up to three points (a vertex
   once per edge). */
void triangle_line_imp_int_2d(const double t[6], double a, double b, double c, int* int_num, double pint[6]);
double triangle_point_dist_2d(const double t[6], const double p[2]);
double triangle_point_dist_3d(const double t[9], const double p[3]);  // to the boundary
/* Negative inside a counter-clockwise triangle: minus the distance to the
   nearest edge line. */
double triangle_point_dist_signed_2d(const double t[6], const double p[2]);
void triangle_point_near_2d(const double t[6], const double p[2], double pn[2], double* dist);
/* (i·P1 + j·P2 + k·P3)/sub_num, i + j + k = sub_num, at most grid_max of
   them; the centroid for sub_num = 0. */
void triangle_gridpoints_2d(const double t[6], int sub_num, int grid_max, int* grid_num, double g[]);
void triangle_sample(const double t[6], int n, int* seed, double p[]);  // two draws a point
/* Integer points of x, y >= 0, c1·x + c0·y <= lcm(c0, c1)·c2, row by row;
   start with more false, stop when it comes back false. Fatal unless c0 > 0,
   c1 > 0, c2 >= 0. */
void triangle_lattice_point_next(const int c[3], int v[2], bool* more);
/* Layer c2 of the same triangles: (c2 - 1)·L < c1·x + c0·y <= c2·L; layer 0
   is the origin. */
void triangle_lattice_layer_point_next(const int c[3], int v[2], bool* more);
int triangle_unit_lattice_point_num_2d(int s);
int triangle_right_lattice_point_num_2d(int a, int b);

/* ---- Circles ---- */

/* imp: radius r and centre pc (with a normal nc in space); exp: three
   points. Arcs, sectors and lunes run counter-clockwise from θ1 to θ2,
   opening α = θ2 - θ1; reduced angles are taken mod 2π into [0, 2π), so a
   full turn collapses to an opening of 0. */
double circle_area_2d(double r);
void circle_dia2imp_2d(const double p1[2], const double p2[2], double* r, double pc[2]);
/* The circle through three points: a diameter when two coincide, r = 0 when
   all do, r = -1 and pc = 0 for collinear points. */
void circle_exp2imp_2d(const double p1[2], const double p2[2], const double p3[2], double* r, double pc[2]);
void circle_imp2exp_2d(double r, const double pc[2], double p1[2], double p2[2], double p3[2]);
/* The centres right then left of p1 -> p2, new double[4]; the midpoint
   twice for points more than 2r apart. */
double* circle_ppr2imp_2d(const double p1[2], const double p2[2], double r);
/* pc[0..2] on p3's side, pc[3..5] the other; the plane's normal. */
void circle_pppr2imp_3d(const double p1[3], const double p2[3], const double p3[3], double r, double pc[6],
                        double normal[3]);
/* The four centres at r from both lines, new double[8]; (+inf, +inf) for a
   centre parallel lines cannot give. */
double* circle_llr2imp_2d(const double p1[2], const double p2[2], const double q1[2], const double q2[2],
                          double r);
bool circle_imp_contains_point_2d(double r, const double pc[2], const double p[2]);
/* -1 inside, 0 on, 1 outside for counter-clockwise points (reversed for
   clockwise); 2/3 collinear points, p on/off their line; 4/5 two equal
   points, p on/off the line; 6/7 all equal, p equal/not. */
int circle_exp_contains_point_2d(const double p1[2], const double p2[2], const double p3[2], const double p[2]);
bool circle_sector_contains_point_2d(double r, const double pc[2], double theta1, double theta2,
                                     const double p[2]);
/* √|‖p - pc‖² - r²|: the tangent length outside. */
double circle_imp_point_dist_2d(double r, const double pc[2], const double p[2]);
double circle_imp_point_dist_signed_2d(double r, const double pc[2], const double p[2]);
/* Returns ||p - pc| - r|; at the centre pn = pc + (r, r)/√2. */
double circle_imp_point_near_2d(double r, const double pc[2], const double p[2], double pn[2]);
/* The nearest end when p lies outside the arc's angle, the end nearer to it
   around the circle; at the centre the θ1 end. */
void circle_arc_point_near_2d(double r, const double pc[2], double theta1, double theta2, const double p[2],
                              double pn[2], double* dist);
double* circle_imp_points_2d(double r, const double pc[2], int n);  // new double[2n]
double* circle_imp_points_3d(double r, const double pc[3], const double nc[3], int n);  // new double[3n]
void circle_imp_points_arc_2d(double r, const double pc[2], double theta1, double theta2, int n, double p[]);
/* With the line (x0, y0) + t·(f, g): 0, 1 or 2 points, in increasing t. */
void circle_imp_line_par_int_2d(double r, const double pc[2], double x0, double y0, double f, double g,
                                int* int_num, double p[4]);
/* 0, 1 (touching) or 2 points; 3 for the same circle. */
void circles_imp_int_2d(double r1, const double pc1[2], double r2, const double pc2[2], int* int_num,
                        double p[4]);
double circle_sector_area_2d(double r, const double pc[2], double theta1, double theta2);
double* circle_sector_centroid_2d(double r, const double pc[2], double theta1, double theta2);
double circle_lune_area_2d(double r, const double pc[2], double theta1, double theta2);
double* circle_lune_centroid_2d(double r, const double pc[2], double theta1, double theta2);
double circle_triangle_area_2d(double r, const double pc[2], double theta1, double theta2);
/* The angles at the centres of three mutually tangent circles. */
void circle_triple_angles_2d(double r1, double r2, double r3, double* angle1, double* angle2, double* angle3);
void circle_imp_print_2d(double r, const double pc[2], std::string title);
void circle_imp_print_3d(double r, const double pc[3], const double nc[3], std::string title);
void circle_sector_print_2d(double r, const double pc[2], double theta1, double theta2);

/* ---- Ellipses, super ellipses, annuli and disks ---- */

/* a along x, b along y, about the origin. */
double ellipse_area_2d(double a, double b);
/* The nearest point of the ellipse, new double[2]: bisection in the first
   quadrant, signs restored. */
double* ellipse_point_near_2d(double a, double b, const double p[2]);
double ellipse_point_dist_2d(double a, double b, const double p[2]);
/* pc + r1·cos θ·(cos psi, sin psi) + r2·sin θ·(-sin psi, cos psi). */
void ellipse_points_2d(const double pc[2], double r1, double r2, double psi, int n, double p[]);
void ellipse_points_arc_2d(const double pc[2], double r1, double r2, double psi, double theta1, double theta2,
                           int n, double p[]);
/* cos θ and sin θ raised to e, keeping their signs. */
void super_ellipse_points_2d(const double pc[2], double r1, double r2, double expo, double psi, int n,
                             double p[]);
double annulus_area_2d(double r1, double r2);
double annulus_sector_area_2d(double r1, double r2, double theta1, double theta2);
double* annulus_sector_centroid_2d(const double pc[2], double r1, double r2, double theta1, double theta2);
/* To the flat disk about axis; -inf for a zero axis. */
double disk_point_dist_3d(const double pc[3], double r, const double axis[3], const double p[3]);

/* ---- Polygons ---- */

/* n vertices in order, wrapping; counter-clockwise gives positive areas. The
   centroids, the normal, the angles and the expansion are new arrays. */
double polygon_area_2d(int n, const double v[]);
double polygon_area_2d_2(int n, const double v[]);  // the fan to the last vertex
/* ∫1, ∫x, ∫y, ∫x², ∫xy, ∫y² over the polygon; 0 and a warning for n < 3,
   polygon_1_2d's on std::cout, the others' on std::cerr. */
double polygon_1_2d(int n, const double v[]);
double polygon_x_2d(int n, const double v[]);
double polygon_y_2d(int n, const double v[]);
double polygon_xx_2d(int n, const double v[]);
double polygon_xy_2d(int n, const double v[]);
double polygon_yy_2d(int n, const double v[]);
/* Unit normal (1, 0, 0) and area 0 when the vertices span nothing. */
double polygon_area_3d(int n, const double v[], double normal[3]);
double polygon_area_3d_2(int n, const double v[]);
double* polygon_centroid_2d(int n, const double v[]);
double* polygon_centroid_2d_2(int n, const double v[]);
/* The fan's areas signed against the polygon's normal, so concave polygons
   weigh right. */
double* polygon_centroid_3d(int n, const double v[]);
double* polygon_normal_3d(int n, const double v[]);  // unit, or zero
/* Positive on the side the normal points to; 0 for n <= 2. */
double polygon_solid_angle_3d(int n, const double v[], const double p[3]);
/* The interior angles of a counter-clockwise polygon; null for n < 1. */
double* polygon_angles_2d(int n, const double v[]);
double polygon_diameter_2d(int n, const double v[]);
/* Crossing rule: boundary points count one way or the other by edge. */
bool polygon_contains_point_2d(int n, const double v[], const double p[2]);
/* Fan triangles from v0, boundary inside, for convex polygons; a degenerate
   fan triangle is skipped. */
bool polygon_contains_point_2d_2(int n, const double v[], const double p[2]);
/* -1 not convex, 0 degenerate, 1 convex counter-clockwise, 2 clockwise.
   Straight vertices count as counter-clockwise only when nothing else
   decides. */
int polygon_is_convex(int n, const double v[]);
/* Each vertex moved h outward from its angle (counter-clockwise grows). */
double* polygon_expand_2d(int n, const double v[], double h);
double polygon_lattice_area_2d(int i, int b);  // Pick's formula
/* Regular n-gons from one measure; fatal for n < 3. */
void polygon_inrad_data_2d(int n, double radin, double* area, double* radout, double* side);
void polygon_outrad_data_2d(int n, double radout, double* area, double* radin, double* side);
void polygon_side_data_2d(int n, double side, double* area, double* radin, double* radout);

/* ---- Polylines and polyloops ---- */

/* n points of dimension m; a polyloop closes back to point 0. Results are
   new arrays. A segment of zero length interpolates to its point. */
double* polyline_arclength_nd(int m, int n, const double p[]);  // n entries; empty for n < 1
double polyline_length_nd(int m, int n, const double p[]);
/* Extrapolates before the start and past the end; fatal for n < 1. */
double* polyline_index_point_nd(int m, int n, const double p[], double t);
/* nt points evenly by arc length, first to last; fatal for n < 1. */
double* polyline_points_nd(int m, int n, const double p[], int nt);
double* polyloop_arclength_nd(int m, int n, const double p[]);  // n + 1 entries; one 0 for n < 1
double* polyloop_points_nd(int m, int n, const double p[], int nt);  // from point 0 round to it

/* ---- Quadrilaterals, parallelograms and hexagons ---- */

/* q: four vertices in order. */
double quad_area_2d(const double q[8]);
double quad_area2_2d(const double q[8]);  // from the edge midpoints
double quad_area_3d(const double q[12]);
bool quad_contains_point_2d(const double q[8], const double p[2]);  // convex, boundary inside
double quad_point_dist_2d(const double q[8], const double p[2]);
/* Minus the distance to the nearest edge line inside; outside the largest
   distance to an edge line, which near a corner is less than the distance
   to the quadrilateral. */
double quad_point_dist_signed_2d(const double q[8], const double p[2]);
void quad_point_near_2d(const double q[8], const double p[2], double pn[2], double* dist);
/* Counter-clockwise from the leftmost point, in the unit square; eight draws
   a try. */
void quad_convex_random(int* seed, double q[8]);
/* Area routines: four vertices in order, p3 (the third) opposite p1. */
double parallelogram_area_2d(const double p[8]);  // signed
double parallelogram_area_3d(const double p[12]);
/* Containment and distance: p2 and p3 the neighbours of p1. */
bool parallelogram_contains_point_2d(const double p1[2], const double p2[2], const double p3[2], const double p[2]);
bool parallelogram_contains_point_3d(const double p1[3], const double p2[3], const double p3[3], const double p[3]);
/* To the plane over the figure, else to the nearest edge. */
double parallelogram_point_dist_3d(const double p1[3], const double p2[3], const double p3[3], const double p[3]);
void hexagon_vertices_2d(double h[12]);  // the unit regular hexagon
double hexagon_unit_area_2d();
double hexagon_area_2d(double r);
bool hexagon_contains_point_2d(const double h[12], const double p[2]);  // convex counter-clockwise
/* The unit hexagon's boundary in the direction angle (degrees). */
void hexagon_shape_2d(double angle, double p[2]);

/* ---- Strings of line segments ---- */

/* Joins segments p1[i] -> p2[i] sharing exact endpoints into strings, then
   sorts them by string and position: within a string p2 of each equals p1
   of the next. order: 0 for the first, negative toward the head. */
void string_2d(int n, double p1[], double p2[], int* string_num, int order[], int string[]);

/* ---- Random points on spheres and in solids ---- */

/* Each draw is one step of the caller's seed; pointer results are new
   arrays. Draws per call: ball 2, 3 and 2(n - 1) + 1; sphere 1, 2, 2 and
   2(n - 1); nd_3 n a try. The nd walks are not uniform, on purpose. */
double* ball_unit_sample_2d(int* seed);
double* ball_unit_sample_3d(int* seed);
double* ball_unit_sample_nd(int dim_num, int* seed);
double* sphere_unit_sample_2d(int* seed);
double* sphere_unit_sample_3d(int* seed);
double* sphere_unit_sample_3d_2(int* seed);  // polar angle uniform: crowds the poles
double* sphere_unit_sample_nd(int dim_num, int* seed);  // (1) for n = 1, no draw
/* Normalised normal samples (r8vec_normal_01_new's draws and state); null
   for n <= 0. */
double* sphere_unit_sample_nd_2(int dim_num, int* seed);
/* Rejection from the cube; fatal for seed 0, which no try would pass. */
double* sphere_unit_sample_nd_3(int dim_num, int* seed);
/* t: four corners; n points into p[3n], three draws each. */
void tetrahedron_sample_3d(const double t[12], int n, int* seed, double p[]);
/* In the cylinder of radius r about p1 -> p2, new double[3n]. */
double* cylinder_sample_3d(const double p1[3], const double p2[3], double r, int n, int* seed);

/* ---- Sphere measures in any dimension ---- */

/* Area: the (n - 1)-dimensional measure of the sphere; volume: that of the
   ball. A cap lies within height h of a pole (0 empty, 2r whole), a zone
   between heights h1 and h2. n < 1 gives the marker -1 for a partial cap. */
double sphere_unit_area_nd(int n);
double sphere_unit_volume_nd(int n);
double sphere_k(int n);  // the unit area by a double factorial
double sphere_imp_area_nd(int n, double r);
double sphere_imp_volume_nd(int n, double r);
double sphere_imp_area_3d(double r);
double sphere_imp_volume_3d(double r);
double sphere_cap_area_2d(double r, double h);    // an arc
double sphere_cap_volume_2d(double r, double h);  // a circular segment
double sphere_cap_area_3d(double r, double h);
double sphere_cap_volume_3d(double r, double h);
double sphere_cap_area_nd(int n, double r, double h);
double sphere_cap_volume_nd(int n, double r, double h);  // h itself for n = 1
double sphere_imp_zone_area_3d(double r, double h1, double h2);
double sphere_imp_zone_volume_3d(double r, double h1, double h2);
/* Tables of exact values, one entry a call: start with index 0, stop when
   it comes back 0. Areas from n = 2, volumes from n = 1. */
void sphere_unit_area_values(int* n_data, int* n, double* area);
void sphere_unit_volume_values(int* n_data, int* n, double* volume);

/* ---- Tetrahedra ---- */

/* t: corners t1 .. t4. Faces (t1 t2 t3), (t1 t2 t4), (t1 t3 t4), (t2 t3 t4);
   edges 12, 13, 14, 23, 24, 34. Qualities are 1 for the regular tetrahedron,
   0 for a flat one. Pointer results are new arrays. */
double* tetrahedron_barycentric_3d(const double t[12], const double p[3]);  // fatal when flat
bool tetrahedron_contains_point_3d(const double t[12], const double p[3]);  // faces inside
double* tetrahedron_centroid_3d(const double t[12]);
void tetrahedron_circumsphere_3d(const double t[12], double* r, double pc[3]);  // r = -1, pc = 0 when flat
/* r = 0 and pc = t1 when no face has an area. */
void tetrahedron_insphere_3d(const double t[12], double* r, double pc[3]);
double* tetrahedron_edge_length_3d(const double t[12]);
void tetrahedron_face_areas_3d(const double t[12], double areas[4]);
void tetrahedron_face_angles_3d(const double t[12], double angles[12]);  // per face, at its corners in order
double* tetrahedron_dihedral_angles_3d(const double t[12]);  // at the edges
double* tetrahedron_solid_angles_3d(const double t[12]);     // at the corners
double tetrahedron_volume_3d(const double t[12]);
double tetrahedron_quality1_3d(const double t[12]);  // 3 r_in / r_out
double tetrahedron_quality2_3d(const double t[12]);  // 2√6 r_in / longest edge
double tetrahedron_quality3_3d(const double t[12]);  // volume against the squared edges
double tetrahedron_quality4_3d(const double t[12]);  // the smallest corner

/* ---- Spheres in space ---- */

/* imp: radius and centre; exp: four points on it (n + 1 in n dimensions),
   r = -1 and pc = 0 when they lie in one plane; dia: a diameter's ends.
   Latitude from the equator, longitude from x toward y. */
void sphere_dia2imp_3d(const double p1[3], const double p2[3], double* r, double pc[3]);
void sphere_exp2imp_3d(const double p1[3], const double p2[3], const double p3[3], const double p4[3], double* r,
                       double pc[3]);
void sphere_exp2imp_nd(int n, const double p[], double& r, double pc[]);  // r = 0 for n < 1
void sphere_imp2exp_3d(double r, const double pc[3], double p1[3], double p2[3], double p3[3], double p4[3]);
/* Inside or on, whatever the order of p1 .. p4; nothing for points in one
   plane. */
bool sphere_exp_contains_point_3d(const double p1[3], const double p2[3], const double p3[3], const double p4[3],
                                  const double p[3]);
bool sphere_imp_contains_point_3d(double r, const double pc[3], const double p[3]);
/* (+inf, +inf, +inf) for points in one plane. */
void sphere_exp_point_near_3d(const double p1[3], const double p2[3], const double p3[3], const double p4[3],
                              const double p[3], double pn[3]);
void sphere_imp_point_near_3d(double r, const double pc[3], const double p[3], double pn[3]);  // pc + (r, 0, 0) at pc
void sphere_imp_point_project_3d(double r, const double pc[3], const double p[3], double pp[3]);  // pc + (0, 0, r)
/* Projects a polyline, dropping points within thetamin of the last and
   filling steps wider than thetamax (none for thetamax <= 0) along great
   circles; stores at most maxpnt2 points and returns their number. */
int sphere_imp_line_project_3d(double r, const double pc[3], int n, const double p[], int maxpnt2, double pp[],
                               double thetamin, double thetamax);
/* theta the longitude, phi from +z. */
void sphere_imp_local2xyz_3d(double r, const double pc[3], double theta, double phi, double p[3]);
/* Great-circle distances: cosines, haversines, and a quotient for atan2. */
double sphere_distance1(double lat1, double long1, double lat2, double long2, double radius);
double sphere_distance2(double lat1, double long1, double lat2, double long2, double radius);
double sphere_distance3(double lat1, double long1, double lat2, double long2, double radius);
double sphere_distance_xyz(const double xyz1[3], const double xyz2[3]);  // on the sphere of radius |xyz1|
double sphere01_distance_xyz(const double xyz1[3], const double xyz2[3]);

/* ---- Spherical triangles and polygons ---- */

/* Corners on the sphere of radius r about the origin (sphere01: r = 1).
   Side a faces V1, b V2, c V3; angles at V1, V2, V3. */
void sphere_triangle_vertices_to_sides(double r, const double v1[3], const double v2[3], const double v3[3],
                                       double* as, double* bs, double* cs);
void sphere01_triangle_vertices_to_sides(const double v1[3], const double v2[3], const double v3[3], double* as,
                                         double* bs, double* cs);
void sphere_triangle_sides_to_angles(double r, double as, double bs, double cs, double* a, double* b, double* c);
void sphere01_triangle_sides_to_angles(double as, double bs, double cs, double* a, double* b, double* c);
void sphere_triangle_vertices_to_angles(double r, const double v1[3], const double v2[3], const double v3[3],
                                        double* a, double* b, double* c);
void sphere01_triangle_vertices_to_angles(const double v1[3], const double v2[3], const double v3[3], double* a,
                                          double* b, double* c);
double sphere_triangle_angles_to_area(double r, double a, double b, double c);
double sphere01_triangle_angles_to_area(double a, double b, double c);
double sphere_triangle_vertices_to_area(double r, const double v1[3], const double v2[3], const double v3[3]);
double sphere01_triangle_vertices_to_area(const double v1[3], const double v2[3], const double v3[3]);
void sphere_triangle_vertices_to_centroid(double r, const double v1[3], const double v2[3], const double v3[3],
                                          double vs[3]);
double* sphere01_triangle_vertices_to_centroid(const double v1[3], const double v2[3], const double v3[3]);
void sphere01_triangle_vertices_to_midpoints(const double v1[3], const double v2[3], const double v3[3],
                                             double m1[3], double m2[3], double m3[3]);
/* +1 for corners counter-clockwise seen from outside (and on a tie). */
int sphere_triangle_vertices_to_orientation(const double v1[3], const double v2[3], const double v3[3]);
/* Not a test: the cosine between p and the plane's normal, -inf for a
   degenerate triangle or p = 0. */
double sphere_triangle_contains_point(const double v1[3], const double v2[3], const double v3[3],
                                      const double p[3]);
/* Unit sphere, vertices by latitude and longitude. The first lies in
   [0, 4π) (clockwise gives 4π less the area); the second is signed,
   positive counter-clockwise, and round a pole is the smaller side's area
   in (-2π, 2π], clockwise about it negative. */
double sphere01_polygon_area(int n, const double lat[], const double lon[]);
double sphere01_polygon_area_karney(int n, const double lat[], const double lon[]);

/* ---- Solid shape tables and sphere grid faces ---- */

/* Shapes about the origin: 3 coordinates a corner, face orders, and
   face_order_max corner numbers a face (from 1, -1 past a short face; from
   0 in icos_shape's edges and faces), each face in order around it. The
   size routines give the counts; the shape routines copy that much, flat,
   and never more than their tables hold. */
void cube_size_3d(int* point_num, int* edge_num, int* face_num, int* face_order_max);
void cube_shape_3d(int point_num, int face_num, int face_order_max, double point_coord[], int face_order[],
                   int face_point[]);
void dodec_size_3d(int* point_num, int* edge_num, int* face_num, int* face_order_max);
void dodec_shape_3d(int point_num, int face_num, int face_order_max, double point_coord[], int face_order[],
                    int face_point[]);
void icos_size(int* point_num, int* edge_num, int* face_num, int* face_order_max);
void icos_shape(int point_num, int edge_num, int face_num, int face_order_max, double point_coord[],
                int edge_point[], int face_order[], int face_point[]);
void octahedron_size_3d(int* point_num, int* edge_num, int* face_num, int* face_order_max);
void octahedron_shape_3d(int point_num, int face_num, int face_order_max, double point_coord[], int face_order[],
                         int face_point[]);
void soccer_size_3d(int* point_num, int* edge_num, int* face_num, int* face_order_max);
void soccer_shape_3d(int point_num, int face_num, int face_order_max, double point_coord[], int face_order[],
                     int face_point[]);
void tetrahedron_size_3d(int* point_num, int* edge_num, int* face_num, int* face_order_max);
void tetrahedron_shape_3d(int point_num, int face_num, int face_order_max, double point_coord[], int face_order[],
                          int face_point[]);
/* Corners 1 .. 4 and the edge midpoints; hexagonal faces. */
void tetrahedron_rhombic_size_3d(int* point_num, int* edge_num, int* face_num, int* face_order_max);
void tetrahedron_rhombic_shape_3d(int point_num, int face_num, int face_order_max, double point_coord[],
                                  int face_order[], int face_point[]);
void truncated_octahedron_size_3d(int* point_num, int* edge_num, int* face_num, int* face_order_max);
void truncated_octahedron_shape_3d(int point_num, int face_num, int face_order_max, double point_coord[],
                                   int face_order[], int face_point[]);
/* Each icosahedron edge cut into factor parts. */
void sphere_imp_grid_icos_size(int factor, int* point_num, int* edge_num, int* triangle_num);
/* The latitude-longitude grid's triangles: node 1 the north pole, nlat + 1
   rings of nlong, the south pole last; at most maxtri stored. */
void sphere_imp_gridfaces_3d(int maxtri, int nlat, int nlong, int* ntri, int tri[]);

/* ---- Dual shapes and shape printing ---- */

/* Shapes as the tables above (corners from 1), closed and consistently
   oriented. Dual corner f: face f's centre on the unit sphere; dual face i:
   the faces around corner i. */
void dual_size_3d(int point_num, int edge_num, int face_num, int face_order_max, const double point_coord[],
                  const int face_order[], const int face_point[], int* point_num2, int* edge_num2, int* face_num2,
                  int* face_order_max2);
/* Fatal for a corner in no face, a ring that does not close, or one longer
   than face_order_max2. */
void dual_shape_3d(int point_num, int face_num, int face_order_max, const double point_coord[],
                   const int face_order[], const int face_point[], int point_num2, int face_num2,
                   int face_order_max2, double point_coord2[], int face_order2[], int face_point2[]);
/* A report on std::cout; leaves the stream's precision at 8. */
void shape_print_3d(int point_num, int face_num, int face_order_max, const double point_coord[],
                    const int face_order[], const int face_point[]);

/* ---- Polyhedra ---- */

/* coord: 3 a corner; order_max corner numbers a face, in order around it,
   counter-clockwise from outside for positive volumes. The measures count
   corners from 0, the centroid and the containment test from 1. */
double polyhedron_volume_3d(const double coord[], int order_max, int face_num, const int node[], int node_num,
                            const int order[]);
double polyhedron_volume_3d_2(const double coord[], int order_max, int face_num, const int node[], int node_num,
                              const int order[]);
double polyhedron_area_3d(const double coord[], int order_max, int face_num, const int node[], int node_num,
                          const int order[]);
/* The solid's centroid, new double[3], for any closed and consistently
   oriented polyhedron. */
double* polyhedron_centroid_3d(const double coord[], int order_max, int face_num, const int node[], int node_num,
                               const int order[]);
/* By the solid angle the faces subtend at p. */
bool polyhedron_contains_point_3d(int node_num, int face_num, int face_order_max, const double v[],
                                  const int face_order[], const int face_point[], const double p[3]);

/* ---- Cylinders, cones, tori, pyramids, parallelepipeds and helices ---- */

/* Cylinders: end centres p1, p2 and radius r, the surface inside; p1 = p2
   gives false, -inf, -inf and NaN. */
bool cylinder_point_inside_3d(const double p1[3], const double p2[3], double r, const double p[3]);
double* cylinder_point_near_3d(const double p1[3], const double p2[3], double r, const double p[3]);
double cylinder_point_dist_3d(const double p1[3], const double p2[3], double r, const double p[3]);
double cylinder_point_dist_signed_3d(const double p1[3], const double p2[3], double r, const double p[3]);
double cylinder_volume_3d(const double p1[3], const double p2[3], double r);
/* Right cones of height h on a base of radius r (lateral area). */
double cone_area_3d(double h, double r);
double cone_volume_3d(double h, double r);
double* cone_centroid_3d(double r, const double pc[3], const double pt[3]);  // base centre, tip
double torus_area_3d(double r1, double r2);  // r1 the centre circle, r2 the tube
double torus_volume_3d(double r1, double r2);
double pyramid_volume_3d(double h, double s);  // square base of side s
/* Corner p1 and its three neighbours p2, p3, p4. A flat one holds
   nothing. */
bool parallelepiped_contains_point_3d(const double p1[3], const double p2[3], const double p3[3],
                                      const double p4[3], const double p[3]);
double parallelepiped_point_dist_3d(const double p1[3], const double p2[3], const double p3[3], const double p4[3],
                                    const double p[3]);
/* n points (r cos θ, r sin θ, a θ) from theta1 to theta2. */
void helix_shape_3d(double a, int n, double r, double theta1, double theta2, double p[]);

/* ---- Simplices and lattice points ---- */

/* a: the n + 1 corners of n coordinates. */
double simplex_unit_volume_nd(int n);
int simplex_unit_lattice_point_nd(int n, int s);  // (n + s choose n)
int tetrahedron_unit_lattice_point_num_3d(int s);
double simplex_volume_nd(int n, const double a[]);  // -1 (after dge_fa's warning) when degenerate
/* Integer points v >= 0 with Σ v_i / c_i <= c[n]: start with more false,
   stop when it comes back false; the first coordinate runs fastest. The
   layer routines visit c[n] - 1 < Σ v_i / c_i <= c[n] only. Fatal unless
   c[0 .. n-1] > 0 and c[n] >= 0. */
void simplex_lattice_point_next(int n, const int c[], int v[], bool* more);
void simplex_lattice_layer_point_next(int n, const int c[], int v[], bool* more);
void tetrahedron_lattice_point_next(const int c[4], int v[3], bool* more);
void tetrahedron_lattice_layer_point_next(const int c[4], int v[3], bool* more);

/* ---- Voxels ---- */

int voxels_dist_l1_3d(const int v1[3], const int v2[3]);
int voxels_dist_l1_nd(int n, const int v1[], const int v2[]);
/* n voxels from p1 toward p2, each a face neighbour of the one before. */
void voxels_line_3d(const int p1[3], const int p2[3], int n, int v[]);
/* The next voxel after v2 of the ray from v1's centre along (inc, jnc, knc);
   v2 itself when it does not lie ahead. */
void voxels_step_3d(const int v1[3], const int v2[3], int inc, int jnc, int knc, int v3[3]);
/* Labels the 26-connected regions of the non-zero entries of the block
   (x fastest) 1, 2, ...; list: each region's voxels (from 1) and its count,
   as far as maxlist holds, list_num what it would take (with a warning when
   that is more). */
void voxels_region_3d(int maxlist, int nx, int ny, int nz, int ishow[], int* list_num, int list[], int* nregion);

/* ---- Regular polygon shapes and tubes ---- */

/* The regular n-gon about pc with a corner at p1. */
double shape_point_dist_2d(const double pc[2], const double p1[2], int n, const double p[2]);
void shape_point_near_2d(const double pc[2], const double p1[2], int n, const double p[2], double pn[2],
                         double* dist);
/* Where the ray from pa (inside) through pb leaves it; fatal when it has no
   radius or no side is crossed. */
void shape_ray_int_2d(const double pc[2], const double p1[2], int n, const double pa[2], const double pb[2],
                      double pi[2]);
/* The two sides of a tube of half-width dist about the polyline, p1 along
   one side, p2 the other; fatal for n < 3 or two equal neighbours. */
void tube_2d(double dist, int n, const double p[], double p1[], double p2[]);

}  // namespace geometry
}  // namespace jx

#endif
