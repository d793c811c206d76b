/* Structure checks of mesh files: each walks the bytes of one format the
   way the mesh library's importer will read them, and refuses what that
   importer would mishandle. */

#include "jx/mesh/meshcheck.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "jx/mesh/meshload.h"

namespace jx {

namespace {

/* ---- numbers as the importers' scanf and atoi see them ---- */

/* A whole token that is an integer: sign, then 1 to 18 digits. */
bool intToken(const std::string& s, long long& v) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = s.size() - i;
  if (digits == 0 || digits > 18) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(s[k]))) return false;
  v = std::strtoll(s.c_str(), 0, 10);
  return true;
}

/* A whole token that is a number as strtod (and so scanf's %f) reads it. */
bool floatToken(const std::string& s) {
  if (s.empty()) return false;
  char* end = 0;
  std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
}

/* atoi's value, without its overflow: leading blanks, a sign, digits. */
long long atoiValue(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i)
    if (v < (1LL << 40)) v = v * 10 + (s[i] - '0');
  return neg ? -v : v;
}

/* A colour component that an importer scales and truncates to a byte: the
   conversion is defined only strictly between -1 and 256 (NaN fails). */
template <class T>
bool fitsByte(T scaled) {
  return scaled > T(-1) && scaled < T(256);
}

/* A colour token of 0..1 as the importers read it: atof, then float, then
   scaled by 255 in float. */
bool unitColourToken(const std::string& s) {
  return fitsByte(static_cast<float>(std::atof(s.c_str())) * 255.0f);
}

std::vector<std::string> splitOn(const std::string& line, const char* seps) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] && std::strchr(seps, line[i])) ++i;
    size_t j = i;
    while (j < line.size() && !(line[j] && std::strchr(seps, line[j]))) ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

/* ================================ PLY ================================= */

enum { P_NONE, P_CHAR, P_SHORT, P_INT, P_UCHAR, P_USHORT, P_UINT, P_FLOAT, P_DOUBLE };
const char* const kPlyTypes[9] = {"none", "char", "short", "int", "uchar",
                                  "ushort", "uint", "float", "double"};
const char* const kPlyNewTypes[9] = {"none", "int8", "int16", "int32", "uint8",
                                     "uint16", "uint32", "float32", "float64"};
const int kPlySize[9] = {0, 1, 2, 4, 1, 2, 4, 4, 8};

int plyType(const std::string& name) {
  for (int i = 1; i < 9; ++i)
    if (name == kPlyTypes[i] || name == kPlyNewTypes[i]) return i;
  return -1;
}

bool plyIntType(int t) { return t != P_FLOAT && t != P_DOUBLE; }

/* What the importer does with a list property. */
enum { LIST_SKIPPED, LIST_INDICES, LIST_COLOURS };

struct PlyProp {
  std::string name;
  int type;
  bool list;
  int countType;
  int role;
};

struct PlyElem {
  std::string name;
  long long count;
  std::vector<PlyProp> props;
};

/* The face index lists the importer accepts, in the order it tries them. */
struct IndexDesc {
  const char* name;
  int type;
  int countType;
};
const IndexDesc kIndexDescs[] = {
    {"vertex_indices", P_INT, P_UCHAR},  {"vertex_index", P_INT, P_UCHAR},
    {"vertex_index", P_INT, P_CHAR},     {"vertex_index", P_INT, P_INT},
    {"vertex_indices", P_INT, P_CHAR},   {"vertex_indices", P_INT, P_INT},
    {"vertex_indices", P_UINT, P_UCHAR}, {"vertex_indices", P_UINT, P_CHAR},
    {"vertex_indices", P_UINT, P_INT},   {"vertex_indices", P_UINT, P_USHORT},
    {"vertex_indices", P_SHORT, P_CHAR}, {"vertex_indices", P_SHORT, P_UCHAR},
    {"vertex_indices", P_SHORT, P_INT},
};

/* Fixed buffers of the importer: 255 corners per face (the count is kept in
   a byte), 32 colour floats, and 512 bytes for a skipped binary list. */
const long long kMaxCorners = 255;
const long long kMaxColours = 32;
const long long kSkipBuffer = 512;

PlyProp* firstProp(PlyElem& e, const char* name) {
  for (PlyProp& p : e.props)
    if (p.name == name) return &p;
  return 0;
}

