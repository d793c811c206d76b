#include <cmath>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

/* atan2(y, x) moved into [0, 2π); 0 when both are 0 (a ray of zero length),
   tested before atan2 sees them. */
double sweep(double y, double x) {
  if (x == 0.0 && y == 0.0) return 0.0;
  double a = std::atan2(y, x);
  if (a < 0.0) a += k::two_pi;
  return a;
}

/* The rays from p2: u to p1, v to p3. */
struct Rays {
  double ux, uy, vx, vy;
  Rays(const double p1[2], const double p2[2], const double p3[2])
      : ux(p1[0] - p2[0]), uy(p1[1] - p2[1]), vx(p3[0] - p2[0]), vy(p3[1] - p2[1]) {}
  double dot() const { return ux * vx + uy * vy; }
  double cross() const { return ux * vy - vx * uy; }     // u × v
  double reversed() const { return vx * uy - ux * vy; }  // v × u
};

/* p4, p5 = p2 ± s·(x, y). */
void pair_about(const double p2[2], double s, double x, double y, double p4[2], double p5[2]) {
  p4[0] = p2[0] + s * x;
  p4[1] = p2[1] + s * y;
  p5[0] = p2[0] - s * x;
  p5[1] = p2[1] - s * y;
}

/* The unit normal of (x, y) turned a quarter clockwise. */
void right_normal(double x, double y, double n[2]) {
  const double len = std::sqrt(x * x + y * y);
  n[0] = y / len;
  n[1] = -x / len;
}

}  // namespace

double arc_sine(double s) {
  if (s <= -1.0) return -k::half_pi;
  if (1.0 <= s) return k::half_pi;
  return std::asin(s);
}

double angle_deg_2d(const double p1[2], const double p2[2], const double p3[2]) {
  const Rays r(p1, p2, p3);
  return sweep(r.cross(), r.dot()) * 180.0 / k::pi;
}

double angle_rad_2d(const double p1[2], const double p2[2], const double p3[2]) {
  const Rays r(p1, p2, p3);
  return sweep(r.reversed(), r.dot());
}

double anglei_deg_2d(const double p1[2], const double p2[2], const double p3[2]) {
  const double a = angle_deg_2d(p1, p2, p3);
  return 180.0 < a ? 360.0 - a : a;
}

double anglei_rad_2d(const double p1[2], const double p2[2], const double p3[2]) {
  const Rays r(p1, p2, p3);
  const double a = sweep(r.cross(), r.dot());
  return k::pi < a ? k::two_pi - a : a;
}

double angle_turn_2d(const double p1[2], const double p2[2], const double p3[2]) {
  const Rays r(p1, p2, p3);
  const double x = r.dot(), y = r.reversed();
  if (x == 0.0 && y == 0.0) return 0.0;
  return k::pi - atan4(y, x);
}

bool angle_contains_ray_2d(const double p1[2], const double p2[2], const double p3[2], const double p[2]) {
  return angle_deg_2d(p1, p2, p) <= angle_deg_2d(p1, p2, p3);
}

double angle_rad_3d(const double p1[3], const double p2[3], const double p3[3]) {
  const double u[3] = {p1[0] - p2[0], p1[1] - p2[1], p1[2] - p2[2]};
  const double v[3] = {p3[0] - p2[0], p3[1] - p2[1], p3[2] - p2[2]};
  const double nu = r8vec_norm(3, u);
  if (nu == 0.0) return 0.0;
  const double nv = r8vec_norm(3, v);
  if (nv == 0.0) return 0.0;
  return arc_cosine(r8vec_dot_product(3, u, v) / (nu * nv));
}

double angle_rad_nd(int n, const double a[], const double b[]) {
  if (n <= 0) return 0.0;
  const double na = r8vec_norm(n, a);
  if (na == 0.0) return 0.0;
  const double nb = r8vec_norm(n, b);
  if (nb == 0.0) return 0.0;
  /* A quotient rounded past ±1 is still an angle. */
  return arc_cosine(r8vec_dot_product(n, a, b) / (na * nb));
}

