/* Structure check of OBJ files and their material libraries, walked in
   the importer's two passes. */

#include "jx/mesh/meshcheck.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "jx/mesh/meshcheck_detail.h"
#include "jx/mesh/meshfile.h"
#include "jx/mesh/meshlimits.h"

namespace jx {

using meshcheck::Lines;
using meshcheck::atoiValue;
using meshcheck::fitsByte;
using meshcheck::splitOn;
using meshcheck::storedFloat;

namespace {

/* The OBJ importer's line reader, with its continuation lines, its carriage
   returns and its per-vertex colours in "#MRGB" comments. ok turns false
   where the importer's own reader would step outside a string. */
class ObjLines : public Lines {
public:
  explicit ObjLines(const std::string& data) : Lines(data), ok(true), mrgb(0), countedAsFace(false), first(0) {}

  /* The importer's TokenizeNextLine: the tokens of the next line that is
     neither empty nor a comment, or none at the end. */
  std::vector<std::string>& next(std::string& line) {
    mTokens.clear();
    if (eof()) return mTokens;
    do {
      line = getline();
      first = number();
      countedAsFace = line.size() > 2 && (line[0] == 'f' || line[0] == 'q');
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
  /* Whether the importer's counting pass took the line for a face: it
     looks at the first physical line alone. */
  bool countedAsFace;
  /* The physical line the tokens begin on. */
  size_t first;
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

/* A texture coordinate index field, as objField reads one, given the
   texture coordinates of the whole file and those read so far: counted
   from the first, it may name one that the file gives after the face;
   counted back, it starts from the last one read. */
bool texCoordField(const std::string& text, long long whole, long long read, long long& index) {
  const long long value = atoiValue(text);
  if (value == 0 || value > whole || value < -read || value > INT_MAX || value <= INT_MIN) return false;
  index = value > 0 ? value - 1 : read + value;
  return true;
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
    for (size_t k = 1; k <= (colour ? 3u : opacity ? 1u : 0u); ++k)
      if (!std::isfinite(storedFloat(t[k])))
        return meshcheck::nonFiniteAtLine(std::string(colour ? "colour" : "opacity") + " in material library \"" +
                                              name + "\"",
                                          lines.first, t[k]);
    if ((colour && !(byteColour(t[1]) && byteColour(t[2]) && byteColour(t[3]))) ||
        (opacity && !byteColour(t[1])))
      return "material colour out of range in \"" + name + "\"";
  }
  if (materials > 30000) return "too many materials in \"" + name + "\"";
  return std::string();
}

std::string checkMaterialFile(const std::string& name, std::size_t most) {
  LargeFile file(name);
  if (file.kind() || file.error() == EISDIR) return "material library \"" + name + "\" is not a file";
  // A library that is missing, or cannot be read, is no fault.
  std::string data;
  if (!file.isOpen()) return std::string();
  if (!file.readAll(data, most))
    return file.error() == EFBIG ? _materialLibraryRefusal(name, file.size(), most) : std::string();
  return checkMaterialData(data, name);
}

}  // namespace

std::string _checkObj(const std::string& data, const std::string& fileName, _CheckNotes& notes,
                      std::vector<float>& vertexTexCoords, std::size_t materialBytes) {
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
  const bool vertNormals = maskNormals > 0 && maskNormals == maskVertices;
  const bool wedgeNormals = maskNormals > 0 && !vertNormals;

  ObjLines lines(data);
  long long vertices = 0, texCoords = 0, normals = 0, triangles = 0, extra = 0;
  // The texture coordinates as stored (u, v); for each vertex the one its
  // first corner names (-1 for none yet), and whether a later corner names
  // one of other values; the pairs of vertex and texture coordinate that
  // are to be compared once the file has been read; the highest index
  // that a corner names (which may be read later than the face).
  std::vector<float> stored;
  std::vector<long long> firstTexCoord;
  std::vector<char> otherTexCoord;
  std::vector<std::pair<long long, long long> > laterTexCoords;
  long long highestTexCoord = -1;
  auto sameTexCoords = [&](long long a, long long b) {
    return stored[2 * a] == stored[2 * b] && stored[2 * a + 1] == stored[2 * b + 1];
  };
  // The corner of a triangle that the mesh keeps names texture coordinate
  // tex (-1 for none) for vertex v.
  auto corner = [&](long long v, long long tex) {
    if (tex < 0) return;
    if (firstTexCoord.empty()) {
      firstTexCoord.assign(static_cast<size_t>(maskVertices), -1);
      otherTexCoord.assign(static_cast<size_t>(maskVertices), 0);
    }
    long long& first = firstTexCoord[static_cast<size_t>(v)];
    if (first < 0) first = tex;
    else if (first == tex || otherTexCoord[static_cast<size_t>(v)]) return;
    else if (first < texCoords && tex < texCoords) otherTexCoord[static_cast<size_t>(v)] = !sameTexCoords(first, tex);
    else laterTexCoords.push_back(std::make_pair(v, tex));
  };
  size_t lineElements = 0, pointElements = 0, shortFaces = 0;
  bool useMaterial = false;
  std::string line, nonFinite;
  // Tokens from..to of the line as the importer stores them, floats: the
  // first that is not finite is kept. Whether all were finite.
  auto finite = [&](const std::vector<std::string>& t, size_t from, size_t to, const char* what) {
    bool all = true;
    for (size_t k = from; k <= to; ++k)
      if (!std::isfinite(storedFloat(t[k]))) {
        if (nonFinite.empty()) nonFinite = meshcheck::nonFiniteAtLine(what, lines.first, t[k]);
        all = false;
      }
    return all;
  };
  // A file that the importer refuses by itself is left to it, unless a
  // colour that is not finite comes first: the importer would turn that
  // into a byte on its way, which is undefined.
  bool colourNotFinite = false;
  auto leftToTheImporter = [&] { return colourNotFinite ? nonFinite : std::string(); };
  while (!lines.eof()) {
    std::vector<std::string> t = lines.next(line);
    if (!lines.ok) return "malformed continuation line";
    if (t.empty()) continue;
    const std::string& h = t[0];
    if (h == "v") {
      if (t.size() < 4) return leftToTheImporter();
      // The importer writes into the vertices its first pass counted.
      if (++vertices > maskVertices) return "vertex lines the importer counts differently";
      finite(t, 1, 3, "position");
      // Red, green, blue and opacity of 0..1 are scaled to bytes; when one
      // of red, green and blue is above 1, all are taken as bytes (so
      // "0.5 1.5 0.75" is 0, 1, 0: the importer's rule, which files may
      // rely on). One not finite is refused as such, not as out of range.
      const int components = static_cast<int>(std::min<size_t>(t.size(), 8)) - 4;
      if (vertexColours && components >= 3 && !finite(t, 4, 3 + components, "colour")) {
        colourNotFinite = true;
      } else if (vertexColours && components >= 3) {
        float c[4];
        for (int k = 0; k < components; ++k) c[k] = static_cast<float>(std::atof(t[4 + k].c_str()));
        const bool bytes = !(c[0] <= 1 && c[1] <= 1 && c[2] <= 1);
        for (int k = 0; k < components; ++k)
          if (!fitsByte(c[k] * (bytes ? 1.0f : 255.0f)))
            return meshcheck::outOfRangeAtLine("vertex colour", lines.first, t[4 + k]);
      }
    } else if (h == "vt") {
      if (t.size() < 3) return leftToTheImporter();
      ++texCoords;
      finite(t, 1, 2, "texture coordinate");
      stored.push_back(storedFloat(t[1]));
      stored.push_back(storedFloat(t[2]));
    } else if (h == "vn") {
      if (t.size() != 4) return leftToTheImporter();
      ++normals;
      finite(t, 1, 3, "normal");
    } else if (h == "l") {
      ++lineElements;  // the importer is not shown them (it would make edges)
    } else if (h == "p") {
      ++pointElements;  // the importer passes over them
    } else if (h == "f" || h == "q") {
      long long n = static_cast<long long>(t.size()) - 1;
      bool quad = h == "q";
      if (quad && n != 4) return leftToTheImporter();
      if (n < 3) {
        // The importer passes over it, and takes one face off its count;
        // it is not shown one its counting pass missed.
        if (lines.countedAsFace) --extra;
        ++shortFaces;
        continue;
      }
      std::vector<long long> v(n), vn(n), vt(n);
      for (long long i = 0; i < n; ++i) {
        // Each index the importer parses must name an element of the file,
        // counted as the importer counts: positions and normals read so far;
        // texture coordinates in the whole file, or back from the last one
        // read. An empty texture field names none, as a missing one does;
        // an empty normal field parses as 0 and is judged only where the
        // importer uses it.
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
        vt[i] = -1;
        const std::string tex = hasTex ? tok.substr(s1 + 1, s2 - s1 - 1) : std::string();
        if (!tex.empty()) {
          if (!texCoordField(tex, maskTexCoords, texCoords, vt[i])) return "texture coordinate index out of range";
          highestTexCoord = std::max(highestTexCoord, vt[i]);
        }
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
          ++notes.facesDropped;
          continue;
        }
        if (vertNormals || wedgeNormals) {
          // Wedge normals are not kept by this mesh, so only per-vertex
          // normals are looked up and checked.
          if (vertNormals && (!objIndex(vn[0], normals) || !objIndex(vn[i], normals) || !objIndex(vn[i + 1], normals)))
            return "normal index out of range";
        }
        corner(a, vt[0]);
        corner(b, vt[i]);
        corner(c, vt[i + 1]);
        ++triangles;
      }
    } else if (h == "mtllib" && t.size() > 1) {
      std::string problem = checkMaterialFile(t.size() == 2 ? t[1] : line.substr(7), materialBytes);
      if (!problem.empty()) return problem;
    } else if (h == "usemtl" && t.size() > 1 && !useMaterial) {
      // Without a library of its own the importer reads the one named like
      // the file, at once: lines after this one may never be read.
      useMaterial = true;
      if (fileName.size() >= 4) {
        std::string problem = checkMaterialFile(fileName.substr(0, fileName.size() - 4) + ".mtl", materialBytes);
        if (!problem.empty()) return problem;
      }
    }
  }
  if (lines.mrgb > 0 && static_cast<long long>(lines.mrgb) < maskVertices) return "too few #MRGB colours";
  if (highestTexCoord >= texCoords) return "texture coordinate index out of range";
  // The importer fills the vertices it counted first, and asserts that both
  // passes agree.
  if (vertices != maskVertices) return "vertex lines the importer counts differently";
  if (triangles + vertices != maskVertices + maskFaces + extra) return "face lines the importer counts differently";
  if (!nonFinite.empty()) return nonFinite;
  if (lineElements) notes.skipped.push_back("skipped " + meshcheck::counted(lineElements, "line element"));
  if (pointElements) notes.skipped.push_back("skipped " + meshcheck::counted(pointElements, "point element"));
  if (shortFaces)
    notes.skipped.push_back("skipped " + meshcheck::counted(shortFaces, "face line") + " with fewer than three corners");