/* An integer of a PLY type as the importer stores it into an int. */
bool plyIntInRange(long long v, int type, long long& stored) {
  switch (type) {
    case P_CHAR: if (v < -128 || v > 127) return false; break;
    case P_UCHAR: if (v < 0 || v > 255) return false; break;
    case P_SHORT: if (v < -32768 || v > 32767) return false; break;
    case P_USHORT: if (v < 0 || v > 65535) return false; break;
    case P_INT: if (v < INT_MIN || v > INT_MAX) return false; break;
    case P_UINT:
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
      : mData(data), mPos(pos), mFormat(format) {}

  std::string walk(std::vector<PlyElem>& elems, long long vertexCount) {
    for (PlyElem& e : elems)
      for (long long j = 0; j < e.count; ++j)
        for (PlyProp& p : e.props) {
          std::string problem = mFormat == 0 ? asciiProp(p, vertexCount) : binaryProp(p, vertexCount);
          if (!problem.empty()) return problem + " in element \"" + e.name + "\"";
        }
    return std::string();
  }

private:
  bool token(std::string& t) {
    while (mPos < mData.size() && std::isspace(static_cast<unsigned char>(mData[mPos]))) ++mPos;
    size_t start = mPos;
    while (mPos < mData.size() && !std::isspace(static_cast<unsigned char>(mData[mPos]))) ++mPos;
    t.assign(mData, start, mPos - start);
    return mPos > start;
  }

  std::string listLimits(const PlyProp& p, long long n) {
    if (n < 0) return "a negative list length";
    if (p.role == LIST_INDICES && (n < 3 || n > kMaxCorners)) return "a face with fewer than 3 or more than 255 corners";
    if (p.role == LIST_COLOURS && n > kMaxColours) return "an over-long colour list";
    return std::string();
  }

  std::string asciiProp(const PlyProp& p, long long vertexCount) {
    std::string t;
    long long v;
    if (!p.list) {
      if (!token(t)) return "data ends early";
      if (plyIntType(p.type) ? !intToken(t, v) : !floatToken(t)) return "a malformed number";
      return std::string();
    }
    if (!token(t)) return "data ends early";
    if (!intToken(t, v) || v > INT_MAX) return "a malformed list length";
    std::string problem = listLimits(p, v);
    if (!problem.empty()) return problem;
    for (long long i = 0; i < v; ++i) {
      if (!token(t)) return "data ends early";
      if (p.role == LIST_INDICES) {
        long long value, stored;
        if (!intToken(t, value) || !plyIntInRange(value, p.type, stored)) return "a malformed vertex index";
        if (stored < 0 || stored >= vertexCount) return "a vertex index out of range";
      } else if (!floatToken(t)) {
        return "a malformed number";
      }
    }
    return std::string();
  }

  bool bytes(size_t n) { return mData.size() - mPos >= n; }

  long long binaryInt(int type) {
    unsigned char b[4] = {0, 0, 0, 0};
    int n = kPlySize[type];
    for (int i = 0; i < n; ++i) b[mFormat == 1 ? i : n - 1 - i] = static_cast<unsigned char>(mData[mPos + i]);
    mPos += n;
    uint32_t u = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    switch (type) {
      case P_CHAR: return static_cast<signed char>(u);
      case P_UCHAR: return u & 0xff;
      case P_SHORT: return static_cast<int16_t>(u);
      case P_USHORT: return u & 0xffff;
      case P_INT: return static_cast<int32_t>(u);
      default: return u;
    }
  }

  std::string binaryProp(const PlyProp& p, long long vertexCount) {
    if (!p.list) {
      if (!bytes(kPlySize[p.type])) return "data ends early";
      mPos += kPlySize[p.type];
      return std::string();
    }
    // Only the reader of int lists honours the declared length type; every
    // other list length is read as one unsigned byte.
    int countType = (p.role != LIST_SKIPPED && p.type == P_INT) ? p.countType : P_UCHAR;
    if (!bytes(kPlySize[countType])) return "data ends early";
    long long n = binaryInt(countType);
    std::string problem = listLimits(p, n);
    if (!problem.empty()) return problem;
    if (p.role == LIST_SKIPPED && n * kPlySize[p.type] > kSkipBuffer) return "an over-long list";
    if (!bytes(n * kPlySize[p.type])) return "data ends early";
    if (p.role != LIST_INDICES) {
      mPos += n * kPlySize[p.type];
      return std::string();
    }
    for (long long i = 0; i < n; ++i) {
      long long stored = binaryInt(p.type);
      if (p.type == P_UINT) stored = static_cast<int>(static_cast<unsigned int>(stored));
      if (stored < 0 || stored >= vertexCount) return "a vertex index out of range";
    }
    return std::string();
  }

  const std::string& mData;
  size_t mPos;
  int mFormat;  // 0 ascii, 1 little endian, 2 big endian
};

}  // namespace

