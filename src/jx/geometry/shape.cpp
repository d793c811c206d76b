/*
 * Serves the corner coordinates and face lists of eight fixed solids, and sizes and triangulates
 * two kinds of sphere grid. Each solid is one constant Solid record; its size function reports the
 * counts through sizes, and its shape function passes the caller's counts to copy, which fills the
 * caller's arrays. Callers ask for the sizes first, allocate, then ask for the shape with the same
 * counts. Corner numbers run from 1 except in the output of icos_shape, where they run from 0.
 */
#include <cmath>

#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

namespace {

/* One solid's tables: corner numbers from 1, short faces padded with -1. */
struct Solid {
  // order_max is the row width of the face table, so that table holds faces·order_max entries.
  int points, edges, faces, order_max;
  // A function rather than a pointer, because three of the solids compute their corners on the
  // first call.
  const double* (*coord)();
  // Entry f tells how many corners of row f in the face table are real; the rest of the row is
  // padding.
  const int* order;
  const int* face;
};

// The caller needs 3·point_num doubles for the coordinates, face_num ints for the orders and
// face_num·face_order_max ints for the face corners.
void sizes(const Solid& s, int* point_num, int* edge_num, int* face_num, int* face_order_max) {
  *point_num = s.points;
  *edge_num = s.edges;
  *face_num = s.faces;
  *face_order_max = s.order_max;
}

/* The wanted number of entries, but never more than the table holds. */
int held(long long wanted, int size) { return wanted < 0 ? 0 : wanted < size ? static_cast<int>(wanted) : size; }

/* Face entries the counts ask for: face_num·face_order_max, flat. */
int face_entries(const Solid& s, int face_num, int face_order_max) {
  // The product is taken in long long because two large int counts could overflow. It is a flat
  // count, and rows keep the table's width: 32 faces of order 5 from the soccer table copy its
  // first 160 entries, still laid out six to a row.
  return held(static_cast<long long>(face_num) * face_order_max, s.faces * s.order_max);
}

/* Copies what the counts ask for, flat, within the tables. */
void copy(const Solid& s, int point_num, int face_num, int face_order_max, double point_coord[], int face_order[],
          int face_point[]) {
  // For the cube, point_num = 5 copies 15 of the 24 values, and point_num = 100 is cut to 24;
  // whatever the caller's array has beyond them is left as it was.
  r8vec_copy(held(3LL * point_num, 3 * s.points), s.coord(), point_coord);
  i4vec_copy(held(face_num, s.faces), s.order, face_order);
  i4vec_copy(face_entries(s, face_num, face_order_max), s.face, face_point);
}

/* ---- Corners from their formulas, filled once ---- */

struct CubeCoord {
  double v[24];
  CubeCoord() {
    // With a = 1/√3 a corner's squared length is 3·a² = 1, so the cube sits in the unit sphere.
    const double a = std::sqrt(1.0 / 3.0);
    const double c[24] = {
        -a, -a, -a,
        a, -a, -a,
        a, a, -a,
        -a, a, -a,
        -a, -a, a,
        a, -a, a,
        a, a, a,
        -a, a, a,
    };
    r8vec_copy(24, c, v);
  }
};

// The order of the corners is what the face table refers to, so moving a row here means
// renumbering kDodecFaces.
struct DodecCoord {
  double v[60];
  DodecCoord() {
    // The golden ratio, about 1.618; its reciprocal is phi - 1, which b uses below.
    const double phi = 0.5 * (std::sqrt(5.0) + 1.0);
    // All corners lie on the unit sphere: 3·a² = 1, and with b ≈ 0.357 and c ≈ 0.934, b² + c² = 1.
    // Here z is just the number 0, not a coordinate.
    const double a = 1.0 / std::sqrt(3.0), b = (phi - 1.0) / std::sqrt(3.0), c = phi / std::sqrt(3.0), z = 0.0;
    // The first eight corners form a cube; the other twelve form three rectangles, one in each
    // coordinate plane.
    const double p[60] = {
        a, a, a,
        a, a, -a,
        a, -a, a,
        a, -a, -a,
        -a, a, a,
        -a, a, -a,
        -a, -a, a,
        -a, -a, -a,
        b, c, z,
        -b, c, z,
        b, -c, z,
        -b, -c, z,
        c, z, b,
        c, z, -b,
        -c, z, b,
        -c, z, -b,
        z, b, c,
        z, -b, c,
        z, b, -c,
        z, -b, -c,
    };
    r8vec_copy(60, p, v);
  }
};

struct IcosCoord {
  double v[36];
  IcosCoord() {
    const double phi = 0.5 * (std::sqrt(5.0) + 1.0);
    // Dividing by √(1 + phi²) puts the corners on the unit sphere: a ≈ 0.851, b ≈ 0.526 and a² +
    // b² = 1. Neighbouring corners, such as the first two, are 2b ≈ 1.051 apart.
    const double a = phi / std::sqrt(1.0 + phi * phi), b = 1.0 / std::sqrt(1.0 + phi * phi), z = 0.0;
    const double p[36] = {
        a, b, z,
        a, -b, z,
        b, z, a,
        b, z, -a,
        z, a, b,
        z, a, -b,
        z, -a, b,
        z, -a, -b,
        -b, z, a,
        -b, z, -a,
        -a, b, z,
        -a, -b, z,
    };
    r8vec_copy(36, p, v);
  }
};

// The local static is built on the first call, once even with several threads, so the table is
// ready even when another file's static initialiser asks for it. The pointer stays valid for later
// calls.
const double* cube_coord() {
  static const CubeCoord table;
  return table.v;
}

const double* dodec_coord() {
  static const DodecCoord table;
  return table.v;
}

const double* icos_coord() {
  static const IcosCoord table;
  return table.v;
}

/* ---- Constant tables ---- */


const int kCubeOrder[6] = {4, 4, 4, 4, 4, 4};
// Corners run counterclockwise seen from outside, so the right-hand rule gives an outward normal:
// 1, 4, 3 goes along +y and then +x, whose cross product is -z, out of the bottom face.
const int kCubeFaces[24] = {
    1, 4, 3, 2,
    1, 2, 6, 5,
    2, 3, 7, 6,
    3, 4, 8, 7,
    1, 5, 8, 4,
    5, 6, 7, 8,
};

const int kDodecOrder[12] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
// Twelve rows of five make 60 entries, twice the 30 edges, since each edge belongs to two faces.
const int kDodecFaces[60] = {
    2, 9, 1, 13, 14,
    5, 10, 6, 16, 15,
    3, 11, 4, 14, 13,
    8, 12, 7, 15, 16,
    3, 13, 1, 17, 18,
    2, 14, 4, 20, 19,
    5, 15, 7, 18, 17,
    8, 16, 6, 19, 20,
    5, 17, 1, 9, 10,
    3, 18, 7, 12, 11,
    2, 19, 6, 10, 9,
    8, 20, 4, 11, 12,
};

// Each pair has its lower corner first and the pairs are in increasing order. Only icos_shape
// hands this table out, after taking 1 from every entry.
const int kIcosEdges[60] = {
    1, 2,
    1, 3,
    1, 4,
    1, 5,
    1, 6,
    2, 3,
    2, 4,
    2, 7,
    2, 8,
    3, 5,
    3, 7,
    3, 9,
    4, 6,
    4, 8,
    4, 10,
    5, 6,
    5, 9,
    5, 11,
    6, 10,
    6, 11,
    7, 8,
    7, 9,
    7, 12,
    8, 10,
    8, 12,
    9, 11,
    9, 12,
    10, 11,
    10, 12,
    11, 12,
};
const int kIcosOrder[20] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
// Two faces that share an edge walk it in opposite directions, which keeps the orientation
// consistent: 1, 2, 4 goes from 1 to 2, and 1, 3, 2 closes from 2 to 1. Reversing a single row
// would break this.
const int kIcosFaces[60] = {
    1, 2, 4,
    1, 3, 2,
    1, 4, 6,
    1, 5, 3,
    1, 6, 5,
    2, 3, 7,
    2, 7, 8,
    2, 8, 4,
    3, 5, 9,
    3, 9, 7,
    4, 8, 10,
    4, 10, 6,
    5, 6, 11,
    5, 11, 9,
    6, 10, 11,
    7, 9, 12,
    7, 12, 8,
    8, 12, 10,
    9, 11, 12,
    10, 12, 11,
};

// Corner 1 is the bottom, 2 to 5 go round the equator and 6 is the top, all at distance 1 from the
// origin.
const double kOctahedronCoord[18] = {0, 0, -1, 0, -1, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0, 1};
const int kOctahedronOrder[8] = {3, 3, 3, 3, 3, 3, 3, 3};
const int kOctahedronFaces[24] = {
    1, 3, 2,
    1, 4, 3,
    1, 5, 4,
    1, 2, 5,
    2, 3, 6,
    3, 4, 6,
    4, 5, 6,
    5, 2, 6,
};

// The first three corners form the base at z = -1/3 and the fourth is the apex. The values are
// rounded to six decimals, so the lengths equal 1 only to about that precision.
const double kTetrahedronCoord[12] = {0.942809,  0.0, -0.333333, -0.471405, 0.816497, -0.333333,
                                      -0.471405, -0.816497, -0.333333, 0.0, 0.0, 1.0};
const int kTetrahedronOrder[4] = {3, 3, 3, 3};
const int kTetrahedronFaces[12] = {
    1, 3, 2,
    1, 2, 4,
    1, 4, 3,
    2, 3, 4,
};

/* Corners 1 .. 4, then the edge midpoints. */
const double kRhombicCoord[30] = {
    -0.8164965809277261, 0.0, 0.0,  // a = √2/√3
    0.0, -0.5773502691896258, 0.0,  // b = 1/√3
    0.0, 0.5773502691896258, 0.0,
    0.0, 0.0, 0.8164965809277261,
    -0.4082482904638631, -0.28867513459481287, 0.0,  // d = a/2, c = √3/6
    -0.4082482904638631, 0.28867513459481287, 0.0,
    -0.4082482904638631, 0.0, 0.4082482904638631,
    0.0, 0.0, 0.0,
    0.0, -0.28867513459481287, 0.4082482904638631,
    0.0, 0.28867513459481287, 0.4082482904638631,
};
const int kRhombicOrder[4] = {6, 6, 6, 6};
// Each row goes round a flat triangle and names the midpoint between two corners: in 1, 5, 2, 9,
// 4, 7, corner 5 halves the edge from 1 to 2, 9 the one from 2 to 4, and 7 the one from 4 to 1.
const int kRhombicFaces[24] = {
    1, 5, 2, 9, 4, 7,
    2, 8, 3, 10, 4, 9,
    3, 6, 1, 7, 4, 10,
    1, 6, 3, 8, 2, 5,
};

/* In increasing lexicographic order; the two decimals as they stand. */
const double kTruncOctCoord[72] = {
    -1.5, -0.5, 0.0, -1.5, 0.5, 0.0,
    -1.0, -1.0, -0.70710677, -1.0, -1.0, 0.70710677, -1.0, 1.0, -0.70710677, -1.0, 1.0, 0.70710677,
    -0.5, -1.5, 0.0, -0.5, -0.5, -1.4142135, -0.5, -0.5, 1.4142135,
    -0.5, 0.5, -1.4142135, -0.5, 0.5, 1.4142135, -0.5, 1.5, 0.0,
    0.5, -1.5, 0.0, 0.5, -0.5, -1.4142135, 0.5, -0.5, 1.4142135,
    0.5, 0.5, -1.4142135, 0.5, 0.5, 1.4142135, 0.5, 1.5, 0.0,
    1.0, -1.0, -0.70710677, 1.0, -1.0, 0.70710677, 1.0, 1.0, -0.70710677, 1.0, 1.0, 0.70710677,
    1.5, -0.5, 0.0, 1.5, 0.5, 0.0,
};
// Six squares, then eight hexagons: 6·4 + 8·6 = 72, twice the 36 edges.
const int kTruncOctOrder[14] = {4, 4, 4, 4, 4, 4, 6, 6, 6, 6, 6, 6, 6, 6};
// The rows must stay in step with kTruncOctOrder. The squares fill four places and pad two with
// -1, so that row f starts at entry 6·f.
const int kTruncOctFaces[84] = {
    17, 11, 9, 15, -1, -1,
    14, 8, 10, 16, -1, -1,
    22, 24, 21, 18, -1, -1,
    12, 5, 2, 6, -1, -1,
    13, 19, 23, 20, -1, -1,
    4, 1, 3, 7, -1, -1,
    19, 13, 7, 3, 8, 14,
    15, 9, 4, 7, 13, 20,
    16, 10, 5, 12, 18, 21,
    22, 18, 12, 6, 11, 17,
    20, 23, 24, 22, 17, 15,
    14, 16, 21, 24, 23, 19,
    9, 11, 6, 2, 1, 4,
    3, 1, 2, 5, 10, 8,
};

/* Six-digit values as they stand. */
const double kSoccerCoord[180] = {
    -1.00714, 0.153552, 0.067258,
    -0.960284, 0.0848813, -0.33629,
    -0.95172, -0.153552, 0.33629,
    -0.860021, 0.529326, 0.150394,
    -0.858, -0.290893, -0.470806,
    -0.849436, -0.529326, 0.201774,
    -0.802576, -0.597996, -0.201774,
    -0.7842, 0.418215, -0.502561,
    -0.749174, -0.0848813, 0.688458,
    -0.722234, 0.692896, -0.201774,
    -0.657475, 0.597996, 0.502561,
    -0.602051, 0.290893, 0.771593,
    -0.583675, -0.692896, 0.470806,
    -0.579632, -0.333333, -0.771593,
    -0.52171, -0.418215, 0.771593,
    -0.505832, 0.375774, -0.803348,
    -0.489955, -0.830237, -0.33629,
    -0.403548, 0, -0.937864,
    -0.381901, 0.925138, -0.201774,
    -0.352168, -0.666667, -0.688458,
    -0.317142, 0.830237, 0.502561,
    -0.271054, -0.925138, 0.33629,
    -0.227464, 0.333333, 0.937864,
    -0.224193, -0.993808, -0.067258,
    -0.179355, 0.993808, 0.150394,
    -0.165499, 0.608015, -0.803348,
    -0.147123, -0.375774, 0.937864,
    -0.103533, 0.882697, -0.502561,
    -0.0513806, 0.666667, 0.771593,
    0, 0, 1.021,
    0, 0, -1.021,
    0.0513806, -0.666667, -0.771593,
    0.103533, -0.882697, 0.502561,
    0.147123, 0.375774, -0.937864,
    0.165499, -0.608015, 0.803348,
    0.179355, -0.993808, -0.150394,
    0.224193, 0.993808, 0.067258,
    0.227464, -0.333333, -0.937864,
    0.271054, 0.925138, -0.33629,
    0.317142, -0.830237, -0.502561,
    0.352168, 0.666667, 0.688458,
    0.381901, -0.925138, 0.201774,
    0.403548, 0, 0.937864,
    0.489955, 0.830237, 0.33629,
    0.505832, -0.375774, 0.803348,
    0.52171, 0.418215, -0.771593,
    0.579632, 0.333333, 0.771593,
    0.583675, 0.692896, -0.470806,
    0.602051, -0.290893, -0.771593,
    0.657475, -0.597996, -0.502561,
    0.722234, -0.692896, 0.201774,
    0.749174, 0.0848813, -0.688458,
    0.7842, -0.418215, 0.502561,
    0.802576, 0.597996, 0.201774,
    0.849436, 0.529326, -0.201774,
    0.858, 0.290893, 0.470806,
    0.860021, -0.529326, -0.150394,
    0.95172, 0.153552, -0.33629,
    0.960284, -0.0848813, 0.33629,
    1.00714, -0.153552, -0.067258,
};
// Twelve pentagons and twenty hexagons: 60 + 120 = 180, twice the 90 edges.
const int kSoccerOrder[32] = {
    6, 6, 5, 6, 5, 6, 5, 6, 6, 6, 5, 6, 5, 6, 5, 6,
    6, 6, 5, 6, 5, 5, 6, 6, 6, 5, 6, 5, 6, 6, 5, 6,
};
// Readers must take the length of a row from kSoccerOrder, as -1 is not a corner: the third face
// starts at entry 12, has five corners and leaves entry 17 as padding.
const int kSoccerFaces[192] = {
    30, 43, 47, 41, 29, 23,
    30, 23, 12, 9, 15, 27,
    30, 27, 35, 45, 43, -1,
    43, 45, 53, 59, 56, 47,
    23, 29, 21, 11, 12, -1,
    27, 15, 13, 22, 33, 35,
    47, 56, 54, 44, 41, -1,
    45, 35, 33, 42, 51, 53,
    12, 11, 4, 1, 3, 9,
    29, 41, 44, 37, 25, 21,
    15, 9, 3, 6, 13, -1,
    56, 59, 60, 58, 55, 54,
    53, 51, 57, 60, 59, -1,
    11, 21, 25, 19, 10, 4,
    33, 22, 24, 36, 42, -1,
    13, 6, 7, 17, 24, 22,
    54, 55, 48, 39, 37, 44,
    51, 42, 36, 40, 50, 57,
    4, 10, 8, 2, 1, -1,
    3, 1, 2, 5, 7, 6,
    25, 37, 39, 28, 19, -1,
    55, 58, 52, 46, 48, -1,
    60, 57, 50, 49, 52, 58,
    10, 19, 28, 26, 16, 8,
    36, 24, 17, 20, 32, 40,
    7, 5, 14, 20, 17, -1,
    48, 46, 34, 26, 28, 39,
    50, 40, 32, 38, 49, -1,
    8, 16, 18, 14, 5, 2,
    46, 52, 49, 38, 31, 34,
    16, 26, 34, 31, 18, -1,
    32, 20, 14, 18, 31, 38,
};


// These wrappers give the constant tables the function form that Solid::coord expects.
const double* octahedron_coord() { return kOctahedronCoord; }
const double* soccer_coord() { return kSoccerCoord; }
const double* tetrahedron_coord() { return kTetrahedronCoord; }
const double* rhombic_coord() { return kRhombicCoord; }
const double* truncated_octahedron_coord() { return kTruncOctCoord; }

// The values follow the field order of Solid: points, edges, faces, row width, then the tables.
// The counts also set the limits of every copy, so they must match the table lengths. A quick
// check is points - edges + faces = 2, here 8 - 12 + 6.
const Solid kCube = {8, 12, 6, 4, cube_coord, kCubeOrder, kCubeFaces};
const Solid kDodec = {20, 30, 12, 5, dodec_coord, kDodecOrder, kDodecFaces};
const Solid kIcos = {12, 30, 20, 3, icos_coord, kIcosOrder, kIcosFaces};
const Solid kOctahedron = {6, 12, 8, 3, octahedron_coord, kOctahedronOrder, kOctahedronFaces};
const Solid kSoccer = {60, 90, 32, 6, soccer_coord, kSoccerOrder, kSoccerFaces};
const Solid kTetrahedron = {4, 6, 4, 3, tetrahedron_coord, kTetrahedronOrder, kTetrahedronFaces};
// The midpoints count as points and split the six edges of the tetrahedron into twelve, which
// gives 10 - 12 + 4 = 2.
const Solid kRhombic = {10, 12, 4, 6, rhombic_coord, kRhombicOrder, kRhombicFaces};
const Solid kTruncOct = {24, 36, 14, 6, truncated_octahedron_coord, kTruncOctOrder, kTruncOctFaces};

}  // namespace

