#ifndef JX_RENDER_SHAPES_H
#define JX_RENDER_SHAPES_H

/* Wire and solid shapes in immediate mode: double-precision normals and
   vertices, a normal before the vertices it belongs to, no other GL state
   touched. They need no set-up, only a current context. The cube,
   sphere, cone and cylinder are members of jx::GLRenderer. Solid faces wind
   counter-clockwise seen from outside. */

namespace jx {

/* Tetrahedron on the unit sphere, one vertex on +x; face i is opposite
   vertex i, so its outward normal is -tet_r[i]. */
extern const double tet_r[4][3];
extern const int tet_i[4][3];

/* Icosahedron on the unit sphere, poles on the x axis. */
extern const double icos_r[12][3];
extern const int icos_v[20][3];

/* Rhombic dodecahedron: poles at z = +-1, four-valent corners at distance 1.
   The eight slanted face normals are half-length (about 0.707), the four
   upright ones unit. */
extern const double rdod_r[14][3];
extern const int rdod_v[12][4];
extern const double rdod_n[12][3];

/* Torus about the z axis: the tube's radius, then the radius of its centre
   line. Fewer than one side or ring counts as one. */
void glutWireTorus(double innerRadius, double outerRadius, int sides, int rings);
void glutSolidTorus(double innerRadius, double outerRadius, int sides, int rings);

/* Circumradius sqrt(3). */
void glutWireDodecahedron();
void glutSolidDodecahedron();
/* Vertices at distance 1 on the axes. */
void glutWireOctahedron();
void glutSolidOctahedron();
void glutWireTetrahedron();
void glutSolidTetrahedron();
void glutWireIcosahedron();
void glutSolidIcosahedron();
void glutWireRhombicDodecahedron();
void glutSolidRhombicDodecahedron();

/* The tetrahedral gasket: level L draws 4^L tetrahedra of scale s / 2^L;
   a negative level draws nothing. offset points at three doubles. */
void glutWireSierpinskiSponge(int levels, double* offset, double scale);
void glutSolidSierpinskiSponge(int levels, double* offset, double scale);

}  // namespace jx

#endif