std::string _checkPly(const std::string& data, const std::string& /*fileName*/) {
  const char* seps = " \t\n\r";
  // The header parser reads lines into a 511-byte buffer and splits longer
  // ones, and it reads a missing element count through a null pointer.
  size_t pos = 0;
  auto nextLine = [&](std::string& line) {
    size_t nl = data.find('\n', pos);
    if (nl == std::string::npos) return false;
    line.assign(data, pos, nl - pos);
    pos = nl + 1;
    return true;
  };
  std::string line;
  if (!nextLine(line) || line.compare(0, 3, "ply") != 0) return "not a PLY file";
  int format = -1;
  std::vector<PlyElem> elems;
  std::vector<std::string> comments;
  for (;;) {
    if (!nextLine(line)) return "header without end_header";
    if (line.size() > 500 || line.find('\0') != std::string::npos) return "malformed header line";
    std::vector<std::string> t = splitOn(line, seps);
    if (t.empty()) return "empty header line";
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
      continue;
    }
    if (t[0] == "end_header") break;
    if (t[0] == "element") {
      long long n;
      if (t.size() < 3 || !intToken(t[2], n) || n < 0 || n > INT_MAX || t[2][0] == '-' || t[2][0] == '+')
        return "malformed element line";
      for (const PlyElem& e : elems)
        if (e.name == t[1]) return "element \"" + t[1] + "\" given twice";
      elems.push_back(PlyElem{t[1], n, std::vector<PlyProp>()});
      continue;
    }
    if (t[0] == "property") {
      if (elems.empty()) return "property outside an element";
      PlyProp p{std::string(), -1, false, P_NONE, LIST_SKIPPED};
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
      continue;
    }
    return "unknown header line \"" + t[0] + "\"";
  }

  // Texture names are expanded into a 255-byte buffer.
  for (const std::string& c : comments)
    if (c.compare(0, 11, "TextureFile") == 0) {
      size_t clean = 0;
      for (char ch : c) clean += (ch > 32 && ch < 125) ? 1 : 0;
      if (clean > 200 || c.find('<') != std::string::npos) return "unusable TextureFile comment";
    }

  long long vertexCount = 0;
  bool faceSeen = false;
  for (PlyElem& e : elems) {
    if (e.count > 0 && e.props.empty()) return "element \"" + e.name + "\" without properties";
    // These elements reach code paths of the importer that trust the file
    // (strips, range grids) or write into edges this mesh does not have.
    if (e.name == "range_grid" || (e.name == "tristrips" && e.count > 0) ||
        (e.name == "edge" && e.count > 0))
      return "unsupported element \"" + e.name + "\"";
    if (e.name == "vertex" && !faceSeen) vertexCount = e.count;
    if (e.name == "face") {
      faceSeen = true;
      PlyProp* chosen = 0;
      for (const IndexDesc& d : kIndexDescs) {
        PlyProp* p = firstProp(e, d.name);
        if (p && p->list && p->type == d.type && p->countType == d.countType) {
          chosen = p;
          break;
        }
      }
      if (!chosen) {
        if (e.count > 0) return "faces without a readable vertex index list";
      } else {
        chosen->role = LIST_INDICES;
      }
      PlyProp* colours = firstProp(e, "color");
      if (colours && colours->list && colours->type == P_FLOAT && colours->countType == P_UCHAR)
        colours->role = LIST_COLOURS;
    }
    if (format != 0)
      for (const PlyProp& p : e.props)
        if (p.list && kPlySize[p.countType] != 1 && !(p.role != LIST_SKIPPED && p.type == P_INT))
          return "binary list \"" + p.name + "\" with a length wider than one byte";
  }
  return PlyBody(data, pos, format).walk(elems, vertexCount);
}

