/*
 * Draws wire and solid shapes by sending normals and vertices straight to the GL, keeping nothing
 * between calls but constant tables. Flat-faced shapes come from tables of corners, face indices
 * and normals, and all go through the polyhedron template, which decides how faces are grouped
 * into primitives. The sphere, cone and cylinder take their points from sine and cosine tables,
 * and the torus from a grid filled before drawing. Corner order decides which side of a solid face
 * is the front, so index rows, loop directions and the signs of angle steps belong together. Some
 * normals are not of unit length, so even lighting relies on the caller enabling GL_NORMALIZE.
 */
#include <GL/glew.h>

#include "jx/render/shapes.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "jx/render/glrenderer.h"

namespace jx {

// A const at namespace scope has internal linkage by default; the extern declarations in shapes.h,
// included above, are what make these tables visible to other sources. The four corners sum to
// zero, so the centroid is the origin, which both tetNormal and the halving in sponge rely on.
const double tet_r[4][3] = {
    {1.0, 0.0, 0.0},
    {-0.33333333333333331, 0.94280904158206336, 0.0},
    {-0.33333333333333331, -0.47140452079103168, 0.81649658092772603},
    {-0.33333333333333331, -0.47140452079103168, -0.81649658092772603}};
// Row i leaves out corner i, and tetNormal(i) depends on that. Reordering the rows means passing
// the matching old index to the normal, as glutWireTetrahedron does.
const int tet_i[4][3] = {{3, 2, 1}, {0, 2, 3}, {3, 1, 0}, {0, 1, 2}};

// Pentagonal rings of the icosahedron at x = +-1/sqrt(5), the lower one
// turned by 36 degrees.
const double icos_r[12][3] = {
    {1.0, 0.0, 0.0},
    {0.44721359549995794, 0.89442719099991588, 0.0},
    {0.44721359549995794, 0.27639320225002103, 0.85065080835203993},
    {0.44721359549995794, -0.72360679774997897, 0.52573111211913361},
    {0.44721359549995794, -0.72360679774997897, -0.52573111211913361},
    {0.44721359549995794, 0.27639320225002103, -0.85065080835203993},
    {-0.44721359549995794, 0.72360679774997897, 0.52573111211913361},
    {-0.44721359549995794, -0.27639320225002103, 0.85065080835203993},
    {-0.44721359549995794, -0.89442719099991588, 0.0},
    {-0.44721359549995794, -0.27639320225002103, -0.85065080835203993},
    {-0.44721359549995794, 0.72360679774997897, -0.52573111211913361},
    {-1.0, 0.0, 0.0}};
// The corner order sets the lit side as well as the front face, because icosNormal takes its cross
// product from it. Swapping two corners of a row would turn that face's normal inwards.
const int icos_v[20][3] = {{0, 1, 2},  {5, 1, 0},  {0, 2, 3},   {0, 3, 4},   {0, 4, 5},
                           {6, 2, 1},  {1, 5, 10}, {10, 6, 1},  {7, 3, 2},   {2, 6, 7},
                           {8, 4, 3},  {3, 7, 8},  {9, 5, 4},   {4, 8, 9},   {5, 9, 10},
                           {11, 7, 6}, {6, 10, 11}, {11, 8, 7}, {11, 9, 8}, {11, 10, 9}};

// The poles, a ring of four at z = 0.5, the four-valent ring at z = 0 on
// the diagonals, a ring of four at z = -0.5.
const double rdod_r[14][3] = {
    {0.0, 0.0, 1.0},
    {0.70710678118654752, 0.0, 0.5},
    {0.0, 0.70710678118654752, 0.5},
    {-0.70710678118654752, 0.0, 0.5},
    {0.0, -0.70710678118654752, 0.5},
    {0.70710678118654752, 0.70710678118654752, 0.0},
    {-0.70710678118654752, 0.70710678118654752, 0.0},
    {-0.70710678118654752, -0.70710678118654752, 0.0},
    {0.70710678118654752, -0.70710678118654752, 0.0},
    {0.70710678118654752, 0.0, -0.5},
    {0.0, 0.70710678118654752, -0.5},
    {-0.70710678118654752, 0.0, -0.5},
    {0.0, -0.70710678118654752, -0.5},
    {0.0, 0.0, -1.0}};
// Row i goes with row i of rdod_n: four faces round the top pole, four upright, four round the
// bottom pole. Opposite corners of a row have equal sums, so each face is a flat parallelogram: in
// row 0, corners 0 + 5 and 1 + 2 both give (0.707, 0.707, 1).
const int rdod_v[12][4] = {{0, 1, 5, 2},  {0, 2, 6, 3},   {0, 3, 7, 4},    {0, 4, 8, 1},
                           {1, 8, 9, 5},  {2, 5, 10, 6},  {3, 6, 11, 7},   {4, 7, 12, 8},
                           {5, 9, 13, 10}, {6, 10, 13, 11}, {7, 11, 13, 12}, {8, 12, 13, 9}};
const double rdod_n[12][3] = {
    {0.35355339059327376, 0.35355339059327376, 0.5},
    {-0.35355339059327376, 0.35355339059327376, 0.5},
    {-0.35355339059327376, -0.35355339059327376, 0.5},
    {0.35355339059327376, -0.35355339059327376, 0.5},
    {1.0, 0.0, 0.0},
    {0.0, 1.0, 0.0},
    {-1.0, 0.0, 0.0},
    {0.0, -1.0, 0.0},
    {0.35355339059327376, 0.35355339059327376, -0.5},
    {-0.35355339059327376, 0.35355339059327376, -0.5},
    {-0.35355339059327376, -0.35355339059327376, -0.5},
    {0.35355339059327376, -0.35355339059327376, -0.5}};

namespace {

// The cube's corners and faces, one unit from the centre on each axis.
const double cube_r[8][3] = {{1, 1, 1},  {1, 1, -1},  {1, -1, 1},  {1, -1, -1},
                             {-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}};
// A corner's index adds 4 for x = -1, 2 for y = -1 and 1 for z = -1, so corner 6 is (-1, -1, 1).
// Row i lies on the side that row i of cube_n points to.
const int cube_v[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
const double cube_n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// Corners i and i + 3 are opposite each other; any other pair is joined by an edge.
const double octa_r[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
// The row order matters to glutWireOctahedron, which runs one loop through all rows. No two
// consecutive corners are opposites, even from row to row (2 to 0, 1 to 0, 5 to 0, 4 to 3 and so
// on), so the loop stays on edges and never cuts through the middle.
const int octa_v[8][3] = {{0, 1, 2}, {0, 5, 1}, {0, 4, 5}, {0, 2, 4}, {3, 2, 1}, {3, 1, 5}, {3, 5, 4}, {3, 4, 2}};
const double S = 0.57735026918962576;  // 1 / sqrt(3)
// The signs follow the corners of the same row in octa_v: row 5 joins -x, +y and -z, hence (-S, S,
// -S).
const double octa_n[8][3] = {{S, S, S},  {S, S, -S},  {S, -S, -S},  {S, -S, S},
                             {-S, S, S}, {-S, S, -S}, {-S, -S, -S}, {-S, -S, S}};

// Dodecahedron of circumradius sqrt(3): the cube's corners and three
// golden rectangles; the face normals point at the icosahedron's vertices.
const double A = 0.61803398874989485, B = 1.6180339887498948;  // 1 / phi, phi
const double dodec_r[20][3] = {{1, 1, 1},   {1, 1, -1},  {1, -1, 1},  {1, -1, -1}, {-1, 1, 1},
                               {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}, {0, A, B},  {A, B, 0},
                               {B, 0, A},   {0, A, -B},  {A, -B, 0},  {B, 0, -A},  {0, -A, B},
                               {-A, B, 0},  {-B, 0, A},  {0, -A, -B}, {-A, -B, 0}, {-B, 0, -A}};
// Row i lies in the plane whose normal is row i of dodec_n, at distance P * B = 1.376 from the
// centre. In row 0, corner 9 gives P * B and corner 4 gives P + Q, which are the same number.
const int dodec_v[12][5] = {{9, 15, 4, 8, 0},   {0, 10, 13, 1, 9},  {8, 14, 2, 10, 0},  {1, 11, 5, 15, 9},
                            {2, 12, 3, 13, 10}, {1, 13, 3, 17, 11}, {2, 14, 6, 18, 12}, {4, 15, 5, 19, 16},
                            {4, 16, 6, 14, 8},  {12, 18, 7, 17, 3}, {6, 16, 19, 7, 18}, {11, 17, 7, 19, 5}};
// P * P + Q * Q = 1, so the normals are of unit length, and P / Q is phi, which lines them up with
// the faces.
const double P = 0.85065080835203993, Q = 0.52573111211913361;
const double dodec_n[12][3] = {{0, P, Q},  {P, Q, 0},  {Q, 0, P},  {0, P, -Q}, {P, -Q, 0}, {Q, 0, -P},
                               {0, -P, Q}, {-P, Q, 0}, {-Q, 0, P}, {0, -P, -Q}, {-P, -Q, 0}, {-Q, 0, -P}};

inline void vertex(const double* p, double scale = 1, const double* offset = nullptr) {
  // The scale acts on the table's point alone, so the offset is given in final units and is not
  // scaled.
  if (offset)
    glVertex3d(offset[0] + scale * p[0], offset[1] + scale * p[1], offset[2] + scale * p[2]);
  else
    glVertex3d(scale * p[0], scale * p[1], scale * p[2]);
}

// A polyhedron's faces in one primitive per face, or all in one batch (in
// which a line loop runs through every face's corners in turn). normal(i)
// sends face i's normal.
template <int N, class Normal>
void polyhedron(GLenum mode, bool oneBatch, const double (*r)[3], const int (*faces)[N], int count, Normal normal,
                double scale = 1, const double* offset = nullptr) {
  // One batch suits GL_TRIANGLES with N = 3 and GL_QUADS with N = 4, where the GL splits the
  // vertex stream by count. GL_POLYGON, and line loops that must close face by face, need a begin
  // and end for each face.
  if (oneBatch) glBegin(mode);
  for (int i = 0; i < count; ++i) {
    if (!oneBatch) glBegin(mode);
    // The GL keeps the current normal until the next one, so one call before the corners covers
    // the whole face.
    normal(i);
    for (int k = 0; k < N; ++k) vertex(r[faces[i][k]], scale, offset);
    if (!oneBatch) glEnd();
  }
  if (oneBatch) glEnd();
}

// Holds only a pointer to the table, which must outlive the draw; the tables passed here have
// static storage.
struct TableNormal {
  const double (*n)[3];
  void operator()(int i) const { glNormal3d(n[i][0], n[i][1], n[i][2]); }
};

// Face i of the tetrahedron faces away from vertex i.
void tetNormal(int i) { glNormal3d(-tet_r[i][0], -tet_r[i][1], -tet_r[i][2]); }

// The unnormalised cross product of the face's edges from its first corner.
void icosNormal(int i) {
  const double* p0 = icos_r[icos_v[i][0]];
  const double* p1 = icos_r[icos_v[i][1]];
  const double* p2 = icos_r[icos_v[i][2]];
  const double a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const double b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  // Every face is an equilateral triangle with edge 1.051, so each normal comes out about 0.957
  // long.
  glNormal3d(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

// Sines and cosines from GLRenderer::fghCircleTable, freed on the way out.
struct CircleTable {
  double* sint;
  double* cost;
  // A negative n makes the angles run clockwise seen from +z. The solid cone and cylinder count on
  // this: their sides and bottom discs face outwards when walked in table order.
  explicit CircleTable(int n) { GLRenderer::fghCircleTable(&sint, &cost, n); }
  ~CircleTable() {
    std::free(sint);
    std::free(cost);
  }
  // A copy would free the same two arrays a second time.
  CircleTable(const CircleTable&) = delete;
  CircleTable& operator=(const CircleTable&) = delete;
};

// Keeps step divisions and the torus grid size away from zero: 0 and -3 both give 1.
inline int atLeastOne(int n) { return n > 0 ? n : 1; }

// A cone's steps from ring to ring, and its side normal, which leans up by
// the slope of the side: (cos * cosn, sin * cosn, sinn).
struct ConeSteps {
  // With base 3 and height 4 the slanted side is 5, so cosn is 0.8 and sinn 0.6, a unit normal.
  // Base and height must not both be 0, since the side length is a divisor.
  double zStep, rStep, cosn, sinn;
  ConeSteps(double base, double height, int stacks)
      : zStep(height / atLeastOne(stacks)), rStep(base / atLeastOne(stacks)) {
    const double side = std::sqrt(height * height + base * base);
    cosn = height / side;
    sinn = base / side;
  }
};

void sponge(int levels, const double* offset, double scale, bool solid) {
  if (levels < 0) return;
  if (levels == 0) {
    // Solid tetrahedra go out as one batch of 12 vertices each, wire ones as a closed loop for
    // each face.
    polyhedron(solid ? GL_TRIANGLES : GL_LINE_LOOP, solid, tet_r, tet_i, 4, tetNormal, scale, offset);
    return;
  }
  // Each child is half as large and its centre moves half way towards corner i, so its own corner
  // i lands on the parent's: offset + s/2 * r + s/2 * r = offset + s * r. Two levels from scale 1
  // end in 16 tetrahedra of scale 0.25.
  scale /= 2;
  for (int i = 0; i < 4; ++i) {
    const double local[3] = {offset[0] + scale * tet_r[i][0], offset[1] + scale * tet_r[i][1],
                             offset[2] + scale * tet_r[i][2]};
    sponge(levels - 1, local, scale, solid);
  }
}

// The torus grid: rings around the z axis (psi) by sides around the tube
// (phi), the angles summed step by step.
struct TorusGrid {
  int sides, rings;
  // v must stay declared before n, because n takes its size from v and members are initialised in
  // declaration order.
  std::vector<double> v, n;
  TorusGrid(double inner, double outer, int sides, int rings, double dpsi, double dphi)
      : sides(sides), rings(rings), v(3 * (size_t)sides * rings), n(v.size()) {
    double psi = 0;
    for (int j = 0; j < rings; ++j) {
      const double cpsi = std::cos(psi), spsi = std::sin(psi);
      double phi = 0;
      for (int i = 0; i < sides; ++i) {
        const size_t o = at(j, i);
        const double cphi = std::cos(phi), sphi = std::sin(phi);
        // With inner 1 and outer 3, phi = 0 at psi = 0 gives (4, 0, 0) with normal (1, 0, 0); phi
        // = pi gives (2, 0, 0) with normal (-1, 0, 0), pointing out of the tube towards the axis.
        v[o] = cpsi * (outer + cphi * inner);
        v[o + 1] = spsi * (outer + cphi * inner);
        v[o + 2] = sphi * inner;
        n[o] = cpsi * cphi;
        n[o + 1] = spsi * cphi;
        n[o + 2] = sphi;
        phi += dphi;
      }
      psi += dpsi;
    }
  }
  // Three doubles for each point, ring by ring: with 4 sides, ring 2 and side 1 start at 3 * (2 *
  // 4 + 1) = 27. The cast comes first so that the product is not computed in int.
  size_t at(int ring, int side) const { return 3 * ((size_t)ring * sides + side); }
  void send(int ring, int side) const {
    const size_t o = at(ring, side);
    glNormal3d(n[o], n[o + 1], n[o + 2]);
    glVertex3d(v[o], v[o + 1], v[o + 2]);
  }
};

}  // namespace

void GLRenderer::glutWireCube(double size) {
  // The table's cube has edge 2, hence the half: size 3 gives corners at +-1.5.
  polyhedron(GL_LINE_LOOP, false, cube_r, cube_v, 6, TableNormal{cube_n}, size / 2);
}

void GLRenderer::glutSolidCube(double size) {
  polyhedron(GL_QUADS, true, cube_r, cube_v, 6, TableNormal{cube_n}, size / 2);
}

void GLRenderer::glutWireSphere(double radius, int slices, int stacks) {
  // Splitting a full circle into stacks * 2 steps puts entries 0 to stacks on the half circle from
  // pole to pole. With 4 stacks the steps are 45 degrees and entry 4 is the lower pole.
  const CircleTable around(-slices), down(stacks * 2);

  // Latitudes; their normals (cos, sin, z) are not of unit length.
  for (int i = 1; i < stacks; ++i) {
    const double z = down.cost[i], r = down.sint[i];
    glBegin(GL_LINE_LOOP);
    // A line loop closes itself, so it stops before the repeated last table entry; the strips and
    // fans below need that entry and run to j <= slices.
    for (int j = 0; j < slices; ++j) {
      glNormal3d(around.cost[j], around.sint[j], z);
      glVertex3d(around.cost[j] * r * radius, around.sint[j] * r * radius, z * radius);
    }
    glEnd();
  }

  // Meridians from pole to pole.
  for (int i = 0; i < slices; ++i) {
    glBegin(GL_LINE_STRIP);
    for (int j = 0; j <= stacks; ++j) {
      const double x = around.cost[i] * down.sint[j];
      const double y = around.sint[i] * down.sint[j];
      const double z = down.cost[j];
      glNormal3d(x, y, z);
      glVertex3d(x * radius, y * radius, z * radius);
    }
    glEnd();
  }
}

void GLRenderer::glutSolidCone(double base, double height, int slices, int stacks) {
  const ConeSteps c(base, height, stacks);
  const double zStep = c.zStep, rStep = c.rStep, cosn = c.cosn, sinn = c.sinn;
  const CircleTable t(-slices);

  // The side is drawn in bands from (z0, r0) to (z1, r1). Base 3, height 4 and 4 stacks give quad
  // bands with radii 3, 2.25, 1.5 and 0.75, then triangles from z = 3 up to the apex.
  double z0 = 0, z1 = zStep, r0 = base, r1 = r0 - rStep;

  glBegin(GL_TRIANGLE_FAN);
  glNormal3d(0, 0, -1);
  glVertex3d(0, 0, z0);
  for (int j = 0; j <= slices; ++j) glVertex3d(t.cost[j] * r0, t.sint[j] * r0, z0);
  glEnd();

  for (int i = 0; i < stacks - 1; ++i) {
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j <= slices; ++j) {
      glNormal3d(t.cost[j] * cosn, t.sint[j] * cosn, sinn);
      glVertex3d(t.cost[j] * r0, t.sint[j] * r0, z0);
      glVertex3d(t.cost[j] * r1, t.sint[j] * r1, z1);
    }
    glEnd();
    z0 = z1;
    z1 += zStep;
    r0 = r1;
    r1 -= rStep;
  }

  // The top band uses triangles, since quads would collapse where the radius reaches 0. The apex
  // is set at height itself, not at the summed z.
  glBegin(GL_TRIANGLES);
  glNormal3d(t.cost[0] * cosn, t.sint[0] * cosn, sinn);
  for (int j = 0; j < slices; ++j) {
    glVertex3d(t.cost[j] * r0, t.sint[j] * r0, z0);
    glVertex3d(0, 0, height);
    // This normal stays current for the first vertex of the next triangle, which is this same
    // point, so only the very first normal is sent before the loop.
    glNormal3d(t.cost[j + 1] * cosn, t.sint[j + 1] * cosn, sinn);
    glVertex3d(t.cost[j + 1] * r0, t.sint[j + 1] * r0, z0);
  }
  glEnd();
}

void GLRenderer::glutWireCone(double base, double height, int slices, int stacks) {
  const ConeSteps c(base, height, stacks);
  const double zStep = c.zStep, rStep = c.rStep, cosn = c.cosn, sinn = c.sinn;
  const CircleTable t(-slices);

  double z = 0, r = base;
  // Rings stand at the bottom of each stack, so the apex gets none: 4 stacks over height 4 give
  // rings at z = 0, 1, 2 and 3.
  for (int i = 0; i < stacks; ++i) {
    glBegin(GL_LINE_LOOP);
    for (int j = 0; j < slices; ++j) {
      glNormal3d(t.cost[j] * cosn, t.sint[j] * cosn, sinn);
      glVertex3d(t.cost[j] * r, t.sint[j] * r, z);
    }
    glEnd();
    z += zStep;
    r -= rStep;
  }

  glBegin(GL_LINES);
  for (int j = 0; j < slices; ++j) {
    glNormal3d(t.cost[j] * cosn, t.sint[j] * cosn, sinn);
    glVertex3d(t.cost[j] * base, t.sint[j] * base, 0);
    glVertex3d(0, 0, height);
  }
  glEnd();
}

void GLRenderer::glutSolidCylinder(double radius, double height, int slices, int stacks) {
  const double zStep = height / atLeastOne(stacks);
  const CircleTable t(-slices);

  glBegin(GL_TRIANGLE_FAN);
  glNormal3d(0, 0, -1);
  glVertex3d(0, 0, 0);
  for (int j = 0; j <= slices; ++j) glVertex3d(t.cost[j] * radius, t.sint[j] * radius, 0);
  glEnd();

  // Reversed, so that the top winds counter-clockwise seen from above.
  glBegin(GL_TRIANGLE_FAN);
  glNormal3d(0, 0, 1);
  glVertex3d(0, 0, height);
  for (int j = slices; j >= 0; --j) glVertex3d(t.cost[j] * radius, t.sint[j] * radius, height);
  glEnd();

  double z0 = 0, z1 = zStep;
  for (int i = 1; i <= stacks; ++i) {
    // Summed steps can miss the top through rounding: ten steps of 0.1 add up to
    // 0.9999999999999999. Setting the last edge to height makes the side meet the top disc without
    // a gap.
    if (i == stacks) z1 = height;
    glBegin(GL_QUAD_STRIP);
    for (int j = 0; j <= slices; ++j) {
      glNormal3d(t.cost[j], t.sint[j], 0);
      glVertex3d(t.cost[j] * radius, t.sint[j] * radius, z0);
      glVertex3d(t.cost[j] * radius, t.sint[j] * radius, z1);
    }
    glEnd();
    // Reusing the old upper edge gives neighbouring bands identical vertices, so no crack opens
    // between them.
    z0 = z1;
    z1 += zStep;
  }
}

void GLRenderer::glutWireCylinder(double radius, double height, int slices, int stacks) {
  const double zStep = height / atLeastOne(stacks);
  const CircleTable t(-slices);

  // stacks + 1 rings, the last one exactly at the top.
  double z = 0;
  for (int i = 0; i <= stacks; ++i) {
    if (i == stacks) z = height;
    glBegin(GL_LINE_LOOP);
    for (int j = 0; j < slices; ++j) {
      glNormal3d(t.cost[j], t.sint[j], 0);
      glVertex3d(t.cost[j] * radius, t.sint[j] * radius, z);
    }
    glEnd();
    z += zStep;
  }

  glBegin(GL_LINES);
  for (int j = 0; j < slices; ++j) {
    glNormal3d(t.cost[j], t.sint[j], 0);
    glVertex3d(t.cost[j] * radius, t.sint[j] * radius, 0);
    glVertex3d(t.cost[j] * radius, t.sint[j] * radius, height);
  }
  glEnd();
}

void glutWireTorus(double innerRadius, double outerRadius, int sides, int rings) {
  sides = atLeastOne(sides);
  rings = atLeastOne(rings);
  // The counts must be raised to 1 before this line, which divides by them and sizes the grid from
  // them. No point is repeated here, because the line loops close by themselves.
  const TorusGrid g(innerRadius, outerRadius, sides, rings, 2 * M_PI / rings, -2 * M_PI / sides);

  glPushMatrix();
  for (int i = 0; i < sides; ++i) {
    glBegin(GL_LINE_LOOP);
    for (int j = 0; j < rings; ++j) g.send(j, i);
    glEnd();
  }
  for (int j = 0; j < rings; ++j) {
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < sides; ++i) g.send(j, i);
    glEnd();
  }
  glPopMatrix();
}

void glutSolidTorus(double innerRadius, double outerRadius, int sides, int rings) {
  // One more row and column that repeat the first close the surface.
  sides = atLeastOne(sides) + 1;
  // The steps divide by the count less one, so the added row and column do not change the spacing:
  // 8 sides and 12 rings make a 9 by 13 grid, still stepping 45 and 30 degrees, and 96 quads.
  rings = atLeastOne(rings) + 1;
  const TorusGrid g(innerRadius, outerRadius, sides, rings, 2 * M_PI / (rings - 1), -2 * M_PI / (sides - 1));

  glPushMatrix();
  glBegin(GL_QUADS);
  for (int i = 0; i < sides - 1; ++i)
    for (int j = 0; j < rings - 1; ++j) {
      // This corner order faces outwards only because the side angle steps negatively: at (outer +
      // inner, 0, 0) the next side lies towards -z and the next ring towards +y, which gives a
      // front towards +x.
      g.send(j, i);
      g.send(j, i + 1);
      g.send(j + 1, i + 1);
      g.send(j + 1, i);
    }
  glEnd();
  glPopMatrix();
}

void glutWireDodecahedron() { polyhedron(GL_LINE_LOOP, false, dodec_r, dodec_v, 12, TableNormal{dodec_n}); }
// Five-cornered faces have no batched primitive, so each one is a GL_POLYGON of its own.
void glutSolidDodecahedron() { polyhedron(GL_POLYGON, false, dodec_r, dodec_v, 12, TableNormal{dodec_n}); }

// The wire forms of the octahedron and the tetrahedron are one loop through
// every face's corners in turn.
void glutWireOctahedron() { polyhedron(GL_LINE_LOOP, true, octa_r, octa_v, 8, TableNormal{octa_n}); }
void glutSolidOctahedron() { polyhedron(GL_TRIANGLES, true, octa_r, octa_v, 8, TableNormal{octa_n}); }

// In table order two of the tetrahedron's joins have zero length and the
// edge from corner 0 to corner 3 is never drawn; with the last two faces
// swapped every join is an edge, and all six are drawn.
void glutWireTetrahedron() {
  // The loop visits 3 2 1, 0 2 3, 0 1 2, 3 1 0 and then closes from 0 to 3. The array is static so
  // that the lambda can read it without a capture, and the lambda maps each position back to its
  // table row so that the normal still fits the face.
  static const int order[4] = {0, 1, 3, 2};
  int faces[4][3];
  for (int k = 0; k < 4; ++k)
    for (int c = 0; c < 3; ++c) faces[k][c] = tet_i[order[k]][c];
  polyhedron<3>(GL_LINE_LOOP, true, tet_r, faces, 4, [](int k) { tetNormal(order[k]); });
}
void glutSolidTetrahedron() { polyhedron(GL_TRIANGLES, true, tet_r, tet_i, 4, tetNormal); }

// Each face is a loop of its own, so every edge is drawn twice, once for each face it borders: 60
// segments for 30 edges.
void glutWireIcosahedron() { polyhedron(GL_LINE_LOOP, false, icos_r, icos_v, 20, icosNormal); }
void glutSolidIcosahedron() { polyhedron(GL_TRIANGLES, true, icos_r, icos_v, 20, icosNormal); }

void glutWireRhombicDodecahedron() { polyhedron(GL_LINE_LOOP, false, rdod_r, rdod_v, 12, TableNormal{rdod_n}); }
void glutSolidRhombicDodecahedron() { polyhedron(GL_QUADS, true, rdod_r, rdod_v, 12, TableNormal{rdod_n}); }

void glutWireSierpinskiSponge(int levels, double* offset, double scale) { sponge(levels, offset, scale, false); }
void glutSolidSierpinskiSponge(int levels, double* offset, double scale) { sponge(levels, offset, scale, true); }

}  // namespace jx
