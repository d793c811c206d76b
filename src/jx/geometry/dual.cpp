#include <cmath>
#include <iomanip>
#include <iostream>

#include "jx/geometry/geometry.h"
#include "jx/geometry/report.h"

namespace jx {
namespace geometry {

namespace {

/* A face's corners as the shape tables hold them, from 1. */
struct Faces {
  int count, order_max;
  const int* order;
  const int* point;

  /* A face's order as far as its row holds it. */
  int size(int f) const { return order[f] < 0 ? 0 : order[f] < order_max ? order[f] : order_max; }
  int at(int f, int k) const { return point[k + f * order_max]; }
  /* The position of corner i in face f, or -1. */
  int find(int f, int i) const {
    for (int k = 0; k < size(f); ++k)
      if (at(f, k) == i) return k;
    return -1;
  }
  int next(int f, int k) const { return at(f, (k + 1) % size(f)); }
  int previous(int f, int k) const { return at(f, (k + size(f) - 1) % size(f)); }
};

}  // namespace

void dual_size_3d(int point_num, int edge_num, int face_num, int face_order_max, const double /*point_coord*/[],
                  const int face_order[], const int face_point[], int* point_num2, int* edge_num2, int* face_num2,
                  int* face_order_max2) {
  const Faces faces{face_num, face_order_max, face_order, face_point};
  /* How many faces list each corner: the longest ring of the dual. */
  int* count = new int[point_num > 0 ? point_num : 0];
  i4vec_zero(point_num, count);
  for (int f = 0; f < face_num; ++f)
    for (int k = 0; k < faces.size(f); ++k) {
      const int i = faces.at(f, k);
      if (1 <= i && i <= point_num) ++count[i - 1];
    }
  *face_order_max2 = 0;
  for (int i = 0; i < point_num; ++i) *face_order_max2 = i4_max(*face_order_max2, count[i]);
  delete[] count;
  *point_num2 = face_num;
  *edge_num2 = edge_num;
  *face_num2 = point_num;
}

void dual_shape_3d(int point_num, int face_num, int face_order_max, const double point_coord[], const int face_order[],
                   const int face_point[], int point_num2, int face_num2, int face_order_max2, double point_coord2[],
                   int face_order2[], int face_point2[]) {
  const Faces faces{face_num, face_order_max, face_order, face_point};
  /* Dual corners: the face centres, pushed out to the unit sphere. */
  for (int f = 0; f < face_num && f < point_num2; ++f) {
    double s[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < faces.size(f); ++k)
      for (int c = 0; c < 3; ++c) s[c] += point_coord[3 * (faces.at(f, k) - 1) + c];
    const double norm = r8vec_norm(3, s);
    for (int c = 0; c < 3; ++c) point_coord2[3 * f + c] = s[c] / norm;
  }
  /* Dual faces: walk the faces around each corner, from one across each
     edge into i to the one that holds that edge the other way. */
  for (int i = 1; i <= point_num && i <= face_num2; ++i) {
    int& order = face_order2[i - 1];
    order = 0;
    int first = -1, at = -1;
    for (int f = 0; f < face_num && first < 0; ++f)
      if ((at = faces.find(f, i)) >= 0) first = f;
    if (first < 0) report::fatal("DUAL_SHAPE_3D", report::text("  Could not find an edge using node ", i, "\n"));
    const int n = faces.next(first, at);
    int g = first;
    for (;;) {
      const int p = faces.previous(g, faces.find(g, i));
      if (order == face_order_max2)
        report::fatal("DUAL_SHAPE_3D", report::text("  The faces around node ", i, " do not close within ",
                                                    face_order_max2, " entries.\n"));
      face_point2[order + (i - 1) * face_order_max2] = g + 1;
      ++order;
      if (p == n) break;
      /* The face in which i runs on to p. */
      g = -1;
      for (int f = 0; f < face_num && g < 0; ++f) {
        const int k = faces.find(f, i);
        if (k >= 0 && faces.next(f, k) == p) g = f;
      }
      if (g < 0) report::fatal("DUAL_SHAPE_3D", report::text("  No edge from node ", p, "\n  to node ", i, "\n"));
    }
  }
}

void shape_print_3d(int point_num, int face_num, int face_order_max, const double point_coord[], const int face_order[],
                    const int face_point[]) {
  std::ostream& out = std::cout;
  out << "\n"
      << "SHAPE_PRINT_3D\n"
      << "  Information about a polytope.\n"
      << "\n"
      << "  The number of vertices is " << point_num << "\n"
      << "\n"
      << "  Vertices:\n"
      << "\n"
      << "     Index          X               Y               Z\n"
      << "\n";
  out << std::setprecision(8);
  for (int j = 0; j < point_num; ++j) {
    out << "  " << std::setw(8) << j + 1 << "  ";
    for (int c = 0; c < 3; ++c) out << std::setw(16) << point_coord[3 * j + c];
    out << "\n";
  }
  out << "\n"
      << "  The number of faces is " << face_num << "\n"
      << "  The maximum order of any face is " << face_order_max << "\n"
      << "\n"
      << "     Index     Order         Indices of Nodes in Face\n";
  for (int k = 1; k <= face_order_max; ++k) out << std::setw(8) << k;
  out << "\n" << std::string(22, ' ') << "\n";
  for (int f = 0; f < face_num; ++f) {
    out << "  " << std::setw(8) << f + 1 << "  " << std::setw(8) << face_order[f] << "  ";
    for (int k = 0; k < face_order[f]; ++k) out << std::setw(8) << face_point[k + f * face_order_max];
    out << "\n";
  }
}

}  // namespace geometry
}  // namespace jx