/* ================================ OFF ================================= */

namespace {

/* std::getline over the bytes, with a stream's eof and fail states: the
   importers' text readers decide on both. */
class Lines {
public:
  explicit Lines(const std::string& data) : mData(data), mPos(0), mEof(false), mFail(false) {}
  bool eof() const { return mEof; }
  bool fail() const { return mFail; }

  std::string getline() {
    if (mFail) return std::string();
    if (mPos >= mData.size()) {
      mEof = mFail = true;
      return std::string();
    }
    size_t nl = mData.find('\n', mPos);
    std::string line;
    if (nl == std::string::npos) {
      line.assign(mData, mPos, std::string::npos);
      mPos = mData.size();
      mEof = true;
    } else {
      line.assign(mData, mPos, nl - mPos);
      mPos = nl + 1;
    }
    return line;
  }

private:
  const std::string& mData;
  size_t mPos;
  bool mEof, mFail;
};

/* The OFF importer's line reader: comment and blank lines skipped, tokens
   split at blanks and tabs. */
class OffLines : public Lines {
public:
  explicit OffLines(const std::string& data) : Lines(data) {}

  std::vector<std::string>& next() {
    std::string line;
    do line = getline();
    while ((line.empty() || line[0] == '#' || line[0] == '\r') && !eof());
    mTokens.clear();
    size_t from = 0, n = line.size();
    while (from < n) {
      while (from != n && (line[from] == ' ' || line[from] == '\t' || line[from] == '\r')) ++from;
      if (from == n) break;
      size_t to = from + 1;
      while (to != n && line[to] != ' ' && line[to] != '\t') ++to;
      mTokens.push_back(line.substr(from, to - from));
      from = to;
    }
    return mTokens;
  }

private:
  std::vector<std::string> mTokens;
};

}  // namespace

std::string _checkOff(const std::string& data) {
  // The importer's tokens end at a zero byte; a text file has none.
  if (data.find('\0') != std::string::npos) return "zero byte in a text file";
  OffLines lines(data);
  std::vector<std::string> tokens = lines.next();
  if (tokens.empty()) return "not an OFF file";
  const std::string header = tokens[0];
  size_t off = header.rfind("OFF");
  if (off == std::string::npos) return "not an OFF file";
  bool colour = false, normal = false, texCoord = false;
  for (int u = static_cast<int>(off) - 1; u >= 0; --u) {
    if (header[u] == 'C') colour = true;
    else if (header[u] == 'N') normal = true;
    else if (u > 0 && header[u - 1] == 'S' && header[u] == 'T') texCoord = true;
    else if (header[u] == '4' || header[u] == 'n') return "unsupported OFF variant";
  }
  if (tokens.size() == 1) tokens = lines.next();
  else tokens.erase(tokens.begin());
  if (tokens.size() < 3) return "missing counts";
  long long nv = atoiValue(tokens[0]), nf = atoiValue(tokens[1]);
  if (nv < 0 || nf < 0 || nv > INT_MAX || nf > INT_MAX) return "bad counts";

  // Walk the vertices token by token as the importer does; every token it
  // reads must be there, or it stops after allocating by the counts.
  tokens = lines.next();
  size_t k = 0;
  auto take = [&](std::string* out) {
    if (k == tokens.size()) {
      tokens = lines.next();
      if (tokens.empty()) return false;
      k = 0;
    }
    if (out) *out = tokens[k];
    ++k;
    return true;
  };
  for (long long i = 0; i < nv; ++i) {
    for (int j = 0; j < (normal ? 6 : 3); ++j)
      if (!take(0)) return "vertex data ends early";
    if (colour) {
      long long n = static_cast<long long>(tokens.size()) - static_cast<long long>(k) - (texCoord ? 2 : 0);
      if (n < 0 || n > 4) return "malformed vertex colour";
      // One component is an index into a colour map of 148 entries.
      if (n == 1 && (atoiValue(tokens[k]) < 0 || atoiValue(tokens[k]) > 147)) return "vertex colour index out of range";
      // Three or four components with a dot in the first are all floats.
      if ((n == 3 || n == 4) && tokens[k].find('.') != std::string::npos)
        for (long long c = 0; c < n; ++c)
          if (!unitColourToken(tokens[k + c])) return "vertex colour out of range";
      k += n;
    }
    if (texCoord)
      for (int j = 0; j < 2; ++j)
        if (!take(0)) return "vertex data ends early";
  }

  for (long long f = 0; f < nf; ++f) {
    if (lines.fail()) return "face data ends early";
    tokens = lines.next();
    if (tokens.empty()) return "face data ends early";
    long long corners = atoiValue(tokens[0]);
    if (corners < 3) return "face with fewer than 3 corners";
    k = 1;
    for (long long j = 0; j < corners; ++j) {
      std::string t;
      if (!take(&t)) return "face data ends early";
      long long index = atoiValue(t);
      if (index < 0 || index >= nv) return "vertex index out of range";
    }
  }
  return std::string();
}

