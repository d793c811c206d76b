/* Structure check of OFF files, walked token by token as the importer
   reads them. */

#include "jx/mesh/meshcheck.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "jx/mesh/meshcheck_detail.h"

namespace jx {

using meshcheck::Lines;
using meshcheck::atoiValue;
using meshcheck::storedFloat;
using meshcheck::unitColourToken;

namespace {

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

/* A colour component that the importer takes as a byte, with atoi and a
   cast that wraps round (300 becomes 44, -1 becomes 255): judged as the
   number written, like the other colours, it must be one of 0..255. */
bool byteToken(const std::string& s) {
  const double v = std::atof(s.c_str());
  return v >= 0 && v <= 255;
}

}  // namespace

std::string _checkOff(const std::string& data, _Counts& counts) {
  counts = _Counts();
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
  // Each vertex holds at least its numbers, each face a corner count and
  // three corners: a character and a separator each.
  const long long perVertex = (normal ? 6 : 3) + (texCoord ? 2 : 0);
  if (nv * perVertex + nf * 4 > (static_cast<long long>(data.size()) + 1) / 2) return kCountsDoNotFit;
  counts.vertices = nv;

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
  // The first position, normal or colour that is not finite once stored.
  std::string nonFinite, value;
  auto finite = [&](const std::string& token, const char* what) {
    if (std::isfinite(storedFloat(token))) return true;
    if (nonFinite.empty()) nonFinite = meshcheck::nonFiniteAtLine(what, lines.number(), token);
    return false;
  };
  for (long long i = 0; i < nv; ++i) {
    for (int j = 0; j < (normal ? 6 : 3); ++j) {
      if (!take(&value)) return "vertex data ends early";
      finite(value, j < 3 ? "position" : "normal");
    }
    if (colour) {
      long long n = static_cast<long long>(tokens.size()) - static_cast<long long>(k) - (texCoord ? 2 : 0);
      if (n < 0 || n > 4) return "malformed vertex colour";
      // The importer reads one, three or four components. Those it reads
      // as integers (all but floats, below) it takes with atoi, which
      // turns "nan" into 0 and "1e39" into 1: judged as numbers, they are
      // refused like positions.
      bool finiteColour = true;
      if (n == 1 || n == 3 || n == 4)
        for (long long c = 0; c < n && finiteColour; ++c) finiteColour = finite(tokens[k + c], "colour");
      // One component is an index into a colour map of 148 entries.
      if (finiteColour && n == 1 && (atoiValue(tokens[k]) < 0 || atoiValue(tokens[k]) > 147))
        return meshcheck::outOfRangeAtLine("vertex colour index", lines.number(), tokens[k]);
      // Three or four components with a dot in the first are all floats,
      // else all bytes.
      if (finiteColour && (n == 3 || n == 4)) {
        const bool floats = tokens[k].find('.') != std::string::npos;
        for (long long c = 0; c < n; ++c)
          if (!(floats ? unitColourToken(tokens[k + c]) : byteToken(tokens[k + c])))
            return meshcheck::outOfRangeAtLine("vertex colour", lines.number(), tokens[k + c]);
      }
      k += n;
    }
    // Texture coordinates are passed over: the mesh never has them.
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
    counts.faces += corners - 2;
    k = 1;
    for (long long j = 0; j < corners; ++j) {
      std::string t;
      if (!take(&t)) return "face data ends early";
      long long index = atoiValue(t);
      if (index < 0 || index >= nv) return "vertex index out of range";
    }
  }
  return nonFinite;
}

}  // namespace jx
