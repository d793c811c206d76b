/*
 * Builds one height field of vertices and polygons in memory and turns it into the contents of a
 * PLY, OBJ, OFF, STL or memory image file. A Grid is filled once by its constructor, and the
 * writers then only read it, together with a layout of switches for PLY and OBJ. The PLY, OBJ and
 * OFF writers keep the polygons as they are, while STL and the memory image take the triangles of
 * their fans. The contents come back as a string; only the memory image passes through a file on
 * disk on its way.
 */
#ifndef TESTS_SUPPORT_MESHFILES_H
#define TESTS_SUPPORT_MESHFILES_H

/* Generated mesh files of every format: a wavy grid of polygons, written in
   the layouts each format allows. */

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "wrap/io_trimesh/export_vmi.h"

#include "jx/mesh/meshload.h"
#include "support/bytes.h"

namespace jxtest {

/* A wavy grid of n x n cells as polygons: two triangles a cell, quads, or
   rows of triangles, quads and hexagons (two cells each) in turn. Every
   `repeat`-th polygon has its second corner replaced by its first, and
   `spare` vertices no polygon uses follow the grid's. */
struct Grid {
  // Polygons in rows: MIXED repeats triangles, quads, hexagons by the row number modulo 3.
  enum Kind { TRIANGLES, QUADS, MIXED };
  int n;
  std::vector<float> p;    // 3 a vertex
  std::vector<float> nrm;  // 3 a vertex
  // Parallel to p: vertex k has its colour at rgb[3 * k] and its texture coordinates at uv[2 * k].
  std::vector<unsigned char> rgb;
  std::vector<float> uv;
  std::vector<std::vector<int> > polys;

  // cells must be at least 1, since the texture coordinates are divided by it. A repeat of 0
  // leaves the polygons whole.
  Grid(int cells, Kind kind, int repeat = 0, int spare = 0) : n(cells) {
    const int side = n + 1;
    for (int k = 0; k < side * side + spare; ++k) {
      // Spare vertices simply carry on the numbering into further rows. With n = 2 and spare = 2,
      // side is 3, the grid takes 0 to 8, and vertices 9 and 10 land at j = 3, where the second
      // texture coordinate is 1.5.
      const int i = k % side, j = k / side;
      p.push_back(0.25f * i + 0.01f * j);
      p.push_back(static_cast<float>(0.3 * std::sin(0.37 * i) * std::cos(0.23 * j)));
      p.push_back(0.5f * j - 3);
      const float a = 0.1f * i, b = 0.07f * j;
      nrm.push_back(std::sin(a) * std::cos(b));
      nrm.push_back(std::cos(a));
      nrm.push_back(std::sin(a) * std::sin(b));
      // The casts wrap modulo 256 on larger grids: i = 37 gives 259, stored as 3.
      rgb.push_back(static_cast<unsigned char>(i * 7));
      rgb.push_back(static_cast<unsigned char>(j * 13));
      rgb.push_back(static_cast<unsigned char>(i + j));
      uv.push_back(static_cast<float>(i) / n);
      uv.push_back(static_cast<float>(j) / n);
    }
    auto at = [side](int i, int j) { return j * side + i; };
    for (int j = 0; j < n; ++j) {
      const int rowKind = kind == MIXED ? j % 3 : kind == QUADS ? 1 : 0;
      for (int i = 0; i < n; ++i) {
        // The corners run round the cell in the same sense for every kind, so neighbouring
        // polygons pass their shared edge in opposite directions and the surface stays
        // consistently oriented.
        const int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
        if (rowKind == 0) {
          polys.push_back({a, b, c});
          polys.push_back({a, c, d});
        } else if (rowKind == 1 || i + 1 == n) {
          // A hexagon needs two cells, so a hexagon row with an odd number of cells ends in a
          // quad. With n = 3 the row is one hexagon over cells 0 and 1, then a quad over cell 2.
          polys.push_back({a, b, c, d});
        } else {
          polys.push_back({a, b, at(i + 2, j), at(i + 2, j + 1), c, d});
          // The hexagon has covered the next cell as well, so the loop must step past it or that
          // cell would be covered twice.
          ++i;
        }
      }
    }
    // A repeat of 3 changes polygons 2, 5, 8 and so on, counted from 0. The first triangle of such
    // a polygon's fan has no area; a quad or hexagon still has its remaining triangles, a triangle
    // has nothing left.
    if (repeat > 0)
      for (size_t k = repeat - 1; k < polys.size(); k += repeat) polys[k][1] = polys[k][0];
  }

