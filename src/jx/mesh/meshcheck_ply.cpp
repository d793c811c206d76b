/* Structure check of PLY files, walked as the importer reads header and
   body: types, list lengths and index ranges of every element. */

#include "jx/mesh/meshcheck.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "jx/mesh/meshcheck_detail.h"

namespace jx {

using meshcheck::floatToken;
using meshcheck::intToken;
using meshcheck::lineAt;
using meshcheck::splitOn;

namespace {

typedef _PlyProperty Prop;
typedef _PlyElement Elem;
const char* const kPlyTypes[9] = {"none", "char", "short", "int", "uchar",
                                  "ushort", "uint", "float", "double"};
const char* const kPlyNewTypes[9] = {"none", "int8", "int16", "int32", "uint8",
                                     "uint16", "uint32", "float32", "float64"};

int plyType(const std::string& name) {
  for (int i = 1; i < 9; ++i)
    if (name == kPlyTypes[i] || name == kPlyNewTypes[i]) return i;
  return -1;
}

bool plyIntType(int t) { return t != Prop::FLOAT && t != Prop::DOUBLE; }

/* Fixed buffers of the importer: 255 corners per face (the count is kept in
   a byte), 32 colour floats, and 512 bytes for a skipped binary list. */
const long long kMaxCorners = 255;
const long long kMaxColours = 32;
const long long kSkipBuffer = 512;

Prop* firstProp(Elem& e, const char* name) {
  for (Prop& p : e.props)
    if (p.name == name) return &p;
  return 0;
}

/* The face index list: the first property named "vertex_indices", else
   the first named "vertex_index" (as the importer finds properties by
   name), when it is a list of integers; its count is one always. Pairings
   of types the importer does not read are given to it rewritten. */
Prop* indexList(Elem& e) {
  for (const char* name : {"vertex_indices", "vertex_index"}) {
    Prop* p = firstProp(e, name);
    if (p && p->list && plyIntType(p->type)) return p;
  }
  return 0;
}

/* The numbers that the importer reads as positions, normals, texture
   coordinates and colours, found as it finds them, by element, type and
   name (the first of each name): the vertices', and the faces' normals,
   which it reads though the mesh does not keep them. Of the colours only a
   float intensity can be a number that is not finite: a grey shade that
   the importer clamps to 0..1 and scales to a byte (NaN passes the clamp).
   It reads red, green, blue and alpha only as bytes (the first of each
   name, when the first red is one; so too for diffuse_red and its kin),
   and the faces' float colour lists into nothing this mesh has. */
void markMeasures(Elem& e) {
  const bool vertex = e.name == "vertex";
  if (!vertex && e.name != "face") return;
  auto byte = [&e](const char* name) {
    const Prop* p = firstProp(e, name);
    return p && !p->list && p->type == Prop::UCHAR;
  };
  const bool bytes = vertex && byte("red"), diffuseBytes = vertex && byte("diffuse_red");
  // Names met so far: a header of many properties is looked through once.
  std::unordered_set<std::string> seen;
  for (Prop& p : e.props) {
    if (!seen.insert(p.name).second || p.list) continue;
    for (const char* c : {"red", "green", "blue", "alpha"})
      if (p.type == Prop::UCHAR && ((bytes && p.name == c) || (diffuseBytes && p.name == std::string("diffuse_") + c)))
        p.byteColour = true;
    const bool real = p.type == Prop::FLOAT || p.type == Prop::DOUBLE;
    const std::string& n = p.name;
    if (vertex && real && (n == "x" || n == "y" || n == "z"))
      p.measure = "position";
    else if (real && (n == "nx" || n == "ny" || n == "nz"))
      p.measure = "normal";
    else if (vertex && p.type == Prop::FLOAT && (n == "s" || n == "t" || n == "texture_u" || n == "texture_v"))
      p.measure = "texture coordinate";
    else if (vertex && p.type == Prop::FLOAT && n == "intensity") {
      p.measure = "colour";
      p.toByte = true;
    }
  }
}

/* "position x": the measure and the property that holds it. */
std::string measureOf(const Prop& p) { return std::string(p.measure) + " " + p.name; }

/* A whole token that the importer's scanf reads as a float or a double:
   one that strtod reads, but for a NaN with a payload, "nan(...)", which
   scanf reads only as far as "nan", leaving the rest to fail as the next
   number. */
bool realToken(const std::string& t) { return floatToken(t) && t.find('(') == std::string::npos; }

/* An integer of a PLY type as the importer stores it into an int. */
bool plyIntInRange(long long v, int type, long long& stored) {
  switch (type) {
    case Prop::CHAR: if (v < -128 || v > 127) return false; break;
    case Prop::UCHAR: if (v < 0 || v > 255) return false; break;
    case Prop::SHORT: if (v < -32768 || v > 32767) return false; break;
    case Prop::USHORT: if (v < 0 || v > 65535) return false; break;
    case Prop::INT: if (v < INT_MIN || v > INT_MAX) return false; break;
    case Prop::UINT:
      if (v < 0 || v > UINT_MAX) return false;
      v = static_cast<int>(static_cast<unsigned int>(v));
      break;
    default: return false;
  }
  stored = v;
  return true;
}

class PlyBody {
public:
  PlyBody(const std::string& data, size_t pos, int format)
      : mData(data),
        mPos(pos),
        mFormat(format),
        mTurn(0),
        mOut(0),
        mElement(0),
        mIndex(0),
        mByteNotFinite(false),
        mPlaced(false),
        mFaces(0) {}