void cube_size_3d(int* point_num, int* edge_num, int* face_num, int* face_order_max) {
  sizes(kCube, point_num, edge_num, face_num, face_order_max);
}

// With the counts from cube_size_3d, 8, 6 and 4, this writes 24 coordinates, 6 orders and 24
// corner numbers.
void cube_shape_3d(int point_num, int face_num, int face_order_max, double point_coord[], int face_order[],
                   int face_point[]) {
  copy(kCube, point_num, face_num, face_order_max, point_coord, face_order, face_point);
}

void dodec_size_3d(int* point_num, int* edge_num, int* face_num, int* face_order_max) {
  sizes(kDodec, point_num, edge_num, face_num, face_order_max);
}

void dodec_shape_3d(int point_num, int face_num, int face_order_max, double point_coord[], int face_order[],
                    int face_point[]) {
  copy(kDodec, point_num, face_num, face_order_max, point_coord, face_order, face_point);
}

void icos_size(int* point_num, int* edge_num, int* face_num, int* face_order_max) {
  sizes(kIcos, point_num, edge_num, face_num, face_order_max);
}

void icos_shape(int point_num, int edge_num, int face_num, int face_order_max, double point_coord[], int edge_point[],
                int face_order[], int face_point[]) {
  // The copy has to come first, since it writes the numbers from 1 that the last loop lowers in
  // place.
  copy(kIcos, point_num, face_num, face_order_max, point_coord, face_order, face_point);
  /* Edges and faces count their corners from 0 here. */
  const int edges = held(2LL * edge_num, 2 * kIcos.edges);
  // The first edge, 1 and 2 in the table, comes out as 0 and 1.
  for (int i = 0; i < edges; ++i) edge_point[i] = kIcosEdges[i] - 1;
  // The same count that copy used, so the loop lowers just the entries written above and no others
  // in the caller's array.
  const int entries = face_entries(kIcos, face_num, face_order_max);
  // Every row of this solid is full, so there is no -1 padding that the subtraction could spoil.
  for (int i = 0; i < entries; ++i) face_point[i] -= 1;
}

