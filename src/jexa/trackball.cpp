/*
 * Turns the movement between two screen points into a rotation. trackball lifts both onto a
 * virtual ball and derives an axis and an angle, which axis_to_quat packs into a quaternion.
 * add_quats combines two of these, and build_rotmatrix expands one into a matrix. The vector
 * helpers touch three floats, so they also serve a quaternion's x, y, z part.
 */
#include "trackball.h"

#include <cmath>

// Size of the virtual ball, in the -1..1 screen coordinates.
static const float TRACKBALLSIZE = 0.8f;
// Quaternions drift from unit length as rotations pile up.
static const int RENORMCOUNT = 97;

void vzero(float* v) { v[0] = v[1] = v[2] = 0.0f; }

void vset(float* v, float x, float y, float z) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

void vsub(const float* a, const float* b, float* dst) {
  dst[0] = a[0] - b[0];
  dst[1] = a[1] - b[1];
  dst[2] = a[2] - b[2];
}

void vcopy(const float* a, float* dst) {
  dst[0] = a[0];
  dst[1] = a[1];
  dst[2] = a[2];
}

// t holds the result until both inputs are read, so dst may be a or b.
void vcross(const float* a, const float* b, float* dst) {
  float t[3];
  t[0] = a[1] * b[2] - a[2] * b[1];
  t[1] = a[2] * b[0] - a[0] * b[2];
  t[2] = a[0] * b[1] - a[1] * b[0];
  vcopy(t, dst);
}

float vlength(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void vscale(float* v, float s) {
  v[0] *= s;
  v[1] *= s;
  v[2] *= s;
}

void vnormal(float* v) { vscale(v, 1.0f / vlength(v)); }

float vdot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void vadd(const float* a, const float* b, float* dst) {
  dst[0] = a[0] + b[0];
  dst[1] = a[1] + b[1];
  dst[2] = a[2] + b[2];
}

// Height of (x, y) over the screen: on the sphere near the centre, on a
// hyperbolic sheet further out, so that the ball has no edge.
static float projectToSphere(float r, float x, float y) {
  // Both surfaces have height r / sqrt(2) where they meet, about 0.566 for r = 0.8, so there is no
  // step.
  float d = std::sqrt(x * x + y * y);
  if (d < r * 0.70710678118654752440f) return std::sqrt(r * r - d * d);
  float t = r / 1.41421356237309504880f;
  return t * t / d;
}

void trackball(float q[4], float p1x, float p1y, float p2x, float p2y) {
  // Equal points have a zero cross product, which vnormal would divide by its zero length.
  if (p1x == p2x && p1y == p2y) {
    vzero(q);
    q[3] = 1.0f;
    return;
  }
  float p1[3], p2[3], a[3], d[3];
  vset(p1, p1x, p1y, projectToSphere(TRACKBALLSIZE, p1x, p1y));
  vset(p2, p2x, p2y, projectToSphere(TRACKBALLSIZE, p2x, p2y));
  vcross(p2, p1, a);
  vsub(p1, p2, d);
  // A chord c on a ball of radius r spans 2 asin(c / 2r). Points on the sheet can lie further
  // apart: (-1, 0) and (1, 0) give 2 / 1.6 = 1.25, cut to 1 for asin, a half turn.
  float t = vlength(d) / (2.0f * TRACKBALLSIZE);
  if (t > 1.0f) t = 1.0f;
  if (t < -1.0f) t = -1.0f;
  float phi = 2.0f * std::asin(t);
  axis_to_quat(a, phi, q);
}

void axis_to_quat(float a[3], float phi, float q[4]) {
  vnormal(a);
  vcopy(a, q);
  vscale(q, std::sin(phi / 2.0f));
  q[3] = std::cos(phi / 2.0f);
}

static void normalize_quat(float q[4]) {
  float mag = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
  for (int i = 0; i < 4; i++) q[i] /= mag;
}

void add_quats(float q1[4], float q2[4], float dest[4]) {
  static int count = 0;
  float t1[4], t2[4], t3[4], tf[4];

  vcopy(q1, t1);
  vscale(t1, q2[3]);
  vcopy(q2, t2);
  vscale(t2, q1[3]);
  vcross(q2, q1, t3);
  vadd(t1, t2, tf);
  vadd(t3, tf, tf);
  tf[3] = q1[3] * q2[3] - vdot(q1, q2);

  // dest is written only after the last read of q1 and q2, which is what allows the aliasing.
  for (int i = 0; i < 4; i++) dest[i] = tf[i];

  if (++count > RENORMCOUNT) {
    count = 0;
    normalize_quat(dest);
  }
}

// Expects a unit quaternion. A quarter turn about z, (0, 0, 0.707, 0.707), gives m[0][1] = -1 and
// m[1][0] = 1.
void build_rotmatrix(float m[4][4], float q[4]) {
  m[0][0] = 1.0f - 2.0f * (q[1] * q[1] + q[2] * q[2]);
  m[0][1] = 2.0f * (q[0] * q[1] - q[2] * q[3]);
  m[0][2] = 2.0f * (q[2] * q[0] + q[1] * q[3]);
  m[0][3] = 0.0f;

  m[1][0] = 2.0f * (q[0] * q[1] + q[2] * q[3]);
  m[1][1] = 1.0f - 2.0f * (q[2] * q[2] + q[0] * q[0]);
  m[1][2] = 2.0f * (q[1] * q[2] - q[0] * q[3]);
  m[1][3] = 0.0f;

  m[2][0] = 2.0f * (q[2] * q[0] - q[1] * q[3]);
  m[2][1] = 2.0f * (q[1] * q[2] + q[0] * q[3]);
  m[2][2] = 1.0f - 2.0f * (q[1] * q[1] + q[0] * q[0]);
  m[2][3] = 0.0f;

  m[3][0] = 0.0f;
  m[3][1] = 0.0f;
  m[3][2] = 0.0f;
  m[3][3] = 1.0f;
}
