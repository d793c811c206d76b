/* Direct readers of plain binary PLY and OBJ files, and the one-pass fill
   of a storage from what they read. */

#include "jx/mesh/meshread.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "jx/mesh/meshcheck.h"
#include "jx/mesh/meshimpl.h"
#include "jx/mesh/meshstorage.h"
#include "jx/mesh/meshtopology.h"

namespace jx {

namespace {

typedef _PlyProperty Prop;

/* Appends the fan of a polygon, corner 0 with each later pair, as the
   importers split polygons; a triangle with a repeated corner is counted
   and left out, as the conversion leaves it out. */
inline void addFan(const std::uint32_t* v, std::size_t n, _ReadMesh& out) {
  for (std::size_t k = 1; k + 1 < n; ++k) {
    const std::uint32_t a = v[0], b = v[k], c = v[k + 1];
    if (a == b || a == c || b == c) {
      ++out.facesDropped;
      continue;
    }
    out.corners.push_back(a);
    out.corners.push_back(b);
    out.corners.push_back(c);
  }
}

/* ---- binary PLY ---- */

/* Scalars of a binary body in the file's byte order. */
class Body {
public:
  Body(const std::string& data, int format)
      : mData(data.data()),
        mSize(data.size()),
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        mSwap(format == 1)
#else
        mSwap(format == 2)
#endif
  {
  }

  bool has(std::size_t at, std::size_t n) const { return at <= mSize && mSize - at >= n; }

  std::uint32_t u32(std::size_t at) const { return get<std::uint32_t>(at); }

  /* An integer of 1, 2 or 4 bytes. */
  template <class T>
  T get(std::size_t at) const {
    T v;
    std::memcpy(&v, mData + at, sizeof v);
    if (!mSwap) return v;
    if (sizeof v == 2) return static_cast<T>(__builtin_bswap16(static_cast<std::uint16_t>(v)));
    if (sizeof v == 4) return static_cast<T>(__builtin_bswap32(static_cast<std::uint32_t>(v)));
    return v;
  }

  /* A float or double property as the importer stores it in a float. */
  float real(std::size_t at, int type) const {
    if (type == Prop::FLOAT) {
      const std::uint32_t u = u32(at);
      float f;
      std::memcpy(&f, &u, 4);
      return f;
    }
    std::uint64_t u;
    std::memcpy(&u, mData + at, 8);
    if (mSwap) u = __builtin_bswap64(u);
    double d;
    std::memcpy(&d, &u, 8);
    return static_cast<float>(d);
  }