void octahedron_size_3d(int* point_num, int* edge_num, int* face_num, int* face_order_max) {
  sizes(kOctahedron, point_num, edge_num, face_num, face_order_max);
}

void octahedron_shape_3d(int point_num, int face_num, int face_order_max, double point_coord[], int face_order[],
                         int face_point[]) {
  copy(kOctahedron, point_num, face_num, face_order_max, point_coord, face_order, face_point);
}

void soccer_size_3d(int* point_num, int* edge_num, int* face_num, int* face_order_max) {
  sizes(kSoccer, point_num, edge_num, face_num, face_order_max);
}

// With the full counts this writes 180 coordinates, 32 orders and 192 face entries, the padding
// included.
void soccer_shape_3d(int point_num, int face_num, int face_order_max, double point_coord[], int face_order[],
                     int face_point[]) {
  copy(kSoccer, point_num, face_num, face_order_max, point_coord, face_order, face_point);
}

void tetrahedron_size_3d(int* point_num, int* edge_num, int* face_num, int* face_order_max) {
  sizes(kTetrahedron, point_num, edge_num, face_num, face_order_max);
}

void tetrahedron_shape_3d(int point_num, int face_num, int face_order_max, double point_coord[], int face_order[],
                          int face_point[]) {
  copy(kTetrahedron, point_num, face_num, face_order_max, point_coord, face_order, face_point);
}

