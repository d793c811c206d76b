#ifndef JEXA_TRACKBALL_H
#define JEXA_TRACKBALL_H

// Virtual trackball on float arrays: quaternions are (x, y, z, w), vectors
// (x, y, z). Screen coordinates run from -1 to 1.

void vzero(float* v);
void vset(float* v, float x, float y, float z);
void vsub(const float* a, const float* b, float* dst);
void vcopy(const float* a, float* dst);
void vcross(const float* a, const float* b, float* dst);
float vlength(const float* v);
void vscale(float* v, float s);
void vnormal(float* v);
float vdot(const float* a, const float* b);
void vadd(const float* a, const float* b, float* dst);

// The rotation that carries (p1x, p1y) to (p2x, p2y) on the ball.
void trackball(float q[4], float p1x, float p1y, float p2x, float p2y);
// Normalises a in place; q is the rotation by phi about it.
void axis_to_quat(float a[3], float phi, float q[4]);
// dest = the rotation q1 followed by q2; dest may alias either input. Every
// 98th call (counted over all callers) renormalises the result.
void add_quats(float q1[4], float q2[4], float dest[4]);
void build_rotmatrix(float m[4][4], float q[4]);

#endif