  size_t vertices() const { return p.size() / 3; }
  /* The fan of every polygon, as the readers split them. */
  std::vector<std::vector<int> > triangles() const {
    std::vector<std::vector<int> > t;
    // A polygon of m corners gives m - 2 triangles, all from its first corner: {a, b, c, d} gives
    // {a, b, c} and {a, c, d}, the same split as a TRIANGLES cell.
    for (const std::vector<int>& q : polys)
      for (size_t k = 1; k + 1 < q.size(); ++k) t.push_back({q[0], q[k], q[k + 1]});
    return t;
  }
};


/* What a PLY file holds beyond positions and index lists. */
struct PlyLayout {
  const char* format = "binary_little_endian";
  bool doubles = false;       // positions and normals as double
  bool normals = false;
  bool colours = false;       // red green blue alpha
  // Two names parted by one blank; the header declares a float property for each.
  const char* texture = "";   // "s t", "texture_u texture_v" or none
  bool vertexExtras = false;  // quality and flags, not kept by the mesh
  // Only the name in the header changes: binary indices are written as four bytes whatever it
  // says, so a binary layout needs a four-byte integer type here.
  const char* indexType = "int";
  const char* indexName = "vertex_indices";
  bool faceExtras = false;    // a face flag before the list, a colour after
  bool faceList = false;      // a float list the importer passes over
  bool trailer = false;       // an element after the faces
  // Goes into the header as it stands, so a comment must bring its own keyword and line end.
  const char* comment = "";
};

// The properties are declared here in the order the loops below write them. A binary PLY has no
// field names in its data, so a change to one side must be made to the other, or everything after
// it is read from the wrong offset.
inline std::string plyFile(const Grid& g, const PlyLayout& l) {
  const bool ascii = std::strcmp(l.format, "ascii") == 0;
  std::ostringstream h;
  h << "ply\nformat " << l.format << " 1.0\n" << l.comment << "element vertex " << g.vertices() << "\n";
  const char* real = l.doubles ? "double" : "float";
  h << "property " << real << " x\nproperty " << real << " y\nproperty " << real << " z\n";
  if (l.vertexExtras) h << "property float quality\n";
  if (l.normals) h << "property " << real << " nx\nproperty " << real << " ny\nproperty " << real << " nz\n";
  if (l.colours) h << "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n";
  std::string texture = l.texture;
  if (!texture.empty()) {
    const size_t blank = texture.find(' ');
    h << "property float " << texture.substr(0, blank) << "\nproperty float " << texture.substr(blank + 1) << "\n";
  }
  if (l.vertexExtras) h << "property int flags\n";
  h << "element face " << g.polys.size() << "\n";
  if (l.faceExtras) h << "property int flags\n";
  h << "property list uchar " << l.indexType << " " << l.indexName << "\n";
  if (l.faceList) h << "property list uchar float texcoord\n";
  if (l.faceExtras) h << "property uchar red\n";
  if (l.trailer) h << "element material 2\nproperty float shine\n";
  h << "end_header\n";

  Bytes b;
  b.s = h.str();
  // Bytes reverses each scalar for big endian and otherwise copies the machine's own order, so the
  // little-endian layout relies on a little-endian machine.
  b.bigEndian = std::strcmp(l.format, "binary_big_endian") == 0;
  std::ostringstream t;
  // Nine significant digits bring a float back exactly from text.
  t.precision(9);
  auto real3 = [&](const float* v) {
    for (int k = 0; k < 3; ++k) {
      if (ascii) t << v[k] << " ";
      else if (l.doubles) b.put<double>(v[k] * 1.0000001);
      else b.put<float>(v[k]);
    }
  };
  for (size_t i = 0; i < g.vertices(); ++i) {
    real3(&g.p[3 * i]);
    if (l.vertexExtras) {
      if (ascii) t << 0.5 << " ";
      else b.put<float>(0.5f);
    }
    if (l.normals) real3(&g.nrm[3 * i]);
    if (l.colours)
      for (int k = 0; k < 4; ++k) {
        // Alpha has no source in the grid; it is the vertex number modulo 256, which tells
        // neighbouring vertices apart.
        const unsigned char c = k < 3 ? g.rgb[3 * i + k] : static_cast<unsigned char>(i);
        if (ascii) t << int(c) << " ";
        else b.put<unsigned char>(c);
      }
    if (!texture.empty())
      for (int k = 0; k < 2; ++k) {
        if (ascii) t << g.uv[2 * i + k] << " ";
        else b.put<float>(g.uv[2 * i + k]);
      }
    if (l.vertexExtras) {
      if (ascii) t << 3 << " ";
      else b.put<int32_t>(3);
    }
    if (ascii) t << "\n";
  }
  for (size_t j = 0; j < g.polys.size(); ++j) {
    const std::vector<int>& q = g.polys[j];
    if (l.faceExtras) {
      if (ascii) t << 1 << " ";
      else b.put<int32_t>(1);
    }
    if (ascii) t << q.size();
    else b.put<unsigned char>(static_cast<unsigned char>(q.size()));
    for (int v : q) {
      if (ascii) t << " " << v;
      else b.put<int32_t>(v);
    }
    if (l.faceList) {
      // The blank comes first because the index list ends without one.
      if (ascii) t << " 2 0.5 0.25";
      else b.put<unsigned char>(2).put<float>(0.5f).put<float>(0.25f);
    }
    if (l.faceExtras) {
      if (ascii) t << " " << j % 256;
      else b.put<unsigned char>(static_cast<unsigned char>(j));
    }
    if (ascii) t << "\n";
  }
  if (l.trailer) {
    if (ascii) t << "1.5\n2.5\n";
    else b.put<float>(1.5f).put<float>(2.5f);
  }
  // Text data gathers in t and binary data in b behind the header, so one of the two parts adds
  // nothing to the body.
  return b.s + t.str();
}

/* What an OBJ file holds beyond positions and faces. */
struct ObjLayout {
  // A printf format for exactly one floating value; the result is cut at 255 characters.
  const char* number = "%.9g";
  bool crlf = false;
  bool relative = false;     // negative indices
  bool extras = false;       // comments, groups, objects, smoothing lines
  bool texture = false;      // one vt a vertex, used as v/t
  bool normals = false;      // one vn a vertex, used as v//n (or v/t/n)
  bool colours = false;      // v x y z r g b of 0..1
  bool blanks = false;       // extra blanks and tabs between the fields
};

inline std::string objFile(const Grid& g, const ObjLayout& l) {
  std::string out;
  const char* end = l.crlf ? "\r\n" : "\n";
  char buf[256];
  auto line = [&](const std::string& s) { out += s + end; };
  auto num = [&](float v) {
    std::snprintf(buf, sizeof buf, l.number, v);
    return std::string(buf);
  };
  const std::string sep = l.blanks ? " \t " : " ";
  if (l.extras) line("# generated grid\n# of many cells\no grid");
  for (size_t i = 0; i < g.vertices(); ++i) {
    std::string v = "v" + sep + num(g.p[3 * i]) + sep + num(g.p[3 * i + 1]) + sep + num(g.p[3 * i + 2]);
    if (l.colours)
      for (int k = 0; k < 3; ++k) v += " " + num(g.rgb[3 * i + k] / 255.0f);
    line(v);
    // First after vertex 17, then every 5000 vertices, so a grid of fewer than 18 vertices gets no
    // such comment.
    if (l.extras && i % 5000 == 17) line("# a comment among the vertices");
  }
  if (l.texture)
    for (size_t i = 0; i < g.vertices(); ++i) line("vt " + num(g.uv[2 * i]) + " " + num(g.uv[2 * i + 1]));
  if (l.normals)
    for (size_t i = 0; i < g.vertices(); ++i)
      line("vn " + num(g.nrm[3 * i]) + " " + num(g.nrm[3 * i + 1]) + " " + num(g.nrm[3 * i + 2]));
  if (l.extras) line("g surface\ns 1");
  const long nv = static_cast<long>(g.vertices());
  for (size_t j = 0; j < g.polys.size(); ++j) {
    std::string f = "f";
    for (int v : g.polys[j]) {
      // OBJ counts from 1, or backwards from the latest vertex. Of 9 vertices, the first is 1 or
      // -9 and the last 9 or -1. The backward form holds only because all vertices, texture
      // coordinates and normals precede the faces, and it serves all three because their counts
      // are equal.
      const long index = l.relative ? v - nv : v + 1;
      std::string corner = std::to_string(index);
      if (l.texture && l.normals) corner += "/" + std::to_string(index) + "/" + std::to_string(index);
      else if (l.texture) corner += "/" + std::to_string(index);
      else if (l.normals) corner += "//" + std::to_string(index);
      f += sep + corner;
    }
    line(f);
    if (l.extras && j % 7000 == 3) line("s off");
  }
  return out;
}

inline std::string offFile(const Grid& g) {
  std::ostringstream o;
  o.precision(9);
  // The third count is the edges, given as 0.
  o << "OFF\n# a grid\n" << g.vertices() << " " << g.polys.size() << " 0\n";
  for (size_t i = 0; i < g.vertices(); ++i) o << g.p[3 * i] << " " << g.p[3 * i + 1] << " " << g.p[3 * i + 2] << "\n";
  for (const std::vector<int>& q : g.polys) {
    o << q.size();
    for (int v : q) o << " " << v;
    o << "\n";
  }
  return o.str();
}

inline std::string stlFile(const Grid& g, bool binary) {
  // Only corners of triangles are written, each with its full position, so spare vertices vanish
  // and shared ones are repeated.
  const std::vector<std::vector<int> > t = g.triangles();
  if (binary) {
    Bytes b;
    // The 80-byte header is blank, so it does not start with "solid" as a text STL does. Each
    // triangle then takes 50 bytes: 12 for a zero normal, 36 for the corners, 2 for the attribute
    // count. A grid of one cell in triangles makes 84 + 2 * 50 = 184 bytes.
    b.s = std::string(80, ' ');
    b.put<uint32_t>(static_cast<uint32_t>(t.size()));
    for (const std::vector<int>& f : t) {
      for (int k = 0; k < 3; ++k) b.put<float>(0);
      for (int v : f)
        for (int k = 0; k < 3; ++k) b.put<float>(g.p[3 * v + k]);
      b.put<uint16_t>(0);
    }
    return b.s;
  }
  std::ostringstream o;
  o.precision(9);
  o << "solid grid\n";
  for (const std::vector<int>& f : t) {
    // The normal is a constant, not worked out from the corners.
    o << "facet normal 0 0 1\n outer loop\n";
    for (int v : f) o << "  vertex " << g.p[3 * v] << " " << g.p[3 * v + 1] << " " << g.p[3 * v + 2] << "\n";
    o << " endloop\nendfacet\n";
  }
  return o.str() + "endsolid grid\n";
}

/* The grid as a memory image written by the library's own exporter. */
inline std::string vmiFile(const Grid& g, const std::string& path) {
  // Holds positions, colours with a fixed alpha of 7, and triangles; the grid's normals and
  // texture coordinates are not passed on.
  jx::_FloatMeshImpl m;
  const std::vector<std::vector<int> > t = g.triangles();
  vcg::tri::Allocator<jx::_FloatMeshImpl>::AddVertices(m, g.vertices());
  vcg::tri::Allocator<jx::_FloatMeshImpl>::AddFaces(m, t.size());
  for (size_t i = 0; i < g.vertices(); ++i) {
    m.vert[i].P() = vcg::Point3f(g.p[3 * i], g.p[3 * i + 1], g.p[3 * i + 2]);
    m.vert[i].C() = vcg::Color4b(g.rgb[3 * i], g.rgb[3 * i + 1], g.rgb[3 * i + 2], 7);
  }
  // Faces point straight into the vertex storage, so they are linked only after all vertices have
  // been added: growing the storage later could move it.
  for (size_t j = 0; j < t.size(); ++j)
    for (int k = 0; k < 3; ++k) m.face[j].V(k) = &m.vert[t[j][k]];
  // The exporter writes to a path, so the bytes are read back from there. The file stays at path
  // for the caller to remove, and the result is empty if it cannot be opened.
  vcg::tri::io::ExporterVMI<jx::_FloatMeshImpl>::Save(m, path.c_str());
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace jxtest

#endif