void tetrahedron_rhombic_size_3d(int* point_num, int* edge_num, int* face_num, int* face_order_max) {
  sizes(kRhombic, point_num, edge_num, face_num, face_order_max);
}

void tetrahedron_rhombic_shape_3d(int point_num, int face_num, int face_order_max, double point_coord[],
                                  int face_order[], int face_point[]) {
  copy(kRhombic, point_num, face_num, face_order_max, point_coord, face_order, face_point);
}

void truncated_octahedron_size_3d(int* point_num, int* edge_num, int* face_num, int* face_order_max) {
  sizes(kTruncOct, point_num, edge_num, face_num, face_order_max);
}

void truncated_octahedron_shape_3d(int point_num, int face_num, int face_order_max, double point_coord[],
                                   int face_order[], int face_point[]) {
  copy(kTruncOct, point_num, face_num, face_order_max, point_coord, face_order, face_point);
}

// Counts for an icosahedron whose edges are cut into factor parts. Factor 1 gives the plain solid
// with 12, 30 and 20; factor 2 gives 10·3·1 + 12 = 42 points, 120 edges and 80 triangles, and 42 -
// 120 + 80 = 2.
void sphere_imp_grid_icos_size(int factor, int* point_num, int* edge_num, int* triangle_num) {
  *point_num = 2 * 5 * (factor + 1) * (factor - 1) + 12;
  *edge_num = 30 * factor * factor;
  *triangle_num = 20 * factor * factor;
}