  // A texture coordinate belongs to the corners that name it: where no
  // corner names one, the file's are none of its vertices', which is said.
  if (texCoords > 0 && highestTexCoord < 0)
    notes.skipped.push_back((texCoords == 1 ? std::string("its texture coordinate is")
                                            : "its " + std::to_string(texCoords) + " texture coordinates are") +
                            " named by no face (a corner names one as v/vt or v/vt/vn), so every vertex has (0, 0)");
  // Each vertex keeps the texture coordinate of its first corner that names
  // one; where later corners name others, that is said once for the file.
  if (firstTexCoord.empty()) return std::string();
  for (const auto& later : laterTexCoords)
    if (!sameTexCoords(firstTexCoord[static_cast<size_t>(later.first)], later.second))
      otherTexCoord[static_cast<size_t>(later.first)] = 1;
  vertexTexCoords.assign(2 * static_cast<size_t>(vertices), 0.0f);
  for (size_t i = 0; i < firstTexCoord.size(); ++i)
    if (firstTexCoord[i] >= 0) {
      vertexTexCoords[2 * i] = stored[2 * static_cast<size_t>(firstTexCoord[i])];
      vertexTexCoords[2 * i + 1] = stored[2 * static_cast<size_t>(firstTexCoord[i]) + 1];
    }
  const size_t others = static_cast<size_t>(std::count(otherTexCoord.begin(), otherTexCoord.end(), 1));
  if (others > 0)
    notes.skipped.push_back("kept the first corner's texture coordinate at " +
                            (others == 1 ? std::string("1 vertex") : std::to_string(others) + " vertices") +
                            " whose corners name different ones");
  return std::string();
}

_Counts _countObj(const std::string& data) {
  _Counts counts;
  const char* p = data.data();
  const char* const end = p + data.size();
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  // Whether the line goes on in the next one, and whether the line it
  // belongs to is a face line; that line's words so far, its head's too.
  bool continued = false, face = false;
  long long words = 0;
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* b = p;
    const char* e = nl ? nl : end;
    p = nl ? nl + 1 : end;
    // The importer's counting pass sizes its vertices by these lines.
    if (e - b > 2 && b[0] == 'v' && (b[1] == ' ' || b[1] == '\t')) ++counts.vertices;
    // As the importer's reader joins lines: a carriage return is taken off
    // the first line only, so a later one that ends in one ends the line.
    if (!continued && e != b && e[-1] == '\r') --e;
    const bool more = e != b && e[-1] == '\\';
    if (more) --e;
    // A line that goes on is taken for a face line, a texture coordinate
    // and a normal all at once: where the reader joins lines it may drop a
    // character, and so change the first word.
    if (!continued) {
      const char* h = b;
      while (h != e && separator(*h)) ++h;
      const char* he = h;
      while (he != e && !separator(*he)) ++he;
      const std::string head(h, he);
      face = more || head == "f" || head == "q";
      counts.texCoords += more || head == "vt";
      counts.normals += more || head == "vn";
      words = 0;
    }
    // Words that run on where the lines join are counted once on each:
    // never fewer than the joined line has.
    for (const char* q = b; face && q != e;) {
      while (q != e && separator(*q)) ++q;
      if (q == e) break;
      ++words;
      while (q != e && !separator(*q)) ++q;
    }
    continued = more;
    if (!more && face && words > 3) counts.faces += words - 3;
  }
  if (continued && face && words > 3) counts.faces += words - 3;
  return counts;
}

}  // namespace jx