  /* While walking, turns round the bytes of every binary number (list
     lengths included) in turned, the data itself, once each is read. */
  void turnNumbers(std::string& turned) { mTurn = &turned[0]; }

  /* While walking a binary body, appends it to out with each face index
     list as a one-byte count and int indices. */
  void copyPlainIndices(std::string& out) { mOut = &out; }

  size_t pos() const { return mPos; }

  /* A structural fault; the first number of a measure that is not finite
     once stored is kept in nonFinite(). */
  std::string walk(const std::vector<Elem>& elems, long long vertexCount) {
    for (const Elem& e : elems)
      for (long long j = 0; j < e.count; ++j) {
        mElement = &e;
        mIndex = j;
        for (const Prop& p : e.props) {
          std::string problem = mFormat == 0 ? asciiProp(p, vertexCount) : binaryProp(p, vertexCount);
          if (!problem.empty()) return mPlaced ? problem : problem + " in element \"" + e.name + "\"";
        }
      }
    return std::string();
  }

  const std::string& nonFinite() const { return mNonFinite; }
  /* The triangles of the index lists walked, a fan of every face. */
  long long faces() const { return mFaces; }
  /* Whether a number that the importer turns into a byte is not finite. */
  bool byteNotFinite() const { return mByteNotFinite; }

private:
  /* Whether the value of p is looked at: a measure, until the first that
     is not finite, and one turned into a byte until the first of those. */
  bool looksAt(const Prop& p) const { return p.measure && (mNonFinite.empty() || (p.toByte && !mByteNotFinite)); }

  void notFinite(const Prop& p, const std::string& why) {
    if (mNonFinite.empty()) mNonFinite = why;
    mByteNotFinite = mByteNotFinite || p.toByte;
  }

  /* A number of p, or of its list, that the importer cannot read as its
     type, with the place of its text t, which the walk has just read. */
  std::string malformed(const Prop& p, const std::string& t) {
    mPlaced = true;
    const std::string what = std::string(kPlyTypes[p.type]) + (p.list ? " list " : " ") + p.name + " in element \"" +
                             mElement->name + "\"";
    return meshcheck::malformedAtLine(what, lineAt(mData, mPos - t.size()), t);
  }

  bool token(std::string& t) {
    while (mPos < mData.size() && std::isspace(static_cast<unsigned char>(mData[mPos]))) ++mPos;
    size_t start = mPos;
    while (mPos < mData.size() && !std::isspace(static_cast<unsigned char>(mData[mPos]))) ++mPos;
    t.assign(mData, start, mPos - start);
    return mPos > start;
  }

  std::string listLimits(const Prop& p, long long n) {
    if (n < 0) return "a negative list length";
    if (p.role == Prop::INDICES && (n < 3 || n > kMaxCorners)) return "a face with fewer than 3 or more than 255 corners";
    if (p.role == Prop::COLOURS && n > kMaxColours) return "an over-long colour list";
    if (p.role == Prop::INDICES) mFaces += n - 2;
    return std::string();
  }