/* ================================ OBJ ================================= */

namespace {

/* The OBJ importer's line reader, with its continuation lines, its carriage
   returns and its per-vertex colours in "#MRGB" comments. ok turns false
   where the importer's own reader would step outside a string. */
class ObjLines : public Lines {
public:
  explicit ObjLines(const std::string& data) : Lines(data), ok(true), mrgb(0) {}

  /* The importer's TokenizeNextLine: the tokens of the next line that is
     neither empty nor a comment, or none at the end. */
  std::vector<std::string>& next(std::string& line) {
    mTokens.clear();
    if (eof()) return mTokens;
    do {
      line = getline();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      while (!line.empty() && line.back() == '\\') {
        std::string more = getline();
        if (more.empty()) {
          ok = false;
          return mTokens;
        }
        if (more.back() == '\r') line.pop_back();
        if (line.empty()) {
          ok = false;
          return mTokens;
        }
        line.pop_back();
        line.append(more);
      }
      if (line.size() >= 5 && line.compare(0, 5, "#MRGB") == 0)
        for (size_t i = 6; i + 7 < line.size(); i += 8) ++mrgb;
    } while ((line.empty() || line[0] == '#') && !eof());
    if (line.empty() || line[0] == '#') return mTokens;
    mTokens = splitOn(line, " \t\r");
    return mTokens;
  }

private:
  std::vector<std::string> mTokens;

public:
  bool ok;
  size_t mrgb;
};

/* The importer's index rule (as mended for 0-based indices): a negative
   index counts back from the last element read so far. */
bool objIndex(long long& index, long long count) {
  if (index < 0) index += count + 1;
  return index >= 0 && index < count;
}

/* An index field as the importer parses it, atoi and then one less, kept
   only when its text names one of count elements: 1..count, or -count..-1
   counted back from the last. So neither atoi nor the decrement leaves the
   int range, and a text beyond it cannot wrap round to a valid index. */
bool objField(const std::string& text, long long count, long long& index) {
  long long value = atoiValue(text);
  if (value == 0 || value > count || value < -count || value > INT_MAX || value <= INT_MIN) return false;
  index = value - 1;
  return objIndex(index, count);
}

/* A material library as the importer reads it: how many materials it
   defines (the importer keeps the index of the current one in a short),
   and whether every diffuse colour and opacity turns into a byte when a
   face takes the material (value times 255.0, truncated). */
std::string checkMaterialData(const std::string& data, const std::string& name) {
  if (data.find('\0') != std::string::npos) return "zero byte in material library \"" + name + "\"";
  ObjLines lines(data);
  long long materials = 0;
  std::string line;
  auto byteColour = [](const std::string& t) {
    return fitsByte(static_cast<float>(std::atof(t.c_str())) * 255.0);
  };
  while (!lines.eof()) {
    std::vector<std::string>& t = lines.next(line);
    if (!lines.ok) return "malformed material library \"" + name + "\"";
    if (t.empty()) continue;
    if (t[0] == "newmtl") ++materials;
    bool colour = t[0] == "Kd" && t.size() >= 4;
    bool opacity = (t[0] == "d" || t[0] == "Tr") && t.size() >= 2;
    if ((colour && !(byteColour(t[1]) && byteColour(t[2]) && byteColour(t[3]))) ||
        (opacity && !byteColour(t[1])))
      return "material colour out of range in \"" + name + "\"";
  }
  if (materials > 30000) return "too many materials in \"" + name + "\"";
  return std::string();
}

std::string checkMaterialFile(const std::string& name) {
  // The importer reads a device or a pipe to its end, if it has one.
  std::error_code error;
  std::filesystem::file_status status = std::filesystem::status(name, error);
  if (error || !std::filesystem::exists(status)) return std::string();  // a missing library is no fault
  if (!std::filesystem::is_regular_file(status)) return "material library \"" + name + "\" is not a file";
  std::ifstream in(name.c_str(), std::ios::binary);
  if (!in) return std::string();
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return checkMaterialData(data, name);
}

}  // namespace