// Node 1 is one pole, then come nlat + 1 rings of nlong nodes, then the other pole. A full grid
// has 2·(nlat + 1)·nlong triangles: for nlat = 1 and nlong = 4 that is 16, over nodes 1 to 10.
void sphere_imp_gridfaces_3d(int maxtri, int nlat, int nlong, int* ntri, int tri[]) {
  *ntri = 0;
  auto add = [&](int a, int b, int c) {
    // Once tri is full, further triangles are dropped without notice and *ntri stays at maxtri; a
    // caller can size maxtri from the full count.
    if (maxtri <= *ntri) return;
    tri[3 * *ntri] = a;
    tri[3 * *ntri + 1] = b;
    tri[3 * *ntri + 2] = c;
    ++*ntri;
  };
  /* Node j (from 0) of ring k (from 1), wrapping. */
  auto node = [nlong](int k, int j) { return 2 + (k - 1) * nlong + (j % nlong); };
  const int south = (nlat + 1) * nlong + 2;
  // At the last j, node(1, j + 1) wraps to the start of the ring: with nlong = 4, j = 3 adds 5, 2,
  // 1.
  for (int j = 0; j < nlong; ++j) add(node(1, j), node(1, j + 1), 1);
  for (int k = 1; k <= nlat; ++k)
    for (int j = 0; j < nlong; ++j) {
      // The four corners of a cell between ring k and the next one. With nlong = 4, k = 1 and j =
      // 0 they are 2, 3, 6 and 7, which add 6, 7, 2 and 3, 2, 7; the two triangles walk their
      // shared diagonal in opposite directions.
      const int u = node(k, j), u1 = node(k, j + 1), l = node(k + 1, j), l1 = node(k + 1, j + 1);
      add(l, l1, u);
      add(u1, u, l1);
    }
  // The ring is walked backwards here to keep the orientation of the bands: 7, 6, 10 meets 6, 7, 2
  // along the edge between 6 and 7. Starting j at 1 keeps j - 1 from going negative, which the
  // remainder in node would not wrap.
  for (int j = 1; j <= nlong; ++j) add(node(nlat + 1, j), node(nlat + 1, j - 1), south);
}

}  // namespace geometry
}  // namespace jx