  unsigned char byte(std::size_t at) const { return static_cast<unsigned char>(mData[at]); }

private:
  const char* mData;
  std::size_t mSize;
  bool mSwap;
};

/* The vertex record: its size, and where the properties the importer
   keeps lie in it. */
enum { X, Y, Z, NX, NY, NZ, RED, GREEN, BLUE, U, V, KEPT };

struct VertexLayout {
  std::size_t stride = 0;
  const Prop* props[KEPT] = {};
  std::size_t offset[KEPT] = {};
  bool normals = false, colours = false, texture = false;
};

bool isType(const Prop* p, int type) { return p && p->type == type; }
bool isReal(const Prop* p) { return isType(p, Prop::FLOAT) || isType(p, Prop::DOUBLE); }

/* The importer looks each property up by name and takes the first of that
   name at the type it asks for; a file that names one twice, or holds one
   of the importer's colour or texture properties in a way it reads only in
   part, is left to it. */
bool vertexLayout(const _PlyElement& e, VertexLayout& l) {
  static const char* const kNames[] = {"x", "y", "z", "nx", "ny", "nz", "red", "green", "blue"};
  // s, t, texture_u, texture_v
  const Prop* tex[4] = {};
  std::size_t texAt[4] = {};
  std::unordered_set<std::string> names;
  for (std::size_t i = 0; i < e.props.size(); ++i) {
    const Prop& p = e.props[i];
    if (p.list || !names.insert(p.name).second) return false;
    if (p.name.compare(0, 8, "diffuse_") == 0 || p.name == "intensity") return false;
    for (int k = X; k <= BLUE; ++k)
      if (p.name == kNames[k]) {
        l.props[k] = &p;
        l.offset[k] = l.stride;
      }
    static const char* const kTexNames[] = {"s", "t", "texture_u", "texture_v"};
    for (int k = 0; k < 4; ++k)
      if (p.name == kTexNames[k]) {
        tex[k] = &p;
        texAt[k] = l.stride;
      }
    l.stride += Prop::kSize[p.type];
  }
  if (!isReal(l.props[X]) || !isReal(l.props[Y]) || !isReal(l.props[Z])) return false;
  // Normals of three floats, else of three doubles; anything else is not read.
  for (int type : {int(Prop::FLOAT), int(Prop::DOUBLE)})
    if (isType(l.props[NX], type) && isType(l.props[NY], type) && isType(l.props[NZ], type)) l.normals = true;
  // A red byte makes the importer read green and blue bytes too.
  if (isType(l.props[RED], Prop::UCHAR)) {
    if (!isType(l.props[GREEN], Prop::UCHAR) || !isType(l.props[BLUE], Prop::UCHAR)) return false;
    l.colours = true;
  }
  if (tex[0] || tex[1] || tex[2] || tex[3]) {
    // One whole pair of floats, and nothing of the other.
    const int pair = tex[0] || tex[1] ? 0 : 2;
    if (!isType(tex[pair], Prop::FLOAT) || !isType(tex[pair + 1], Prop::FLOAT) || tex[2 - pair] || tex[3 - pair])
      return false;
    l.props[U] = tex[pair];
    l.props[V] = tex[pair + 1];
    l.offset[U] = texAt[pair];
    l.offset[V] = texAt[pair + 1];
    l.texture = true;
  }
  // Every number that must be finite is one this reader reads, and checks.
  const bool reads[KEPT] = {true,  true,  true,  l.normals, l.normals, l.normals,
                            false, false, false, l.texture, l.texture};
  for (const Prop& p : e.props) {
    bool read = !p.measure;
    for (int k = X; k < KEPT; ++k) read = read || (reads[k] && &p == l.props[k]);
    if (!read) return false;
  }
  return true;
}

/* The face record: the index list, with fixed bytes before and after. */
struct FaceLayout {
  std::size_t before = 0, after = 0;
  const Prop* list = 0;
};

bool faceLayout(const _PlyElement& e, FaceLayout& l) {
  for (const Prop& p : e.props) {
    if (p.list) {
      if (l.list || p.role != Prop::INDICES) return false;
      l.list = &p;
    } else {
      if (p.measure) return false;  // face normals, which this reader passes over
      (l.list ? l.after : l.before) += Prop::kSize[p.type];
    }
  }
  return l.list != 0;
}

/* The triangles of the fans of the faces of a body from at, whose lists
   have counts of the integer type Count: false where a face's count is not
   3 to 255 or its record runs past the end. */
template <class Count>
bool countFaces(const Body& body, std::size_t at, std::size_t nf, std::size_t indexSize, const FaceLayout& fl,
                std::size_t& triangles) {
  triangles = 0;
  for (std::size_t j = 0; j < nf; ++j) {
    if (!body.has(at, fl.before + sizeof(Count))) return false;
    at += fl.before;
    const long long n = body.get<Count>(at);
    at += sizeof(Count);
    if (n < 3 || n > 255 || !body.has(at, indexSize * static_cast<std::size_t>(n) + fl.after)) return false;
    at += indexSize * static_cast<std::size_t>(n) + fl.after;
    triangles += static_cast<std::size_t>(n) - 2;
  }
  return true;
}

/* The faces of a body from at, their lists of Count and Index integers:
   false where one is not a polygon of 3 to 255 corners in the nv
   vertices. */
template <class Count, class Index>
bool readFaces(const Body& body, std::size_t at, std::size_t nf, std::size_t nv, const FaceLayout& fl,
               _ReadMesh& out) {
  std::uint32_t v[255];
  for (std::size_t j = 0; j < nf; ++j) {
    if (!body.has(at, fl.before + sizeof(Count))) return false;
    at += fl.before;
    const long long n = body.get<Count>(at);
    at += sizeof(Count);
    if (n < 3 || n > 255 || !body.has(at, sizeof(Index) * static_cast<std::size_t>(n) + fl.after)) return false;
    // An index is stored into an int: a uint above the int range is
    // negative, and out of range like any other negative one.
    for (long long k = 0; k < n; ++k, at += sizeof(Index)) {
      v[k] = static_cast<std::uint32_t>(body.get<Index>(at));
      if (v[k] >= nv) return false;
    }
    at += fl.after;
    addFan(v, static_cast<std::size_t>(n), out);
  }
  return true;
}

/* f called with a zero of the integer type of a PLY integer type. */
template <class F>
bool withIntType(int type, F f) {
  switch (type) {
    case Prop::CHAR: return f(std::int8_t());
    case Prop::UCHAR: return f(std::uint8_t());
    case Prop::SHORT: return f(std::int16_t());
    case Prop::USHORT: return f(std::uint16_t());
    case Prop::INT: return f(std::int32_t());
    case Prop::UINT: return f(std::uint32_t());
    default: return false;
  }
}

/* ---- OBJ ---- */

inline bool blank(char c) { return c == ' ' || c == '\t'; }

/* atof's value of a token: the common short decimals are read exactly
   here (an integer of at most 15 digits scaled by an exact power of ten
   rounds once, as strtod rounds), every other token by strtod itself. */
double atofToken(const char* b, const char* e) {
  static const double kTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const char* p = b;
  const bool negative = p != e && *p == '-';
  if (negative) ++p;
  std::uint64_t mantissa = 0;
  int digits = 0, scale = 0;
  bool any = false, fast = true;
  for (; p != e && *p >= '0' && *p <= '9'; ++p, any = true)
    if (mantissa != 0 || *p != '0') {
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
      ++digits;
    }
  if (p != e && *p == '.')
    for (++p; p != e && *p >= '0' && *p <= '9'; ++p, any = true) {
      if (mantissa != 0 || *p != '0') {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        ++digits;
      }
      --scale;
      if (digits > 15) break;
    }
  if (any && p != e && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    const bool minus = q != e && *q == '-';
    if (q != e && (*q == '-' || *q == '+')) ++q;
    int exponent = 0, expDigits = 0;
    for (; q != e && *q >= '0' && *q <= '9' && expDigits < 4; ++q, ++expDigits) exponent = exponent * 10 + (*q - '0');
    if (expDigits > 0) {
      scale += minus ? -exponent : exponent;
      p = q;
    } else {
      fast = false;
    }
  }
  fast = fast && any && p == e && digits <= 15 && scale >= -22 && scale <= 22;
  if (!fast) {
    char buf[64];
    const std::size_t n = static_cast<std::size_t>(e - b);
    if (n < sizeof buf) {
      std::memcpy(buf, b, n);
      buf[n] = 0;
      return std::strtod(buf, 0);
    }
    return std::strtod(std::string(b, e).c_str(), 0);
  }
  double v = static_cast<double>(mantissa);
  v = scale < 0 ? v / kTen[-scale] : v * kTen[scale];
  return negative ? -v : v;
}

/* A corner token of plain digits, maybe negative, naming one of the count
   vertices read so far (1 to count, or -count to -1 counted back from the
   last): its index, or -1. */
long cornerToken(const char* b, const char* e, long count) {
  const bool negative = b != e && *b == '-';
  if (negative) ++b;
  if (b == e || e - b > 10) return -1;
  long long v = 0;
  for (; b != e; ++b) {
    if (*b < '0' || *b > '9') return -1;
    v = v * 10 + (*b - '0');
  }
  if (v < 1 || v > count) return -1;
  return static_cast<long>(negative ? count - v : v - 1);
}

}  // namespace

bool _readPlainPly(const std::string& data, const _PlyHeader& header, long long mostFaces, _ReadMesh& out) {
  if (header.format != 1 && header.format != 2) return false;
  if (header.elements.size() != 2 || header.elements[0].name != "vertex" || header.elements[1].name != "face")
    return false;
  const _PlyElement& vertices = header.elements[0];
  const _PlyElement& faces = header.elements[1];
  VertexLayout vl;
  FaceLayout fl;
  if (vertices.count < 1 || !vertexLayout(vertices, vl) || !faceLayout(faces, fl)) return false;

  const Body body(data, header.format);
  const std::size_t nv = static_cast<std::size_t>(vertices.count);
  std::size_t at = header.body;
  if (!body.has(at, nv * vl.stride)) return false;
  _reserveLarge(out.positions, 3 * nv);
  out.positions.resize(3 * nv);
  if (vl.normals) {
    _reserveLarge(out.normals, 3 * nv);
    out.normals.resize(3 * nv);
  }
  if (vl.colours) out.colours.resize(3 * nv);
  if (vl.texture) out.texCoords.resize(2 * nv);
  // A number not finite once stored is the check's to refuse, with its place.
  bool finite = true;
  auto real = [&](std::size_t where, int type) {
    const float c = body.real(where, type);
    if (!std::isfinite(c)) finite = false;
    return c;
  };
  for (std::size_t i = 0; i < nv; ++i, at += vl.stride) {
    for (int k = 0; k < 3; ++k) out.positions[3 * i + k] = real(at + vl.offset[X + k], vl.props[X + k]->type);
    if (vl.normals)
      for (int k = 0; k < 3; ++k) out.normals[3 * i + k] = real(at + vl.offset[NX + k], vl.props[NX + k]->type);
    if (vl.colours)
      for (int k = 0; k < 3; ++k) out.colours[3 * i + k] = body.byte(at + vl.offset[RED + k]);
    if (vl.texture)
      for (int k = 0; k < 2; ++k) out.texCoords[2 * i + k] = real(at + vl.offset[U + k], Prop::FLOAT);
  }
  if (!finite) return false;

  // The face count is bounded by the smallest face record before it sizes
  // anything, and the faces' triangles are counted: a file of more than
  // mostFaces is the library's to refuse.
  const std::size_t nf = static_cast<std::size_t>(faces.count);
  const Prop& list = *fl.list;
  const std::size_t leastFace = fl.before + Prop::kSize[list.countType] + 3 * Prop::kSize[list.type] + fl.after;
  if (nf > (data.size() - at) / leastFace) return false;
  std::size_t triangles = 0;
  const bool counted = withIntType(list.countType, [&](auto count) {
    return countFaces<decltype(count)>(body, at, nf, Prop::kSize[list.type], fl, triangles);
  });
  if (!counted || mostFaces < 0 || triangles > static_cast<unsigned long long>(mostFaces)) return false;
  _reserveLarge(out.corners, 3 * triangles);
  return withIntType(list.countType, [&](auto count) {
    return withIntType(list.type, [&](auto index) {
      return readFaces<decltype(count), decltype(index)>(body, at, nf, nv, fl, out);
    });
  });
}

bool _readPlainObj(const std::string& data, const _Counts& counts, _ReadMesh& out) {
  // atof reads the locale's decimal point.
  const std::lconv* locale = std::localeconv();
  if (data.empty() || !locale || std::strcmp(locale->decimal_point, ".") != 0) return false;
  if (std::memchr(data.data(), 0, data.size())) return false;
  const char* p = data.data();
  const char* const end = p + data.size();
  std::vector<std::uint32_t> corner;
  long vertices = 0;
  _reserveLarge(out.positions, 3 * static_cast<std::size_t>(counts.vertices));
  _reserveLarge(out.corners, 3 * static_cast<std::size_t>(counts.faces));
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* e = nl ? nl : end;
    const char* b = p;
    p = nl ? nl + 1 : end;
    const char* raw = e;
    if (e != b && e[-1] == '\r') --e;
    if (b == e) continue;
    // Continued lines and carriage returns inside a line are the library's.
    if (e[-1] == '\\' || std::memchr(b, '\r', static_cast<std::size_t>(e - b))) return false;
    const char head = b[0];
    const bool single = e - b == 1 || blank(b[1]);
    if (head == '#') {
      if (e - b >= 5 && std::memcmp(b, "#MRGB", 5) == 0) return false;
      continue;
    }
    if (!single) return false;
    if (head == 'g' || head == 'o' || head == 's') continue;
    if (head != 'v' && head != 'f') return false;
    // The tokens after the first.
    const char* tokens[2 * 256];
    std::size_t n = 0;
    for (const char* q = b + 1;;) {
      while (q != e && blank(*q)) ++q;
      if (q == e) break;
      const char* t = q;
      while (q != e && !blank(*q)) ++q;
      if (n == 2 * 256) return false;
      tokens[n++] = t;
      tokens[n++] = q;
    }
    n /= 2;
    if (head == 'v') {
      // The reader takes per-vertex colours when the first vertex line has
      // six blanks, counted on the line as read.
      if (vertices == 0) {
        std::size_t blanks = 0;
        for (const char* q = b; q != raw; ++q) blanks += blank(*q);
        if (blanks >= 6) return false;
      }
      if (n < 3) return false;
      for (int k = 0; k < 3; ++k) {
        const float c = static_cast<float>(atofToken(tokens[2 * k], tokens[2 * k + 1]));
        if (!std::isfinite(c)) return false;  // the check's to refuse, with its line
        out.positions.push_back(c);
      }
      ++vertices;
      continue;
    }
    if (n < 3) return false;
    corner.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      const long index = cornerToken(tokens[2 * k], tokens[2 * k + 1], vertices);
      if (index < 0) return false;
      corner[k] = static_cast<std::uint32_t>(index);
    }
    addFan(corner.data(), n, out);
  }
  return vertices > 0;
}