std::string _checkObj(const std::string& data, const std::string& fileName, std::size_t& facesSkipped) {
  facesSkipped = 0;
  if (data.find('\0') != std::string::npos) return "zero byte in a text file";
  // The importer's first pass counts vertices and faces line by line.
  long long maskVertices = 0, maskFaces = 0, maskTexCoords = 0, maskNormals = 0;
  // Per-vertex colours are read when the first vertex line has six blanks.
  bool vertexColours = false;
  {
    ObjLines raw(data);
    while (!raw.eof()) {
      std::string line = raw.getline();
      if (line.size() <= 2) continue;
      if (line[0] == 'v') {
        if ((line[1] == ' ' || line[1] == '\t') && ++maskVertices == 1)
          vertexColours = std::count(line.begin(), line.end(), ' ') + std::count(line.begin(), line.end(), '\t') >= 6;
        if (line[1] == 't') ++maskTexCoords;
        if (line[1] == 'n') ++maskNormals;
      } else if (line[0] == 'f' || line[0] == 'q') {
        ++maskFaces;
      }
    }
  }
  if (maskVertices == 0) return std::string();  // the importer refuses it by itself
  const bool vertTexCoords = maskTexCoords > 0 && maskTexCoords == maskVertices;
  const bool vertNormals = maskNormals > 0 && maskNormals == maskVertices;
  const bool wedgeNormals = maskNormals > 0 && !vertNormals;

  ObjLines lines(data);
  long long vertices = 0, texCoords = 0, normals = 0, triangles = 0, extra = 0;
  std::vector<long long> usedTexCoords;
  bool useMaterial = false;
  std::string line;
  while (!lines.eof()) {
    std::vector<std::string> t = lines.next(line);
    if (!lines.ok) return "malformed continuation line";
    if (t.empty()) continue;
    const std::string& h = t[0];
    if (h == "v") {
      if (t.size() < 4) return std::string();  // refused by the importer
      // The importer writes into the vertices its first pass counted.
      if (++vertices > maskVertices) return "vertex lines the importer counts differently";
      if (vertexColours && t.size() >= 7) {
        // Components of 0..1 are scaled to bytes, others taken as bytes.
        float c[4] = {0, 0, 0, 1};
        for (int k = 0; k < 4 && 4 + k < static_cast<int>(t.size()); ++k)
          c[k] = static_cast<float>(std::atof(t[4 + k].c_str()));
        float scale = c[0] <= 1 && c[1] <= 1 && c[2] <= 1 ? 255.0f : 1.0f;
        for (float x : c)
          if (!fitsByte(x * scale)) return "vertex colour out of range";
      }
    } else if (h == "vt") {
      if (t.size() < 3) return std::string();
      ++texCoords;
    } else if (h == "vn") {
      if (t.size() != 4) return std::string();
      ++normals;
    } else if (h == "l") {
      if (t.size() >= 3) return "line elements are not supported";
    } else if (h == "f" || h == "q") {
      long long n = static_cast<long long>(t.size()) - 1;
      bool quad = h == "q";
      if (quad && n != 4) return std::string();
      if (n < 3) {
        --extra;
        ++facesSkipped;
        continue;
      }
      std::vector<long long> v(n), vn(n), vt(n);
      for (long long i = 0; i < n; ++i) {
        // Each index the importer parses must name an element of the file,
        // counted as the importer counts: positions and normals read so far,
        // texture coordinates in the whole file. An empty texture or normal
        // field parses as 0 and is judged only where the importer uses it.
        const std::string& tok = t[i + 1];
        size_t s1 = tok.find('/');
        size_t s2 = s1 == std::string::npos ? std::string::npos : tok.find('/', s1 + 1);
        bool hasTex = s1 != std::string::npos && s1 + 1 < s2;
        const std::string position = tok.substr(0, s1);
        if (quad) {  // zero-based: one less, then one more
          v[i] = atoiValue(position);
          if (v[i] > INT_MAX || v[i] <= INT_MIN || !objIndex(v[i], vertices)) return "vertex index out of range";
        } else if (!objField(position, vertices, v[i])) {
          // The importer reads the corner's position before it checks the index.
          return "vertex index out of range";
        }
        vt[i] = 0;
        if (hasTex) {
          const std::string tex = tok.substr(s1 + 1, s2 - s1 - 1);
          if (tex.empty()) vt[i] = -1;
          else if (!objField(tex, maskTexCoords, vt[i])) return "texture coordinate index out of range";
        }
        objIndex(vt[i], maskTexCoords);
        if (vertTexCoords) usedTexCoords.push_back(vt[i]);
        vn[i] = 0;
        if (s2 != std::string::npos) {
          const std::string normal = tok.substr(s2 + 1);
          if (normal.empty()) vn[i] = -1;
          else if (!objField(normal, normals, vn[i])) return "normal index out of range";
        } else if (wedgeNormals || vertNormals) {
          vn[i] = atoiValue(tok) - 1;  // the whole corner: the position's value
        }
      }
      extra += (n - 2) - 1;
      // A fan: corner 0 with each later pair.
      for (long long i = 1; i + 1 < n; ++i) {
        long long a = v[0], b = v[i], c = v[i + 1];
        if (a == b || a == c || b == c) {
          --extra;
          ++facesSkipped;
          continue;
        }
        if (vertNormals || wedgeNormals) {
          // Wedge normals are not kept by this mesh, so only per-vertex
          // normals are looked up and checked.
          if (vertNormals && (!objIndex(vn[0], normals) || !objIndex(vn[i], normals) || !objIndex(vn[i + 1], normals)))
            return "normal index out of range";
        }
        ++triangles;
      }
    } else if (h == "mtllib" && t.size() > 1) {
      std::string problem = checkMaterialFile(t.size() == 2 ? t[1] : line.substr(7));
      if (!problem.empty()) return problem;
    } else if (h == "usemtl" && t.size() > 1 && !useMaterial) {
      // Without a library of its own the importer reads the one named like
      // the file, at once: lines after this one may never be read.
      useMaterial = true;
      if (fileName.size() >= 4) {
        std::string problem = checkMaterialFile(fileName.substr(0, fileName.size() - 4) + ".mtl");
        if (!problem.empty()) return problem;
      }
    }
  }
  if (lines.mrgb > 0 && static_cast<long long>(lines.mrgb) < maskVertices) return "too few #MRGB colours";
  for (long long i : usedTexCoords)
    if (i < 0 || i >= texCoords) return "texture coordinate index out of range";
  // The importer fills the vertices it counted first, and asserts that both
  // passes agree.
  if (vertices != maskVertices) return "vertex lines the importer counts differently";
  if (triangles + vertices != maskVertices + maskFaces + extra) return "face lines the importer counts differently";
  return std::string();
}