  std::string asciiProp(const Prop& p, long long vertexCount) {
    std::string t;
    long long v;
    if (!p.list) {
      if (!token(t)) return "data ends early";
      if (plyIntType(p.type) ? !intToken(t, v) : !realToken(t)) return malformed(p, t);
      if (p.byteColour && (v < 0 || v > 255)) {
        mPlaced = true;
        return meshcheck::outOfRangeAtLine(mElement->name + " colour " + p.name, lineAt(mData, mPos - t.size()), t);
      }
      if (looksAt(p)) {
        // As the importer's scanf reads the type, then stores a float.
        const float stored = p.type == Prop::FLOAT ? std::strtof(t.c_str(), 0)
                                                   : static_cast<float>(std::strtod(t.c_str(), 0));
        if (!std::isfinite(stored))
          notFinite(p, meshcheck::nonFiniteAtLine(measureOf(p), lineAt(mData, mPos - t.size()), t));
      }
      return std::string();
    }
    if (!token(t)) return "data ends early";
    if (!intToken(t, v) || v > INT_MAX) return "a malformed list length";
    std::string problem = listLimits(p, v);
    if (!problem.empty()) return problem;
    for (long long i = 0; i < v; ++i) {
      if (!token(t)) return "data ends early";
      if (p.role == Prop::INDICES) {
        long long value, stored;
        if (!intToken(t, value) || !plyIntInRange(value, p.type, stored)) return "a malformed vertex index";
        if (stored < 0 || stored >= vertexCount) return "a vertex index out of range";
      } else if (!realToken(t)) {
        return malformed(p, t);
      }
    }
    return std::string();
  }

  bool bytes(size_t n) { return mData.size() - mPos >= n; }

  void turn(size_t at, size_t n) {
    if (mTurn) std::reverse(mTurn + at, mTurn + at + n);
  }

  long long binaryInt(int type) {
    unsigned char b[4] = {0, 0, 0, 0};
    int n = Prop::kSize[type];
    for (int i = 0; i < n; ++i) b[mFormat == 1 ? i : n - 1 - i] = static_cast<unsigned char>(mData[mPos + i]);
    mPos += n;
    uint32_t u = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    switch (type) {
      case Prop::CHAR: return static_cast<signed char>(u);
      case Prop::UCHAR: return u & 0xff;
      case Prop::SHORT: return static_cast<int16_t>(u);
      case Prop::USHORT: return u & 0xffff;
      case Prop::INT: return static_cast<int32_t>(u);
      default: return u;
    }
  }

  std::string binaryProp(const Prop& p, long long vertexCount) {
    const size_t from = mPos;
    std::string problem = binaryValue(p, vertexCount);
    if (problem.empty() && mOut) {
      if (p.role == Prop::INDICES) appendPlainIndices(p, from);
      else mOut->append(mData, from, mPos - from);
    }
    return problem;
  }

  /* The float or double at the walk's place, in the body's byte order. */
  double binaryReal(int type) const {
    const int n = Prop::kSize[type];
    std::uint64_t u = 0;
    for (int i = 0; i < n; ++i)
      u |= static_cast<std::uint64_t>(static_cast<unsigned char>(mData[mPos + (mFormat == 1 ? i : n - 1 - i)])) << 8 * i;
    if (type == Prop::FLOAT) {
      const std::uint32_t w = static_cast<std::uint32_t>(u);
      float f;
      std::memcpy(&f, &w, sizeof f);
      return f;
    }
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
  }