double* angle_half_2d(const double p1[2], const double p2[2], const double p3[2]) {
  const Rays r(p1, p2, p3);
  const double nu = std::sqrt(r.ux * r.ux + r.uy * r.uy), nv = std::sqrt(r.vx * r.vx + r.vy * r.vy);
  double hx = 0.5 * (r.ux / nu + r.vx / nv), hy = 0.5 * (r.uy / nu + r.vy / nv);
  /* Opposite rays have no bisector of their own: the side a clockwise
     quarter turn of u points to, which is the inside of a counter-clockwise
     polygon's straight vertex. */
  if ((r.cross() == 0.0 && r.dot() < 0.0) || (hx == 0.0 && hy == 0.0)) {
    hx = r.uy / nu;
    hy = -r.ux / nu;
  }
  const double nh = std::sqrt(hx * hx + hy * hy);
  return new double[2]{p2[0] + hx / nh, p2[1] + hy / nh};
}

void angle_box_2d(double dist, const double p1[2], const double p2[2], const double p3[2], double p4[2],
                  double p5[2]) {
  if (dist == 0.0) {
    pair_about(p2, 0.0, 0.0, 0.0, p4, p5);
    return;
  }
  const double ex = p1[0] - p2[0], ey = p1[1] - p2[1];  // back along the path
  const double dx = p3[0] - p2[0], dy = p3[1] - p2[1];  // on along it
  double n[2];
  if (r8vec_eq(2, p1, p2)) {
    if (r8vec_eq(2, p2, p3)) {
      report::fatal_report("ANGLE_BOX_2D", "  Input points P3 = P2 = P3.\n");
      r8vec_print(2, p1, "  P1:");
      report::fatal_exit();
    }
    right_normal(dx, dy, n);
    pair_about(p2, dist, n[0], n[1], p4, p5);
    return;
  }
  if (r8vec_eq(2, p3, p2)) {
    right_normal(ex, ey, n);
    pair_about(p2, dist, n[0], n[1], p4, p5);
    return;
  }
  /* f: normal of p1p2 toward p3; g: normal of p2p3 toward p1. */
  double f[2], g[2];
  right_normal(ex, ey, f);
  const double f_side = f[0] * dx + f[1] * dy;
  if (f_side < 0.0) f[0] = -f[0], f[1] = -f[1];
  right_normal(dx, dy, g);
  const double g_side = g[0] * ex + g[1] * ey;
  if (g_side < 0.0) g[0] = -g[0], g[1] = -g[1];
  const double fg = f[0] * g[0] + f[1] * g[1];
  if ((f_side == 0.0 || g_side == 0.0) && fg < 0.0) {  // straight through p2
    pair_about(p2, dist, f[0], f[1], p4, p5);
    return;
  }
  const double len_in = std::sqrt(ex * ex + ey * ey), len_out = std::sqrt(dx * dx + dy * dy);
  const double c = (-ex * dx - ey * dy) / (len_out * len_in);
  if (-0.99 <= c) {
    /* f + g runs along the interior bisector; f·w is the sine of half the
       angle, so both points lie dist from both lines. */
    const double mx = 0.5 * (f[0] + g[0]), my = 0.5 * (f[1] + g[1]);
    const double nm = std::sqrt(mx * mx + my * my);
    const double wx = mx / nm, wy = my / nm;
    pair_about(p2, dist / (f[0] * wx + f[1] * wy), wx, wy, p4, p5);
    return;
  }
  /* Turning back: the corners of a square end one half-width beyond p2. */
  const double tx = -ex / len_in, ty = -ey / len_in;
  p4[0] = p2[0] + dist * tx + dist * f[0];
  p4[1] = p2[1] + dist * ty + dist * f[1];
  p5[0] = p2[0] + dist * tx - dist * f[0];
  p5[1] = p2[1] + dist * ty - dist * f[1];
}

}  // namespace geometry
}  // namespace jx
