#include <cmath>

#include "jx/geometry/constants.h"
#include "jx/geometry/geometry.h"

namespace jx {
namespace geometry {

namespace {

/* Corner k of face f; base is 0 or 1, the number of the first corner. */
const double* face_corner(const double coord[], int order_max, const int node[], int base, int f, int k) {
  return coord + 3 * (node[k + f * order_max] - base);
}

/* Σ c(j) × c(j + 1) around face f, twice its vector area. */
void face_normal(const double coord[], int order_max, const int node[], int f, int m, double n[3]) {
  r8vec_zero(3, n);
  for (int j = 0; j < m; ++j) {
    double* c = r8vec_cross_product_3d(face_corner(coord, order_max, node, 0, f, j),
                                       face_corner(coord, order_max, node, 0, f, (j + 1) % m));
    for (int i = 0; i < 3; ++i) n[i] += c[i];
    delete[] c;
  }
}

/* Σ term(f, N) over the faces, N each face's vector of face_normal. A face
   of under three corners spans no area (and may list none): it adds
   nothing. */
template <class Term>
double over_face_normals(const double coord[], int order_max, int face_num, const int node[], const int order[],
                         Term term) {
  double sum = 0.0;
  for (int f = 0; f < face_num; ++f) {
    const int m = order[f];
    if (m < 3) continue;
    double n[3];
    face_normal(coord, order_max, node, f, m, n);
    sum += term(f, n);
  }
  return sum;
}

/* A face's corners one after the other, into v. */
void gather(const double coord[], int order_max, const int node[], int base, int f, int m, double v[]) {
  for (int k = 0; k < m; ++k) r8vec_copy(3, face_corner(coord, order_max, node, base, f, k), v + 3 * k);
}

}  // namespace

double polyhedron_volume_3d(const double coord[], int order_max, int face_num, const int node[], int /*node_num*/,
                            const int order[]) {
  double sum = 0.0;
  for (int f = 0; f < face_num; ++f) {
    const int m = order[f];
    if (m < 3) continue;
    /* The fan to the last corner, each triangle a cone to the origin. */
    const double* last = face_corner(coord, order_max, node, 0, f, m - 1);
    for (int k = 0; k < m - 2; ++k)
      sum += r8vec_scalar_triple_product(face_corner(coord, order_max, node, 0, f, k),
                                         face_corner(coord, order_max, node, 0, f, k + 1), last);
  }
  return sum / 6.0;
}

double polyhedron_volume_3d_2(const double coord[], int order_max, int face_num, const int node[], int /*node_num*/,
                              const int order[]) {
  auto cone = [&](int f, const double n[3]) {
    return r8vec_dot_product(3, n, face_corner(coord, order_max, node, 0, f, 0));
  };
  return over_face_normals(coord, order_max, face_num, node, order, cone) / 6.0;
}

double polyhedron_area_3d(const double coord[], int order_max, int face_num, const int node[], int /*node_num*/,
                          const int order[]) {
  auto twice_area = [](int, const double n[3]) { return r8vec_norm(3, n); };
  return over_face_normals(coord, order_max, face_num, node, order, twice_area) / 2.0;
}

double* polyhedron_centroid_3d(const double coord[], int order_max, int face_num, const int node[], int /*node_num*/,
                               const int order[]) {
  double* v = new double[3 * (order_max > 0 ? order_max : 0)];
  /* The surface's centroid: a point to build the cones on. */
  double area = 0.0, s[3] = {0.0, 0.0, 0.0};
  for (int f = 0; f < face_num; ++f) {
    const int m = order[f];
    if (m < 3) continue;
    gather(coord, order_max, node, 1, f, m, v);
    double normal[3];
    const double a = polygon_area_3d(m, v, normal);
    double* g = polygon_centroid_3d(m, v);
    for (int i = 0; i < 3; ++i) s[i] += a * g[i];
    delete[] g;
    area += a;
  }
  for (int i = 0; i < 3; ++i) s[i] /= area;
  /* Cones from s over the fan triangles, signed: those of a face that turns
     away from s subtract, so s need not see every face. */
  double volume = 0.0;
  double* c = new double[3]{0.0, 0.0, 0.0};
  for (int f = 0; f < face_num; ++f) {
    const int m = order[f];
    if (m < 3) continue;
    const double* last = face_corner(coord, order_max, node, 1, f, m - 1);
    for (int k = 0; k < m - 2; ++k) {
      double t[12];
      r8vec_copy(3, face_corner(coord, order_max, node, 1, f, k), t);
      r8vec_copy(3, face_corner(coord, order_max, node, 1, f, k + 1), t + 3);
      r8vec_copy(3, last, t + 6);
      r8vec_copy(3, s, t + 9);
      double mat[16];
      for (int j = 0; j < 4; ++j) {
        r8vec_copy(3, t + 3 * j, mat + 4 * j);
        mat[4 * j + 3] = 1.0;
      }
      const double cone = r8mat_det_4d(mat) / 6.0;
      double* g = tetrahedron_centroid_3d(t);
      for (int i = 0; i < 3; ++i) c[i] += cone * g[i];
      delete[] g;
      volume += cone;
    }
  }
  delete[] v;
  for (int i = 0; i < 3; ++i) c[i] /= volume;
  return c;
}

bool polyhedron_contains_point_3d(int /*node_num*/, int face_num, int face_order_max, const double v[],
                                  const int face_order[], const int face_point[], const double p[3]) {
  double* corners = new double[3 * (face_order_max > 0 ? face_order_max : 0)];
  double sum = 0.0;
  for (int f = 0; f < face_num; ++f) {
    const int m = face_order[f];
    gather(v, face_order_max, face_point, 1, f, m, corners);
    sum += polygon_solid_angle_3d(m, corners, p);
  }
  delete[] corners;
  /* ±4π inside a closed surface, 0 outside. */
  return sum < -k::two_pi || k::two_pi < sum;
}

}  // namespace geometry
}  // namespace jx