  std::string binaryValue(const Prop& p, long long vertexCount) {
    if (!p.list) {
      if (!bytes(Prop::kSize[p.type])) return "data ends early";
      // Read before it is turned round, where it is.
      if (looksAt(p)) {
        const double value = binaryReal(p.type);
        if (!std::isfinite(static_cast<float>(value)))
          notFinite(p, meshcheck::nonFiniteAt(measureOf(p), mElement->name, static_cast<size_t>(mIndex), value));
      }
      turn(mPos, Prop::kSize[p.type]);
      mPos += Prop::kSize[p.type];
      return std::string();
    }
    // The importer reads every list length but that of an index list as
    // one unsigned byte (the header refuses wider ones); index lists are
    // read as declared, or given to it rewritten.
    int countType = p.role == Prop::INDICES ? p.countType : Prop::UCHAR;
    if (!bytes(Prop::kSize[countType])) return "data ends early";
    long long n = binaryInt(countType);
    turn(mPos - Prop::kSize[countType], Prop::kSize[countType]);
    std::string problem = listLimits(p, n);
    if (!problem.empty()) return problem;
    if (p.role == Prop::SKIPPED && n * Prop::kSize[p.type] > kSkipBuffer) return "an over-long list";
    if (!bytes(n * Prop::kSize[p.type])) return "data ends early";
    if (p.role != Prop::INDICES) {
      for (long long i = 0; i < n; ++i, mPos += Prop::kSize[p.type]) turn(mPos, Prop::kSize[p.type]);
      return std::string();
    }
    for (long long i = 0; i < n; ++i) {
      long long stored = binaryInt(p.type);
      turn(mPos - Prop::kSize[p.type], Prop::kSize[p.type]);
      if (p.type == Prop::UINT) stored = static_cast<int>(static_cast<unsigned int>(stored));
      if (stored < 0 || stored >= vertexCount) return "a vertex index out of range";
    }
    return std::string();
  }

  /* The index list that a walk has just accepted at [from, mPos), as a
     one-byte count and int indices in the body's byte order. */
  void appendPlainIndices(const Prop& p, size_t from) {
    const size_t end = mPos;
    mPos = from;
    const long long n = binaryInt(p.countType);
    mOut->push_back(static_cast<char>(n));
    for (long long i = 0; i < n; ++i) {
      const uint32_t v = static_cast<uint32_t>(binaryInt(p.type));
      for (int k = 0; k < 4; ++k) mOut->push_back(static_cast<char>(v >> 8 * (mFormat == 1 ? k : 3 - k)));
    }
    mPos = end;
  }