/* ================================ STL ================================= */

std::string _checkAsciiStl(const std::string& data) {
  // The text reader skips its first line by reading up to a newline.
  if (data.find('\n') == std::string::npos) return "text STL without a line break";
  return std::string();
}

/* ================================ VMI ================================= */

namespace {

class VmiImage {
public:
  explicit VmiImage(std::string& data) : mData(data), mPos(0) {}

  bool bytes(size_t n) const { return mData.size() - mPos >= n; }
  size_t pos() const { return mPos; }
  void skip(size_t n) { mPos += n; }

  bool u32(unsigned int& v) {
    if (!bytes(4)) return false;
    std::memcpy(&v, &mData[mPos], 4);
    mPos += 4;
    return true;
  }

  /* As the importer reads a string: a length, the characters, and the text
     up to the first zero byte. */
  bool str(std::string& s) {
    unsigned int n;
    if (!u32(n) || !bytes(n)) return false;
    s.assign(mData.c_str() + mPos, strnlen(mData.c_str() + mPos, n));
    mPos += n;
    return true;
  }

  uintptr_t pointerAt(size_t at) const {
    uintptr_t p;
    std::memcpy(&p, &mData[at], sizeof p);
    return p;
  }
  void clearPointerAt(size_t at) {
    uintptr_t p = 0;
    std::memcpy(&mData[at], &p, sizeof p);
  }

private:
  std::string& mData;
  size_t mPos;
};

template <class T, class P>
size_t offsetIn(const T& object, const P& member) {
  return reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&object);
}

}  // namespace