void _fillMesh(const _ReadMesh& in, MeshImpl& m) {
  const std::size_t nv = in.positions.size() / 3, nf = in.corners.size() / 3;
  _reserveVertices(m, m.vert.size() + nv);
  _reserveFaces(m, m.face.size() + nf);
  const float* p = in.positions.data();
  const float* n = in.normals.empty() ? 0 : in.normals.data();
  const unsigned char* c = in.colours.empty() ? 0 : in.colours.data();
  const float* t = in.texCoords.empty() ? 0 : in.texCoords.data();
  for (std::size_t i = 0; i < nv; ++i) {
    m.vert.emplace_back();
    VertexImpl& v = m.vert.back();
    v.P() = vcg::Point3d(p[3 * i], p[3 * i + 1], p[3 * i + 2]);
    if (n) v.N() = vcg::Point3d(n[3 * i], n[3 * i + 1], n[3 * i + 2]);
    if (c) v.C() = vcg::Color4b(c[3 * i], c[3 * i + 1], c[3 * i + 2], 255);
    if (t) v.T().P() = vcg::Point2d(t[2 * i], t[2 * i + 1]);
  }
  m.vn += static_cast<int>(nv);
  VertexImpl* base = m.vert.data();
  for (std::size_t j = 0; j < nf; ++j) {
    m.face.emplace_back();
    FaceImpl& f = m.face.back();
    for (int k = 0; k < 3; ++k) f.V(k) = base + in.corners[3 * j + k];
  }
  m.fn += static_cast<int>(nf);
  _rebuildTopology(m, in.corners);
}

}  // namespace jx