  const std::string& mData;
  size_t mPos;
  int mFormat;  // 0 ascii, 1 little endian, 2 big endian
  char* mTurn;
  std::string* mOut;
  // The element record being walked, and the first non-finite measure.
  const Elem* mElement;
  long long mIndex;
  std::string mNonFinite;
  bool mByteNotFinite;
  // Whether the walk's fault names its place itself.
  bool mPlaced;
  long long mFaces;
};

/* Whether the elements fit the bytes of a body of size room, each record
   at its smallest: its scalars and a count with no item for each list. An
   index list too may hold no corner here: the body walk that follows
   refuses a short face with its own text, and nothing is sized before it.
   A binary record is that many bytes; in ASCII each of its numbers is a
   character and a separator. */
bool countsFit(const std::vector<Elem>& elems, int format, size_t room) {
  const unsigned long long limit = format == 0 ? (room + 1) / 2 : room;
  unsigned long long need = 0;
  for (const Elem& e : elems) {
    unsigned long long least = 0;
    for (const Prop& p : e.props) {
      if (format == 0) least += 1;
      else least += p.list ? Prop::kSize[p.countType] : Prop::kSize[p.type];
    }
    if (e.count == 0 || least == 0) continue;
    if (static_cast<unsigned long long>(e.count) > (limit - need) / least) return false;
    need += static_cast<unsigned long long>(e.count) * least;
  }
  return true;
}

/* "skipped header line 3", or "skipped 3 header lines: 3, 4, 9" naming at
   most ten of them. */
std::string headerLinesText(const std::vector<size_t>& lines) {
  if (lines.size() == 1) return "skipped header line " + std::to_string(lines[0]);
  std::string text = "skipped " + std::to_string(lines.size()) + " header lines: ";
  for (size_t i = 0; i < lines.size() && i < 10; ++i) text += (i ? ", " : "") + std::to_string(lines[i]);
  return lines.size() > 10 ? text + ", ..." : text;
}

}  // namespace

std::string _checkPlyHeader(const std::string& data, _CheckNotes& notes, _PlyHeader& header) {
  const char* seps = " \t\n\r";
  // The header parser reads lines into a 511-byte buffer and splits longer
  // ones, and it reads a missing element count through a null pointer.
  size_t pos = 0, lineStart = 0, lineNumber = 0;
  auto nextLine = [&](std::string& line) {
    size_t nl = data.find('\n', pos);
    if (nl == std::string::npos) return false;
    lineStart = pos;
    line.assign(data, pos, nl - pos);
    pos = nl + 1;
    ++lineNumber;
    return true;
  };
  std::string line;
  if (!nextLine(line) || line.compare(0, 3, "ply") != 0) return "not a PLY file";
  int format = -1;
  std::vector<Elem>& elems = header.elements;
  elems.clear();
  std::vector<std::string> comments;
  std::vector<size_t> skipped;
  std::unordered_set<std::string> elementNames;
  for (;;) {
    if (!nextLine(line)) return "header without end_header";
    std::vector<std::string> t = splitOn(line, seps);
    // Old exporters write lines of their own into the header, which the
    // importer refuses: the importer is shown the header without them.
    static const char* const kKnown[] = {"comment", "obj_info", "format", "element", "property", "end_header"};
    if (t.empty() || std::find(std::begin(kKnown), std::end(kKnown), t[0]) == std::end(kKnown)) {
      skipped.push_back(lineNumber);
      notes.cuts.push_back(std::make_pair(lineStart, pos));
      continue;
    }
    if (line.size() > 500 || line.find('\0') != std::string::npos) return "malformed header line";
    if (t[0] == "comment" || t[0] == "obj_info") {
      size_t start = line.find(t[0]) + t[0].size() + 1;
      comments.push_back(start <= line.size() ? line.substr(start) : std::string());
      continue;
    }
    if (format < 0) {
      if (t[0] != "format" || t.size() < 3) return "header without format";
      if (t[1] == "ascii") format = 0;
      else if (t[1] == "binary_little_endian") format = 1;
      else if (t[1] == "binary_big_endian") format = 2;
      else return "unknown format \"" + t[1] + "\"";
      header.formatAt = lineStart + line.find(t[1], line.find(t[0]) + t[0].size());
      continue;
    }
    if (t[0] == "format") return "format given twice";
    if (t[0] == "end_header") break;
    if (t[0] == "element") {
      long long n;
      if (t.size() < 3 || !intToken(t[2], n) || n < 0 || n > INT_MAX || t[2][0] == '-' || t[2][0] == '+')
        return "malformed element line";
      if (!elementNames.insert(t[1]).second) return "element \"" + t[1] + "\" given twice";
      elems.push_back(Elem{t[1], n, std::vector<Prop>()});
      continue;
    }
    if (t[0] == "property") {
      if (elems.empty()) return "property outside an element";
      Prop p{std::string(), -1, false, Prop::NONE, Prop::SKIPPED, lineStart, pos - 1};
      if (t.size() >= 5 && t[1] == "list") {
        p.list = true;
        p.countType = plyType(t[2]);
        p.type = plyType(t[3]);
        p.name = t[4];
        if (p.countType < 0 || !plyIntType(p.countType)) return "malformed property line";
      } else if (t.size() >= 3 && t[1] != "list") {
        p.type = plyType(t[1]);
        p.name = t[2];
      }
      if (p.type < 0) return "malformed property line";
      elems.back().props.push_back(p);
    }
  }
  if (!skipped.empty()) notes.skipped.push_back(headerLinesText(skipped));

  // Texture names are expanded into a 255-byte buffer.
  for (const std::string& c : comments)
    if (c.compare(0, 11, "TextureFile") == 0) {
      size_t clean = 0;
      for (char ch : c) clean += (ch > 32 && ch < 125) ? 1 : 0;
      if (clean > 200 || c.find('<') != std::string::npos) return "unusable TextureFile comment";
    }

  long long vertexCount = 0;
  bool faceSeen = false;
  for (Elem& e : elems) {
    if (e.count > 0 && e.props.empty()) return "element \"" + e.name + "\" without properties";
    // These elements reach code paths of the importer that trust the file
    // (strips, range grids) or write into edges this mesh does not have.
    if (e.name == "range_grid" || (e.name == "tristrips" && e.count > 0) ||
        (e.name == "edge" && e.count > 0))
      return "unsupported element \"" + e.name + "\"";
    if (e.name == "vertex" && !faceSeen) vertexCount = e.count;
    markMeasures(e);
    if (e.name == "face") {
      faceSeen = true;
      Prop* chosen = indexList(e);
      if (!chosen) {
        if (e.count > 0) return "faces without a readable vertex index list";
      } else {
        chosen->role = Prop::INDICES;
      }
      Prop* colours = firstProp(e, "color");
      if (colours && colours->list && colours->type == Prop::FLOAT && colours->countType == Prop::UCHAR)
        colours->role = Prop::COLOURS;
    }
    if (format != 0)
      for (const Prop& p : e.props)
        if (p.list && Prop::kSize[p.countType] != 1 && p.role != Prop::INDICES)
          return "binary list \"" + p.name + "\" with a length wider than one byte";
  }
  if (!countsFit(elems, format, data.size() - pos)) return kCountsDoNotFit;
  header.format = format;
  header.body = pos;
  header.vertexCount = vertexCount;
  return std::string();
}

std::size_t _plyHeaderEnd(const std::string& data) {
  // A file that is not PLY is refused at its first line.
  if (data.compare(0, 3, "ply") != 0 || data.find('\n') == std::string::npos) return 0;
  for (std::size_t pos = 0; pos < data.size();) {
    const std::size_t nl = data.find('\n', pos);
    if (nl == std::string::npos) break;
    // The first word, split off as the header check splits its lines.
    std::size_t from = pos;
    while (from < nl && std::strchr(" \t\r", data[from]) && data[from]) ++from;
    std::size_t to = from;
    while (to < nl && !(data[to] && std::strchr(" \t\r", data[to]))) ++to;
    pos = nl + 1;
    if (data.compare(from, to - from, "end_header") == 0) return pos;
  }
  return data.size();
}

std::string _checkPlyBody(const std::string& data, const _PlyHeader& header, std::string& nonFinite,
                          _Counts& counts) {
  PlyBody body(data, header.body, header.format);
  const std::string problem = body.walk(header.elements, header.vertexCount);
  nonFinite = body.nonFinite();
  counts = _Counts();
  for (const Elem& e : header.elements)
    if (e.name == "vertex") counts.vertices = e.count;
  counts.faces = body.faces();
  if (problem.empty() && body.byteNotFinite()) return nonFinite;
  return problem;
}

bool _plyLittleEndian(std::string& data, _PlyHeader& header, _CheckNotes& notes) {
  if (header.format != 2) return false;
  bool any = false;
  for (const Elem& e : header.elements)
    for (const Prop& p : e.props) any = any || (!p.list && p.type == Prop::DOUBLE && e.count > 0);
  if (!any) return false;
  PlyBody body(data, header.body, header.format);
  body.turnNumbers(data);
  if (!body.walk(header.elements, header.vertexCount).empty()) return false;
  static const char kBig[] = "binary_big_endian", kLittle[] = "binary_little_endian";
  const size_t longer = sizeof kLittle - sizeof kBig;
  data.replace(header.formatAt, sizeof kBig - 1, kLittle);
  for (auto& cut : notes.cuts)
    if (cut.first > header.formatAt) {
      cut.first += longer;
      cut.second += longer;
    }
  header.body += longer;
  header.format = 1;
  return true;
}

bool _plyPlainIndices(std::string& data, _PlyHeader& header, _CheckNotes& notes) {
  Prop* list = 0;
  for (Elem& e : header.elements)
    for (Prop& p : e.props)
      if (p.role == Prop::INDICES && e.count > 0) list = &p;
  if (!list || (list->countType == Prop::UCHAR && list->type == Prop::INT)) return false;
  // An ASCII body reads the same under the new types: its indices are in
  // the vertex range, its counts at most 255.
  std::string body;
  if (header.format == 0) {
    body.assign(data, header.body, std::string::npos);
  } else {
    body.reserve(data.size() - header.body);
    PlyBody walker(data, header.body, header.format);
    walker.copyPlainIndices(body);
    if (!walker.walk(header.elements, header.vertexCount).empty()) return false;
    body.append(data, walker.pos(), std::string::npos);
  }
  const std::string line = "property list uchar int " + list->name;
  const size_t at = list->lineAt, end = list->lineEnd;
  std::string rewritten;
  rewritten.reserve(header.body + line.size() + body.size());
  rewritten.append(data, 0, at).append(line).append(data, end, header.body - end).append(body);
  data.swap(rewritten);
  // Positions after the line move by the change of its length.
  auto moved = [&](size_t p) { return p - (end - at) + line.size(); };
  for (auto& cut : notes.cuts)
    if (cut.first >= end) cut = std::make_pair(moved(cut.first), moved(cut.second));
  header.body = moved(header.body);
  list->lineEnd = at + line.size();
  list->countType = Prop::UCHAR;
  list->type = Prop::INT;
  return true;
}

}  // namespace jx