std::string _prepareVmi(std::string& data) {
  typedef _FloatVertexImpl V;
  typedef _FloatFaceImpl F;
  if (data.size() >= 0xffffffffu) return "file too large";
  VmiImage in(data);
  std::string s;
  unsigned int n, faceSize, vertSize;
  std::vector<std::string> faceNames, vertNames, ourFace, ourVert;
  F::Name(ourFace);
  V::Name(ourVert);
  const char* broken = "malformed or truncated image";
  if (!in.str(s) || !in.u32(n) || n > ourFace.size()) return broken;
  for (unsigned int i = 0; i < n; ++i) {
    if (!in.str(s)) return broken;
    faceNames.push_back(s);
  }
  for (int i = 0; i < 9; ++i)
    if (!in.str(s)) return broken;
  if (!in.str(s) || !in.u32(faceSize) || !in.str(s) || !in.u32(n) || n > ourVert.size()) return broken;
  for (unsigned int i = 0; i < n; ++i) {
    if (!in.str(s)) return broken;
    vertNames.push_back(s);
  }
  for (int i = 0; i < 9; ++i)
    if (!in.str(s)) return broken;
  if (!in.str(s) || !in.u32(vertSize) || !in.str(s) || !in.bytes(16)) return broken;
  in.skip(16);
  if (!in.str(s) || s.find("end_header") == std::string::npos) return broken;
  if (faceNames != ourFace || vertNames != ourVert) return "image of another mesh type";
  if (faceSize > 0 && vertSize == 0) return broken;

  size_t offsetVAt = in.pos();
  if (vertSize) {
    if (!in.bytes(sizeof(void*))) return broken;
    in.skip(sizeof(void*));
  }
  size_t offsetFAt = in.pos();
  if (faceSize) {
    if (!in.bytes(sizeof(void*))) return broken;
    in.skip(sizeof(void*));
  }
  size_t meshPart = sizeof(vcg::Shot<float>) + 3 * sizeof(int) + sizeof(vcg::Box3<float>) + sizeof(vcg::Color4b);
  if (!in.bytes(meshPart)) return broken;
  in.skip(meshPart);
  size_t vertAt = in.pos();
  if (!in.bytes(size_t(vertSize) * sizeof(V))) return broken;
  in.skip(size_t(vertSize) * sizeof(V));
  size_t faceAt = in.pos();
  if (!in.bytes(size_t(faceSize) * sizeof(F))) return broken;
  in.skip(size_t(faceSize) * sizeof(F));
  // Attributes would be copied by sizes the file gives; this mesh has none.
  for (int i = 0; i < 3; ++i) {
    if (!in.str(s) || !in.u32(n)) return broken;
    if (n != 0) return "image with attributes";
  }

  // Corners must point into the old vertex array, one whole vertex apart.
  V v;
  F f;
  const uintptr_t baseV = vertSize ? in.pointerAt(offsetVAt) : 0;
  for (size_t j = 0; j < faceSize; ++j)
    for (int k = 0; k < 3; ++k) {
      uintptr_t p = in.pointerAt(faceAt + j * sizeof(F) + offsetIn(f, f.V(k)));
      if (p < baseV || (p - baseV) % sizeof(V) != 0 || (p - baseV) / sizeof(V) >= vertSize)
        return "corner outside the vertices";
    }
  // Adjacency is rebuilt after import: clear it, and the old face base, so
  // that the importer's relocation arithmetic stays in range.
  if (faceSize) {
    in.clearPointerAt(offsetFAt);
    for (size_t i = 0; i < vertSize; ++i) in.clearPointerAt(vertAt + i * sizeof(V) + offsetIn(v, v.VFp()));
    for (size_t j = 0; j < faceSize; ++j)
      for (int k = 0; k < 3; ++k) {
        in.clearPointerAt(faceAt + j * sizeof(F) + offsetIn(f, f.FFp(k)));
        in.clearPointerAt(faceAt + j * sizeof(F) + offsetIn(f, f.VFp(k)));
      }
  }
  return std::string();
}

}  // namespace jx
